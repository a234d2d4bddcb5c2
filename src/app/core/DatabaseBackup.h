#pragma once

#include <Database.h>

#include <QDateTime>
#include <QString>
#include <functional>

namespace zz {

// A backup of the whole database to a file of this workstation: pg_dump's
// custom format (-Fc) of the server's own major version, written under a
// temporary name, read back (its table of contents with pg_restore -l) and
// only then given its name. An older file of the same name stays until the new
// one is complete.
namespace DatabaseBackup {

// DatabaseName_Y_M_D_h_m of that moment, no leading zeros (Zuzuduzar_2021_9_28_9_5).
QString proposedName(const QString& database, const QDateTime& now);

// The file written for a name chosen in the save dialog: the name with ".BAK"
// appended (not twice when the user typed it).
QString filePath(const QString& chosen);

// The folder the save dialog opens in: the BackupFolder setting (AppFolder +
// "Backup/" when empty), made when missing. Empty when it cannot be made.
QString folder();

// Done and total count the tables whose rows have been written.
using Progress = std::function<bool(int done, int total)>;

struct Result
{
    bool ok = false;
    bool cancelled = false;
    QString error; // why it failed, in the tool's own words where there are any
    int tables = 0;
};

// Dumps the database the connection db leads to into path. The connection is
// only read (server version, table count); the tool makes its own.
Result run(QSqlDatabase db, const QString& path, const Progress& progress = {});

// The part of run that the tools do: pg_dump of the server's major version
// into path, checked against the number of tables with rows to write.
Result dump(const DbTarget& target, int serverMajor, int tables, const QString& path,
            const Progress& progress = {});

} // namespace DatabaseBackup

} // namespace zz
