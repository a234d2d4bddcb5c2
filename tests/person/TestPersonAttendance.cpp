/*
 * Checks that attendance is recorded at most once per person and minute, and that a message to the
 * parents is queued where the settings ask for it. The tests call the free functions
 * RecordAttendance, QueueAttendanceSms, PersonMobile and RecordSearchAttendance, then count or
 * read rows of the attendance and sms tables. They share a fresh database, a global session and a
 * fixed clock, all set in init before the test body. The search path takes its date and time from
 * that shared state, while RecordAttendance is given both as text.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Attendance.h>
#include <Clock.h>
#include <Database.h>
#include <SessionState.h>
#include <SmsQueue.h>

#include <QSqlQuery>
#include <QTest>

using namespace zz;

class TestPersonAttendance : public QObject
{
    Q_OBJECT

    static int attendanceRows()
    {
        return Db::scalar(QStringLiteral("SELECT count(*) FROM attendance")).toInt();
    }
    static int smsRows() { return Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toInt(); }

private slots:
    // Qt Test runs this before every test function and also before every data row, so the row
    // counts below start from zero each time. The session date and the fixed clock describe the
    // same day in two calendars.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().TodayDate = QStringLiteral("1405/02/03");
        session().OrgTitle = QStringLiteral("انجمن 'ما'");
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
        // The blanks around the mobile number are deliberate: the queued message and PersonMobile
        // must both give it trimmed. Person 31 has no number, and its name contains the whole name
        // of person 30, which makes that text ambiguous in a search.
        test::person(30)
            .name(QStringLiteral("مریم"))
            .nationalId(QStringLiteral("3000000000"))
            .mobile(QStringLiteral(" 09120000000 "))
            .store();
        test::person(31).name(QStringLiteral("مریم دوم")).nationalId(QStringLiteral("3100000000")).store();
        test::person(32).name(QStringLiteral("یگانه")).nationalId(QStringLiteral("3200000000")).store();
    }

    void cleanup() { Clock::reset(); }

    void duplicateMinuteRefused()
    {
        QCOMPARE(
            RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"), QStringLiteral("08:00")),
            kAttendanceOk);
        QCOMPARE(
            RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"), QStringLiteral("08:00")),
            kAttendanceDuplicate);
        QCOMPARE(attendanceRows(), 1);
        // The key is person, date and minute together. A new minute for person 30 and the same
        // minute for person 31 are both accepted, which brings the count from 1 to 3.
        QCOMPARE(
            RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"), QStringLiteral("08:01")),
            kAttendanceOk);
        QCOMPARE(
            RecordAttendance(QStringLiteral("31"), QStringLiteral("1405/02/03"), QStringLiteral("08:00")),
            kAttendanceOk);
        QCOMPARE(attendanceRows(), 3);
        // A code that is not a plain number is refused as a whole; its leading 30 must not be
        // taken as the person.
        QCOMPARE(RecordAttendance(QStringLiteral("30 or 1=1"), QStringLiteral("1405/02/03"),
                                  QStringLiteral("08:02")),
                 kAttendanceNotOk);
        QCOMPARE(attendanceRows(), 3);
        QCOMPARE(smsRows(), 0); // messages are off in a new database
    }

    void parentsMessageQueuedWhenSwitchedOn()
    {
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, stime, etime, active) VALUES "
                                "(4, 'حضور', '07:30', '21:00', 1)"));
        // The message needs both settings: code_sms picks the sms_title row inserted above, whose
        // times come back in the queued row, and sms_parents switches queuing on.
        // show_person_image is handed back through the optional fourth argument.
        Db::exec(QStringLiteral(
            "UPDATE attendance_config SET code_sms = 4, sms_parents = 1, show_person_image = 1"));
        bool showImage = false;
        QCOMPARE(RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"), QStringLiteral("08:05"),
                                  &showImage),
                 kAttendanceOk);
        QVERIFY(showImage);
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT sms_num, sms_msg, sdate, edate, stime, etime, code_sms, "
                                    "code_person, code_user_ins, ins_time FROM sms"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("09120000000"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("1405/02/03 08:05 انجمن 'ما'"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1405/02/03"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1405/02/03"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("07:30"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("21:00"));
        QCOMPARE(q.value(6).toInt(), 4);
        QCOMPARE(q.value(7).toInt(), 30);
        QCOMPARE(q.value(8).toInt(), 1);
        // The seconds show the source of this value: 08:05:42 is the fixed clock, whereas the
        // attendance time passed in was only 08:05.
        QCOMPARE(q.value(9).toDateTime(), QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
        QVERIFY(!q.next());

        // No mobile number: nothing is queued and the caller is told.
        QCOMPARE(QueueAttendanceSms(QStringLiteral("31"), QStringLiteral("x")), kSmsNoMobile);
        QCOMPARE(smsRows(), 1);
        Db::exec(QStringLiteral("UPDATE attendance_config SET sms_parents = 0"));
        // Person 31 still has no mobile, yet the result is now empty instead of kSmsNoMobile: with
        // the switch off, a missing number is not reported.
        QVERIFY(QueueAttendanceSms(QStringLiteral("31"), QStringLiteral("x")).isEmpty());
        QCOMPARE(smsRows(), 1);
    }

    void personMobile()
    {
        QCOMPARE(PersonMobile(QStringLiteral("30")), QStringLiteral("09120000000"));
        QVERIFY(PersonMobile(QStringLiteral("31")).isEmpty());
        QVERIFY(PersonMobile(QStringLiteral("x")).isEmpty());
    }

    void searchRecordsOnlyOnePerson_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("rows");
        // The label carries the clock's time cut to the minute, so 08:05:42 shows as 08:05. Blanks
        // in the label are part of the comparison.
        QTest::newRow("one person by name") << "یگانه" << QStringLiteral("32  یگانه   08:05  Saved ") << 1;
        QTest::newRow("one person by code") << "30" << QStringLiteral("30  مریم   08:05  Saved ") << 1;
        // Persons 30 and 31 both match, so nobody is recorded. No match gives the same label, so
        // the label does not tell the two cases apart.
        QTest::newRow("two matches") << "مریم" << QStringLiteral("Not OK Not saved !") << 0;
        QTest::newRow("no match") << "%" << QStringLiteral("Not OK Not saved !") << 0;
    }

    void searchRecordsOnlyOnePerson()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(int, rows);
        const SearchAttendance first = RecordSearchAttendance(typed);
        QCOMPARE(first.label, label);
        QCOMPARE(attendanceRows(), rows);
        if (rows == 1) {
            QCOMPARE(Db::scalar(QStringLiteral("SELECT sdate || ' ' || stime FROM attendance")).toString(),
                     QStringLiteral("1405/02/03 08:05"));
            // The clock stands still, so the second search falls in the same minute and meets the
            // duplicate rule of RecordAttendance's test.
            const SearchAttendance again = RecordSearchAttendance(typed);
            QCOMPARE(again.label, QStringLiteral("Duplicate records Not saved !"));
            QCOMPARE(attendanceRows(), 1);
        }
    }
};

ZZ_REGISTER_TEST(TestPersonAttendance)
#include "TestPersonAttendance.moc"
