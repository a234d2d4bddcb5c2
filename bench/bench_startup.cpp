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

#include <Application.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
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

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    Application app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::BenchRegister::addOptions(parser);
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript(); // start-up messages are recorded, not shown

    const bench::BenchRegister measured(parser, QStringLiteral("startup"));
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
        << " ms over " << runs << " runs (goal: under 1000 ms)\n"
        << Qt::flush;

    return 0;
}
