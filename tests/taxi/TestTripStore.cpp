/*
 * Runs trips through the store against a real database and checks both the returned result and the
 * rows left behind. Qt Test calls init before each test function and each data row, so every case
 * starts from a fresh database and fills the queues it needs itself. Most tests build a trip with
 * a small helper, save it, then compare the result fields with the trip, turn and waiting tables.
 * The later tests cover filter conditions and the listing, counting, totals, settling and removing
 * that take such a condition. Session and Clock are shared global state, so expected users and
 * times rest on what the setup put there.
 */
#include "TaxiFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <TaxiSettings.h>
#include <TripStore.h>
#include <TurnQueue.h>

#include <QTest>

using namespace zz;
using test::count;
using test::money;
using test::queue;

namespace {

// Builds the smallest trip that the store accepts. A driver of 0 means no driver, and the return
// date stays empty, which is allowed, unlike an empty departure date.
TripRow trip(qint64 customer, qint64 driver, const char* date = "1405/02/03", const char* time = "08:00")
{
    TripRow t;
    t.codePerson = customer;
    t.codeDriver = driver;
    t.tarikhOut = QLatin1String(date);
    t.timeOut = QLatin1String(time);
    return t;
}

// For tests in which the save is only preparation. It takes the trip as const, so the caller's row
// does not receive the new code, and storing the same row twice makes two trips.
qint64 storeTrip(const TripRow& t)
{
    const TripSaveResult r = TripStore::save(t, {});
    // QVERIFY returns without a value on failure, so it cannot be used in a function that returns
    // the code. qFatal ends the whole run instead, with the store's message.
    if (!r.ok)
        qFatal("trip not stored: %s", qPrintable(r.message));
    return r.code;
}

} // namespace

class TestTripStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The database has to exist before the desk data can be put into it, so these two calls
        // keep this order.
        test::TestDatabase::createFresh();
        test::dispatchDesk();
    }
    // Clock is global, so it is reset after each test to keep one test's time from reaching the
    // next.
    void cleanup() { Clock::reset(); }

    void agencyShare_data()
    {
        QTest::addColumn<QString>("fare");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<QString>("share");
        // 25000 * 15 / 100 = 3750. The share is compared as text, so trailing zeros or a lost
        // decimal would fail the row too.
        QTest::newRow("25,000 at 15 %") << "25000" << qint64(15) << "3750";
        QTest::newRow("no percent") << "25000" << qint64(0) << "0";
        QTest::newRow("whole fare") << "25000" << qint64(100) << "25000";
        QTest::newRow("decimals kept") << "1" << qint64(33) << "0.33";
        // Half of 0.0005 is 0.00025, exactly between two values of four decimals. Half to even
        // picks 0.0002, where ordinary rounding up would give 0.0003.
        QTest::newRow("rounded half to even") << "0.0005" << qint64(50) << "0.0002";
        // Far beyond 32 bits: no overflow, no floating point.
        QTest::newRow("large fare") << "900000000000001" << qint64(15) << "135000000000000.15";
    }
    void agencyShare()
    {
        QFETCH(QString, fare);
        QFETCH(qint64, percent);
        QFETCH(QString, share);
        // The parsed fare is dereferenced without a check, so every fare in the table above must
        // be text that Money can parse.
        QCOMPARE(AgencyShare(*Money::parse(fare), percent).toString(), share);
    }

    // Save computes the share again from the fare, whatever the form held,
    // and refuses a percent outside 0..100 before anything is written.
    void saveComputesShareAndRefusesBadPercent()
    {
        TripRow t = trip(10, 21);
        t.bed = money("25000");
        t.darsad = 15;
        // A deliberately wrong share: the stored value has to be 3750 and not this 1.
        t.sahm = money("1");
        const qint64 code = storeTrip(t);
        QCOMPARE(TripStore::read(code)->sahm, money("3750"));
        // Read as raw text to show that the column itself holds the share with four decimals, not
        // just that the store reads it back equal.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sahm FROM taxitel_service")).toString(),
                 QStringLiteral("3750.0000"));

        test::queueDrivers({22});
        t.darsad = 101;
        // The save options are positional: take the driver at the head of the queue, remove him
        // from it, take the customer off the waiting list, put a finished trip's driver back in
        // the queue. The first two are on here, so driver 22 would leave the queue if the percent
        // were checked too late.
        const TripSaveResult refused = TripStore::save(t, {true, true, false, false});
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, TripStore::badPercentText(101));
        QCOMPARE(count("taxitel_service"), 1);
        QCOMPARE(queue(), QList<qint64>{22});
    }

    void saveRefusesWrongDatesAndTimes_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("message");
        QTest::newRow("no departure date") << ""
                                           << "08:00"
                                           << "" << TripStore::badDateText(QString());
        // Esfand has 30 days only in leap years, and 1404 is not one, so this well-formed date
        // still names no day.
        QTest::newRow("not a day") << "1404/12/30"
                                   << "08:00"
                                   << "" << TripStore::badDateText(QStringLiteral("1404/12/30"));
        // This would be a real day, but month and day lack their leading zeros. Dates are accepted
        // only in the full yyyy/mm/dd form.
        QTest::newRow("return date") << "1405/02/03"
                                     << "08:00"
                                     << "1405/2/4" << TripStore::badDateText(QStringLiteral("1405/2/4"));
        QTest::newRow("time") << "1405/02/03"
                              << "24:00"
                              << "" << TripStore::badTimeText(QStringLiteral("24:00"));
    }
    void saveRefusesWrongDatesAndTimes()
    {
        QFETCH(QString, out);
        QFETCH(QString, timeOut);
        QFETCH(QString, in);
        QFETCH(QString, message);
        // A driver is waiting and the save asks for him, so an unchanged queue shows that the
        // refusal comes before any driver is taken.
        test::queueDrivers({21});
        TripRow t = trip(10, 0);
        t.tarikhOut = out;
        t.timeOut = timeOut;
        t.tarikhIn = in;
        const TripSaveResult r = TripStore::save(t, {true, true, false, false});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(queue(), QList<qint64>{21});
        QCOMPARE(count("taxitel_service"), 0);
    }

    void saveStampsUserAndClock()
    {
        session().TodayDate = QStringLiteral("1399/01/01"); // a claim document's date, not today
        QCOMPARE(TripDateNow(), QStringLiteral("1405/02/03"));
        // Trip times hold hours and minutes only: the clock stands at 08:05:42 and the seconds are
        // dropped. The post_time column checked below keeps them.
        QCOMPARE(TripTimeNow(), QStringLiteral("08:05"));
        const qint64 code = storeTrip(trip(10, 21));
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT code_user, post_time FROM taxitel_service WHERE code_service = ?"),
            {code});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDateTime(), QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
    }

    // The head of the queue is taken inside the save: the trip and the queue
    // row removal go together.
    void saveTakesHeadDriver()
    {
        test::queueDrivers({22, 21, 23});
        const TripSaveResult r = TripStore::save(trip(10, 0), {true, true, false, false});
        QVERIFY(r.ok);
        QCOMPARE(r.driver, 22);
        QCOMPARE(TripStore::read(r.code)->codeDriver, 22);
        QCOMPARE(queue(), (QList<qint64>{21, 23}));
        // Without removal the driver is named but stays at the head.
        const TripSaveResult kept = TripStore::save(trip(11, 0), {true, false, false, false});
        QCOMPARE(kept.driver, 21);
        QCOMPARE(queue(), (QList<qint64>{21, 23}));
    }

    // When the head of the queue is asked for and nobody stands there, the trip is still stored.
    // Driver 22 named in the row is no fallback: the stored driver is 0, and queueWasEmpty tells
    // the caller why.
    void saveOnEmptyQueueStoresTripWithoutDriver()
    {
        const TripSaveResult r = TripStore::save(trip(10, 22), {true, true, false, false});
        QVERIFY(r.ok);
        QVERIFY(r.queueWasEmpty);
        QCOMPARE(r.driver, 0);
        QCOMPARE(TripStore::read(r.code)->codeDriver, 0);
    }

    // Another operator is saving a trip right now (his transaction holds the
    // head row): this save does not wait and does not get the same driver.
    void twoConnectionsGetDifferentDrivers()
    {
        test::queueDrivers({21, 22, 23});
        twoOperators();
        // The work on the second connection sits in a helper so that its local database handle is
        // gone by now. Qt requires that no copy of a connection is in use when it is removed. A
        // failed check inside the helper returns only from the helper, so this line still runs.
        Db::closeNamed(QStringLiteral("operator_2"));
    }

