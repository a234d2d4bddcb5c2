/*
 * Gives command-line programs a database connection, either from their options or from the
 * program's connection file. The caller registers the options with addTo, lets the parser process
 * the arguments, and then calls connect, which opens the shared connection and reports failure as
 * false.
 */
#include "DatabaseOptions.h"

#include "ConnectDatabase.h"
#include "ConnectionFile.h"

#include <SessionState.h>

namespace zz {

// The port alone has a default; host, database and user are empty when not given.
DatabaseOptions::DatabaseOptions()
    : m_host(QStringLiteral("host"), QStringLiteral("Database server (host or socket folder)."),
             QStringLiteral("host")),
      m_port(QStringLiteral("port"), QStringLiteral("Database server port."), QStringLiteral("port"),
             QStringLiteral("5432")),
      m_dbname(QStringLiteral("dbname"),
               QStringLiteral("Database; without it the program's connection file is read."),
               QStringLiteral("name")),
      m_user(QStringLiteral("user"), QStringLiteral("Database role (password from PGPASSWORD or ~/.pgpass)."),
             QStringLiteral("role"))
{
}

void DatabaseOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({m_host, m_port, m_dbname, m_user});
}

bool DatabaseOptions::connect(const QCommandLineParser& parser, DbTarget* opened) const
{
    try {
        DbTarget target;
        // The database name decides the source: without --dbname the other three options are
        // ignored and the connection file is used.
        if (parser.isSet(m_dbname)) {
            target.host = parser.value(m_host);
            target.port = parser.value(m_port).toInt();
            target.database = parser.value(m_dbname);
            target.user = parser.value(m_user);
            target.password = qEnvironmentVariable("PGPASSWORD");
        } else {
            if (!ReadConnectionFile())
                return false;
            const SessionState& s = session();
            // May ask about creating a missing local database; a No arrives as
            // LocalDatabaseDeclined and ends in the catch below.
            target =
                ResolveServer(s.ServerName, s.WindowsLogon, s.SqlUserName, s.DatabaseName, s.SqlPassword);
        }
        // Opened directly, not through ConnectDatabase, so no migrations are applied and no report
        // connection is made.
        Db::openShared(target);
        // Optional, and written after a successful open, so on failure the caller's target is
        // unchanged.
        if (opened)
            *opened = target;
    } catch (const std::exception& e) {
        qCritical("cannot connect to the database: %s", e.what());
        return false;
    }
    return true;
}

} // namespace zz
