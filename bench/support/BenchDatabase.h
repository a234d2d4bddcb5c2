#pragma once

#include <Database.h>

#include <QString>

// The scratch databases of the benchmark programs, on the server that
// scripts/pg-private.sh starts (ZZ_TEST_PGHOST, ZZ_TEST_PGPORT, ZZ_TEST_PGUSER).
namespace zz::bench {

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

} // namespace zz::bench
