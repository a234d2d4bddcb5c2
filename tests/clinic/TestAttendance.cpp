/*
 * Checks that one person gets at most one attendance row per minute and that each row recorded
 * through RecordAttendance brings one queued message. The tests work at three levels:
 * RecordAttendance with its message, AttendanceStore::add with its refusals, and the attendance
 * window driven by keys. For each test, init creates a fresh database with persons 12 and 30 and a
 * message title, and fixes the clock at 08:05:42. One test opens a second connection on another
 * thread to make two stations collide.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Attendance.h>
#include <AttendanceStore.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TAttendance_F.h>

#include <QLineEdit>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

using namespace zz;

namespace {

// Returned as qint64, the type the SQL count is converted to, so large tables do not overflow it.
qint64 count(const char* table)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

template <typename T> T* child(QWidget& w, const char* name)
{
    return test::child<T>(&w, QLatin1String(name));
}

// Delivered to the widget itself, so a passing step does not show that the widget had the focus.
void enter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class TestAttendance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;

private slots:
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().TodayDate = QStringLiteral("1405/02/03");
        // The apostrophes are deliberate: the title becomes part of the message text and must
        // survive its way into SQL.
        session().OrgTitle = QStringLiteral("مدرسه 'نور'");
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        // The 42 seconds tell two values apart: the proposed time is cut to 08:05, while ins_time
        // keeps the seconds.
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
        test::person(12).name(QStringLiteral("سارا")).mobile(QStringLiteral("09120000012")).store();
        test::person(30).name(QStringLiteral("مریم")).mobile(QStringLiteral("09120000030")).store();
        // The times the tests pass to RecordAttendance, 08:00 to 09:00, lie between this title's
        // stime and etime; keep new times inside them.
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, stime, etime, active) VALUES "
                                "(4, 'حضور', '07:30', '21:00', 1)"));
        // Being an UPDATE, this relies on the fresh database already having its configuration row.
        Db::exec(QStringLiteral("UPDATE attendance_config SET code_sms = 4, sms_parents = 1"));
        Prompt::clearShown();
    }

    void cleanup() { Clock::reset(); }

    // Another reader at the door adds the same minute at the same moment: its
    // row is in but not yet committed when this station records. One row and
    // one message come out, and this station answers "Duplicate records".
    void twoReadersAtOnceAddOneRowAndOneMessage()
    {
        // Starts at zero, so this station waits until the other one's row is really in.
        QSemaphore inserted;
        QSemaphore finish;
        // The lambda captures both semaphores by reference; waitForFinished() below keeps them
        // alive until the thread is done with them.
        QFuture<void> other = QtConcurrent::run([&] {
            {
                // Qt allows a connection only in the thread that opened it. The inner block ends
                // the handle and the transaction before closeNamed, because a connection must not
                // be removed while a handle to it exists.
                QSqlDatabase db = test::TestDatabase::openSecond(QStringLiteral("reader_2"));
                Transaction tx(db);
                Db::exec(db,
                         QStringLiteral(
                             "INSERT INTO attendance (code_person, sdate, stime) VALUES (30, "
                             "'1405/02/03', '08:05') ON CONFLICT (code_person, sdate, stime) DO NOTHING"));
                Db::exec(db, QStringLiteral(
                                 "INSERT INTO sms (sms_num, sms_msg, code_person) VALUES ('0912', 'x', 30)"));
                inserted.release();
                // Commits a moment later, while this station waits on the key.
                finish.tryAcquire(1, 300);
                tx.commit();
            }
            Db::closeNamed(QStringLiteral("reader_2"));
        });
        inserted.acquire();
        const QString answer =
            RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"), QStringLiteral("08:05"));
        finish.release();
        other.waitForFinished();
        // Whichever station comes second must see the committed row: the single message is then
        // the one the other reader queued.
        QCOMPARE(answer, kAttendanceDuplicate);
        QCOMPARE(count("attendance"), 1);
        QCOMPARE(count("sms"), 1);
    }

    // The key is person, date and minute: 08:00 twice gives one row, and 08:01 gives the second.
    void sameMinuteTwiceThenNextMinute()
    {
        const QString date = QStringLiteral("1405/02/03");
        QCOMPARE(RecordAttendance(QStringLiteral("30"), date, QStringLiteral("08:00")), kAttendanceOk);
        QCOMPARE(RecordAttendance(QStringLiteral("30"), date, QStringLiteral("08:00")), kAttendanceDuplicate);
        QCOMPARE(RecordAttendance(QStringLiteral("30"), date, QStringLiteral("08:01")), kAttendanceOk);
        QCOMPARE(count("attendance"), 2);
        // One message per row really added; the title's apostrophe stored as typed.
        QCOMPARE(count("sms"), 2);
        // The texts begin with date and time, so sorting puts the 08:00 message before the 08:01
        // one.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sms_msg FROM sms ORDER BY sms_msg LIMIT 1")).toString(),
                 QStringLiteral("1405/02/03 08:00 مدرسه 'نور'"));
        // ins_time is the clock's 08:05:42, independent of the 08:00 that was passed in as the
        // attendance time.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT min(ins_time) FROM attendance")).toDateTime(),
                 QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
    }

    // The message is queued in the attendance's transaction: when it cannot
    // be queued, the row does not stay either.
    void messageAndRowGoInTogether()
    {
        // Neither the function nor the trigger is dropped afterwards; the next test relies on
        // createFresh for a database without them.
        Db::exec(QStringLiteral("CREATE FUNCTION zz_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'queue full'; END $$"));
        Db::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sms FOR EACH ROW EXECUTE FUNCTION "
                                "zz_refuse()"));
        // The database error must reach the caller as DbError and not be turned into an answer
        // text.
        QVERIFY_THROWS_EXCEPTION(DbError, RecordAttendance(QStringLiteral("30"), QStringLiteral("1405/02/03"),
                                                           QStringLiteral("09:00")));
        QCOMPARE(count("attendance"), 0);
    }

    // QtTest calls this before init and once for the whole table, so the rows must not use
    // anything init prepares. An empty message means that the row is accepted.
    void storeRefusesRowWithoutPerson_data()
    {
        QTest::addColumn<qint64>("person");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("no person") << qint64(0) << "1405/02/03"
                                   << "08:00" << AttendanceStore::noPersonText();
        QTest::newRow("unknown person") << qint64(99) << "1405/02/03"
                                        << "08:00" << AttendanceStore::noPersonText();
        QTest::newRow("bad date") << qint64(30) << "1405/13/03"
                                  << "08:00" << AttendanceStore::badDateText(QStringLiteral("1405/13/03"));
        QTest::newRow("bad time") << qint64(30) << "1405/02/03"
                                  << "25:00" << AttendanceStore::badTimeText(QStringLiteral("25:00"));
        // Collides with the row for person 12 at 07:59 that the test itself adds first.
        QTest::newRow("taken minute") << qint64(12) << "1405/02/03"
                                      << "07:59" << kAttendanceDuplicate;
        // The one accepted row: date and time in Persian digits are valid input.
        QTest::newRow("Persian digits") << qint64(30) << "۱۴۰۵/۰۲/۰۳"
                                        << "۰۸:۰۰" << QString();
    }

    void storeRefusesRowWithoutPerson()
    {
        QFETCH(qint64, person);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        // Proves that a plain row goes in, and occupies the minute that the "taken minute" case
        // asks for.
        QVERIFY(AttendanceStore::add(12, QStringLiteral("1405/02/03"), QStringLiteral("07:59")).ok);
        const AttendanceStore::Result r = AttendanceStore::add(person, date, time);
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.message, message);
        // The row added above always counts, so a refusal leaves 1 and an accepted row makes 2.
        QCOMPARE(count("attendance"), message.isEmpty() ? 2 : 1);
    }

    // One session in the window: a refused save without a person, a search and save, a duplicate,
    // then a delete. The later parts need the row that the earlier ones stored.
    void windowAddsRowOfChosenPersonOnly()
    {
        TAttendance_F w;
        test::showActive(w);
        // Opening the window may show texts of its own, and these must not mix with the ones
        // compared below.
        Prompt::clearShown();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.state(), TAttendance_F::EditState::Insert);
        auto* search = child<QLineEdit>(w, "E_Search_Name_Person");
        QVERIFY(search->hasFocus());
        // The proposed time is the fixed clock's 08:05:42 without its seconds.
        QCOMPARE(child<QLineEdit>(w, "DBE_stime")->text(), QStringLiteral("08:05"));
        // Without a person the row is refused and stays being added.
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(Prompt::shown(), QStringList{AttendanceStore::noPersonText()});
        QCOMPARE(w.state(), TAttendance_F::EditState::Insert);
        QCOMPARE(count("attendance"), 0);

        // The window is still adding the refused row, so the search can go on without another F5.
        search->setFocus();
        auto* results = child<QTableView>(w, "DBG_Search_Person");
        test::typeText(search, QStringLiteral("1"));
        QVERIFY(!results->isVisible()); // one character searches nothing
        // Appended to the first character, making the text "12"; from two characters on the search
        // runs.
        test::typeText(search, QStringLiteral("2"));
        QVERIFY(results->isVisible());
        QCOMPARE(results->model()->rowCount(), 1); // "12" is a code
        enter(search);
        QVERIFY(results->hasFocus());
        enter(results);
        // Choosing only remembers the person and puts the name in the search box; nothing is
        // stored until the save.
        QCOMPARE(w.pendingPerson(), 12);
        QCOMPARE(search->text(), QStringLiteral("سارا"));
        auto* date = child<QLineEdit>(w, "DBE_sdate");
        QVERIFY(date->hasFocus());
        enter(date);
        // The key is sent to the time box directly, so this checks saving from there and not that
        // Enter in the date moved the focus.
        enter(child<QLineEdit>(w, "DBE_stime")); // Enter in the time saves
        QCOMPARE(w.state(), TAttendance_F::EditState::Browse);
        QCOMPARE(count("attendance"), 1);
        QVERIFY(search->text().isEmpty());
        auto* list = child<QTableView>(w, "DBG_attendance");
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        // After saving, the list stands on the new row, in its name column.
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("سارا"));

        // The same person at the same minute again.
        Prompt::clearShown();
        // The clock is fixed, so the new row is offered 08:05 again and must collide with the
        // stored one.
        QTest::keyClick(&w, Qt::Key_F5);
        test::typeText(search, QStringLiteral("سارا"));
        enter(search);
        enter(results);
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(Prompt::shown(), QStringList{kAttendanceDuplicate});
        // A refused row stays in the Insert state, so this comes before the delete is tried.
        QTest::keyClick(&w, Qt::Key_F9);

        // Delete asks.
        Prompt::clearShown();
        // The first F6 is answered no and keeps the row, the second yes and removes it; both ask
        // the same question.
        Prompt::queueAnswers({false});
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(count("attendance"), 1);
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(Prompt::shown(), QStringList(2, QStringLiteral("Delete Record ? ")));
        QCOMPARE(count("attendance"), 0);
    }

    void openingTellsWhatIsMissing()
    {
        Db::exec(QStringLiteral("DELETE FROM attendance_setting"));
        TAttendance_F w;
        // Cleared after construction, so the list compared below holds only what showing the
        // window reports.
        Prompt::clearShown();
        test::showActive(w);
        QCOMPARE(Prompt::shown(),
                 (QStringList{QStringLiteral("Table attendance_setting is empty "),
                              QStringLiteral("Table attendance_language is empty for code_language=1")}));
        Db::exec(QStringLiteral(
            "INSERT INTO attendance_language (code_lan, code_txt, name_txt) VALUES (1, 1111, 'حضور')"));
        // Belongs to code_person 1, the user code that init put into the session.
        Db::exec(QStringLiteral("INSERT INTO attendance_setting (code_person, Form_Height) VALUES (1, 100)"));
        TAttendance_F again;
        Prompt::clearShown();
        test::showActive(again);
        QCOMPARE(again.windowTitle(), QStringLiteral("حضور"));
        // Text 1111 is now found and becomes the title, so the one message left concerns 1112.
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(
                                      "Record not found for code_txt=1112,E_Search_Name_Person hint in table "
                                      "attendance_language")});
    }
};

ZZ_REGISTER_TEST(TestAttendance)
#include "TestAttendance.moc"
