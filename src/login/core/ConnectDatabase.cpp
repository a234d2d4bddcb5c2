/*
 * Turns the connection settings into an open, migrated shared connection and, where one is
 * configured, a second connection for reports. ConnectDatabase drives the steps: close the old
 * connection, let ResolveServer find or create the target, open it, apply the migrations, then try
 * the report server. Failures on the main path end in false or an exception, while a failing
 * report server leaves just a warning. SetServerAddress serves both servers, so their addresses
 * follow one syntax.
 */
#include "ConnectDatabase.h"

#include <AppPaths.h>
#include <AppSettings.h>
#include <EmbeddedServer.h>
#include <Migrations.h>
#include <Prompt.h>

namespace zz {

DbTarget ResolveServer(const QString& serverName, bool windowsLogon, const QString& userName,
                       const QString& databaseName, const QString& password)
{
    DbTarget target;
    const QString server = serverName.trimmed();
    if (server == QLatin1String(".")) {
        target = EmbeddedServer::ensureRunning(databaseName);
        if (!EmbeddedServer::databaseExists(databaseName)) {
            // A new machine gets its database without a question; next to an
            // existing database a new name is most likely mistyped.
            if (!EmbeddedServer::holdsNoDatabase() && !Prompt::ask(NewLocalDatabaseQuestion(databaseName)))
                throw LocalDatabaseDeclined(databaseName);
            // Reached when this is the server's first database or the user agreed; a No has
            // already left through the exception.
            EmbeddedServer::createDatabase(databaseName);
        }
    } else {
        SetServerAddress(server, &target);
        target.user.clear();
        target.database = databaseName;
    }
    // Applies to both branches, so a given user name also replaces the one ensureRunning supplied.
    // With operating-system log-on a local target keeps that user and a shared one has an empty
    // user.
    if (!windowsLogon) {
        target.user = userName;
        target.password = password;
    }
    return target;
}

void SetServerAddress(const QString& server, DbTarget* target)
{
    // The whole text and 5432 stand unless a valid port follows the last colon. "db1:5433" gives
    // host "db1" and port 5433; "db1:70000" or ":5433" stays whole as the host with port 5432.
    target->host = server;
    target->port = 5432;
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = server.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            target->host = server.left(colon);
            target->port = port;
        }
    }
}

bool OpenReportServer(const DbTarget& primary)
{
    // Closed before the setting is read, so that after a change of database or an emptied setting
    // no report connection to the earlier server remains.
    Db::closeNamed(QLatin1String(Db::kReportConnection));
    const QString server = AppSettings::get(AppSettings::ReportServer).toString().trimmed();
    if (server.isEmpty())
        return false;
    // The copy keeps the log-on and database, but host and port are both set anew: a setting
    // without a port means 5432, even when the main server uses another one.
    DbTarget standby = primary;
    SetServerAddress(server, &standby);
    try {
        Db::openNamed(QLatin1String(Db::kReportConnection), standby);
    } catch (const DbError& e) {
        qWarning("The report server %s cannot be reached; reports read from the main server: %s",
                 qPrintable(server), qPrintable(e.text()));
        Db::closeNamed(QLatin1String(Db::kReportConnection));
        return false;
    }
    return true;
}

QString NewLocalDatabaseQuestion(const QString& databaseName)
{
    return QStringLiteral("پایگاه داده ") + databaseName +
           QStringLiteral(" روی این کامپیوتر وجود ندارد: یک پایگاه داده خالی تازه ساخته شود؟");
}

bool ConnectDatabase(const QString& serverName, bool windowsLogon, const QString& userName,
                     const QString& databaseName, const QString& password)
{
    // The old connection is gone before the new target is known, so a return of false does not
    // fall back to it.
    Db::closeShared();
    // A local server that cannot be created or started is reported as it is.
    DbTarget target;
    try {
        target = ResolveServer(serverName, windowsLogon, userName, databaseName, password);
    } catch (const LocalDatabaseDeclined&) {
        return false;
    }
    if (windowsLogon) {
        try {
            Db::openShared(target);
        } catch (const DbError& e) {
            qWarning("Connection failed: %s", qPrintable(e.text()));
            Prompt::info(QStringLiteral(" Please Attache The DataBase On Server "));
            return false;
        }
    } else {
        Db::openShared(target);
    }
    // Needs the shared connection opened just above. Errors raised here reach the caller with
    // either kind of log-on.
    Migrations(AppPaths::migrationsFolder()).apply(Db::adoc());
    // The result is ignored on purpose: reports can read from the main server, so a missing
    // standby does not fail the log-on.
    OpenReportServer(target);
    return Db::isOpen();
}

} // namespace zz
