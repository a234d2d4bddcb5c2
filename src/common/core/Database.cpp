/*
 * Keeps PostgreSQL sessions in Qt's connection registry by name and runs SQL on them, reporting
 * failed statements as DbError. The shared session must be opened before any call that takes no
 * database, since those calls go through adoc(). Reports use a session of their own when one is
 * open and otherwise fall back to the shared one. Single statements go through QSqlQuery, while
 * scripts go straight to libpq. Transaction ties a begin and its commit or rollback to a scope and
 * keeps a per-thread count of those still open.
 */
#include "Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <libpq-fe.h>

namespace zz::Db {

namespace {

void configure(QSqlDatabase& db, const DbTarget& target)
{
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.database);
    // With no user given, libpq uses its own default, normally the operating-system user's name,
    // which suits peer authentication.
    if (!target.user.isEmpty())
        db.setUserName(target.user);
    if (!target.password.isEmpty())
        db.setPassword(target.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=zuzuduzar"));
    // Numeric columns arrive as text instead of double, so amounts keep every digit.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

QSqlDatabase openConnection(const QString& name, const DbTarget& target)
{
    // A name is reused by dropping its old connection first; copies of the old QSqlDatabase still
    // held elsewhere stop working. Passing false keeps Qt from opening a closed connection just to
    // close it.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    configure(db, target);
    if (!db.open()) {
        // The error is copied while the handle still exists. The handle is then emptied because
        // removeDatabase expects no copy in use.
        DbError error = errorOf(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw error;
    }
    // Every session speaks the same dialect: plain strings, ISO dates.
    QSqlQuery setup(db);
    setup.exec(QStringLiteral(
        "SET standard_conforming_strings = on; SET DateStyle = ISO, YMD; SET client_min_messages = warning"));
    return db;
}

} // namespace

QSqlDatabase adoc()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kSharedConnection), false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("The database connection is not open."));
    return db;
}

bool isOpen()
{
    return QSqlDatabase::contains(QLatin1String(kSharedConnection)) &&
           QSqlDatabase::database(QLatin1String(kSharedConnection), false).isOpen();
}

// An already open shared connection is closed before the new one is tried, so after a failure
// there is no shared connection at all.
void openShared(const DbTarget& target)
{
    openConnection(QLatin1String(kSharedConnection), target);
}

// The report connection goes too, otherwise reports() would keep serving the old server after the
// shared session ended.
void closeShared()
{
    closeNamed(QLatin1String(kReportConnection));
    closeNamed(QLatin1String(kSharedConnection));
}

QSqlDatabase reports()
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kReportConnection), false);
    if (db.isValid() && db.isOpen())
        return db;
    return adoc();
}

QSqlDatabase openNamed(const QString& connectionName, const DbTarget& target)
{
    return openConnection(connectionName, target);
}

DbTarget targetOf(const QSqlDatabase& db)
{
    DbTarget target;
    target.host = db.hostName();
    // Qt gives -1 for a port that was never set; PostgreSQL's standard port stands in for it.
    target.port = db.port() > 0 ? db.port() : 5432;
    target.user = db.userName();
    target.password = db.password();
    target.database = db.databaseName();
    return target;
}

void closeNamed(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner block ends this copy's life before removeDatabase runs, which would otherwise
        // find the connection still in use.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlQuery exec(const QString& sql, const QVariantList& params)
{
    return exec(adoc(), sql, params);
}

const QString& nulCharacterText()
{
    static const QString text =
        QStringLiteral("متن واردشده نویسه NUL (کد صفر) دارد که در پایگاه داده جایی ندارد؛ "
                       "آن را پاک کنید و دوباره بنویسید.");
    return text;
}

// Values bind by position, the first to the first placeholder. The returned query stands before
// its first row, so the caller must call next() before reading.
QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& params)
{
    // PostgreSQL text cannot hold a NUL character; a typed or pasted one gets a
    // clear message instead of the driver's encoding error.
    for (const QVariant& value : params)
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            throw DbError(nulCharacterText(), QStringLiteral("22021"), sql);
    QSqlQuery query(db);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        // Nothing to bind: send the text as it stands (the server cannot
        // prepare statements such as CREATE or SET).
        if (!query.exec(sql))
            throw errorOf(query, sql);
        return query;
    }
    if (!query.prepare(sql))
        throw errorOf(query, sql);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        // Yes/no columns are smallint 0/1; the driver would send a bool as TRUE.
        if (value.typeId() == QMetaType::Bool)
            query.bindValue(i, value.toBool() ? 1 : 0);
        else
            query.bindValue(i, value);
    }
    if (!query.exec())
        throw errorOf(query, sql);
    return query;
}

