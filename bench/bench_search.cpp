// Timings of the person searches and the claim ceiling sums on a large demo
// register.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_search --persons 1000000 --claim-rows 5000000
//   pg_private_stop
//
// The program creates a scratch database on the server named by ZZ_TEST_PGHOST
// and ZZ_TEST_PGPORT (as the tests do), migrates it, fills it with demo data
// and prints, for each search, the median of several runs of
//   program   the program's statement (PersonSearchSql: bound values, escaped
//             pattern, prepared and executed as the program does),
//   bare      the same search as a plain SQL text with the value written in,
//             sent as one simple query (what one would type into psql),
//   no index  the program's statement in a transaction that rules out index
//             and bitmap scans (the same table, the same cache, only the plan
//             differs),
// and the same for the ceiling sums (CeilingSums). Every run fetches all
// columns of all returned rows.

#include <AppPaths.h>
#include <BenchDatabase.h>
#include <CeilingSums.h>
#include <Database.h>
#include <DemoData.h>
#include <Migrations.h>
#include <PersonSearchSql.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace zz;
using zz::bench::serverTarget;

namespace {

// The one stream for all results. It buffers, so long steps flush it explicitly, and a field width
// set on it stays in force until it is changed.
QTextStream out(stdout);

// main() assigns each member from the parsed command line, so the defaults that take effect are
// the texts given to the parser there. Change both places together.
struct Options
{
    qint64 persons = 100000;
    qint64 claimRows = 500000;
    int runs = 9;
    int pageSize = 50;
    bool keep = false;
    bool plans = false;
    QString database; // an existing demo database to reuse
};

// Works on its own copy, so sorting leaves the caller's list alone. Nine values give the one at
// index 4; an even count averages the middle pair, so 1, 2, 4, 9 gives (2 + 4) / 2 = 3. The list
// must not be empty, which holds because main() rejects a run count below 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Reads every column of every row, as a list model would; returns the row count.
int fetchAll(QSqlQuery& query)
{
    int rows = 0;
    // Read once before the loop, so that the timed row loop holds nothing but stepping and reading
    // values.
    const int columns = query.record().count();
    while (query.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            (void)query.value(c);
    }
    return rows;
}

// Counts in nanoseconds and divides, so searches well under a millisecond keep their fraction:
// 450000 ns becomes 0.45.
double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Median milliseconds of runs (after one warm-up run).
double medianMs(int runs, const std::function<void()>& work)
{
    // This call goes untimed, so work executes runs + 1 times in all.
    work();
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times << timed(work);
    return median(times);
}

// A text value written into a bare statement. The benchmark's terms come from
// the demo data and hold no quote or LIKE wildcard.
QString literal(const QString& text)
{
    QString t = text;
    // Doubling keeps a quote inside the literal: O'Neil becomes 'O''Neil'. The characters % and _
    // pass through unchanged and would act as wildcards in the ILIKE patterns built from this.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Joins one contains-pattern per searched column with OR. The columns come from PersonSearchSql's
// own list, so a column added there is searched here too.
QString bareAllFields(const QString& term, int limit)
{
    QStringList conditions;
    for (const char* column : PersonSearchSql::kSearchedColumns)
        conditions << QStringLiteral("%1 ILIKE %2")
                          .arg(QLatin1String(column),
                               literal(QStringLiteral("%") + term + QStringLiteral("%")));
    // Only a term that codeOf() can turn into a code gets this extra condition. It is a plain
    // number comparison, so it is written without quotes.
    if (const auto code = PersonSearchSql::codeOf(term))
        conditions << QStringLiteral("code_person = %1").arg(*code);
    return QStringLiteral("SELECT * FROM person WHERE %1 ORDER BY name_person, code_person LIMIT %2")
        .arg(conditions.join(QStringLiteral(" OR ")))
        .arg(limit);
}

// Both words must occur in name_person, in either order and anywhere in it. Sorting by code_person
// after the name settles ties between equal names, so the limit cuts at the same row in each run.
QString bareTwoWords(const QString& first, const QString& second, int limit)
{
    return QStringLiteral("SELECT * FROM person WHERE name_person ILIKE %1 AND name_person ILIKE %2 "
                          "ORDER BY name_person, code_person LIMIT %3")
        .arg(literal(QStringLiteral("%") + first + QStringLiteral("%")),
             literal(QStringLiteral("%") + second + QStringLiteral("%")))
        .arg(limit);
}

// Keeps short times readable without widening long ones: 0.4567 prints as 0.457 and 123.456 as
// 123.5.
QString ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 3 : 1);
}

