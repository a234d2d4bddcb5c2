// The person window on a large register: how long it takes to open, and how
// long the all-field search takes until the first rows are shown.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_person --persons 1000000
//   pg_private_stop
//
// Creates a scratch database on the server named by ZZ_TEST_PGHOST and
// ZZ_TEST_PGPORT (or reuses --database), fills it with demo persons, logs in as
// the administrator without the login window and times the real window.

#include <Application.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TPerson_F.h>

#include <QAbstractItemModel>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTableView>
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
    Prompt::startScript();

    const bench::BenchRegister measured(parser, QStringLiteral("person"));

    QTemporaryDir dataFolder;
    bench::signInBenchUser(dataFolder.path());

    // A selective term (a national id of the register) and a very common one.
    const QString selective = Db::scalar(QStringLiteral("SELECT national_id FROM person WHERE code_person = "
                                                        "(SELECT max(code_person) / 2 FROM person)"))
                                  .toString();
    const QString common = QStringLiteral("محمد");
    // A first name: its persons stand together, late in the name order.
    const QString gathered = QStringLiteral("مریم");

    const int runs = parser.value(QStringLiteral("runs")).toInt();
    QList<qint64> opening, selectiveSearch, commonSearch, gatheredSearch;
    int selectiveRows = 0, commonRows = 0, gatheredRows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* window = new TPerson_F;
        window->show();
        QCoreApplication::processEvents();
        opening << timer.elapsed();

        auto* grid = window->findChild<QTableView*>(QStringLiteral("DBG_person"));
        timer.restart();
        window->SearchAllFields(selective);
        QCoreApplication::processEvents();
        selectiveSearch << timer.elapsed();
        selectiveRows = grid ? grid->model()->rowCount() : -1;

        timer.restart();
        window->SearchAllFields(common);
        QCoreApplication::processEvents();
        commonSearch << timer.elapsed();
        commonRows = grid ? grid->model()->rowCount() : -1;

        timer.restart();
        window->SearchAllFields(gathered);
        QCoreApplication::processEvents();
        gatheredSearch << timer.elapsed();
        gatheredRows = grid ? grid->model()->rowCount() : -1;
        delete window;
    }
    out << "register                       "
        << Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong() << " persons\n"
        << "open the person window         median " << bench::median(opening) << " ms (goal: 300 ms)\n"
        << "search a national id           median " << bench::median(selectiveSearch) << " ms, "
        << selectiveRows << " rows shown (goal: 70 ms)\n"
        << "search a common name (" << common << ")   median " << bench::median(commonSearch) << " ms, first "
        << commonRows << " rows shown (goal: 300 ms)\n"
        << "search a first name (" << gathered << ")   median " << bench::median(gatheredSearch)
        << " ms, first " << gatheredRows << " rows shown (goal: 300 ms)\n"
        << Qt::flush;

    return 0;
}
