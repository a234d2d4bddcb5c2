// Timings of the claims module on a large demo register: posting a claim row
// through the data module (both ceiling checks under the family lock), the
// ceiling procedure 4141, the person picker, opening the claims window, and
// four workstations posting for the same families at once.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_claims --persons 1000000 --claim-rows 5000000
//   pg_private_stop
//
// Each figure is the median of several runs, printed beside the bare
// statement where there is one (the same work as plain SQL text sent as one
// simple query). The last line names each goal and says met or NOT met.

#include <Application.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <ClaimCeilings.h>
#include <ClaimPersonSummary.h>
#include <ClaimSearch.h>
#include <ClaimStore.h>
#include <Database.h>
#include <PaymentList.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TSup_Ins_DMF.h>
#include <TSup_Ins_F.h>
#include <XlsxExport.h>

#include <QAbstractItemModel>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>

using namespace zz;

namespace {

// Shared by all the functions here and written from the main thread only. The posting threads
// further down report through counters instead, as a QTextStream must not be used by several
// threads at once.
QTextStream out(stdout);

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Times each call by itself and takes the median, which a single slow run hardly moves. Everything
// inside work counts, so preparation that must stay out of the figure has to be done before the
// call, or the loop written out as for the posts below. The run's index is passed in for work that
// needs it.
template <typename Work> double medianMs(int runs, Work work)
{
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        times << t.nsecsElapsed();
    }
    return ms(bench::median(times));
}

// Takes the VmRSS line of this process: "VmRSS:   51200 kB" gives 51200. Where the file or the
// line is missing the result is -1, which is then printed as it is.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Pads the label to 72 columns so the figures line up: a label of 40 characters gets 32 blanks. A
// field width never cuts text, so a label of 72 or more gets one blank to part it from its figure.
// The width must be set back to 0, or it would pad everything written later. A negative bare means
// there is nothing to compare with.
void line(const QString& what, double program, double bare = -1)
{
    out << qSetFieldWidth(72) << Qt::left << what << qSetFieldWidth(0) << (what.size() >= 72 ? " " : "")
        << QString::number(program, 'f', 3) << " ms";
    if (bare >= 0)
        out << "   bare " << QString::number(bare, 'f', 3) << " ms";
    out << "\n";
    out.flush();
}

} // namespace

