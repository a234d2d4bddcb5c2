#pragma once

#include <Database.h>

#include <QString>
#include <functional>

namespace zz {

// Puts a backup of DatabaseBackup back on the server of the program's
// connection. The file is restored into a new database; only when that
// succeeded are the names swapped: the database replaced stays on the server
// under a dated name (DatabaseName_old_YYYYMMDD_HHMMSS) until an administrator
// removes it. A failed restore removes the new database and leaves the old one
// as it was.
//
// Creating and renaming databases needs more than daily work: on the local
// server "." the cluster's superuser (the operating-system user) does it; on
// a shared server the program's role must own the database and have CREATEDB.
namespace DatabaseRestore {

// Empty when the file's table of contents reads back (pg_restore -l of the
// server's major version); otherwise why the file cannot be restored.
QString checkFile(QSqlDatabase db, const QString& file);

// The names the run uses for the restored copy and the database replaced.
QString restoringName(const QString& database, const QDateTime& now);
QString keptName(const QString& database, const QDateTime& now);

// Done and total count the entries of the file's table of contents.
using Progress = std::function<bool(int done, int total)>;

struct Result
{
    bool ok = false;
    bool cancelled = false;
    QString error;
    QString keptDatabase; // where the replaced database stays
};

// Restores file over the database of the shared connection on serverName (the
// connection file's server name). Other sessions of that database are ended
// first. On success the shared connection is opened again under the same name,
// so it leads to the restored database; on failure it is open as before.
Result run(const QString& serverName, const QString& file, const Progress& progress = {});

} // namespace DatabaseRestore

} // namespace zz
