/*
 * Creates, opens and drops the PostgreSQL databases that benchmarks run on, at the server address
 * that serverTarget reads from the environment. Creating and dropping go through a separate named
 * connection to "postgres", while migrations and demo data use the shared connection. A
 * BenchRegister ties these together: its constructor leaves the shared connection open on a reused
 * or new database, and its destructor closes it.
 */
#include "BenchDatabase.h"

#include <AppPaths.h>
#include <DemoData.h>
#include <Migrations.h>
#include <SessionState.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace zz::bench {

void signInBenchUser(const QString& programFolder, bool administrator)
{
    SessionState& s = session();
    // The slash is added here, so the caller passes the folder without one.
    s.AppFolder = programFolder + QLatin1Char('/');
    s.UserName = QStringLiteral("a");
    s.UserCode = 1;
    s.IsAdmin = administrator;
    s.TodayDate = QStringLiteral("1405/09/23");
}

namespace {
const QString kAdminConnection = QStringLiteral("bench_admin");

// Opened on first use and then found again by its name. It leads to "postgres" because PostgreSQL
// refuses to drop the database a session is connected to.
QSqlDatabase admin()
{
    if (QSqlDatabase::contains(kAdminConnection))
        return QSqlDatabase::database(kAdminConnection);
    return Db::openNamed(kAdminConnection, serverTarget(QStringLiteral("postgres")));
}
} // namespace

bool serverNamed()
{
    if (!qEnvironmentVariableIsEmpty("ZZ_TEST_PGHOST"))
        return true;
    QTextStream(stdout) << "Start the private server first: source scripts/pg-private.sh; pg_private_start\n";
    return false;
}

DbTarget serverTarget(const QString& database)
{
    DbTarget t;
    t.host = qEnvironmentVariable("ZZ_TEST_PGHOST");
    t.port = qEnvironmentVariableIntValue("ZZ_TEST_PGPORT");
    // An unset or non-numeric port reads as 0, so both cases fall back to 5432.
    if (t.port == 0)
        t.port = 5432;
    t.user = qEnvironmentVariable("ZZ_TEST_PGUSER");
    t.database = database;
    return t;
}

void createScratchDatabase(const QString& name, qint64 persons, qint64 claimRows)
{
    // PostgreSQL accepts an encoding or locale other than the template's only with template0. The
    // name goes in unquoted and is folded to lower case, so it must be a plain lower-case
    // identifier.
    Db::execScript(
        admin(),
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(name));
    openDatabase(name);
    Migrations(AppPaths::migrationsFolder()).apply(Db::adoc());
    if (persons <= 0)
        return;
    QElapsedTimer generation;
    generation.start();
    DemoData::generate(Db::adoc(), {persons, claimRows});
    QTextStream(stdout) << "generated " << persons << " persons and " << claimRows << " claim rows in "
                        << generation.elapsed() / 1000.0 << " s\n"
                        << Qt::flush;
}

void openDatabase(const QString& name)
{
    Db::openShared(serverTarget(name));
}

void dropScratchDatabase(const QString& name)
{
    Db::closeShared();
    Db::execScript(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

void BenchRegister::addOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("persons"), QStringLiteral("Persons in the register."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption(
        {QStringLiteral("database"), QStringLiteral("Reuse this demo database."), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("keep"), QStringLiteral("Keep the scratch database (reuse it with --database).")});
}

BenchRegister::BenchRegister(const QCommandLineParser& parser, const QString& program)
    : m_name(parser.value(QStringLiteral("database")))
{
    // A reused database leaves m_drop false, so the destructor keeps it; --persons and --keep have
    // no effect here.
    if (!m_name.isEmpty()) {
        openDatabase(m_name);
        return;
    }
    // The process id keeps runs at the same time from sharing a database.
    m_name = QStringLiteral("zz_bench_%1_%2").arg(program).arg(QCoreApplication::applicationPid());
    m_drop = !parser.isSet(QStringLiteral("keep"));
    const qint64 persons = parser.value(QStringLiteral("persons")).toLongLong();
    // One claim row per 100 persons, but at least 1000: 1000000 persons give 10000, and 50000 give
    // 1000 rather than 500.
    createScratchDatabase(m_name, persons, std::max<qint64>(1000, persons / 100));
}

BenchRegister::~BenchRegister()
{
    if (m_drop) {
        dropScratchDatabase(m_name);
        return;
    }
    QTextStream(stdout) << "database kept: " << m_name << " (reuse it with --database " << m_name << ")\n";
    Db::closeShared();
}

} // namespace zz::bench
