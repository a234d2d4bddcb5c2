// The dispatch desk under load: eight operators, each on a connection of his
// own, dispatch 1,000 trips at once from one turn queue of 1,000 drivers (each
// trip takes the head driver inside its saving transaction), and the time of
// one trip from Add (the head driver shown) to Save (the driver taken, the
// queue row removed and the trip stored).
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_taxi [--trips 1000] [--operators 8]
//   pg_private_stop
//
// Creates a scratch database on the server named by ZZ_TEST_PGHOST and
// ZZ_TEST_PGPORT (or reuses --database). The last line names each goal and
// says whether it was met.

#include <Application.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TripStore.h>
#include <TurnQueue.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>

using namespace zz;

namespace {

constexpr double kOneTripGoalMs = 20;
constexpr qint64 kFirstDriver = 900000001;

void emptyDesk()
{
    Db::exec(QStringLiteral("DELETE FROM taxitel_service"));
    Db::exec(QStringLiteral("DELETE FROM taxitel_turn"));
}

// Drivers kFirstDriver.. join the queue one second apart.
void queueDrivers(qint64 drivers)
{
    Db::exec(
        QStringLiteral("INSERT INTO taxitel_turn (code_person, sdate) SELECT ? + g, "
                       "timestamp '2026-01-01' + g * interval '1 second' FROM generate_series(0, ? - 1) g"),
        {kFirstDriver, drivers});
}

TripRow newTrip(qint64 customer)
{
    TripRow t;
    t.codePerson = customer;
    t.tarikhOut = TripDateNow();
    t.timeOut = TripTimeNow();
    t.bed = Money::fromWhole(250000);
    t.darsad = 15;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    Application app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::BenchRegister::addOptions(parser);
    parser.addOption({QStringLiteral("trips"), QStringLiteral("Trips dispatched at once."),
                      QStringLiteral("n"), QStringLiteral("1000")});
    parser.addOption({QStringLiteral("operators"),
                      QStringLiteral("Operators (threads, one connection each)."), QStringLiteral("n"),
                      QStringLiteral("8")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed one-trip runs."), QStringLiteral("n"),
                      QStringLiteral("101")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    const bench::BenchRegister measured(parser, QStringLiteral("taxi"));

    QTemporaryDir dataFolder;
    bench::signInBenchUser(dataFolder.path(), false);
    const qint64 trips = parser.value(QStringLiteral("trips")).toLongLong();
    const int operators = parser.value(QStringLiteral("operators")).toInt();
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    const TripSaveOptions fromQueue{true, true, false, false};

    // 1. One trip: Add shows the head driver, Save takes him with the trip.
    emptyDesk();
    queueDrivers(runs + 1);
    QList<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        TripRow t = newTrip(1);
        t.codeDriver = TurnQueue::headDriver();
        const TripSaveResult r = TripStore::save(t, fromQueue);
        if (run > 0) // the first run warms the cache
            times << bench::elapsedMs(timer);
        if (!r.ok || r.driver != t.codeDriver)
            out << "one trip: run " << run << " took driver " << r.driver << " instead of " << t.codeDriver
                << "\n";
    }
    const double oneTrip = bench::median(times);
    out << "one trip Add -> Save              median " << QString::number(oneTrip, 'f', 2) << " ms over "
        << runs << " runs\n";

    // 2. Operators dispatching at once from one queue of as many drivers as trips.
    emptyDesk();
    queueDrivers(trips);
    const DbTarget target = Db::targetOf(Db::adoc());
    std::atomic<qint64> next{0};
    std::atomic<qint64> failures{0};
    QList<QThread*> threads;
    QElapsedTimer wall;
    wall.start();
    for (int o = 0; o < operators; ++o) {
        threads << QThread::create([&, o] {
            const QString name = QStringLiteral("operator_%1").arg(o);
            {
                QSqlDatabase db = Db::openNamed(name, target);
                while (next.fetch_add(1) < trips) {
                    try {
                        TripStore::save(newTrip(1 + o), fromQueue, db);
                    } catch (const std::exception&) {
                        ++failures;
                    }
                }
            }
            Db::closeNamed(name);
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    const double wallMs = bench::elapsedMs(wall);
    const qint64 stored = Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service")).toLongLong();
    const qint64 withDriver =
        Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service WHERE code_driver IS NOT NULL"))
            .toLongLong();
    const qint64 distinctDrivers =
        Db::scalar(QStringLiteral("SELECT count(DISTINCT code_driver) FROM taxitel_service")).toLongLong();
    const qint64 left = TurnQueue::drivers();
    const qint64 sentTwice = withDriver - distinctDrivers;
    // A queue row is lost when it left the queue without a trip naming its driver.
    const qint64 lost =
        Db::scalar(QStringLiteral("SELECT ? - count(*) - (SELECT count(DISTINCT code_driver) FROM "
                                  "taxitel_service) FROM taxitel_turn"),
                   {trips})
            .toLongLong();
    out << operators << " operators, " << trips << " trips     " << QString::number(wallMs, 'f', 0) << " ms, "
        << stored << " trips stored, " << withDriver << " with a driver, " << left
        << " drivers left in the queue, " << failures.load() << " failed saves\n";
    out << "drivers sent twice                " << sentTwice << "\n";
    out << "lost queue rows                   " << lost << "\n";

    out << "goals: one trip Add -> Save <= " << kOneTripGoalMs
        << " ms: " << bench::verdict(oneTrip <= kOneTripGoalMs) << " (median "
        << QString::number(oneTrip, 'f', 2)
        << " ms); drivers sent twice 0: " << bench::verdict(sentTwice == 0) << " (" << sentTwice
        << "); lost queue rows 0: " << bench::verdict(lost == 0) << " (" << lost << ")\n"
        << Qt::flush;
    return 0;
}
