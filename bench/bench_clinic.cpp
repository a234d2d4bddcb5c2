// The clinic counter on a large register: the act window's person search
// (first page) and one attendance recorded in card-reader mode (the person
// found by the typed number, the row and the parents' message written).
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_clinic --persons 1000000
//   pg_private_stop
//
// Creates a scratch database on the server named by ZZ_TEST_PGHOST and
// ZZ_TEST_PGPORT (or reuses --database) and fills it with demo persons. The
// last line names each goal and says whether it was met.

#include <ActStore.h>
#include <Application.h>
#include <Attendance.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
#include <PagedQueryModel.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zz;

namespace {

constexpr double kSearchGoalMs = 70;
constexpr double kAttendanceGoalMs = 20;

// Median time of the act window's first page of persons for a typed text.
double personSearchMs(const QString& typed, int runs, int* rows)
{
    QList<double> times;
    for (int run = 0; run <= runs; ++run) {
        PagedQueryModel model;
        model.setPageRows(50);
        QElapsedTimer timer;
        timer.start();
        model.setStatement(ActStore::personSearch(typed, 50));
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                (void)model.data(model.index(r, c));
        if (run > 0) // the first run warms the cache
            times << bench::elapsedMs(timer);
        *rows = model.rowCount();
    }
    return bench::median(times);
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
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("n"), QStringLiteral("21")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    const bench::BenchRegister measured(parser, QStringLiteral("clinic"));

    QTemporaryDir dataFolder;
    bench::signInBenchUser(dataFolder.path());
    session().OrgTitle = QStringLiteral("درمانگاه 'مهر'");
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    const qint64 persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong();

    // 1. The act window's person search: a national id, a part of a name, a common name, a code.
    const QString nationalId = Db::scalar(QStringLiteral("SELECT national_id FROM person WHERE code_person = "
                                                         "(SELECT max(code_person) / 2 FROM person)"))
                                   .toString();
    const QString code = Db::scalar(QStringLiteral("SELECT max(code_person) / 3 FROM person")).toString();
    struct Case
    {
        QString label;
        QString typed;
    };
    const QList<Case> cases{{QStringLiteral("national id"), nationalId},
                            {QStringLiteral("common name"), QStringLiteral("محمد")},
                            {QStringLiteral("rare text"), QStringLiteral("زهرا ک")},
                            // Found together late in the name order, and all over it.
                            {QStringLiteral("late name"), QStringLiteral("یاسمن")},
                            {QStringLiteral("first name"), QStringLiteral("مریم")},
                            {QStringLiteral("mobile prefix"), QStringLiteral("0912")},
                            {QStringLiteral("code"), code}};
    double worstSearch = 0;
    out << "register                          " << persons << " persons\n";
    for (const Case& c : cases) {
        int rows = 0;
        const double ms = personSearchMs(c.typed, runs, &rows);
        worstSearch = std::max(worstSearch, ms);
        out << "act person search, " << c.label.leftJustified(14) << " median " << QString::number(ms, 'f', 1)
            << " ms, " << rows << " rows on the first page\n";
    }

    // 2. Card-reader mode: a national id typed (scanned), the person found, one
    // attendance row and the parents' message row written.
    Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, stime, etime, active) VALUES "
                            "(90, 'حضور', '07:00', '21:00', 1) ON CONFLICT DO NOTHING"));
    Db::exec(
        QStringLiteral("UPDATE attendance_config SET code_sms = 90, sms_parents = 1, show_person_image = 0"));
    QSqlQuery ids = Db::exec(
        QStringLiteral("SELECT national_id FROM person WHERE national_id <> '' AND code_person % 997 = 5 "
                       "ORDER BY code_person LIMIT ?"),
        {runs + 1});
    QStringList scanned;
    while (ids.next())
        scanned << ids.value(0).toString();
    const qint64 smsBefore = Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toLongLong();
    QList<double> times;
    int recorded = 0;
    for (int i = 0; i < scanned.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        const SearchAttendance done = RecordSearchAttendance(scanned.at(i));
        if (i > 0)
            times << bench::elapsedMs(timer);
        if (done.answer == kAttendanceOk)
            ++recorded;
    }
    const qint64 messages = Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toLongLong() - smsBefore;
    const double attendance = times.isEmpty() ? 0 : bench::median(times);
    out << "card-reader attendance            median " << QString::number(attendance, 'f', 1) << " ms, "
        << recorded << " of " << scanned.size() << " recorded, " << messages << " messages queued\n";

    out << "goals: act person search first page <= " << kSearchGoalMs
        << " ms: " << bench::verdict(worstSearch <= kSearchGoalMs) << " (worst median "
        << QString::number(worstSearch, 'f', 1) << " ms); card-reader attendance <= " << kAttendanceGoalMs
        << " ms: " << bench::verdict(attendance <= kAttendanceGoalMs) << " (median "
        << QString::number(attendance, 'f', 1) << " ms)\n"
        << Qt::flush;
    return 0;
}
