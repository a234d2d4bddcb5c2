/*
 * Runs a real local PostgreSQL server in a temporary folder and follows it from creation through
 * daily use to stopping and starting again. The tests are not independent: QtTest runs them in the
 * order of declaration, and later ones use the server and the databases made by earlier ones.
 * ensureRunning() returns the target to connect to; a test opens a named connection from it in an
 * inner block and closes that connection by name once the handle is gone. The environment variable
 * set at the start keeps the server inside the test's own folder.
 */
#include "TestRegistry.h"

#include <AppPaths.h>
#include <EmbeddedServer.h>
#include <Migrations.h>
#include <ServerMemory.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace zz;

// The program's own local server: created on first use, started when it is
// not running, reached over its socket by the operating-system user.
class TestEmbeddedServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_parent;

private slots:
    void initTestCase()
    {
        // The server account (when the tests run as root) must reach the folder.
        QFile::setPermissions(m_parent.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                   QFile::ExeGroup);
        // Has to be set before the first call to EmbeddedServer. The pgsql folder is not made
        // here; the first test expects it to appear when the server is created.
        qputenv("ZZ_EMBEDDED_PGDATA", (m_parent.path() + QStringLiteral("/pgsql")).toLocal8Bit());
    }
    void cleanupTestCase()
    {
        // The server must stop before m_parent is destroyed, because that deletes the folder with
        // its data files. Unsetting the variable keeps other tests in the same process away from
        // this folder.
        EmbeddedServer::stop();
        qunsetenv("ZZ_EMBEDDED_PGDATA");
    }

    void memorySettingsFollowTheMachine_data()
    {
        QTest::addColumn<qint64>("gib");
        QTest::addColumn<qint64>("sharedBuffersMb");
        QTest::addColumn<qint64>("maintenanceMb");
        // When the amount of memory is unknown, fixed values take the place of the calculated
        // ones.
        QTest::newRow("no memory read") << qint64(0) << qint64(128) << qint64(64);
        // A quarter and a sixteenth of the memory: 2048 MB / 4 = 512 and 2048 MB / 16 = 128.
        QTest::newRow("2 GB") << qint64(2) << qint64(512) << qint64(128);
        QTest::newRow("8 GB") << qint64(8) << qint64(2048) << qint64(512);
        // The same fractions would give 16384 and 4096, but the values stay at those of the 8 GB
        // machine.
        QTest::newRow("64 GB: capped") << qint64(64) << qint64(2048) << qint64(512);
    }
    void memorySettingsFollowTheMachine()
    {
        QFETCH(qint64, gib);
        QFETCH(qint64, sharedBuffersMb);
        QFETCH(qint64, maintenanceMb);
        // Shifting by 30 turns GiB into bytes. The 64-bit type is needed, as 64 << 30 is 2^36 and
        // does not fit into 32 bits.
        const ServerMemory::Settings s = ServerMemory::forMemory(gib << 30);
        QCOMPARE(s.sharedBuffersMb, sharedBuffersMb);
        QCOMPARE(s.maintenanceWorkMemMb, maintenanceMb);
        QVERIFY(ServerMemory::configText(s).contains(
            QStringLiteral("shared_buffers = %1MB\n").arg(sharedBuffersMb)));
    }

    void createdStartedAndReachedOnFirstUse()
    {
        // Starts the server for a database that does not exist yet. Creating it is a separate
        // step, as the checks before createDatabase() show.
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("Zuzuduzar"));
        // PostgreSQL writes this file when it initialises a data folder.
        QVERIFY(QFile::exists(m_parent.path() + QStringLiteral("/pgsql/PG_VERSION")));
        // The host is a folder, not a name: the PostgreSQL client library takes a host that begins
        // with a slash as the directory of the server's Unix socket.
        QCOMPARE(target.host, m_parent.path() + QStringLiteral("/pgsql"));
        QVERIFY(target.password.isEmpty());
        // A new server already has PostgreSQL's own postgres and template databases; these do not
        // count here.
        QVERIFY(EmbeddedServer::holdsNoDatabase());
        QVERIFY(!EmbeddedServer::databaseExists(QStringLiteral("Zuzuduzar")));
        EmbeddedServer::createDatabase(QStringLiteral("Zuzuduzar"));
        QVERIFY(!EmbeddedServer::holdsNoDatabase());
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT current_database()")).toString(),
                     QStringLiteral("Zuzuduzar"));
            // Persian text needs a UTF-8 database; nothing listens on the network.
            QCOMPARE(Db::scalar(db, QStringLiteral("SHOW server_encoding")).toString(),
                     QStringLiteral("UTF8"));
            QCOMPARE(Db::scalar(db, QStringLiteral("SHOW listen_addresses")).toString(), QString());
            // Memory sized from this machine, not the server's 128 MB default.
            const ServerMemory::Settings memory = ServerMemory::forMemory(ServerMemory::physicalMemory());
            // The server may report the setting in a larger unit, 2048MB as 2GB for example.
            // Converting to bytes and dividing by 1048576 gives a number of MB that can be
            // compared.
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT pg_size_bytes(current_setting('shared_buffers')) "
                                                   "/ 1048576"))
                         .toLongLong(),
                     memory.sharedBuffersMb);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT pg_size_bytes(current_setting('max_wal_size')) "
                                                   "/ 1048576"))
                         .toLongLong(),
                     memory.maxWalSizeMb);
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    // Daily work runs as the application role: it owns the database and can
    // build the whole schema, but it is no superuser and cannot make roles.
    void dailyWorkRunsAsTheApplicationRole()
    {
        // Relies on the database created by the test before this one.
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("Zuzuduzar"));
        QCOMPARE(target.user, EmbeddedServer::applicationRole());
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT current_user")).toString(),
                     EmbeddedServer::applicationRole());
            QCOMPARE(
                Db::scalar(db, QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles "
                                              "WHERE rolname = current_user"))
                    .toBool(),
                false);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database "
                                                   "WHERE datname = current_database()"))
                         .toString(),
                     EmbeddedServer::applicationRole());
            // The list must not be empty, so this needs a database without the schema. It also
            // proves that the application role can run the migrations unaided.
            QVERIFY(!Migrations(AppPaths::migrationsFolder()).apply(db).isEmpty());
            // The person table comes from the migrations just applied. Its owner is the role that
            // created it.
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT pg_get_userbyid(relowner) FROM pg_class "
                                                   "WHERE oid = 'person'::regclass"))
                         .toString(),
                     EmbeddedServer::applicationRole());
            try {
                Db::exec(db, QStringLiteral("CREATE ROLE zz_intruder SUPERUSER"));
                QFAIL("the application role made a superuser");
            } catch (const DbError& e) {
                // 42501 is the state for insufficient privilege.
                QCOMPARE(e.sqlState(), QStringLiteral("42501"));
            }
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    // A database of an earlier version belongs to the superuser: it is handed
    // over to the application role with everything in its schema.
    void databaseOfTheSuperuserIsHandedOver()
    {
        // Borrows the host and the other connection details from the normal target, then replaces
        // the user to act as the superuser.
        DbTarget admin = EmbeddedServer::ensureRunning(QStringLiteral("postgres"));
        // The superuser has the name of the operating-system user: root when the tests run as
        // root, otherwise the value of USER, which must be set.
        admin.user = QString::fromLocal8Bit(::geteuid() == 0 ? "root" : qgetenv("USER"));
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded_admin"), admin);
            // PostgreSQL does not allow CREATE DATABASE inside a transaction block, and several
            // statements sent together form one, so it stands alone.
            Db::execScript(db, QStringLiteral("CREATE DATABASE older_db"));
        }
        Db::closeNamed(QStringLiteral("embedded_admin"));
        // A PostgreSQL connection belongs to one database, so the first one is closed and a new
        // one opened for older_db.
        admin.database = QStringLiteral("older_db");
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded_admin"), admin);
            // Makes objects of several kinds, since ownership is recorded for each separately: an
            // extension, a domain, a table with an identity sequence, a view and a function. At
            // this point they belong to the superuser.
            Db::execScript(db,
                           QStringLiteral("CREATE EXTENSION pg_trgm;"
                                          "CREATE DOMAIN yes_no AS smallint CHECK (VALUE IN (0, 1));"
                                          "CREATE TABLE kept (id integer GENERATED BY DEFAULT AS IDENTITY, "
                                          "flag yes_no);"
                                          "CREATE VIEW kept_view AS SELECT id FROM kept;"
                                          "CREATE FUNCTION kept_count() RETURNS bigint LANGUAGE sql "
                                          "AS 'SELECT count(*) FROM kept';"));
        }
        Db::closeNamed(QStringLiteral("embedded_admin"));

        // This call does the handing over, although the server is already running. Nothing else
        // happens between creating the objects and checking their owners.
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("older_db"));
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            // Collects the different owners into one text. If a single object still had its old
            // owner, a second name would appear after a comma and the comparison would fail. The
            // identity column's sequence is looked up through its table because PostgreSQL chose
            // its name.
            const QString owners =
                Db::scalar(db, QStringLiteral("SELECT string_agg(DISTINCT owner, ',') FROM ("
                                              " SELECT pg_get_userbyid(relowner) AS owner FROM pg_class "
                                              " WHERE oid IN ('kept'::regclass, 'kept_view'::regclass,"
                                              "               pg_get_serial_sequence('kept', 'id')::regclass)"
                                              " UNION ALL SELECT pg_get_userbyid(proowner) FROM pg_proc "
                                              " WHERE proname = 'kept_count'"
                                              " UNION ALL SELECT pg_get_userbyid(typowner) FROM pg_type "
                                              " WHERE typname = 'yes_no'"
                                              " UNION ALL SELECT pg_get_userbyid(nspowner) FROM pg_namespace "
                                              " WHERE nspname = 'public') o"))
                    .toString();
            QCOMPARE(owners, EmbeddedServer::applicationRole());
            // The role can now change what it owns.
            Db::execScript(
                db, QStringLiteral("ALTER TABLE kept ADD COLUMN note text; INSERT INTO kept DEFAULT VALUES"));
            // The insert above added one row to an empty table. Calling the function shows that it
            // still works under its new owner.
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT kept_count()")).toInt(), 1);
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    void stoppedServerIsStartedAgain()
    {
        // Stops the server but keeps its folder, so the next call has to start it from the
        // existing files and not create a new one.
        EmbeddedServer::stop();
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("Second_db"));
        EmbeddedServer::createDatabase(QStringLiteral("Second_db"));
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            // Zuzuduzar comes from the first server test and must have survived the stop; with
            // Second_db that makes 2.
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname IN "
                                                   "('Zuzuduzar', 'Second_db')"))
                         .toInt(),
                     2);
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    // PostgreSQL takes no bound parameter for a database name in statements such as CREATE
    // DATABASE, so a name with a quote and a semicolon has to be turned down with an error.
    void unsafeDatabaseNamesAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 EmbeddedServer::ensureRunning(QStringLiteral("x\"; DROP DATABASE y; --")));
    }
};

ZZ_REGISTER_TEST(TestEmbeddedServer)
#include "TestEmbeddedServer.moc"