private:
    // Declared under plain private because Qt Test runs every private slot as a test of its own.
    void twoOperators()
    {
        QSqlDatabase second = test::TestDatabase::openSecond(QStringLiteral("operator_2"));
        {
            // The inner block limits the life of this transaction. It must stay open while the
            // next save runs, because its uncommitted delete is what keeps the row of driver 21
            // locked.
            Transaction other(second);
            const qint64 taken =
                Db::scalar(second, QStringLiteral("DELETE FROM taxitel_turn WHERE id = (SELECT id FROM "
                                                  "taxitel_turn ORDER BY sdate, id LIMIT 1 FOR UPDATE SKIP "
                                                  "LOCKED) RETURNING code_person"))
                    .toLongLong();
            QCOMPARE(taken, 21);
            // The lock on 21 makes this save skip to 22. A save that waited for the lock would
            // hang here, since the commit comes later on the same thread.
            const TripSaveResult mine = TripStore::save(trip(10, 0), {true, true, false, false});
            QCOMPARE(mine.driver, 22);
            other.commit();
        }
        // Both operators through the store, one after the other, on two connections.
        const TripSaveResult a = TripStore::save(trip(11, 0), {true, true, false, false}, second);
        const TripSaveResult b = TripStore::save(trip(10, 0), {true, true, false, false});
        QCOMPARE(a.driver, 23);
        QVERIFY(b.queueWasEmpty);
        QCOMPARE(queue(), QList<qint64>{});
        // Driver 21 was taken by the bare DELETE and has no trip, and the last save found the
        // queue empty, so only 22 and 23 appear.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(DISTINCT code_driver) FROM taxitel_service "
                                           "WHERE code_driver IS NOT NULL"))
                     .toLongLong(),
                 2);
    }

