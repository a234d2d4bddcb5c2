/*
 * The shorter overloads fill in the timeout and the report connection, and the last one does the
 * work.
 */
#include "ReadOnlyQuery.h"

#include "AppSettings.h"
#include "Database.h"

namespace zz {

int ReportStatementTimeoutMs()
{
    // A setting of 30 gives 30000; a negative or non-numeric one gives 0, which switches the
    // timeout off.
    return qMax(0, AppSettings::get(AppSettings::ReportStatementTimeout).toInt()) * 1000;
}

QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values)
{
    return RunReadOnly(sql, values, ReportStatementTimeoutMs());
}

QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values, int timeoutMs)
{
    return RunReadOnly(Db::reports(), sql, values, timeoutMs);
}

QSqlQuery RunReadOnly(QSqlDatabase db, const QString& sql, const QVariantList& values, int timeoutMs)
{
    Transaction tx(db);
    Db::exec(db, QStringLiteral("SET TRANSACTION READ ONLY"));
    // The third argument, true, limits the timeout to the current transaction.
    Db::exec(db, QStringLiteral("SELECT set_config('statement_timeout', ?, true)"),
             {QString::number(qMax(0, timeoutMs))});
    QSqlQuery query = Db::exec(db, sql, values);
    tx.commit();
    return query;
}

} // namespace zz
