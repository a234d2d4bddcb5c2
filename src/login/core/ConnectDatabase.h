#pragma once

#include <Database.h>

#include <QString>
#include <stdexcept>

namespace zz {

// Where a server name of the connection file leads: "." is the program's own
// local server (started on demand; the daily work runs as its application role,
// not as the superuser), "host" or "host:port" a shared server (port 5432 when
// none is given). A database missing on the local server is created, empty,
// when the server holds no other database; otherwise only after the user
// answers NewLocalDatabaseQuestion with yes (No throws LocalDatabaseDeclined).
DbTarget ResolveServer(const QString& serverName, bool windowsLogon, const QString& userName,
                       const QString& databaseName, const QString& password);

// " database X does not exist on this computer: create a new empty one?"
QString NewLocalDatabaseQuestion(const QString& databaseName);

class LocalDatabaseDeclined : public std::runtime_error
{
public:
    explicit LocalDatabaseDeclined(const QString& name) : std::runtime_error(name.toStdString()) {}
};

// Closes the shared connection and opens it on the given settings, then brings
// the schema up to date (nothing is written when it is up to date). Returns
// false, after the question above was answered No, for a missing local database.
// With operating-system log-on a failure shows
// " Please Attache The DataBase On Server " and returns false; with a user name
// and password the server's error is raised (DbError) to the caller.
bool ConnectDatabase(const QString& serverName, bool windowsLogon, const QString& userName,
                     const QString& databaseName, const QString& password);

// A shared server's address: "host", "host:port" or "socket folder:port"
// (port 5432 when none is given) into the target's host and port.
void SetServerAddress(const QString& server, DbTarget* target);

// Opens the report connection (Db::reports()) on the standby server of the
// ReportServer setting, with the log-on and database of the given target.
// Returns false, and reports keep reading from the shared connection, when the
// setting is empty or the standby cannot be reached (the reason goes to the
// program's warnings).
bool OpenReportServer(const DbTarget& primary);

} // namespace zz
