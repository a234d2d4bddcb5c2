/*
 * Drives the SMS dialog the way a user does, by typing, clicking and pressing shortcuts, and
 * compares the rows it queues in the sms table with the messages it shows. The database is created
 * once for the class, so init() empties the queue and restarts the prompt script before each test;
 * the exact counts rely on that. Bad input ends in one of two ways: a silent refusal for a missing
 * number or message, or a single prompt that gives the reason.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <TSMS_Send_F.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zz;

class TestSmsSend : public QObject
{
    Q_OBJECT

    static int queued() { return Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toInt(); }

    // Sends each character as the text of a key event with an unknown key. Persian letters have no
    // Qt key code of their own, and the text is what an editor inserts.
    static void typeText(QWidget* w, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void initTestCase() { test::TestDatabase::createFresh(); }
    void init()
    {
        Prompt::startScript();
        Db::exec(QStringLiteral("DELETE FROM sms"));
        // Fixes the time that the queued row must carry as its insert time.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    }
    void cleanup() { Clock::reset(); }

    void opensOnTheMessageWhenANumberIsGiven()
    {
        TSMS_Send_F dialog(QStringLiteral("زهرا کریمی"), QStringLiteral("09121234567"));
        dialog.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("L_Def_Name_Person"))->text(),
                 QStringLiteral("زهرا کریمی"));
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QPlainTextEdit*>(QStringLiteral("M_MSG")));
        // The braces matter: with parentheses this line would declare a function instead of
        // creating a dialog.
        TSMS_Send_F unnamed{QString(), QString()};
        QCOMPARE(unnamed.findChild<QLabel*>(QStringLiteral("L_Def_Name_Person"))->text(),
                 QStringLiteral("..."));
    }

    void sendQueuesOneRowAndClearsTheMessage()
    {
        TSMS_Send_F dialog(QStringLiteral("زهرا کریمی"), QStringLiteral("09121234567"));
        dialog.show();
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("M_MSG"));
        memo->setFocus();
        // The blanks at both ends are there to be trimmed; the stored text and the prompt below
        // are both expected without them.
        typeText(memo, QStringLiteral(" سلام، جلسه فردا ساعت ۱۰ است "));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BB_Send")), Qt::LeftButton);
        QCOMPARE(queued(), 1);
        QSqlQuery row = Db::exec(QStringLiteral("SELECT sms_num, sms_msg, code_person, code_sms, inbox, "
                                                "code_user_ins, ins_time FROM sms"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("09121234567"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("سلام، جلسه فردا ساعت ۱۰ است"));
        QCOMPARE(row.value(2).toInt(), 0);
        QCOMPARE(row.value(3).toInt(), 0);
        QCOMPARE(row.value(4).toInt(), 0);
        QCOMPARE(row.value(5).toInt(), 0);
        // Unlike a trip message, one sent from this dialog does record its insert time.
        QCOMPARE(row.value(6).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        QCOMPARE(Prompt::lastShown(),
                 QStringLiteral("سلام، جلسه فردا ساعت ۱۰ است\r\n\r\n To : 09121234567\r\n\r\n"
                                "  is in send List "));
        // The memo is emptied after a successful send, so a second click cannot queue the same
        // text again.
        QVERIFY(memo->toPlainText().isEmpty());
    }

    void refusedWithoutANumberOrAMessage_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("message");
        // One character short of the eleven in 09121234567. The other row has a full number, so
        // each row fails for one reason.
        QTest::newRow("ten characters") << "0912123456"
                                        << "hello";
        QTest::newRow("blank message") << "09121234567"
                                       << "   ";
    }
    void refusedWithoutANumberOrAMessage()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, message);
        TSMS_Send_F dialog(QString(), numbers);
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("M_MSG"))->setPlainText(message);
        // Send() is called on a dialog that was never shown. It must return false, write nothing
        // and stay silent.
        QVERIFY(!dialog.Send());
        QCOMPARE(queued(), 0);
        QVERIFY(Prompt::shown().isEmpty());
    }

    // Every number gets a row of its own; a number that is not a mobile number,
    // or a message longer than the queue holds, queues nothing and says why.
    void numbersAndLength_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        // A label for the successful case; numbersAndLength() compares the prompt's text just when
        // nothing was stored.
        const QString queued = QStringLiteral("queued");
        // Four entries, split by a Persian comma, a line break and a semicolon, give three rows
        // because the first number is repeated. Persian digits are stored as Latin ones, the +98
        // form is kept as typed, and 500 characters is the longest text accepted.
        QTest::newRow("three numbers, Persian digits, repeated")
            << QStringLiteral("09121234567، ۰۹۳۵۱۱۱۲۲۳۳\n09121234567;+989121110000") << 500
            << QStringList{"09121234567", "09351112233", "+989121110000"} << queued;
        // The first number is good, yet nothing is queued: one bad entry stops the whole list.
        QTest::newRow("one bad number") << QStringLiteral("09121234567, 0912abc4567") << 10 << QStringList{}
                                        << TSMS_Send_F::badNumbersText({QStringLiteral("0912abc4567")});
        // Long enough to escape the silent refusal of a short entry, so it is reported as a bad
        // number, quoted with its blanks.
        QTest::newRow("blanks only") << QStringLiteral("            ") << 10 << QStringList{}
                                     << TSMS_Send_F::badNumbersText({QStringLiteral("            ")});
        QTest::newRow("501 characters")
            << QStringLiteral("09121234567") << 501 << QStringList{} << TSMS_Send_F::tooLongText(501);
    }
    void numbersAndLength()
    {
        QFETCH(QString, numbers);
        QFETCH(int, length);
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        TSMS_Send_F dialog(QString(), numbers);
        // Pads the nine-character text with the letter U+0628 up to the wanted length, for example
        // with 491 of them for 500. The text ends in no blank, so trimming cannot change its
        // length.
        const QString message = QStringLiteral("پیام 'ما'").leftJustified(length, QChar(0x0628));
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("M_MSG"))->setPlainText(message);
        QCOMPARE(dialog.Send(), !stored.isEmpty());
        QStringList numbersStored;
        // Ordering by id gives the order of insertion, which must match the order the numbers were
        // typed in.
        QSqlQuery rows = Db::exec(QStringLiteral("SELECT sms_num, sms_msg FROM sms ORDER BY id"));
        while (rows.next()) {
            numbersStored << rows.value(0).toString();
            QCOMPARE(rows.value(1).toString(), message);
        }
        QCOMPARE(numbersStored, stored);
        // One prompt in either outcome, even when three rows were queued.
        QCOMPARE(Prompt::shown().size(), 1);
        if (stored.isEmpty())
            QCOMPARE(Prompt::lastShown(), shown);
    }

    void ctrlEnterSendsAndEscapeCloses()
    {
        TSMS_Send_F dialog(QString(), QStringLiteral("09121234567"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("M_MSG"));
        memo->setPlainText(QStringLiteral("test"));
        // The key goes to the memo, where the user is typing, so the shortcut must work from there
        // and not just add a line break.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(queued(), 1);
        QTest::keyClick(memo, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is also the result a QDialog starts with, so this is the check that shows
        // Escape closed it.
        QVERIFY(!dialog.isVisible());
    }
};

ZZ_REGISTER_TEST(TestSmsSend)
#include "TestSmsSend.moc"
