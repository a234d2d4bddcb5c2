#pragma once

#include "Database.h"

#include <QString>

namespace zz {

// The program's own PostgreSQL instance, used when the connection file names
// the local server ".". It lives in the user's data folder (for root, whose
// home the server account cannot enter, under /var/lib/zuzuduzar), is created
// with initdb on first use, started when it is not running, and reached over
// its Unix socket only: the operating-system user logs in by peer
// authentication, other roles with a password (scram-sha-256).
class EmbeddedServer
{
public:
    // The folder of the cluster (ZZ_EMBEDDED_PGDATA overrides it).
    static QString dataFolder();

    // Creates and starts the instance as needed and makes sure the database
    // exists. Returns where to connect; throws DbError with a readable text.
    static DbTarget ensureRunning(const QString& database);

    // Stops the instance (maintenance and tests; the program leaves it running).
    static void stop();

    // The account that owns and runs the server when the program runs as root.
    static QString serverAccount();

    static constexpr int kPort = 54329;
};

} // namespace zz
