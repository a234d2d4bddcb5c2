// Telephony and messaging: how soon the caller-ID monitor shows a call after
// its row is committed, and how long the sender takes to deliver 1,000 queued
// messages to a provider on 127.0.0.1 while the queue holds a million old rows.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_comms --old-messages 1000000 --old-calls 100000
//   pg_private_stop
//
// The last line names each goal and says whether it was met.

#include "FakeSmsGateway.h"

#include <Application.h>
#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
#include <HttpGateway.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SmsDelivery.h>
#include <TCallerID_F.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zz;

// Runs two measurements in turn on one bench database, after the bench user is signed in. The
// first fills the sms table and times a single deliverDue call against a gateway object in this
// process. The second fills the callerid table, opens the monitor window and times each new row
// from its insert on a second connection until the grid's first row shows it. Missed goals change
// only the printed verdict, since the exit code stays 0; it is 2 when serverNamed() fails.
int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    Application app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::BenchRegister::addOptions(parser);
    parser.addOption({QStringLiteral("old-messages"), QStringLiteral("Old rows in the queue."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("old-calls"), QStringLiteral("Old calls in the call table."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("messages"), QStringLiteral("Messages to deliver."), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption(
        {QStringLiteral("calls"), QStringLiteral("Timed calls."), QStringLiteral("n"), QStringLiteral("20")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    const bench::BenchRegister measured(parser, QStringLiteral("comms"));

    QTemporaryDir dataFolder;
    bench::signInBenchUser(dataFolder.path());

    // ---- the sender --------------------------------------------------------------
    const qint64 oldMessages = parser.value(QStringLiteral("old-messages")).toLongLong();
    const int messages = parser.value(QStringLiteral("messages")).toInt();
    QElapsedTimer timer;
    timer.start();
    // A reused database may still hold queued rows; they would be sent too, and the sent count
    // would no longer match the number asked for.
    Db::exec(QStringLiteral("DELETE FROM sms"));
    // Old rows are stored as already sent, so they add bulk to the table but no work for the
    // sender. Row 42 gets the number 09120000042.
    Db::exec(
        QStringLiteral("INSERT INTO sms (sms_num, sms_msg, sdate, edate, stime, etime, state, attempts, "
                       "sent_time, ins_time) SELECT '0912' || lpad(g::text, 7, '0'), 'پیام قدیمی ' || g, "
                       "'1404/01/01', '1404/01/01', '08:00', '20:00', 'sent', 1, now(), now() "
                       "FROM generate_series(1, ?) g"),
        {oldMessages});
    // No state is given here, so these rows take the column defaults, unlike the old ones.
    Db::exec(QStringLiteral("INSERT INTO sms (sms_num, sms_msg) SELECT '0935' || lpad(g::text, 7, '0'), "
                            "'سلام، نوبت شما فردا ساعت ۱۰ است. ' || g FROM generate_series(1, ?) g"),
             {messages});
    // Refreshes the planner's statistics after the bulk insert, so the timed queries are not
    // planned on figures from before it.
    Db::exec(QStringLiteral("ANALYZE sms"));
    out << "queue filled                   " << oldMessages << " old rows, " << messages << " queued in "
        << timer.elapsed() << " ms\n"
        << Qt::flush;

    test::FakeSmsGateway gateway;
    GatewaySettings settings;
    settings.host = gateway.url();
    settings.userName = QStringLiteral("office");
    settings.password = QStringLiteral("secret");
    HttpGateway http(settings, HttpTemplate::standard());
    SmsDelivery delivery(Db::adoc(), http, {});
    // Restarted here so that filling the table and setting up the gateway stay out of the sending
    // time.
    timer.restart();
    const int sent = delivery.deliverDue(QDateTime::currentDateTime());
    const qint64 sendMs = timer.elapsed();
    out << "deliver the queued messages    " << sendMs << " ms, " << sent << " sent, "
        << gateway.requests.size() << " requests (goal: " << messages << " in 10000 ms)\n"
        << Qt::flush;

    // ---- the monitor ---------------------------------------------------------------
    const qint64 oldCalls = parser.value(QStringLiteral("old-calls")).toLongLong();
    // Call g is dated g minutes back, so 100000 calls reach about 69 days into the past and every
    // timed call is newer than all of them.
    Db::exec(QStringLiteral("INSERT INTO callerid (line, number, code_person, ins_time, done) "
                            "SELECT 1, '021' || lpad(g::text, 8, '0'), 0, now() - g * interval '1 minute', 1 "
                            "FROM generate_series(1, ?) g"),
             {oldCalls});
    Db::exec(QStringLiteral("ANALYZE callerid"));
    Db::exec(
        QStringLiteral("UPDATE callerid_setting SET On_New_Call_Select_Person = 1 WHERE code_person = 1"));
    // The calls are written through a separate connection to the same database, so they reach the
    // server from another session than the default connection's.
    QSqlDatabase recorder =
        Db::openNamed(QStringLiteral("recorder"), bench::serverTarget(Db::adoc().databaseName()));
    auto* window = new TCallerID_F;
    window->show();
    QCoreApplication::processEvents();
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DBG_CallerID"));
    QList<qint64> shown;
    const int calls = parser.value(QStringLiteral("calls")).toInt();
    for (int i = 0; i < calls; ++i) {
        QCoreApplication::processEvents();
        // Each call has its own number, 09125550003 for i = 3, so the row of the previous call
        // cannot end the wait early.
        const QString number = QStringLiteral("0912%1").arg(5550000 + i);
        // Started before the insert, so the figure includes writing and committing the row.
        timer.restart();
        Db::exec(recorder, QStringLiteral("INSERT INTO callerid (line, number) VALUES (1, ?)"), {number});
        // The window lives in this thread and can only update while events are processed here.
        // After 5000 ms the wait gives up, and that time is recorded, which misses the goal.
        while (timer.elapsed() < 5000 &&
               !(grid->model()->rowCount() > 0 && grid->model()->index(0, 1).data().toString() == number))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        shown << timer.elapsed();
    }
    delete window;
    // Qt expects no QSqlDatabase copy to be left when a named connection is removed, so this
    // handle is emptied first.
    recorder = QSqlDatabase();
    Db::closeNamed(QStringLiteral("recorder"));
    const qint64 showMedian = bench::median(shown);
    const qint64 showWorst = *std::max_element(shown.begin(), shown.end());
    out << "a new call shown in the monitor median " << showMedian << " ms, worst " << showWorst
        << " ms over " << calls << " calls, " << oldCalls << " old calls (goal: 500 ms)\n";

    // Judged by the slowest call, not the median: one call at 600 ms misses the goal even if the
    // rest take 40 ms.
    const bool monitorMet = showWorst <= 500;
    // Speed alone is not enough: 999 of 1000 sent in 2 s is not met. The 10 s limit stays fixed
    // whatever --messages says.
    const bool senderMet = sent == messages && sendMs <= 10000;
    out << "goals: new call shown <= 500 ms " << (monitorMet ? "met" : "NOT met") << "; " << messages
        << " messages delivered <= 10 s with " << oldMessages << " old rows "
        << (senderMet ? "met" : "NOT met") << "\n"
        << Qt::flush;
    return 0;
}
