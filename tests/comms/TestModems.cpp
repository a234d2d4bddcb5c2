/*
 * Drives the sender's modem gateway and the caller-ID recorder through a simulated modem and
 * compares the AT commands and texts it received, and the callerid rows written, with expected
 * values. Each test creates its own modem first, because its device path goes into the gateway,
 * the recorder or the settings row. Canned refusals are set with answer() before the code under
 * test talks to the modem, and caller records are sent after caller ID has been switched on. The
 * last test runs the recorder as a separate process, so the database and the modem are its sole
 * links to the test.
 */
#include "Rows.h"
#include "SimulatedModem.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <CallerIdRecorder.h>
#include <Database.h>
#include <ModemGateway.h>
#include <ModemTexts.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace zz;

// The modem paths against a simulated modem on a pseudo-terminal: the GSM
// modem of the sender (AT dialogue, UCS-2, long messages) and the voice modem
// of the caller-ID recorder.
class TestModems : public QObject
{
    Q_OBJECT

    static QString fromHex(const QByteArray& hex)
    {
        // A text that does not decode comes back as a visible marker with the raw hex, so a failed
        // comparison shows what the modem received instead of an empty string.
        const std::optional<QString> text = ModemTexts::fromUcs2Hex(hex);
        return text ? *text : QStringLiteral("<not UCS-2 hex: %1>").arg(QString::fromLatin1(hex));
    }

private slots:
    // Qt Test calls this before each test function, and again before each data row, so no test
    // sees rows left by another.
    void init()
    {
        test::TestDatabase::createFresh();
        test::person(70)
            .name(QStringLiteral("تماس‌گیرنده"))
            .mobile(QStringLiteral("09127770000"))
            .store();
        // Person 71 has the number in tel and not in mobile, so the caller-ID test covers a match
        // on either field.
        test::person(71).name(QStringLiteral("تلفن ثابت")).with("tel", QStringLiteral("02155550000")).store();
    }

    // The list comparison fixes the order of the dialogue as well as its content: the UCS2
    // character set comes before AT+CMGS because the recipient's number in that command is itself
    // written as UCS-2 hex.
    void persianSmsGoesAsUcs2()
    {
        test::SimulatedModem modem;
        QVERIFY(modem.ok());
        ModemGateway gateway(modem.devicePath(), 115200, 5000);
        const QString message = QStringLiteral("سلام، نوبت شما ساعت ۱۰:۳۰ است.");
        const DeliveryResult result = gateway.deliver(QStringLiteral("09121234567"), message);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QByteArrayList commands = modem.commands();
        QCOMPARE(commands,
                 (QByteArrayList{"ATE0", "AT+CMGF=1", "AT+CSCS=\"UCS2\"", "AT+CSMP=17,167,0,8",
                                 "AT+CMGS=\"" + ModemTexts::ucs2Hex(QStringLiteral("09121234567")) + "\""}));
        QCOMPARE(modem.texts().size(), 1);
        QCOMPARE(fromHex(modem.texts().first()), message);
    }