// Returns 0 when all goals are met, 1 when one is missed and 2 when no server is named. The parts
// build on each other: the window is timed before documents are added, and the document made after
// that takes the rows of part 2 and of the four workstations. The busy family picked at the start
// serves all parts but the last.
int main(int argc, char** argv)
{
    // Must come before the Application object, because Qt chooses its platform plugin while that
    // is being constructed.
    bench::drawOffscreenUnlessTold();
    Application app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("persons"), QStringLiteral("Persons in the register."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("claim-rows"), QStringLiteral("Claim rows."), QStringLiteral("n"),
                      QStringLiteral("500000")});
    parser.addOption(
        {QStringLiteral("database"), QStringLiteral("Reuse this demo database."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("Keep the scratch database.")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("n"), QStringLiteral("200")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();

    QString name = parser.value(QStringLiteral("database"));
    const bool scratch = name.isEmpty();
    if (scratch) {
        name = QStringLiteral("zz_bench_claims_%1").arg(QCoreApplication::applicationPid());
        bench::createScratchDatabase(name, parser.value(QStringLiteral("persons")).toLongLong(),
                                     parser.value(QStringLiteral("claim-rows")).toLongLong());
    } else {
        bench::openDatabase(name);
    }
    // At least 5 runs, also when the option is 0 or not a number, so that no median rests on one
    // or two times. The std::min limits below shorten the slower measurements and are all above 5,
    // so they keep this floor.
    const int runs = std::max(parser.value(QStringLiteral("runs")).toInt(), 5);
    // What earlier runs of this program left in a reused database (their
    // documents carry no creator).
    Db::execScript(Db::adoc(),
                   QStringLiteral("DELETE FROM sup_ins_itm WHERE code_type = 998 OR id_sup_ins_hdr IN "
                                  "(SELECT id_sup_ins_hdr FROM sup_ins_hdr WHERE ins_code_person IS NULL "
                                  "AND sdate = '1405/09/23'); "
                                  "DELETE FROM sup_ins_hdr WHERE ins_code_person IS NULL "
                                  "AND sdate = '1405/09/23'"));

    QTemporaryDir dataFolder;
    bench::signInBenchUser(dataFolder.path());
    out << "persons " << Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong()
        << ", claim rows " << Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toLongLong()
        << "\n";

    // A family of the register (the one of a claim row half-way through the
    // table) and one of its services, given a ceiling of its own so that the
    // service sum runs.
    QSqlQuery busy = Db::exec(
        QStringLiteral("SELECT code_person, code_service, code_type FROM sup_ins_itm WHERE id_sup_ins_itm >= "
                       "(SELECT max(id_sup_ins_itm) / 2 FROM sup_ins_itm) ORDER BY id_sup_ins_itm LIMIT 1"));
    // Comparing with >= finds a row even where the middle id itself is missing: with a highest id
    // of 500000 it is the first row from 250000 on. Person, service and section type come from
    // this one row, so the sums of the posts below meet existing claim rows.
    busy.next();
    const int head = busy.value(0).toInt();
    const int service = busy.value(1).toInt();
    const int sectionType = busy.value(2).toInt();
    out << "family " << head << ": "
        << Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE code_person = ?"), {head})
               .toLongLong()
        << " claim rows\n";
    bool met = true;
    QStringList goals;
    // Notes a goal for the last line and folds it into met, which stays false after the first miss
    // and decides the exit code.
    auto goal = [&](const QString& what, bool ok) {
        goals << what + (ok ? QStringLiteral(": met") : QStringLiteral(": NOT met"));
        met = met && ok;
    };

    // 1. Opening the claims window (before this program adds documents).
    {
        const qint64 before = residentKb();
        QList<qint64> opening;
        int listed = 0;
        // Each round builds a new window, so the figure includes its construction and the reading
        // of its data, not just showing it again.
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            auto* w = new TSup_Ins_F;
            w->show();
            // Handles the events that show() has queued, such as the first painting, so they count
            // as part of the opening.
            QCoreApplication::processEvents();
            opening << t.nsecsElapsed();
            // The grid is found by its object name, so this text has to follow the name used in
            // the window. The count is read after the time is taken.
            listed = w->findChild<QTableView*>(QStringLiteral("DBG_sup_ins_hdr"))->model()->rowCount();
            delete w;
            // Events left over from the deleted window are handled here, so they do not fall into
            // the next opening's time.
            QCoreApplication::processEvents();
        }
        const double open = ms(bench::median(opening));
        line(QStringLiteral("open the claims window (") + QString::number(listed) +
                 QStringLiteral(" documents read)"),
             open);
        // All five windows are deleted by now, so growth between the two figures is memory the
        // process has kept, not a window still open.
        out << "resident memory before " << before << " kB, after five openings " << residentKb() << " kB\n";
        goal(QStringLiteral("open window <= 300 ms"), open <= 300.0);
    }

    // A ceiling the service already has is left alone. The new one is far out of reach: 200 posts
    // of 1000 add only 200,000 to the sum, against 1e12.
    Db::exec(QStringLiteral("INSERT INTO sup_ins_service_limit (code_service, limits_price) VALUES (?, 1e12) "
                            "ON CONFLICT (code_service) DO NOTHING"),
             {service});
    // The missing creator and this date are the marks by which the clean-up near the start finds
    // documents of earlier runs. Change them there as well, or a reused database gathers such
    // documents.
    Db::exec(QStringLiteral(
        "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, code_group) "
        "SELECT max(id_sup_ins_hdr) + 1, 0, '1405/09/23', 4, 0 FROM sup_ins_hdr"));
    // The insert used the highest id plus one, so the highest id is now the new document, provided
    // nobody else adds one in between.
    const int header = Db::scalar(QStringLiteral("SELECT max(id_sup_ins_hdr) FROM sup_ins_hdr")).toInt();

    // 2. Posting a row through the data module.
    {
        TSup_Ins_DMF dm;
        dm.Open();
        // SelectHeader takes a row of the list, not an id, so the id is looked up first. Open
        // comes after the insert above, so the list read there can include the new document.
        dm.SelectHeader(dm.Q_Sup_Ins_hdr.rowOfId(header));
        QList<qint64> posts;
        for (int i = 0; i < runs; ++i) {
            // The answer is queued before AddClaimRow, since nobody is there to answer a question.
            // Each round queues its own.
            Prompt::queueAnswers({true});
            dm.AddClaimRow(QStringLiteral("0"));
            ClaimRow& r = dm.row();
            r.codePerson = head;
            r.codeService = service;
            r.codeType = sectionType;
            r.damage = r.repare = Money::fromWhole(1000);
            // The clock starts once the row is filled in, so the figure covers the copy and the
            // post but not AddClaimRow.
            QElapsedTimer t;
            t.start();
            // Posting a copy keeps whatever postRow changes in its row away from the module's own
            // row, which CancelClaimRow then gives up. The module is thus ready for the next
            // AddClaimRow, while the posted row stays in the table.
            ClaimRow copy = r;
            ClaimStore().postRow(copy, false);
            posts << t.nsecsElapsed();
            dm.CancelClaimRow();
        }
        // Bare: the same sums and insert as plain SQL text in one simple query,
        // without locks or a transaction of its own.
        const double bare = medianMs(runs, [&](int) {
            // Each arg() fills the lowest marker left, at every place it occurs, so the order of
            // the calls below is the numbering: document, person, service, section type. The
            // insert is real: every run adds a row of 1000 to the same document and family.
            Db::execScript(
                Db::adoc(),
                QStringLiteral("SELECT limits_price FROM sup_ins_service_limit WHERE code_service = %3; "
                               "SELECT coalesce(sum(m_repare), 0) FROM sup_ins_itm WHERE code_person = %2 "
                               "AND code_service = %3 AND (sub_code_person = 0 OR sub_code_person IS NULL); "
                               "SELECT coalesce(sum(m_repare), 0) FROM sup_ins_itm WHERE code_person = %2 "
                               "AND code_type = %4; "
                               "INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, "
                               "code_person, sub_code_person, code_service, code_type, "
                               "m_damage, m_price, m_repare) SELECT max(id_sup_ins_itm) + 1, "
                               "%1, %2, 0, %3, %4, 1000, 1000, 1000 FROM sup_ins_itm")
                    .arg(header)
                    .arg(head)
                    .arg(service)
                    .arg(sectionType));
        });
        const double program = ms(bench::median(posts));
        line(QStringLiteral("post one row (ClaimStore, family lock, ceilings)"), program, bare);
        goal(QStringLiteral("post <= 2 ms"), program <= 2.0);
        // The same through SaveClaimRow, with what the window shows after a
        // post (the document's rows read again, sums, count, person line).
        Db::exec(QStringLiteral(
            "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, "
            "code_group) SELECT max(id_sup_ins_hdr) + 1, 0, '1405/09/23', 4, 0 FROM sup_ins_hdr"));
        // The new document was added behind the module's back, so the list is read again before a
        // row is selected. It starts empty and gains one row a run, at most 20, which is the range
        // the label names. The variable header still means the first document.
        dm.Q_Sup_Ins_hdr.reload();
        dm.SelectHeader(0);
        // Here AddClaimRow and the filling of the row are inside the timing, unlike in the post
        // above, so the difference between the two figures is more than the refresh alone.
        const double save = medianMs(std::min(runs, 20), [&](int) {
            Prompt::queueAnswers({true});
            dm.AddClaimRow(QStringLiteral("0"));
            ClaimRow& r = dm.row();
            r.codePerson = head;
            r.codeService = service;
            r.codeType = sectionType;
            r.damage = r.repare = Money::fromWhole(1000);
            dm.SaveClaimRow();
        });
        line(QStringLiteral("SaveClaimRow with the window's refresh (document of 1 to 20 rows)"), save);

        // 3. The ceiling procedure.
        Prompt::queueAnswers({true});
        // One row is added and filled before the timing and serves all the calls, so only the
        // procedure is measured. It is cancelled afterwards and never saved.
        dm.AddClaimRow(QStringLiteral("0"));
        dm.row().codePerson = head;
        dm.row().codeService = service;
        dm.row().codeType = sectionType;
        const double call = medianMs(runs, [&](int) { dm.CallCeilingProcedure(QStringLiteral("1000")); });
        dm.CancelClaimRow();
        line(QStringLiteral("operation 4141 (ceiling check)"), call);
        goal(QStringLiteral("4141 <= 2 ms"), call <= 2.0);

        // 4. The person picker's first page for a selective term.
        const QString nationalId =
            Db::scalar(QStringLiteral("SELECT national_id FROM person WHERE code_person = "
                                      "(SELECT max(code_person) / 2 FROM person)"))
                .toString();
        const double picker = medianMs(std::min(runs, 30), [&](int) { dm.SearchPersons(nationalId, false); });
        line(QStringLiteral("person picker, first page (") + QString::number(dm.Q_Person.rowCount()) +
                 QStringLiteral(" rows)"),
             picker);
        goal(QStringLiteral("person picker <= 70 ms"), picker <= 70.0);
    }

    // 6. The search panel, the payment list and the per-person summary over one
    // month of row dates (the month of the busy family's first row).
    {
        // Dates are text of the form year/month/day with fixed widths, so the smallest text is the
        // earliest date: '1405/09/23' gives the month '1405/09'.
        const QString month = Db::scalar(QStringLiteral("SELECT left(min(sdate), 7) FROM sup_ins_itm "
                                                        "WHERE code_person = ? AND sdate IS NOT NULL"),
                                         {head})
                                  .toString();
        ClaimSearchInput in;
        in.dateFrom = month + QStringLiteral("/01");
        // The bound is compared as text, so day 31 also closes months of 29 or 30 days: every day
        // of the month sorts at or before it, and the next month sorts after it.
        in.dateTo = month + QStringLiteral("/31");
        const ClaimSearchCondition c = ClaimSearch::BuildRowSearchCondition(in);
        PagedQueryModel rows;
        const double first =
            medianMs(std::min(runs, 20), [&](int) { rows.setStatement(ClaimSearch::rowStatement(c)); });
        ClaimSearchSums sums;
        // The result of the last run is kept for the label, which sets the rows of the first page
        // against all the rows found.
        const double totals = medianMs(std::min(runs, 10), [&](int) { sums = ClaimSearch::sums(c); });
        // The same date range as a literal statement, giving the floor for the count and totals.
        // The goal allows twice this time.
        const double bare = medianMs(std::min(runs, 10), [&](int) {
            Db::exec(
                QStringLiteral("SELECT count(*), SUM(m_damage), SUM(m_price), SUM(m_repare) FROM sup_ins_itm "
                               "WHERE sdate >= '") +
                in.dateFrom + QStringLiteral("' AND sdate <= '") + in.dateTo + QStringLiteral("'"));
        });
        line(QStringLiteral("row search of ") + month + QStringLiteral(", first page (") +
                 QString::number(rows.rowCount()) + QStringLiteral(" of ") + QString::number(sums.rows) +
                 QStringLiteral(" rows)"),
             first);
        line(QStringLiteral("its count and totals (one statement)"), totals, bare);
        goal(QStringLiteral("row search first page <= 300 ms"), first <= 300.0);
        goal(QStringLiteral("search totals <= 2x bare"), totals <= 2.0 * bare);

        // The payment list to .xlsx and both bank files, over the row dates from
        // that month on that hold about 100,000 rows (a busy office's month).
        QString lastMonth = Db::scalar(QStringLiteral("SELECT m FROM (SELECT left(sdate, 7) AS m, "
                                                      "sum(count(*)) OVER (ORDER BY left(sdate, 7)) AS c "
                                                      "FROM sup_ins_itm WHERE sdate >= ? GROUP BY 1) AS x "
                                                      "WHERE c >= 100000 ORDER BY m LIMIT 1"),
                                       {in.dateFrom})
                                .toString();
        // Fewer than 100,000 rows from that month on leave no month to choose, so the range then
        // runs to the last month in the table.
        if (lastMonth.isEmpty())
            lastMonth = Db::scalar(QStringLiteral("SELECT left(max(sdate), 7) FROM sup_ins_itm")).toString();
        ClaimSearchInput paid = in;
        paid.dateTo = lastMonth + QStringLiteral("/31");
        // Counted before the clock starts; it serves only the label and is no part of the payment
        // list's time.
        const qint64 paidRows = ClaimSearch::sums(ClaimSearch::BuildRowSearchCondition(paid)).rows;
        const qint64 before = residentKb();
        QElapsedTimer t;
        // One clock runs through all three steps without a restart, so each reading is the time
        // since the start and a step is the difference of two. Readings of 2000, 6500 and 7000 ms
        // mean 2000 for the list, 4500 for the .xlsx and 500 for the bank files. This is a single
        // run, not a median.
        t.start();
        QSqlQueryModel list;
        PaymentList::open(list, BuildReportRange(paid.dateFrom, paid.dateTo, QString(), QString()));
        const double listRead = ms(t.nsecsElapsed());
        const qint64 afterList = residentKb();
        const bool xlsx = writeDataSetXlsx(&list, dataFolder.filePath(QStringLiteral("list.xlsx")));
        const double xlsxWritten = ms(t.nsecsElapsed());
        const qint64 afterXlsx = residentKb();
        const PaymentList::BankFiles files =
            PaymentList::WriteBankFiles(list, {QStringLiteral("0100000001"), QStringLiteral("Bank")},
                                        dataFolder.filePath(QStringLiteral("bank")), QStringLiteral("1"));
        const double payment = ms(t.nsecsElapsed());
        out << "  of which: list read " << qRound(listRead) << " ms, .xlsx " << qRound(xlsxWritten - listRead)
            << " ms, bank files " << qRound(payment - xlsxWritten) << " ms\n";
        line(QStringLiteral("payment list ") + paid.dateFrom + QStringLiteral("-") + paid.dateTo +
                 QStringLiteral(" (") + QString::number(list.rowCount()) + QStringLiteral(" persons, ") +
                 QString::number(paidRows) + QStringLiteral(" rows) to .xlsx and ") +
                 (files.written
                      ? QStringLiteral("both bank files (") + QString::number(files.lines) +
                            QStringLiteral(" lines)")
                      : QStringLiteral("bank files refused: ") + QString::number(files.faults.size()) +
                            QStringLiteral(" persons at fault")),
             payment);
        out << "resident memory before the payment list " << before << " kB, with the list read " << afterList
            << " kB, after the .xlsx " << afterXlsx << " kB, after the bank files " << residentKb()
            << " kB\n";
        goal(QStringLiteral("payment list <= 10 s"), xlsx && payment <= 10000.0);

        // The per-person summary of the busy family's head.
        const double summary = medianMs(std::min(runs, 30), [&](int) {
            ClaimPersonSummary s;
            s.open(*ClaimPersonSummary::find(head));
        });
        line(QStringLiteral("per-person summary (eight data sets)"), summary);
        goal(QStringLiteral("per-person summary <= 100 ms"), summary <= 100.0);
    }

    // 5. Four workstations post for the same 100 families at once, against a
    // section-type ceiling of 1,000,000 that their rows together pass.
    {
        // This section type and its service belong to the benchmark alone, so the sums checked
        // below hold only rows posted here. The clean-up at the start removes type 998 from a
        // reused database; otherwise the families would begin at their ceiling.
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_type (code_type, name_type) VALUES (998, 'bench') "
                           "ON CONFLICT DO NOTHING"));
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_type_limit (code_type, limits_price) VALUES (998, "
                           "1000000) ON CONFLICT DO NOTHING"));
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service (code_service, name_service, c1) VALUES (998001, "
                           "'bench', 998) ON CONFLICT DO NOTHING"));
        QList<int> families;
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person FROM person WHERE code_relation = 0 "
                                              "ORDER BY code_person LIMIT 100"));
        while (q.next())
            families << q.value(0).toInt();
        const DbTarget target = bench::serverTarget(name);
        // Four threads add to these counters at once, so they must be atomic or counts would be
        // lost.
        std::atomic<int> failures{0};
        std::atomic<int> posted{0};
        QList<QThread*> workers;
        QElapsedTimer t;
        t.start();
        for (int w = 0; w < 4; ++w) {
            // w is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference, which holds because this block waits for every thread
            // before its variables go.
            workers << QThread::create([&, w] {
                // Qt allows a connection to be used only in the thread that made it, so each
                // worker opens its own under its own name. The inner block ends the store and the
                // handle before closeNamed removes the connection.
                const QString connection = QStringLiteral("bench_claims_%1").arg(w);
                {
                    QSqlDatabase db = Db::openNamed(connection, target);
                    ClaimStore store(db);
                    // All workers walk the families in the same order, so they tend to meet at the
                    // same one. Each family is asked for 4 x 5 posts of 150,000, together
                    // 3,000,000 against a ceiling of 1,000,000.
                    for (int round = 0; round < 5; ++round) {
                        for (int family : families) {
                            ClaimRow row;
                            row.headerId = header;
                            row.codePerson = family;
                            row.codeType = 998;
                            row.codeService = 998001;
                            row.damage = row.repare = Money::fromWhole(150000);
                            // An exception leaving the thread function would end the whole
                            // program, so each is caught and counted, and the worker goes on with
                            // the next family.
                            try {
                                store.postRow(row, false);
                                ++posted;
                            } catch (...) {
                                ++failures;
                            }
                        }
                    }
                }
                Db::closeNamed(connection);
            });
            workers.last()->start();
        }
        // A QThread must have finished before it is deleted. Waiting for all of them also makes
        // the counters and the table final before they are read; the total includes opening the
        // four connections.
        for (QThread* w : workers) {
            w->wait();
            delete w;
        }
        const double total = ms(t.nsecsElapsed());
        const int passed =
            Db::scalar(QStringLiteral(
                           "SELECT count(*) FROM (SELECT code_person FROM sup_ins_itm WHERE code_type = 998 "
                           "GROUP BY code_person HAVING sum(m_repare) > 1000000) x"))
                .toInt();
        // Six posts of 150,000 make 900,000 and a seventh would make 1,050,000, so a sum of
        // exactly 1,000,000 needs a row lowered to the 100,000 still free. The goal asks this of
        // every family, with no post failing: a sum above shows a ceiling passed, one below shows
        // room left unused.
        const int full =
            Db::scalar(QStringLiteral(
                           "SELECT count(*) FROM (SELECT code_person FROM sup_ins_itm WHERE code_type = 998 "
                           "GROUP BY code_person HAVING sum(m_repare) = 1000000) x"))
                .toInt();
        out << "four workstations: " << posted.load() << " rows posted in " << QString::number(total, 'f', 0)
            << " ms, " << failures.load() << " failed, families over the ceiling " << passed
            << ", at the ceiling " << full << " of " << families.size() << "\n";
        goal(QStringLiteral("four workstations: no ceiling passed, no duplicate key"),
             passed == 0 && failures.load() == 0 && full == families.size());
    }

    // Only a scratch database is dropped, and not with --keep. A reused one keeps the documents
    // and rows added here until the next run's clean-up.
    if (scratch && !parser.isSet(QStringLiteral("keep")))
        bench::dropScratchDatabase(name);
    else
        Db::closeShared();
    out << goals.join(QStringLiteral("; ")) << "\n";
    return met ? 0 : 1;
}
