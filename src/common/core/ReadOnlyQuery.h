#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace zz {

// Runs a statement that must only read: a report or a lookup whose text is
// stored in the database, so a user with the right to edit report definitions
// could have put anything there. It runs in a READ ONLY transaction of its own
// with a statement timeout (AppSettings::ReportStatementTimeout), so it can
// neither change data nor hold the server for ever. The rows stay readable
// after the transaction ends. Throws DbError (a write gives SQLSTATE 25006,
// the timeout 57014). It reads from the report server (Db::reports()) when
// one is open.
QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values = {});

// The same with a given timeout in milliseconds (0: none).
QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values, int timeoutMs);

// The same on a given connection (a worker thread's own).
QSqlQuery RunReadOnly(QSqlDatabase db, const QString& sql, const QVariantList& values, int timeoutMs);

// The report statements' timeout in milliseconds (0: none).
int ReportStatementTimeoutMs();

} // namespace zz
