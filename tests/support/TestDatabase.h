#pragma once

#include <Database.h>

#include <QString>

namespace zz::test {

// Scratch databases on the private server that the test script starts.
// The schema is migrated once per test process into a template; each fresh
// database is a copy of it.
class TestDatabase
{
public:
    // The server of the test run (ZZ_TEST_PGHOST / ZZ_TEST_PGPORT), on the given database.
    static DbTarget target(const QString& database = QStringLiteral("postgres"));

    // The test server as a server name of the connection file: "socket folder:port".
    static QString socketServerName();

    // Creates a new migrated database and opens the shared connection on it.
    static QString createFresh();

    // A second connection to the current fresh database (another workstation).
    static QSqlDatabase openSecond(const QString& connectionName);

    static QString currentName();

    // Drops every database this process made.
    static void dropAll();
};

// Shorthand for tests that type the server name into the program's windows.
inline QString socketServer()
{
    return TestDatabase::socketServerName();
}

} // namespace zz::test
