/*
 * Tests how QueueTripSms turns a person code and a text into one row of the sms table, and which
 * result it returns when it writes none. init() builds a new database for each test with one
 * person, one message kind and one configuration row that points to that kind. A queued row
 * therefore combines the person's number, the kind's sending hours and the session's user and
 * date.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Clock.h>
#include <Database.h>
#include <SessionState.h>
#include <SmsQueue.h>

#include <QSqlQuery>
#include <QTest>

using namespace zz;

// The composing routines of the message queue: each reads its module's
// configuration row and writes one bound row.
class TestSmsQueue : public QObject
{
    Q_OBJECT

    static int smsRows() { return Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toInt(); }

private slots:
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 7;
        // The session date and the fixed clock name the same day in two calendars, so the expected
        // dates do not depend on the day of the run.
        session().TodayDate = QStringLiteral("1405/09/23");
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
        test::person(40).name(QStringLiteral("مسافر")).mobile(QStringLiteral("09121112222")).store();
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, stime, etime, active) VALUES "
                                "(9, 'سرویس', '08:00', '22:30', 1)"));
        // Clears whatever the migrated schema put there, so that the row inserted next is the
        // single configuration row. Its code_sms 9 leads to the 08:00 to 22:30 window above.
        Db::exec(QStringLiteral("DELETE FROM taxitel_config"));
        Db::exec(QStringLiteral("INSERT INTO taxitel_config (code_sms, sms_person) VALUES (9, 1)"));
    }

    void cleanup() { Clock::reset(); }

    void tripMessageHasNoQueueTime()
    {
        // The leading blank and the quotes must survive: the text is compared unchanged below, and
        // pasting it into the SQL would break the statement.
        const QString message = QStringLiteral(" Your Service 1405/09/23 10:20 آژانس 'شهر'");
        QCOMPARE(QueueTripSms(QStringLiteral("40"), message), kSmsQueued);
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT sms_num, sms_msg, sdate, edate, stime, etime, code_sms, "
                                    "code_person, code_user_ins, ins_time FROM sms"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("09121112222"));
        QCOMPARE(q.value(1).toString(), message);
        QCOMPARE(q.value(2).toString(), QStringLiteral("1405/09/23"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1405/09/23"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("08:00"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("22:30"));
        QCOMPARE(q.value(6).toInt(), 9);
        QCOMPARE(q.value(7).toInt(), 40);
        QCOMPARE(q.value(8).toInt(), 7);
        // The insert time stays NULL although the clock is fixed and the user is known.
        QVERIFY(q.value(9).isNull());
        QVERIFY(!q.next());
    }

    void switchedOffOrBadCodeWritesNothing()
    {
        // The person code arrives as text. One that is not a plain number is refused with its own
        // result, even though it begins with the valid code 40.
        QCOMPARE(QueueTripSms(QStringLiteral("40 or 1=1"), QStringLiteral("x")), kSmsNotAdded);
        Db::exec(QStringLiteral("UPDATE taxitel_config SET sms_person = 0"));
        // A switched-off setting and a missing configuration row both give an empty result, which
        // sets them apart from the refusal above.
        QVERIFY(QueueTripSms(QStringLiteral("40"), QStringLiteral("x")).isEmpty());
        Db::exec(QStringLiteral("DELETE FROM taxitel_config"));
        QVERIFY(QueueTripSms(QStringLiteral("40"), QStringLiteral("x")).isEmpty());
        QCOMPARE(smsRows(), 0);
    }

    // A person without a mobile number gets no row: the caller is told.
    void personWithoutMobileGetsNoRow()
    {
        // A number made of blanks counts as no number. Person 999 does not exist and gets the same
        // answer.
        test::person(41).name(QStringLiteral("بی‌شماره")).mobile(QStringLiteral("   ")).store();
        QCOMPARE(QueueTripSms(QStringLiteral("41"), QStringLiteral("x")), kSmsNoMobile);
        QCOMPARE(QueueTripSms(QStringLiteral("999"), QStringLiteral("x")), kSmsNoMobile);
        QCOMPARE(smsRows(), 0);
    }
};

ZZ_REGISTER_TEST(TestSmsQueue)
#include "TestSmsQueue.moc"
