#pragma once

#include <Database.h>

#include <QString>

namespace zz {

// Where a server name of the connection file leads: "." is the program's own
// local server (started on demand), "host" or "host:port" a shared server
// (port 5432 when none is given).
DbTarget ResolveServer(const QString& serverName, bool windowsLogon, const QString& userName,
                       const QString& databaseName, const QString& password);

// Closes the shared connection and opens it on the given settings, then brings
// the schema up to date. With operating-system log-on a failure shows
// " Please Attache The DataBase On Server " and returns false; with a user name
// and password the server's error is raised (DbError) to the caller.
bool ConnectDatabase(const QString& serverName, bool windowsLogon, const QString& userName,
                     const QString& databaseName, const QString& password);

} // namespace zz