// Says how many times larger a is than b: 3 and 2 give 1.50x, 450 and 3 give 150x. A zero divisor
// prints a dash instead of dividing.
QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', a / b < 10 ? 2 : 0) + QStringLiteral("x")
                 : QStringLiteral("-");
}

// Plain EXPLAIN plans the statement without executing it, so the figures shown are the planner's
// estimates. The server returns one row per line of the plan. The text must be complete in itself,
// because no values are bound here.
void printPlan(const QString& sql)
{
    QSqlQuery q = Db::exec(QStringLiteral("EXPLAIN ") + sql);
    while (q.next())
        out << "      " << q.value(0).toString() << '\n';
}

// One search in two forms. Both must ask for the same rows with the same limit, or the
// program/bare ratio compares different work.
struct SearchCase
{
    QString label;
    PersonSearchSql::Statement statement;
    QString bare;
};

// Times are median milliseconds. The ceiling sums have no bare form: they leave bare at 0 and are
// printed with withBare false.
struct Figures
{
    int rows = 0;
    double program = 0;
    double bare = 0;
    double unindexed = 0;
};

// Times the program's form and the bare form in alternation, then the program's form again without
// indexes. Executing and fetching both lie inside the timed lambdas. The row count comes from the
// program's form; the count of the bare form is dropped.
Figures measureSearch(const Options& o, const SearchCase& c)
{
    Figures f;
    QSqlDatabase db = Db::adoc();
    const auto program = [&] {
        QSqlQuery q = Db::exec(db, c.statement.sql, c.statement.params);
        f.rows = fetchAll(q);
    };
    const auto bare = [&] {
        QSqlQuery q = Db::exec(db, c.bare);
        fetchAll(q);
    };
    // The two indexed forms take turns, so that whatever else the machine
    // does weighs on both alike.
    program();
    // This first round of both forms is not timed; it fills the caches before the figures are
    // taken.
    bare();
    QList<double> programTimes;
    QList<double> bareTimes;
    for (int i = 0; i < o.runs; ++i) {
        programTimes << timed(program);
        bareTimes << timed(bare);
    }
    f.program = median(programTimes);
    f.bare = median(bareTimes);
    // Capped at three timed runs, because each may have to read the whole table. With the default
    // of 9 runs that makes four executions, the warm-up included.
    f.unindexed = medianMs(std::min(o.runs, 3), [&] {
        // Opened and left within each run, so the plan restriction and the query share one
        // transaction and its overhead counts towards the no-index figure.
        Transaction tx(db);
        PersonSearchSql::planWithoutIndexes(db);
        QSqlQuery q = Db::exec(db, c.statement.sql, c.statement.params);
        fetchAll(q);
    });
    return f;
}

// The widths 44, 8, three times 13 and twice 15 must stay equal to those in printFigures(), or the
// columns drift apart. The width goes back to 0 before the line break, which would otherwise be
// padded as well.
void printHeader(const QString& first)
{
    out << qSetFieldWidth(44) << Qt::left << first << qSetFieldWidth(8) << Qt::right << "rows"
        << qSetFieldWidth(13) << "program ms"
        << "bare ms"
        << "no index ms" << qSetFieldWidth(15) << "program/bare"
        << "no index/prog" << qSetFieldWidth(0) << Qt::left << '\n';
}

// A first ratio above 1 means the program's form is slower than the bare text; a second ratio
// above 1 means the indexes help. The flush shows each line as soon as its case is done.
void printFigures(const QString& label, const Figures& f, bool withBare = true)
{
    out << qSetFieldWidth(44) << Qt::left << label << qSetFieldWidth(8) << Qt::right << f.rows
        << qSetFieldWidth(13) << ms(f.program) << (withBare ? ms(f.bare) : QStringLiteral("-"))
        << ms(f.unindexed) << qSetFieldWidth(15)
        << (withBare ? ratio(f.program, f.bare) : QStringLiteral("-")) << ratio(f.unindexed, f.program)
        << qSetFieldWidth(0) << Qt::left << '\n'
        << Qt::flush;
}