private slots:

    // A save that the database refuses leaves the queue and the waiting list
    // as they were.
    void failedSaveLeavesQueueIntact()
    {
        test::queueDrivers({21, 22});
        test::waitCustomers({10, 11});
        TripRow t = trip(10, 0);
        t.mabda = QString(101, QLatin1Char('x')); // longer than the column
        // A rule the store checks itself comes back as ok = false with a message, but an error
        // from the database is thrown as DbError. By the options, this save would have taken
        // driver 21 and removed customer 10 from the waiting list, so both lists show whether
        // everything was rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, TripStore::save(t, {true, true, true, false}));
        QCOMPARE(queue(), (QList<qint64>{21, 22}));
        QCOMPARE(queue("taxitel_expect"), (QList<qint64>{10, 11}));
        QCOMPARE(count("taxitel_service"), 0);
    }

    void waitingCustomerLeavesAndNextIsNamed_data()
    {
        QTest::addColumn<QList<qint64>>("waiting");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<qint64>("next");
        QTest::newRow("second of two") << QList<qint64>{11, 10} << true << qint64(11);
        QTest::newRow("the only one") << QList<qint64>{10} << true << qint64(0);
        // Customer 10 is not on the list, so nothing is removed, yet the first one waiting is
        // still named. A next of 0 in the row above means that nobody is left.
        QTest::newRow("not waiting") << QList<qint64>{11} << false << qint64(11);
    }
    void waitingCustomerLeavesAndNextIsNamed()
    {
        QFETCH(QList<qint64>, waiting);
        QFETCH(bool, removed);
        QFETCH(qint64, next);
        for (qint64 c : waiting)
            QVERIFY(TurnQueue::addWaiting(c));
        const TripSaveResult r = TripStore::save(trip(10, 21), {false, false, true, false});
        QCOMPARE(r.customerRemoved, removed);
        QCOMPARE(r.nextWaiting, next);
        QVERIFY(!TurnQueue::isWaiting(10));
    }

    void personStandsInEachQueueOnce()
    {
        QVERIFY(TurnQueue::addDriver(21));
        QVERIFY(!TurnQueue::addDriver(21));
        QVERIFY(TurnQueue::addWaiting(10));
        QVERIFY(!TurnQueue::addWaiting(10));
        // The keys hold for every writer, not only the program's own.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Db::exec(QStringLiteral("INSERT INTO taxitel_turn (code_person) VALUES (21)")));
        QCOMPARE(count("taxitel_turn"), 1);
        QCOMPARE(count("taxitel_expect"), 1);
    }

    // A finished trip's driver joins the end of the queue with the trip's save,
    // and only once.
    void finishedTripRequeuesDriver()
    {
        test::queueDrivers({22});
        // Driver 21 is given directly and never stood in the queue, so he can only get there
        // through the save below, behind 22.
        TripRow t = TripStore::read(storeTrip(trip(10, 21))).value();
        t.anjam = true;
        const TripSaveResult r = TripStore::save(t, {false, false, false, true});
        QVERIFY(r.driverRequeued);
        QCOMPARE(queue(), (QList<qint64>{22, 21}));
        const TripSaveResult again = TripStore::save(t, {false, false, false, true});
        QVERIFY(!again.driverRequeued);
        QCOMPARE(queue(), (QList<qint64>{22, 21}));
    }

    void conditionLists_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QList<qint64>>("customers");
        // A single bound means that one day and not an open range, so customers 12 and 13 with
        // later trips stay out.
        QTest::newRow("from-date alone: that day") << "1402/01/05"
                                                   << ""
                                                   << "" << QList<qint64>{10, 11};
        QTest::newRow("to-date alone: that day") << ""
                                                 << "1402/01/06"
                                                 << "" << QList<qint64>{12};
        QTest::newRow("both: inclusive range") << "1402/01/05"
                                               << "1402/01/06"
                                               << "" << QList<qint64>{10, 11, 12};
        // Persian digits have to work in both the date and the driver code. Of the two trips on
        // that day only customer 11 rode with driver 22.
        QTest::newRow("Persian digits") << "۱۴۰۲/۰۱/۰۵"
                                        << ""
                                        << "۲۲" << QList<qint64>{11};
        QTest::newRow("no filter") << ""
                                   << ""
                                   << "" << QList<qint64>{10, 11, 12, 13};
    }
    void conditionLists()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, driver);
        QFETCH(QList<qint64>, customers);
        test::person(12).store();
        test::person(13).store();
        // The 10:00 trip is stored before the 09:00 one on purpose: the expected 10, 11 then
        // proves that the list is ordered by departure and not by order of saving.
        storeTrip(trip(11, 22, "1402/01/05", "10:00"));
        storeTrip(trip(10, 21, "1402/01/05", "09:00"));
        storeTrip(trip(12, 21, "1402/01/06", "09:00"));
        storeTrip(trip(13, 21, "1402/01/15", "09:00"));
        TripFilter f;
        f.dateFrom = from;
        f.dateTo = to;
        f.driver = driver;
        const TripCondition c = TripStore::condition(f);
        QVERIFY(c.error.isEmpty());
        PagedQueryModel m;
        m.setStatement(TripStore::list(c));
        QList<qint64> listed;
        for (int r = 0; r < m.rowCount(); ++r)
            listed << m.record(r).value(QStringLiteral("code_person")).toLongLong();
        QCOMPARE(listed, customers);
        // The count is made apart from the list, so both have to agree on the same condition.
        QCOMPARE(TripStore::count(c), customers.size());
    }

    void badFilterTextListsNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote in code")
            << ""
            << "1' OR '1'='1" << TripStore::badCodeText(QStringLiteral("1' OR '1'='1"));
        QTest::newRow("not a date") << "1402/13/01"
                                    << "" << TripStore::badDateText(QStringLiteral("1402/13/01"));
        QTest::newRow("LIKE pattern") << "1402%"
                                      << "" << TripStore::badDateText(QStringLiteral("1402%"));
    }
    void badFilterTextListsNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, customer);
        QFETCH(QString, message);
        TripFilter f;
        f.dateFrom = from;
        f.customer = customer;
        // Text that is no valid code or date is not put into a query but reported in error, with
        // the typed text in the message. Callers must look at error before they use the condition.
        QCOMPARE(TripStore::condition(f).error, message);
    }

    void flagsAndTotals()
    {
        TripRow t = trip(10, 21);
        t.bed = money("25000");
        t.bes = money("20000");
        t.saghf = money("30000");
        t.darsad = 15;
        const qint64 first = storeTrip(t);
        t.bed = money("10000.5");
        t.darsad = 10;
        storeTrip(t);
        QVERIFY(TripStore::settle(first));
        TripFilter f;
        const TripTotals all = TripStore::totals(TripStore::condition(f));
        QCOMPARE(all.bed, money("35000.5"));
        // The shares are worked out per trip and then added: 25000 at 15 % is 3750, 10000.5 at 10
        // % is 1000.05, together 4750.05.
        QCOMPARE(all.sahm, money("4750.05"));
        QCOMPARE(all.saghf, money("60000"));
        f.settled = true;
        QCOMPARE(TripStore::count(TripStore::condition(f)), 1);
        f.notSettled = true; // both boxes of a pair: nothing
        QCOMPARE(TripStore::count(TripStore::condition(f)), 0);
    }

    void settleRecordsWhoAndWhen()
    {
        const qint64 code = storeTrip(trip(10, 21));
        // The user changes between save and settling, so the row can show the two apart: 7 settled
        // the trip, while code_user keeps the 1 from the save.
        session().UserCode = 7;
        QVERIFY(TripStore::settle(code));
        QVERIFY(!TripStore::settle(code)); // settled already: nothing changes
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT tasviye, tasviye_code_person, tasviye_time, code_user FROM "
                                    "taxitel_service"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
        QCOMPARE(q.value(3).toInt(), 1); // the last save's user stays
    }

    void settleAllAndRemoveAllActOnTheListedTrips()
    {
        TripFilter empty;
        empty.dateFrom = QStringLiteral("1400/01/01");
        // No trip lies on this day. An empty selection gives 0 and is not an error.
        QCOMPARE(TripStore::settleAll(TripStore::condition(empty)), 0);
        QCOMPARE(TripStore::removeAll(TripStore::condition(empty)), 0);

        storeTrip(trip(10, 21, "1402/01/05"));
        storeTrip(trip(11, 22, "1402/01/05"));
        const qint64 other = storeTrip(trip(10, 21, "1402/01/06"));
        TripFilter f;
        f.dateFrom = QStringLiteral("1402/01/05");
        // The condition holds the filter and not a fixed set of rows. The same object can be used
        // again, and each call sees the current state, as the unsettled count going from 2 to 0
        // shows.
        const TripCondition c = TripStore::condition(f);
        QCOMPARE(TripStore::unsettled(c), 2);
        QCOMPARE(TripStore::settleAll(c), 2);
        QCOMPARE(TripStore::unsettled(c), 0);
        QCOMPARE(TripStore::settleAll(c), 0);
        QVERIFY(!TripStore::read(other)->tasviye);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service WHERE tasviye_time IS NOT NULL"))
                .toInt(),
            2);
        // Being settled does not protect a trip from removal: both settled trips go, and the one
        // from the next day remains.
        QCOMPARE(TripStore::removeAll(c), 2);
        QCOMPARE(count("taxitel_service"), 1);
    }

    void driverNameListFollowsGroup()
    {
        // A sub group of 0 stands for the whole group, so driver 22 is found here. Once sub group
        // 1 is stored below, only 23 remains.
        Db::exec(
            QStringLiteral("UPDATE taxitel_setting SET driver_code_group = 5, driver_code_sub_group = 0"));
        const TaxiNames::Statement drivers = TaxiNames::drivers(TaxiSettings::read());
        QCOMPARE(TaxiNames::nameIn(drivers, 22), QStringLiteral("علی راننده"));
        QCOMPARE(TaxiNames::nameIn(drivers, 10), QString());
        TaxiSettings::storeDriverGroup(5, 1);
        // The statement is built from the settings passed in, so they are read again after the
        // change. A code outside the list gives an empty name.
        const TaxiNames::Statement sub = TaxiNames::drivers(TaxiSettings::read());
        QCOMPARE(TaxiNames::nameIn(sub, 22), QString());
        QCOMPARE(TaxiNames::nameIn(sub, 23), QStringLiteral("حسن راننده"));
        QCOMPARE(TripStore::carOfDriver(22), 2);
        // A person without a car gives 0.
        QCOMPARE(TripStore::carOfDriver(10), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output must be included below, after
// the class. Without it the meta-object code is missing and the program does not link.
ZZ_REGISTER_TEST(TestTripStore)
#include "TestTripStore.moc"
