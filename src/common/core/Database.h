#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

namespace zz {

// Where and how to reach a PostgreSQL database.
struct DbTarget
{
    QString host; // a host name, an address, or the folder of a Unix socket
    int port = 5432;
    QString user;     // empty: the operating-system user (peer authentication)
    QString password; // empty with peer authentication
    QString database;
};

// Access to the database. The program works on one shared connection ("ADOC");
// every statement is parameterised (values are bound, never spliced in), and
// numerics come back exact (QSql::HighPrecision, as text).
namespace Db {

inline constexpr const char* kSharedConnection = "ADOC";

// The shared connection. Throws DbError when it has not been opened.
QSqlDatabase adoc();
bool isOpen();

// Closes the shared connection and opens it on the target; throws DbError
// with the server's message when the connection fails.
void openShared(const DbTarget& target);
void closeShared();

// The connection reports read through: the read-only standby server when one
// is open (OpenReportServer), else the shared connection.
inline constexpr const char* kReportConnection = "REPORTS";
QSqlDatabase reports();

// A further named connection (a second workstation in tests, a worker thread).
QSqlDatabase openNamed(const QString& connectionName, const DbTarget& target);
// Where an open connection leads (host, port, user, password, database).
DbTarget targetOf(const QSqlDatabase& db);
void closeNamed(const QString& connectionName);

// Runs one statement with bound values ('?' placeholders, in order).
QSqlQuery exec(const QString& sql, const QVariantList& params = {});
QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& params = {});

// The first column of the first row, or a null QVariant when there is no row.
QVariant scalar(const QString& sql, const QVariantList& params = {});
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& params = {});

// A whole-number list as one bound array value ("{1,2,3}", for
// "= ANY(?::integer[])").
QString intArray(const QList<int>& values);

// Sends a whole text of statements as one command (no values bound).
// Used for migrations and for script files that an operator chooses to run.
void execScript(QSqlDatabase db, const QString& sqlText);

// The number of Transaction objects open now on this thread (any connection). Prompt refuses to show anything
// while it is not 0: a message box runs a nested event loop while the transaction holds its locks.
int openTransactions();

// Turns the last error of a query or connection into a DbError.
DbError errorOf(const QSqlQuery& query, const QString& statement = {});
DbError errorOf(const QSqlDatabase& db);

} // namespace Db

// A transaction on a connection: rolled back unless commit() was called.
// Decide inside it, end it, then tell the user (no Prompt while it is open).
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db = Db::adoc());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace zz
