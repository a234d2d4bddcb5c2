/*
 * Puts rows into the sms table, lets SmsDelivery send them through an HttpGateway to a fake
 * provider, and then checks both sides: the requests that arrived and the state left in the rows.
 * The fake gateway must exist before the settings are built, since they take its URL, and its
 * answer callback can be changed between runs to play failures. Tests that call deliverDue() pass
 * the time in, which makes time windows and waits exact to the second. The last test instead
 * starts the sender program several times as separate processes on the same database.
 */
#include "FakeSmsGateway.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <HttpGateway.h>
#include <PersianDate.h>
#include <ScrambleText.h>
#include <SmsDelivery.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace zz;

// The sender against a provider's HTTP interface on 127.0.0.1: which rows go,
// what a failure leaves, that no row goes twice, that Persian arrives intact.
class TestSmsSender : public QObject
{
    Q_OBJECT

    const QDateTime m_now{QDate(2026, 12, 14), QTime(10, 30)};

    // Arguments left out are bound as NULL, and a row without dates and times is due at once. The
    // state is not set here: a new row gets it from the database, and the tests read it as queued.
    static void queue(const QString& number, const QString& message, const QVariant& sdate = {},
                      const QVariant& edate = {}, const QVariant& stime = {}, const QVariant& etime = {})
    {
        Db::exec(QStringLiteral("INSERT INTO sms (sms_num, sms_msg, sdate, edate, stime, etime, inbox) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 {number, message, sdate, edate, stime, etime});
    }

    // Looks the row up by the whole sms_num text, so a number should be queued once per test, and
    // a row holding two numbers is found by the full string.
    static QString stateOf(const QString& number)
    {
        return Db::scalar(QStringLiteral("SELECT state FROM sms WHERE sms_num = ?"), {number}).toString();
    }

    // The password contains an ampersand and a blank, so it survives the trip only if form values
    // are encoded: a bare & would end the field after "p".
    static GatewaySettings settings(const test::FakeSmsGateway& gateway)
    {
        GatewaySettings s;
        s.host = gateway.url();
        s.userName = QStringLiteral("office");
        s.password = QStringLiteral("p&ss word");
        return s;
    }

    // Gives the recipients in order of arrival. It reads the form field "to", so it fits tests
    // that use the standard template, not the JSON or query-string ones.
    static QStringList sentNumbers(const test::FakeSmsGateway& gateway)
    {
        QStringList numbers;
        for (const auto& request : gateway.requests)
            numbers << request.formValue(QStringLiteral("to"));
        return numbers;
    }

private slots:
    void init() { test::TestDatabase::createFresh(); }

    void dueRowsAreSentOnceAndOthersLeft()
    {
        // The date columns hold Persian calendar text, so the days around the fixed date
        // 2026-12-14 are converted in the same way.
        const QString today = persianDateText(m_now.date());
        const QString yesterday = persianDateText(m_now.date().addDays(-1));
        const QString tomorrow = persianDateText(m_now.date().addDays(1));
        queue(QStringLiteral("09120000001"), QStringLiteral("free text"));
        // The end of the window is inclusive: at 10:30 a row with etime 10:30 still goes, while
        // the one below with 10:29 does not.
        queue(QStringLiteral("09120000002"), QStringLiteral("today, in the window"), today, today,
              QStringLiteral("08:00"), QStringLiteral("10:30"));
        queue(QStringLiteral("09120000003"), QStringLiteral("ended yesterday"), yesterday, yesterday);
        queue(QStringLiteral("09120000004"), QStringLiteral("starts tomorrow"), tomorrow, tomorrow);
        queue(QStringLiteral("09120000005"), QStringLiteral("window over"), today, today,
              QStringLiteral("08:00"), QStringLiteral("10:29"));
        // Opens one minute after the fixed time, the counterpart at the start of the window.
        queue(QStringLiteral("09120000006"), QStringLiteral("window not open"), today, today,
              QStringLiteral("10:31"), QStringLiteral("20:00"));
        // One row with two numbers gives two requests but counts as one delivered row. That is why
        // deliverDue() returns 3 below while four numbers reach the gateway.
        queue(QStringLiteral("09120000007, 09120000008"), QStringLiteral("two numbers of an older row"));
        queue(QStringLiteral("09120000009"), QStringLiteral("from before the sender"));
        // A state other than queued keeps the row out of delivery, even though its empty dates
        // would make it due.
        Db::exec(QStringLiteral("UPDATE sms SET state = 'old' WHERE sms_num = '09120000009'"));

        test::FakeSmsGateway gateway;
        HttpGateway http(settings(gateway), HttpTemplate::standard());
        SmsDelivery delivery(Db::adoc(), http, {});
        QCOMPARE(delivery.deliverDue(m_now), 3);
        QCOMPARE(sentNumbers(gateway),
                 (QStringList{"09120000001", "09120000002", "09120000007", "09120000008"}));
        QCOMPARE(gateway.requests.first().formValue(QStringLiteral("password")), QStringLiteral("p&ss word"));
        // Rows outside their dates or hours are passed over and not marked as failed, even those
        // whose time has already gone by.
        for (const char* left : {"09120000003", "09120000004", "09120000005", "09120000006"})
            QCOMPARE(stateOf(QLatin1String(left)), QStringLiteral("queued"));
        QCOMPARE(stateOf(QStringLiteral("09120000001")), QStringLiteral("sent"));
        // The sending time stored is the one handed to deliverDue(), not the clock of the
        // computer.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sent_time FROM sms WHERE sms_num = '09120000001'"))
                     .toDateTime(),
                 m_now);
        // A second run at the same moment finds nothing more to send, and the request count stays
        // at 4.
        QCOMPARE(delivery.deliverDue(m_now), 0);
        QCOMPARE(gateway.requests.size(), 4);
    }

    // Follows one row through two failures to success on its third and last permitted attempt,
    // then another whose single attempt fails.
    void gatewayErrorIsRetriedAndRecorded()
    {
        queue(QStringLiteral("09120000001"), QStringLiteral("retry me"));
        queue(QStringLiteral("0912"), QStringLiteral("not a number"));
        test::FakeSmsGateway gateway;
        gateway.answer = [](const auto&) { return test::FakeSmsGateway::Answer{500, "busy"}; };
        HttpGateway http(settings(gateway), HttpTemplate::standard());
        // Of these options, 3 is the limit on attempts and 60 the first wait in seconds. The wait
        // doubles after the next failure.
        SmsDelivery delivery(Db::adoc(), http, {50, 3, 60});
        QCOMPARE(delivery.deliverDue(m_now), 0);
        QSqlQuery row = Db::exec(QStringLiteral(
            "SELECT state, attempts, last_error, next_try FROM sms WHERE sms_num = '09120000001'"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("queued"));
        // A failed attempt is counted and its reason stored, but the row stays queued, with
        // next_try holding it back until 10:31.
        QCOMPARE(row.value(1).toInt(), 1);
        QCOMPARE(row.value(2).toString(), QStringLiteral("HTTP 500: busy"));
        QCOMPARE(row.value(3).toDateTime(), m_now.addSecs(60));
        // A number that can never be delivered fails at once, without a request.
        QCOMPARE(stateOf(QStringLiteral("0912")), QStringLiteral("failed"));
        QCOMPARE(gateway.requests.size(), 1);

        // Not before the back-off; the second wait is twice as long.
        QCOMPARE(delivery.deliverDue(m_now.addSecs(59)), 0);
        QCOMPARE(gateway.requests.size(), 1);
        QCOMPARE(delivery.deliverDue(m_now.addSecs(60)), 0);
        // The second failure happens at +60 s and adds 120 s, so the next try is at +180 s. The
        // row has id 1 because it was the first one queued in a fresh database.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT next_try FROM sms WHERE id = 1")).toDateTime(),
                 m_now.addSecs(60 + 120));
        // Without a callback the fake gateway gives its default answer, which the standard
        // template accepts.
        gateway.answer = nullptr;
        QCOMPARE(delivery.deliverDue(m_now.addSecs(180)), 1);
        QCOMPARE(stateOf(QStringLiteral("09120000001")), QStringLiteral("sent"));
        // The successful attempt is counted too: two failures and one success make 3.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT attempts FROM sms WHERE id = 1")).toInt(), 3);

        // After the last attempt the row fails for good.
        queue(QStringLiteral("09120000002"), QStringLiteral("give up"));
        gateway.answer = [](const auto&) { return test::FakeSmsGateway::Answer{503, "down"}; };
        // A second delivery object on the same gateway, with a limit of one attempt, so the first
        // failure is already final. The earlier rows are sent or failed by now, which leaves the
        // new row as the one that is due.
        SmsDelivery once(Db::adoc(), http, {50, 1, 60});
        once.deliverDue(m_now);
        QCOMPARE(stateOf(QStringLiteral("09120000002")), QStringLiteral("failed"));
    }

    void unreachableGatewayIsRecorded()
    {
        queue(QStringLiteral("09120000001"), QStringLiteral("x"));
        GatewaySettings s;
        // Nothing normally listens on port 1 of the local machine, so the connection fails without
        // any HTTP status to report.
        s.host = QStringLiteral("http://127.0.0.1:1/send");
        HttpGateway http(s, HttpTemplate::standard(), 5000);
        SmsDelivery delivery(Db::adoc(), http, {});
        QCOMPARE(delivery.deliverDue(m_now), 0);
        QVERIFY(!Db::scalar(QStringLiteral("SELECT last_error FROM sms")).toString().isEmpty());
        // A connection failure is treated as temporary, like the HTTP 500 above: the reason is
        // stored and the row stays queued for another try.
        QCOMPARE(stateOf(QStringLiteral("09120000001")), QStringLiteral("queued"));
    }

    void persianArrivesIntact_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("how");
        // An empty template text means that the standard template is used as it is.
        QTest::newRow("form") << QString() << "form";
        // Here the key goes into the URL and the message into a JSON string, so the same template
        // needs two different kinds of escaping.
        QTest::newRow("json") << QStringLiteral("method POST\nurl {host}?key={libkey}\n"
                                                "header Content-Type: application/json\n"
                                                "body {\"to\": \"{number}\", \"text\": \"{message}\"}\n")
                              << "json";
        // This template also covers a comment line, the :ucs2 form of a placeholder, and
        // accept-body, which makes success depend on the answer's text beginning with OK.
        QTest::newRow("ucs2 in the query")
            << QStringLiteral("# a provider that wants UCS-2 hex\nmethod GET\n"
                              "url {host}?to={number}&text={message:ucs2}&u={user}\n"
                              "accept-body ^OK")
            << "ucs2";
    }
    void persianArrivesIntact()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, how);
        // The message holds characters that are special in one of the formats: & separates form
        // and query fields, the double quote ends a JSON string and % starts a URL escape. Persian
        // digits and a zero-width non-joiner check that no character is lost or replaced.
        const QString message = QStringLiteral(
            "سلام «علی»، نوبت شما ۱۰:۳۰ است & \"خوش‌آمدید\" 100%");
        queue(QStringLiteral("09121234567"), message);
        test::FakeSmsGateway gateway;
        HttpTemplate shape = HttpTemplate::standard();
        QString error;
        // parse() fills shape, so a bad template stops the test here with the parser's message
        // instead of showing up later as a wrong request.
        if (!templateText.isEmpty())
            QVERIFY2(HttpTemplate::parse(templateText, &shape, &error), qPrintable(error));
        GatewaySettings s = settings(gateway);
        s.libKey = QStringLiteral("k 1");
        HttpGateway http(s, shape);
        SmsDelivery delivery(Db::adoc(), http, {});
        QCOMPARE(delivery.deliverDue(m_now), 1);
        QCOMPARE(gateway.requests.size(), 1);
        const auto& request = gateway.requests.first();
        QString received;
        if (how == QLatin1String("form")) {
            received = request.formValue(QStringLiteral("text"));
        } else if (how == QLatin1String("json")) {
            // The blank in the key "k 1" must arrive percent-encoded in the URL.
            QVERIFY(request.path.endsWith("?key=k%201"));
            const QJsonDocument doc = QJsonDocument::fromJson(request.body);
            QVERIFY(doc.isObject());
            received = doc[QStringLiteral("text")].toString();
        } else {
            QCOMPARE(request.method, QByteArray("GET"));
            const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
            const QString hex = query.queryItemValue(QStringLiteral("text"));
            // Four hex digits make one UTF-16 unit: a text starting 06330644 gives U+0633 at i = 0
            // and U+0644 at i = 4. The loop condition leaves out an incomplete group at the end.
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
                received += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
        }
        QCOMPARE(received, message);
    }

    // The HTTP status alone does not decide: a 200 whose body fails the accept-body pattern counts
    // as a failure.
    void answerNotMatchingTheTemplateIsAFailure()
    {
        queue(QStringLiteral("09121234567"), QStringLiteral("x"));
        test::FakeSmsGateway gateway;
        gateway.answer = [](const auto&) { return test::FakeSmsGateway::Answer{200, "ERR 12 credit"}; };
        HttpTemplate shape;
        QString error;
        // The template names just a body and the accepted answer, and it still leads to a complete
        // request.
        QVERIFY(HttpTemplate::parse(QStringLiteral("body to={number}&text={message}\naccept-body ^OK"),
                                    &shape, &error));
        HttpGateway http(settings(gateway), shape);
        SmsDelivery delivery(Db::adoc(), http, {});
        QCOMPARE(delivery.deliverDue(m_now), 0);
        // The stored error keeps both the status and the provider's text, so the reason for the
        // refusal can be read from the row.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT last_error FROM sms")).toString(),
                 QStringLiteral("HTTP 200, refused: ERR 12 credit"));
        // A misspelt keyword is an error, not a line to skip, and the message tells which line it
        // is in.
        QVERIFY(!HttpTemplate::parse(QStringLiteral("methd POST"), &shape, &error));
        QVERIFY(error.contains(QStringLiteral("line 1")));
    }

    // A second sender that runs while the first delivers skips the rows the
    // first has claimed (FOR UPDATE SKIP LOCKED), and only one sender holds the
    // database's sender lock.
    void twoSendersNeverSendARowTwice()
    {
        // The index is padded to two digits, so i = 7 gives 09120000007 and the 20 numbers are
        // distinct and of equal length.
        for (int i = 0; i < 20; ++i)
            queue(QStringLiteral("091200000%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("m"));
        // A second connection to the same database plays the other sender, with its own session
        // for locks and transactions.
        QSqlDatabase second = test::TestDatabase::openSecond(QStringLiteral("second_sender"));
        QVERIFY(SmsDelivery::tryTakeSenderLock(Db::adoc()));
        QVERIFY(!SmsDelivery::tryTakeSenderLock(second));

        test::FakeSmsGateway gateway;
        HttpGateway http(settings(gateway), HttpTemplate::standard());
        SmsDelivery other(second, http, {5, 8, 60});
        // -1 means that the other sender has not run yet. It also makes the sum below come out
        // wrong if the callback is never reached.
        int sentByOther = -1;
        // The callback runs while the first sender waits for the answer to its request, which
        // places the second run in the middle of the first without threads or timing.
        gateway.answer = [&](const auto&) {
            if (sentByOther < 0)
                sentByOther = other.deliverDue(m_now); // runs while the first batch is claimed
            return test::FakeSmsGateway::Answer{};
        };
        // This sender claims up to 20 rows at a time, which is the whole queue, so the other one
        // finds no free row and must return 0. A smaller batch here would leave rows for it to
        // take.
        SmsDelivery first(Db::adoc(), http, {20, 8, 60});
        const int sentByFirst = first.deliverDue(m_now);
        QCOMPARE(sentByFirst + sentByOther, 20);
        QCOMPARE(sentByOther, 0);
        QStringList numbers = sentNumbers(gateway);
        numbers.removeDuplicates();
        // If removing duplicates changes the count, some number was sent twice.
        QCOMPARE(numbers.size(), gateway.requests.size());
        QCOMPARE(gateway.requests.size(), 20);
        // Once the first connection gives the lock up, the second can take it.
        SmsDelivery::releaseSenderLock(Db::adoc());
        QVERIFY(SmsDelivery::tryTakeSenderLock(second));
        Db::closeNamed(QStringLiteral("second_sender"));
    }

    // The program itself: two started at once deliver every row once; the
    // password is read back from its scrambled form; a signal stops it cleanly.
    void programsStartedTogether()
    {
        test::FakeSmsGateway gateway;
        // The provider's settings come from this row, which has to be there before the programs
        // start. The password goes in scrambled, and the request checked below must carry it in
        // plain form.
        Db::exec(
            QStringLiteral("INSERT INTO sms_parameter (id, active, sms_host, sms_username, sms_password) "
                           "VALUES (1, 1, ?, 'office', ?)"),
            {gateway.url(), ScrambleText(QStringLiteral("رمز"), kScramble)});
        for (int i = 0; i < 30; ++i)
            queue(QStringLiteral("091200000%1").arg(i, 2, 10, QLatin1Char('0')),
                  QStringLiteral("پیام %1").arg(i));
        // The programs open their own connections, so they need the name and address of this
        // test's database.
        const DbTarget target = test::TestDatabase::target(test::TestDatabase::currentName());
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/zuzuduzar-sms-sender");
        QVERIFY(QFile::exists(program));
        // A batch of 5 for 30 rows means that a sender has to go through at least six batches
        // before the queue is empty.
        const QStringList arguments{QStringLiteral("--host"),   target.host,
                                    QStringLiteral("--port"),   QString::number(target.port),
                                    QStringLiteral("--dbname"), target.database,
                                    QStringLiteral("--batch"),  QStringLiteral("5")};
        QProcess a, b;
        if (!target.user.isEmpty())
            for (QProcess* p : {&a, &b})
                p->setProcessEnvironment([&] {
                    // setProcessEnvironment() replaces the whole environment, so the password is
                    // added to a copy of the current one.
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert(QStringLiteral("PGPASSWORD"), target.password);
                    return env;
                }());
        // With --once the program ends after working through the queue instead of waiting for new
        // rows.
        a.start(program,
                arguments + QStringList{QStringLiteral("--once"), QStringLiteral("--user"), target.user});
        b.start(program,
                arguments + QStringList{QStringLiteral("--once"), QStringLiteral("--user"), target.user});
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning,
                                 60000);
        // Code 3 means that the other program held the sender lock, so which of the two delivers
        // depends on timing. Both may also end with 0 if one finishes before the other asks for
        // the lock.
        QVERIFY2(a.exitCode() == 0 || a.exitCode() == 3, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0 || b.exitCode() == 3, b.readAllStandardError().constData());
        // The total of 30 together with 30 distinct numbers shows that no row was left out and
        // none was sent twice.
        QCOMPARE(gateway.requests.size(), 30);
        QStringList numbers = sentNumbers(gateway);
        numbers.removeDuplicates();
        QCOMPARE(numbers.size(), 30);
        QCOMPARE(gateway.requests.first().formValue(QStringLiteral("password")), QStringLiteral("رمز"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sms WHERE state = 'sent'")).toInt(), 30);

        // Running on: a new row is delivered when it is queued (no waiting for
        // the poll interval), and SIGTERM ends the program with exit code 0.
        QProcess service;
        service.setProcessEnvironment(a.processEnvironment());
        // The wait for the new row is 20 seconds, so it has to be the queuing itself that wakes
        // the sender, not the next poll.
        service.start(program, arguments + QStringList{QStringLiteral("--poll"), QStringLiteral("600"),
                                                       QStringLiteral("--user"), target.user});
        QVERIFY(service.waitForStarted());
        QByteArray log;
        // Each read empties the buffer and the log line may arrive in pieces, so the output is
        // collected and the whole of it searched.
        QTRY_VERIFY_WITH_TIMEOUT((log += service.readAllStandardError()).contains("sender lock taken"),
                                 20000);
        // Queued after the lock message, so the program is already running when the row appears.
        // It is the 31st request after the 30 above.
        queue(QStringLiteral("09129999999"), QStringLiteral("at once"));
        QTRY_COMPARE_WITH_TIMEOUT(gateway.requests.size(), 31, 20000);
        // The main window starts a sender at every login: a second one for the
        // same database on this computer ends at once instead of waiting on.
        QProcess again;
        again.setProcessEnvironment(a.processEnvironment());
        // Started without --once, so it would keep running if the lock were free. The first
        // service must still be alive at this point for exit code 3 to come about.
        again.start(program, arguments + QStringList{QStringLiteral("--user"), target.user});
        QTRY_VERIFY_WITH_TIMEOUT(again.state() == QProcess::NotRunning, 20000);
        QCOMPARE(again.exitCode(), 3);
        service.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(service.state() == QProcess::NotRunning, 20000);
        // An unhandled SIGTERM would be reported as a crash exit, so this pair of checks shows
        // that the program shut itself down.
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
    }
};

// Registers the class with the test runner. The .moc include after it supplies the meta-object
// code for the Q_OBJECT class defined in this .cpp file.
ZZ_REGISTER_TEST(TestSmsSender)
#include "TestSmsSender.moc"
