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

    // Creates and starts the instance as needed and makes sure the application
    // role exists (created by the operating-system user, the cluster's
    // superuser, which is used for nothing else). An existing database is
    // handed over to that role. Returns where to connect as the role (peer
    // log-on through a user map); does not create the database. Throws DbError
    // with a readable text, also for a database name that is not a plain identifier.
    static DbTarget ensureRunning(const QString& database);

    static bool databaseExists(const QString& database);
    // True when the instance holds no database but its own (a new machine).
    static bool holdsNoDatabase();
    // Creates an empty database owned by the application role.
    static void createDatabase(const QString& database);

    // Where the cluster's superuser (the operating-system user, by peer
    // authentication) reaches a database of the instance: maintenance that the
    // application role may not do (creating, renaming a database).
    static DbTarget superuserTarget(const QString& database);

    // The role of daily work: owns the schema, no superuser (AppSettings::ApplicationRole).
    static QString applicationRole();

    // Stops the instance (maintenance and tests; the program leaves it running).
    static void stop();

    // The account that owns and runs the server when the program runs as root.
    static QString serverAccount();

    static constexpr int kPort = 54329;
};

} // namespace zz