// Builds a PostgreSQL array literal: 4 and 7 give "{4,7}", an empty list gives "{}". A list of any
// length thus fits one bound parameter.
QString intArray(const QList<int>& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const int v : values)
        parts << QString::number(v);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QVariant scalar(const QString& sql, const QVariantList& params)
{
    return scalar(adoc(), sql, params);
}

// No row gives an invalid QVariant, while a NULL in the first column gives a valid but null one;
// isNull() is true for both.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& params)
{
    QSqlQuery query = exec(db, sql, params);
    if (!query.next())
        return {};
    return query.value(0);
}

void execScript(QSqlDatabase db, const QString& sqlText)
{
    // libpq reads the script as a C string, so a NUL would silently cut off everything after it.
    if (sqlText.contains(QChar(0)))
        throw DbError(nulCharacterText(), QStringLiteral("22021"));
    // The text goes to libpq as one command: the server runs the statements in
    // order and stops at the first error, whose own text and SQLSTATE are
    // raised. (Qt's driver keeps only what the last statement left and loses
    // the error of a later one.)
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle is an untyped pointer inside a QVariant, so its type name is checked before the
    // cast.
    PGconn* connection = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                              qstrcmp(handle.typeName(), "pg_conn*") == 0)
                             ? *static_cast<PGconn* const*>(handle.constData())
                             : nullptr;
    if (connection == nullptr) {
        QSqlQuery query(db);
        if (!query.exec(sqlText))
            throw errorOf(query, sqlText);
        return;
    }
    // Without transaction commands of its own, the script runs as one implicit transaction, so an
    // error undoes the earlier statements too. A null result means libpq could not send the
    // command or ran out of memory.
    PGresult* result = PQexec(connection, sqlText.toUtf8().constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
        PQclear(result);
        return;
    }
    QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
    // Message and SQLSTATE are copied before PQclear frees the memory they point into. A failure
    // without an SQLSTATE gives an empty state.
    const QString state =
        result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    PQclear(result);
    if (text.isEmpty())
        text = QStringLiteral("The script failed (%1).").arg(QString::fromLatin1(PQresStatus(status)));
    throw DbError(text, state, sqlText);
}

namespace {
// Per thread: a message box belongs to the thread that runs it.
thread_local int t_openTransactions = 0;
} // namespace

// Counts across connections: two unfinished Transaction objects on different databases give 2. A
// BEGIN sent as plain SQL is not counted.
int openTransactions()
{
    return t_openTransactions;
}

void transactionOpened()
{
    ++t_openTransactions;
}

void transactionEnded()
{
    --t_openTransactions;
}

// Prefers the server's own message and falls back to Qt's combined text when that is empty.
DbError errorOf(const QSqlQuery& query, const QString& statement)
{
    const QSqlError e = query.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return DbError(text, e.nativeErrorCode(), statement);
}

DbError errorOf(const QSqlDatabase& db)
{
    const QSqlError e = db.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return DbError(text, e.nativeErrorCode());
}

} // namespace zz::Db

namespace zz {

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    if (!m_db.transaction())
        throw Db::errorOf(m_db);
    // Counted only once the begin has succeeded; if the constructor throws, no destructor runs to
    // lower the count.
    Db::transactionOpened();
}

Transaction::~Transaction()
{
    // Leaving the scope without a commit, by return or exception, rolls back.
    if (!m_done) {
        m_db.rollback();
        Db::transactionEnded();
    }
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw Db::errorOf(m_db);
    // Set only after a successful commit. If the commit throws, the destructor still rolls back
    // and lowers the count, so it drops exactly once either way.
    m_done = true;
    Db::transactionEnded();
}

} // namespace zz