int measure(const Options& o, const QString& name, bool scratch);

// Prepares the database, hands over to measure() and cleans up. Returns 2 when no server is named,
// otherwise the result of measure().
int run(const Options& o)
{
    const DbTarget admin = serverTarget(QStringLiteral("postgres"));
    if (admin.host.isEmpty()) {
        QTextStream(stderr) << "No server: run  source scripts/pg-private.sh; pg_private_start  first "
                               "(it sets ZZ_TEST_PGHOST and ZZ_TEST_PGPORT).\n";
        return 2;
    }
    QString name = o.database;
    // No name given means a database of our own. Only such a database is created, migrated, filled
    // and dropped; one named by the user is left standing with or without --keep.
    const bool scratch = name.isEmpty();
    if (scratch) {
        // The process id keeps two benchmarks running on the same machine apart. Process 4711 gets
        // zz_bench_4711, a name that --database accepts later.
        name = QStringLiteral("zz_bench_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase a = Db::openNamed(QStringLiteral("bench_admin"), admin);
        // PostgreSQL allows an encoding and locale other than the template's only when copying
        // from template0.
        Db::execScript(
            a, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                   .arg(name));
    }
    Db::openShared(serverTarget(name));
    const int result = measure(o, name, scratch);
    // Has to come before the drop, since PostgreSQL refuses to drop a database that still has
    // sessions.
    Db::closeShared();
    if (scratch && !o.keep) {
        // The drop runs from the postgres database, because a session cannot drop the database it
        // is connected to. FORCE ends sessions that are still open there.
        QSqlDatabase a = Db::openNamed(QStringLiteral("bench_admin"), admin);
        Db::execScript(a, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    } else if (scratch) {
        out << "Kept the database " << name << " (reuse it with --database " << name << ")\n";
    }
    return result;
}

// Works on the shared connection that run() has opened. A reused database is taken as it is, so it
// must already hold the schema and the data. Returns 1 only for an empty register.
int measure(const Options& o, const QString& name, bool scratch)
{
    QSqlDatabase db = Db::adoc();
    if (scratch) {
        Migrations(AppPaths::migrationsFolder()).apply(db);
        out << "Generating " << o.persons << " persons and " << o.claimRows << " claim rows in " << name
            << '\n'
            << Qt::flush;
        QElapsedTimer timer;
        timer.start();
        // The seconds count from the start of the generation, not from the previous step.
        DemoData::generate(db, {o.persons, o.claimRows}, [&timer](const QString& step) {
            out << QStringLiteral("  %1 s  ").arg(timer.elapsed() / 1000.0, 7, 'f', 1) << step << '\n'
                << Qt::flush;
        });
        out << "Generation took " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    }
    // The counts are read from the tables, so for a reused database they show its real size and
    // not the --persons and --claim-rows values. The server text is cut at its first comma, which
    // leaves out the compiler details.
    out << "Database " << name << ": "
        << Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong() << " persons ("
        << Db::scalar(QStringLiteral("SELECT pg_size_pretty(pg_total_relation_size('person'))")).toString()
        << " with indexes), " << Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toLongLong()
        << " claim rows ("
        << Db::scalar(QStringLiteral("SELECT pg_size_pretty(pg_total_relation_size('sup_ins_itm'))"))
               .toString()
        << ")\n"
        << "Server: "
        << Db::scalar(QStringLiteral("SELECT version()")).toString().section(QLatin1Char(','), 0, 0)
        << ", shared_buffers " << Db::scalar(QStringLiteral("SHOW shared_buffers")).toString()
        << ", work_mem " << Db::scalar(QStringLiteral("SHOW work_mem")).toString() << "; median of " << o.runs
        << " runs (no index: of " << std::min(o.runs, 3) << ")\n\n";

    // Terms taken from a person in the middle of the register.
    const qint64 middle =
        Db::scalar(QStringLiteral("SELECT percentile_disc(0.5) WITHIN GROUP (ORDER BY code_person) "
                                  "FROM person"))
            .toLongLong();
    // percentile_disc returns a code that exists, not an average: codes 10, 20, 30 and 40 give 20.
    // On an empty table it is null, which reads as 0 and finds no row here.
    QSqlQuery who =
        Db::exec(QStringLiteral("SELECT national_id, mobil, name_person, fname, lname FROM person "
                                "WHERE code_person = ?"),
                 {middle});
    if (!who.next()) {
        QTextStream(stderr) << "The register is empty.\n";
        return 1;
    }
    const QString nationalId = who.value(0).toString();
    // The last seven digits, so 09123456789 gives 3456789, which makes the search match inside the
    // number and not at its start.
    const QString mobileDigits = who.value(1).toString().right(7);
    const QString fullName = who.value(2).toString();
    const QString firstName = who.value(3).toString();
    const QString lastName = who.value(4).toString();
    const QString common = QStringLiteral("محمد");

    // The order matters: the goal check at the end judges the first three entries by index, so a
    // new case belongs after them unless it is to be judged too.
    const QList<SearchCase> cases = {
        {QStringLiteral("national id %1").arg(nationalId), PersonSearchSql::allFields(nationalId, o.pageSize),
         bareAllFields(nationalId, o.pageSize)},
        {QStringLiteral("mobile digits %1").arg(mobileDigits),
         PersonSearchSql::allFields(mobileDigits, o.pageSize), bareAllFields(mobileDigits, o.pageSize)},
        {QStringLiteral("full name %1").arg(fullName), PersonSearchSql::allFields(fullName, o.pageSize),
         bareAllFields(fullName, o.pageSize)},
        {QStringLiteral("two words %1 + %2").arg(firstName, lastName),
         PersonSearchSql::twoWords(firstName, lastName, o.pageSize),
         bareTwoWords(firstName, lastName, o.pageSize)},
        {QStringLiteral("common term %1 (first page)").arg(common),
         PersonSearchSql::allFields(common, o.pageSize), bareAllFields(common, o.pageSize)},
    };

    out << "All-field and two-word searches, first " << o.pageSize << " rows in name order\n";
    printHeader(QStringLiteral("search"));
    QList<Figures> searchFigures;
    for (const SearchCase& c : cases) {
        const Figures f = measureSearch(o, c);
        searchFigures << f;
        printFigures(c.label, f);
        if (o.plans)
            printPlan(c.bare);
    }
    // Passing a limit of 100000000 in effect lifts the page limit, so the count covers the matches
    // beyond the first page. This query is not timed.
    const qint64 commonMatches = Db::scalar(QStringLiteral("SELECT count(*) FROM (") +
                                            bareAllFields(common, 100000000) + QStringLiteral(") m"))
                                     .toLongLong();
    out << "  (" << common << " matches " << commonMatches << " persons in all)\n\n";

    // Ceiling sums on the beneficiaries with the most rows.
    QSqlQuery mainPick =
        Db::exec(QStringLiteral("SELECT code_person, code_service, count(*) FROM sup_ins_itm WHERE "
                                "sub_code_person = 0 GROUP BY 1, 2 ORDER BY 3 DESC, 1, 2 LIMIT 1"));
    // Main persons are grouped by code_person where sub_code_person is 0, dependants by
    // sub_code_person itself. The largest group wins, and the smaller codes break a tie, so the
    // same data gives the same pick.
    QSqlQuery depPick =
        Db::exec(QStringLiteral("SELECT sub_code_person, code_service, count(*) FROM sup_ins_itm "
                                "WHERE sub_code_person <> 0 GROUP BY 1, 2 ORDER BY 3 DESC, 1, 2 LIMIT 1"));
    // Has no condition on sub_code_person, so the rows of the main person and the dependants count
    // together for the family.
    QSqlQuery typePick = Db::exec(QStringLiteral("SELECT code_person, code_type, count(*) FROM sup_ins_itm "
                                                 "GROUP BY 1, 2 ORDER BY 3 DESC, 1, 2 LIMIT 1"));
    // The next() calls also place each query on its single row, which the value() calls below rely
    // on. If one pick is missing, all the sums are skipped.
    if (!mainPick.next() || !depPick.next() || !typePick.next()) {
        out << "No claim rows: no ceiling sums.\n";
    } else {
        struct SumCase
        {
            QString label;
            CeilingSums::Statement statement;
            // Taken from the pick's count(*), because the sum itself is read as one single value.
            int rows;
        };
        // The flag of serviceStatement() has to fit the code passed: false with a code_person,
        // true with a sub_code_person.
        const QList<SumCase> sums = {
            {QStringLiteral("service: main %1, service %2")
                 .arg(mainPick.value(0).toString(), mainPick.value(1).toString()),
             CeilingSums::serviceStatement(mainPick.value(0).toInt(), mainPick.value(1).toInt(), false),
             mainPick.value(2).toInt()},
            {QStringLiteral("service: dependant %1, service %2")
                 .arg(depPick.value(0).toString(), depPick.value(1).toString()),
             CeilingSums::serviceStatement(depPick.value(0).toInt(), depPick.value(1).toInt(), true),
             depPick.value(2).toInt()},
            {QStringLiteral("section type: family %1, type %2")
                 .arg(typePick.value(0).toString(), typePick.value(1).toString()),
             CeilingSums::sectionTypeStatement(typePick.value(0).toInt(), typePick.value(1).toInt()),
             typePick.value(2).toInt()},
        };
        out << "Ceiling sums (rows = claim rows summed)\n";
        printHeader(QStringLiteral("sum"));
        for (const SumCase& s : sums) {
            Figures f;
            f.rows = s.rows;
            f.program = medianMs(o.runs, [&] { Db::scalar(db, s.statement.sql, s.statement.params); });
            f.unindexed = medianMs(std::min(o.runs, 3), [&] {
                Transaction tx(db);
                PersonSearchSql::planWithoutIndexes(db);
                Db::scalar(db, s.statement.sql, s.statement.params);
            });
            printFigures(s.label, f, false);
        }
        out << '\n';
    }

    // The goal for selective terms: within 2x of the bare statement, at least
    // 30x faster than without the indexes.
    bool met = true;
    // All three must pass both tests. With 1.5 ms for the program and 1.0 ms bare, the first holds
    // (1.5 <= 2.0) and the second needs at least 45 ms without indexes. The two-word and
    // common-term searches are not judged.
    for (int i = 0; i < 3; ++i)
        met = met && searchFigures.at(i).program <= 2 * searchFigures.at(i).bare &&
              searchFigures.at(i).unindexed >= 30 * searchFigures.at(i).program;
    out << "Selective terms: program <= 2x bare and no index >= 30x program: " << (met ? "met" : "NOT met")
        << '\n';
    // A missed goal is only printed; the exit code stays 0.
    return 0;
}

} // namespace

// Exit codes: 2 for bad arguments or no server, 1 for an error or an empty register, 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the person searches and the claim ceiling sums on a demo "
                       "register. Run after: source scripts/pg-private.sh; "
                       "pg_private_start"));
    parser.addHelpOption();
    const QCommandLineOption persons(QStringLiteral("persons"), QStringLiteral("Persons to generate."),
                                     QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption rows(QStringLiteral("claim-rows"), QStringLiteral("Claim rows to generate."),
                                  QStringLiteral("M"), QStringLiteral("500000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs per figure."),
                                  QStringLiteral("R"), QStringLiteral("9"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Rows of a search page."),
                                  QStringLiteral("ROWS"), QStringLiteral("50"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the scratch database."));
    const QCommandLineOption plans(QStringLiteral("plans"), QStringLiteral("Print the plan of each search."));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("Reuse a database kept by an earlier run (no generation)."), QStringLiteral("NAME"));
    parser.addOptions({persons, rows, runs, page, keep, plans, database});
    // Ends the program by itself on --help or an unknown option.
    parser.process(app);

    Options o;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    o.persons = parser.value(persons).toLongLong(&ok1);
    o.claimRows = parser.value(rows).toLongLong(&ok2);
    o.runs = parser.value(runs).toInt(&ok3);
    o.pageSize = parser.value(page).toInt(&ok4);
    o.keep = parser.isSet(keep);
    o.plans = parser.isSet(plans);
    o.database = parser.value(database);
    // Admits lower-case names such as zz_bench_4711 and turns away Bench-1.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // The conversions fail on text such as 1e6, which clears the ok flag. The lower bound on runs
    // is what keeps median() from getting an empty list.
    if (!ok1 || !ok2 || !ok3 || !ok4 || o.persons < 1 || o.claimRows < 1 || o.runs < 1 || o.pageSize < 1 ||
        (!o.database.isEmpty() && !identifier.match(o.database).hasMatch())) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    try {
        return run(o);
    } catch (const std::exception& e) {
        QTextStream(stderr) << "Error: " << e.what() << '\n';
        return 1;
    }
}
