#pragma once

#include <Database.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace zz {

// The client programs of PostgreSQL (pg_dump, pg_restore) of the server's own
// major version, run as separate processes with an argument list: no shell,
// and the password travels in the environment, never on the command line.
namespace PgTools {

// The server's major version (15 for 15.4).
int serverMajor(QSqlDatabase db);

// /usr/lib/postgresql/<major>/bin/<tool>, or empty with *error naming the
// package that holds it (ZZ_PG_BIN_DIR overrides the folder).
QString toolPath(const QString& tool, int major, QString* error);

// -h host -p port [-U user] -d database
QStringList connectionArguments(const DbTarget& target);
// The environment of a tool: PGPASSWORD when the target has a password.
QProcessEnvironment environmentFor(const DbTarget& target);

struct RunResult
{
    bool started = false;
    bool cancelled = false;
    int exitCode = -1; // -1 when the tool crashed or was stopped
    QString errors;    // what it wrote that was not progress
};

// Called with each line the tool writes to its error channel (its progress
// with -v), and with an empty line a few times a second while it works.
// Returning false stops the tool.
using LineHandler = std::function<bool(const QString& line)>;

RunResult run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
              const LineHandler& onLine);

// The entries of an archive's table of contents (pg_restore -l), without the
// comment lines; empty with *error when the file is no readable archive.
QStringList contents(const QString& pgRestore, const QString& file, QString* error);

} // namespace PgTools

} // namespace zz
