#pragma once

#include <Database.h>

#include <QString>

class QCommandLineParser;

// The scratch databases of the benchmark programs, on the server that
// scripts/pg-private.sh starts (ZZ_TEST_PGHOST, ZZ_TEST_PGPORT, ZZ_TEST_PGUSER).
namespace zz::bench {

// The session of the benchmarks' clerk: user "a" (code 1), an administrator
// unless told otherwise, today 1405/09/23, the program folder `programFolder`.
void signInBenchUser(const QString& programFolder, bool administrator = true);

// True when the server is named; otherwise prints how to start it.
bool serverNamed();

DbTarget serverTarget(const QString& database);

// Creates a migrated database called name and opens the shared connection on
// it; with persons > 0 fills it with that many demo persons (and claimRows
// claim rows). Prints the generation time.
void createScratchDatabase(const QString& name, qint64 persons, qint64 claimRows);

// Opens the shared connection on an existing database.
void openDatabase(const QString& name);

// Closes the shared connection and drops the database.
void dropScratchDatabase(const QString& name);

// The register a benchmark program measures: --database names a demo
// database to reuse; otherwise a scratch database of --persons demo persons is
// made (and dropped when the program ends, unless --keep).
class BenchRegister
{
public:
    // The options --persons, --database and --keep.
    static void addOptions(QCommandLineParser& parser);
    // Opens the shared connection on the register; `program` names scratch databases.
    BenchRegister(const QCommandLineParser& parser, const QString& program);
    ~BenchRegister();
    BenchRegister(const BenchRegister&) = delete;
    BenchRegister& operator=(const BenchRegister&) = delete;

private:
    QString m_name;
    bool m_drop = false;
};

} // namespace zz::bench
