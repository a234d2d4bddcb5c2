// Time from a successful login until the main window is ready (the shared
// lookups, the settings, the action list and the title), on a large register.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_startup --persons 1000000
//   pg_private_stop
//
// The program creates a scratch database on the server named by ZZ_TEST_PGHOST
// and ZZ_TEST_PGPORT, migrates it and fills it with demo persons (or reuses a
// database given with --database), then logs in as the administrator without
// the login window and times the main window's start-up several times.

#include <AppPaths.h>
#include <Application.h>
#include <Database.h>
#include <DemoData.h>
#include <Migrations.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TMainForm.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace zz;

namespace {
DbTarget serverTarget(const QString& database)
{
    DbTarget t;
    t.host = qEnvironmentVariable("ZZ_TEST_PGHOST");
    t.port = qEnvironmentVariableIntValue("ZZ_TEST_PGPORT");
    if (t.port == 0)
        t.port = 5432;
    t.database = database;
    return t;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("persons"), QStringLiteral("Persons to generate."), QStringLiteral("n"),
                      QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("database"), QStringLiteral("Reuse this demo database."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    if (qEnvironmentVariableIsEmpty("ZZ_TEST_PGHOST")) {
        out << "Start the private server first: source scripts/pg-private.sh; pg_private_start\n";
        return 2;
    }
    Prompt::startScript(); // start-up messages are recorded, not shown

    QString database = parser.value(QStringLiteral("database"));
    const bool scratch = database.isEmpty();
    if (scratch) {
        database = QStringLiteral("zz_bench_startup_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase admin = Db::openNamed(QStringLiteral("admin"), serverTarget(QStringLiteral("postgres")));
        Db::execScript(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                                  .arg(database));
        Db::openShared(serverTarget(database));
        Migrations(AppPaths::migrationsFolder()).apply(Db::adoc());
        QElapsedTimer generation;
        generation.start();
        const qint64 persons = parser.value(QStringLiteral("persons")).toLongLong();
        DemoData::generate(Db::adoc(), {persons, std::max<qint64>(1000, persons / 100)});
        out << "generated " << persons << " persons in " << generation.elapsed() / 1000.0 << " s\n";
    } else {
        Db::openShared(serverTarget(database));
    }
    const qint64 registered = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong();

    QTemporaryDir dataFolder;
    SessionState& s = session();
    s.AppFolder = dataFolder.path() + QLatin1Char('/');
    QList<qint64> times;
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    for (int run = 0; run < runs; ++run) {
        s.UserName = QStringLiteral("a");
        s.UserCode = 1;
        s.IsAdmin = true;
        s.LoggedIn = false; // no logout row from the benchmark
        TMainForm form;
        QElapsedTimer timer;
        timer.start();
        form.OpenSessionLookups();
        form.show();
        QCoreApplication::processEvents();
        times << timer.elapsed();
    }
    std::sort(times.begin(), times.end());
    out << "register         " << registered << " persons\n"
        << "login -> ready   median " << times.at(times.size() / 2) << " ms, worst " << times.last()
        << " ms over " << runs << " runs (goal: under 1000 ms)\n" << Qt::flush;

    Db::closeShared();
    if (scratch) {
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        Db::execScript(admin, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
    }
    return 0;
}