    // The part counts follow from the limits checked below, 160 characters for GSM and 70 for
    // UCS-2: 161 plain characters give 160 + 1, and 150 Persian ones give 70 + 70 + 10. Neither of
    // these two rows has a blank to cut at.
    void longAndPlainMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("plain, one part")
            << QStringLiteral("Your car is at the door.") << 1 << QByteArray("\"GSM\"");
        QTest::newRow("plain, 161 characters")
            << QString(161, QLatin1Char('a')) << 2 << QByteArray("\"GSM\"");
        QTest::newRow("Persian, 150 characters")
            << QString(150, QChar(0x0633)) << 3 << QByteArray("\"UCS2\"");
        // The text has 74 characters including its blanks, 4 over the limit of 70, so it needs a
        // second part and has blanks near the limit where it can be cut.
        QTest::newRow("Persian words, cut at blanks")
            << QStringLiteral("یک دو سه چهار پنج شش هفت هشت نه ده یازده دوازده سیزده چهارده پانزده شانزده")
            << 2 << QByteArray("\"UCS2\"");
    }
    void longAndPlainMessages()
    {
        QFETCH(QString, message);
        QFETCH(int, parts);
        QFETCH(QByteArray, charset);
        test::SimulatedModem modem;
        ModemGateway gateway(modem.devicePath(), 115200, 5000);
        const DeliveryResult result = gateway.deliver(QStringLiteral("09121234567"), message);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(modem.texts().size(), parts);
        QVERIFY(modem.commands().contains("AT+CSCS=" + charset));
        // The parts in order give the message back (a cut at a blank drops that blank).
        QString joined;
        for (const QByteArray& text : modem.texts()) {
            // GSM parts arrive as plain text, UCS-2 parts as hex that must be decoded before its
            // length means characters.
            const QString part = charset == "\"GSM\"" ? QString::fromLatin1(text) : fromHex(text);
            QVERIFY(part.size() <= (charset == "\"GSM\"" ? 160 : 70));
            joined += part;
        }
        // Blanks are removed from both sides because the cut may have dropped one. This compares
        // letters and their order, not the spacing.
        QCOMPARE(joined.remove(QLatin1Char(' ')), QString(message).remove(QLatin1Char(' ')));
    }

    void modemRefusalIsAFailure()
    {
        test::SimulatedModem modem;
        // The refusal is tied to AT+CMGS, so the set-up commands before it still get their usual
        // answers and the failure comes at the sending step.
        modem.answer("AT+CMGS", "+CMS ERROR: 500");
        ModemGateway gateway(modem.devicePath(), 115200, 2000);
        const DeliveryResult result = gateway.deliver(QStringLiteral("09121234567"), QStringLiteral("x"));
        QVERIFY(!result.ok);
        // The modem's own error text must reach the caller, not just a general failure.
        QVERIFY2(result.error.contains(QStringLiteral("+CMS ERROR: 500")), qPrintable(result.error));
        // A device that cannot be opened must also end as a failed result from deliver().
        ModemGateway absent(QStringLiteral("/dev/no-such-modem"));
        QVERIFY(!absent.deliver(QStringLiteral("09121234567"), QStringLiteral("x")).ok);
    }

    void callerIdRecordBecomesACallOfItsPerson()
    {
        test::SimulatedModem modem;
        CallerIdRecorder recorder(Db::adoc(), {modem.devicePath(), 3, 115200});
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QCOMPARE(modem.commands(), QByteArrayList{"AT+VCID=1"});
        modem.send("\r\nRING\r\n\r\nDATE = 1214\r\nTIME = 1030\r\nNMBR = 09127770000\r\nNAME = "
                   "KARIMI\r\n\r\nRING\r\n");
        // Broken input between two records: a number with letters, control and non-ASCII bytes, a
        // damaged field name and an empty NMBR. None of it may add a row or spoil the record that
        // follows.
        modem.send("NMBR = 0912-ABC!\r\n\x01\x02\xff garbage\r\nDA#TE = 12\r\nNMBR=\r\n");
        modem.send("DATE = 1214\r\nTIME = 1031\r\nNMBR = 02155550000\r\n");
        // The number P is stored as an empty number without a person, so the call itself is still
        // recorded.
        modem.send("DATE = 1214\r\nTIME = 1032\r\nNMBR = P\r\n");
        // The records may arrive spread over several reads, so pump() is called up to 20 times and
        // its counts are added up until three calls are in.
        int recorded = 0;
        for (int i = 0; i < 20 && recorded < 3; ++i)
            recorded += recorder.pump(100);
        QCOMPARE(recorded, 3);
        QSqlQuery rows =
            Db::exec(QStringLiteral("SELECT line, number, code_person FROM callerid ORDER BY id"));
        QStringList seen;
        // A NULL person reads as 0 through toInt(). The third row therefore becomes "3  0", with
        // two blanks around the empty number.
        while (rows.next())
            seen << QStringLiteral("%1 %2 %3")
                        .arg(rows.value(0).toInt())
                        .arg(rows.value(1).toString())
                        .arg(rows.value(2).toInt());
        QCOMPARE(seen, (QStringList{"3 09127770000 70", "3 02155550000 71", "3  0"}));
    }

    void recorderFallsBackToTheOtherCallerIdCommand()
    {
        test::SimulatedModem modem;
        // With AT+VCID refused, start() must go on to AT#CID=1 and still report success.
        modem.answer("AT+VCID", "ERROR");
        CallerIdRecorder recorder(Db::adoc(), {modem.devicePath(), 1, 115200});
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QCOMPARE(modem.commands(), (QByteArrayList{"AT+VCID=1", "AT#CID=1"}));
    }

    // The program: device and line from the user's settings row, a call
    // recorded, and SIGTERM ends it.
    void recorderProgram()
    {
        test::SimulatedModem modem;
        Db::exec(QStringLiteral("UPDATE callerid_setting SET recorder_device = ?, recorder_line = 2 "
                                "WHERE code_person = 1"),
                 {modem.devicePath()});
        const DbTarget target = test::TestDatabase::target(test::TestDatabase::currentName());
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password travels in the environment and so stays out of the argument list.
        env.insert(QStringLiteral("PGPASSWORD"), target.password);
        recorder.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("--host"),    target.host,
                              QStringLiteral("--port"),    QString::number(target.port),
                              QStringLiteral("--dbname"),  target.database,
                              QStringLiteral("--setting"), QStringLiteral("1")};
        if (!target.user.isEmpty())
            arguments << QStringLiteral("--user") << target.user;
        recorder.start(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../src/app/zuzuduzar-callerid-recorder"),
                       arguments);
        QVERIFY(recorder.waitForStarted());
        // The call is sent once the command has arrived, which shows that the program has opened
        // the device and is switching caller ID on.
        QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("AT+VCID=1"), 20000);
        modem.send("DATE = 1214\r\nTIME = 1030\r\nNMBR = 09127770000\r\n");
        // The row is written by another process, so the table is polled until it appears.
        QTRY_COMPARE_WITH_TIMEOUT(Db::scalar(QStringLiteral("SELECT count(*) FROM callerid")).toInt(), 1,
                                  20000);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT line FROM callerid")).toInt(), 2);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT code_person FROM callerid")).toInt(), 70);
        // terminate() sends SIGTERM on Unix. Left unhandled, that would end the process as a crash
        // exit, so NormalExit with code 0 shows that the program handles the signal.
        recorder.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.state() == QProcess::NotRunning, 20000);
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
    }
};

// The .moc include after this is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
ZZ_REGISTER_TEST(TestModems)
#include "TestModems.moc"
