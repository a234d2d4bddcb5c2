/*
 * Drives the taxi dispatch window with keys, clicks and direct calls, and checks the form, the
 * lists, the recorded messages and the database. init() gives each test a fresh database and desk;
 * a test then stores the rows and settings it needs before it builds the window that should start
 * with them. Questions are answered from a script: answers are queued before the action that asks,
 * and Prompt::shown() lists the questions and messages in order. cleanup() fails a test that
 * leaves an answer unused, so the number queued is itself a check on how many questions were
 * asked.
 */
#include "TaxiFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <BaseListModel.h>
#include <ModuleRegistry.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <TTaxiTel_Service_F.h>
#include <TaxiSettingPage.h>
#include <TaxiTablesPage.h>
#include <TaxiTripPage.h>
#include <TripStore.h>
#include <TurnQueue.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using test::count;
using test::queue;

namespace {

// A wrong name ends the whole test program in child(), so callers use the result without a null
// check.
QLineEdit* box(QWidget& w, const char* name)
{
    return test::child<QLineEdit>(&w, QLatin1String(name));
}

// Sets each named column to 1 in every row of taxitel_setting. The names become part of the SQL
// text, so they must be real column names. The tests call this before they build the window.
void setFlags(std::initializer_list<const char*> flags)
{
    for (const char* f : flags)
        Db::exec(QStringLiteral("UPDATE taxitel_setting SET ") + QLatin1String(f) + QStringLiteral(" = 1"));
}

// Stores a trip past the form, with default save options, so no question is asked. The default
// date is the desk's today, and 07:30 lies before its fixed 08:05. The returned code lets a test
// read the trip again.
qint64 storedTrip(qint64 customer, qint64 driver, const char* date = "1405/02/03")
{
    TripRow t;
    t.codePerson = customer;
    t.codeDriver = driver;
    t.tarikhOut = QLatin1String(date);
    t.timeOut = QStringLiteral("07:30");
    return TripStore::save(t, {}).code;
}

} // namespace

// The temporary folder lives as long as the test object and is shared by its tests, unlike the
// database, which is made anew for each.
class TestTaxiWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_appFolder;

private slots:
    // Runs before each test function and before each row of a data-driven one. The database comes
    // first because dispatchDesk() writes to it, and AppFolder is set after dispatchDesk() because
    // that resets the session.
    void init()
    {
        test::TestDatabase::createFresh();
        test::dispatchDesk();
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        Prompt::clearShown();
    }
    // Qt calls this after a failed test too. The count is read before the script is cleared and
    // compared last: a failing QCOMPARE returns at once, and the leftover answers would then reach
    // the next test.
    void cleanup()
    {
        Clock::reset();
        // Every queued answer went to a question the test expected.
        const int pending = Prompt::pendingAnswers();
        Prompt::startScript(); // the next test starts with no answers queued
        QCOMPARE(pending, 0);
    }

    void opensTodaysTrips()
    {
        // One trip of the desk's day and one of the day before; the window must list the first
        // only.
        storedTrip(10, 21);
        storedTrip(11, 22, "1405/02/02");
        // The session's date now differs from the clock's. A window that went by TodayDate would
        // list no trip here, so the one row found shows that the clock decides.
        session().TodayDate = QStringLiteral("1399/01/01"); // a claim document's date
        TTaxiTel_Service_F w;
        auto* grid = test::child<QTableView>(&w, QStringLiteral("DBG_Q_Service"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("سارا کریمی"));
        QCOMPARE(grid->model()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("ت"));
        QVERIFY(grid->isColumnHidden(18));
        // The title carries the number of listed trips and the current record's number, both 1
        // here.
        QCOMPARE(w.windowTitle(), QStringLiteral(" تعداد سرويسها  :1 ركورد شماره : 1"));
        QCOMPARE(box(w, "DBE_Code_person")->text(), QStringLiteral("10"));
        QVERIFY(box(w, "DBE_Code_person")->isReadOnly());
        QCOMPARE(Prompt::shown(), QStringList{});
    }

    void withoutRightsRowEverythingIsOff()
    {
        // Operator 55 has no row in taxitel_access, so the window reports that on opening and
        // treats every right as missing.
        session().UserCode = 55;
        TTaxiTel_Service_F w;
        QCOMPARE(Prompt::shown(), QStringList{kTaxiAccessEmpty});
        auto* pages = test::child<QTabWidget>(&w, QStringLiteral("PC_Service"));
        // A hidden page is still part of the tab widget, so indexOf() finds it and only its
        // visibility is tested.
        QVERIFY(!pages->isTabVisible(pages->indexOf(w.settings())));
        QVERIFY(!pages->isTabVisible(pages->indexOf(test::child<QWidget>(&w, QStringLiteral("TS_Access")))));
        Prompt::clearShown();
        // The refusal comes before the usual question about a new trip: no answer is queued, and
        // the refusal is the only message.
        w.trips()->SB_AddClick();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" شما مجوز اضافه كردن نداريد ")});
        // Drivers need ab_admin: nothing happens, no message.
        Prompt::clearShown();
        w.tables()->add(QStringLiteral("DBG_driver"));
        QVERIFY(!w.tables()->isEditing(QStringLiteral("DBG_driver")));
        QCOMPARE(Prompt::shown(), QStringList{});
    }

    // F5 shows the head driver; F8 takes him from the queue with the trip.
    void addAndSaveTakeTheHeadDriver()
    {
        // The first setting fills in the driver on Add; the second takes him from the queue on
        // Save.
        setFlags({"select_driver_from_turn_after_insert", "delete_turn_after_service"});
        // Driver 22 joins at 07:00:00 and 21 at 07:00:01, so the head is 22 although his code is
        // higher.
        test::queueDrivers({22, 21});
        session().SelectedPersonCode = 11;
        TTaxiTel_Service_F w;
        test::showActive(w);
        // keyClick() returns only after the key was handled, and the question is asked during that
        // time, so the answer has to be queued first.
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("  سرويس جديد ايجاد شود ؟ ")});
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Insert);
        QCOMPARE(box(w, "DBE_Code_person")->text(), QStringLiteral("11"));
        QCOMPARE(box(w, "DBLCB_Name_Person")->text(), QStringLiteral("مریم احمدی"));
        QCOMPARE(box(w, "DBE_Code_driver")->text(), QStringLiteral("22"));
        QCOMPARE(box(w, "DBE_Tarikh_Out")->text(), QStringLiteral("1405/02/03"));
        QCOMPARE(box(w, "DBE_Time_Out")->text(), QStringLiteral("08:05"));
        QCOMPARE(QApplication::focusWidget(), box(w, "DBE_Code_person"));
        // Nothing is taken before Save.
        QCOMPARE(queue(), (QList<qint64>{22, 21}));

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("  سرويس ذخيره شود ؟ ")});
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Browse);
        // Only the driver who was sent has left; 21 moves up to the head.
        QCOMPARE(queue(), QList<qint64>{21});
        // The table holds this one trip, so the query needs no condition.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT code_driver FROM taxitel_service")).toInt(), 22);
        QCOMPARE(box(w, "DBE_Code_driver")->text(), QStringLiteral("22"));
    }

    // Another operator sent the shown driver meanwhile: this trip gets the
    // next one and says so, or none when the queue is empty now.
    void driverSentMeanwhileIsNotSentTwice_data()
    {
        // A driver of 0 stands for a trip stored without one; the form then shows an empty box,
        // not "0".
        QTest::addColumn<QList<qint64>>("queued");
        QTest::addColumn<qint64>("driver");
        QTest::addColumn<QString>("message");
        QTest::newRow("next driver") << QList<qint64>{22, 21} << qint64(21)
                                     << QStringLiteral(
                                            "راننده 22 را اپراتور دیگری فرستاد: راننده این سرویس 21 است");
        QTest::newRow("queue empty now") << QList<qint64>{22} << qint64(0)
                                         << QStringLiteral("لیست نوبت خالی است: سرویس بدون راننده ثبت شد");
    }
    void driverSentMeanwhileIsNotSentTwice()
    {
        QFETCH(QList<qint64>, queued);
        QFETCH(qint64, driver);
        QFETCH(QString, message);
        setFlags({"select_driver_from_turn_after_insert", "delete_turn_after_service", "alarm_turn_del_add"});
        // The drivers join in list order, so 22 is the head in both cases.
        for (qint64 d : queued)
            TurnQueue::addDriver(d);
        TTaxiTel_Service_F w;
        Prompt::queueAnswers({true});
        w.trips()->SB_AddClick();
        // The form only proposes 22 at this point. He is still in the queue, which is why another
        // save can take him.
        QCOMPARE(box(w, "DBE_Code_driver")->text(), QStringLiteral("22"));
        {
            // The second connection plays the other operator. The inner block destroys this handle
            // before closeNamed() is called, as Qt wants no handle in use when a named connection
            // is removed.
            QSqlDatabase other = test::TestDatabase::openSecond(QStringLiteral("operator_2"));
            TripRow t;
            t.codePerson = 11;
            t.tarikhOut = QStringLiteral("1405/02/03");
            // The trip names no driver, so the 22 returned was taken from the head of the queue by
            // the save itself.
            QCOMPARE(TripStore::save(t, {true, true, false, false}, other).driver, 22);
        }
        Db::closeNamed(QStringLiteral("operator_2"));
        Prompt::clearShown();
        // Save, then leave the queue (asked only while a driver is in it).
        if (driver == 0)
            Prompt::queueAnswers({true});
        else
            Prompt::queueAnswers({true, true});
        // With {22, 21} queued the other save leaves 21, and this trip takes him. With only {22}
        // queued nobody is left, and the trip is stored without a driver. The queue ends empty
        // either way.
        w.trips()->SB_SaveClick();
        QCOMPARE(Prompt::shown().last(), message);
        // The one trip with driver 22 is the other operator's; a second would mean that he was
        // sent twice.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service WHERE code_driver = 22")).toInt(),
            1);
        QCOMPARE(box(w, "DBE_Code_driver")->text(), driver == 0 ? QString() : QString::number(driver));
        QCOMPARE(queue(), QList<qint64>{});
    }

    // The waiting list: the saved trip's customer leaves it, the next one is served by the next Add.
    void savingServesTheWaitingList()
    {
        setFlags({"select_entezar"});
        // 11 waits in front of 10, but 10 is the selected person. The first save must therefore
        // remove the customer of the trip and not simply the head of the list.
        test::waitCustomers({11, 10});
        session().SelectedPersonCode = 10;
        TTaxiTel_Service_F w;
        // One answer for Add and one for Save.
        Prompt::queueAnswers({true, true});
        w.trips()->SB_AddClick();
        w.trips()->SB_SaveClick();
        // mid(2) skips those two questions and leaves the messages that followed the save.
        QCOMPARE(Prompt::shown().mid(2), QStringList{QStringLiteral("  مشترك فوق از ليست انتضار حذف شد  ")});
        // With 10 gone, 11 is the first one waiting and becomes the selected person, so the next
        // Add needs no choice.
        QCOMPARE(session().SelectedPersonCode, 11);
        Prompt::clearShown();
        Prompt::queueAnswers({true, true});
        w.trips()->SB_AddClick();
        QCOMPARE(box(w, "DBE_Code_person")->text(), QStringLiteral("11"));
        w.trips()->SB_SaveClick();
        // Removing 11 empties the list, which brings a second message and clears the selection to
        // 0.
        QCOMPARE(Prompt::shown().mid(2), (QStringList{QStringLiteral("  مشترك فوق از ليست انتضار حذف شد  "),
                                                      QStringLiteral("  ليست انتظار هم اكنون خالي است ")}));
        QCOMPARE(session().SelectedPersonCode, 0);
    }

    // Finish puts the driver back only with the trip's save; Cancel leaves
    // queue and trip as they were; a second Finish says the trip is finished.
    void finishCancelAndFinishAgain()
    {
        setFlags({"add_nobat_after_etmam"});
        // Driver 21 is on a trip and not in the queue, so finding him there later can only come
        // from finishing it.
        const qint64 code = storedTrip(10, 21);
        TTaxiTel_Service_F w;
        test::showActive(w);
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F10);
        // Finish merely opens the trip for editing and fills in the form: the box is ticked and
        // the return date set, but nothing is stored yet.
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Edit);
        QVERIFY(test::child<QCheckBox>(&w, QStringLiteral("DBCB_Anjam"))->isChecked());
        QCOMPARE(box(w, "DBE_Tarikh_In")->text(), QStringLiteral("1405/02/03"));
        QCOMPARE(QApplication::focusWidget(), box(w, "DBE_Bed"));
        QCOMPARE(queue(), QList<qint64>{});

        // Cancel asks too. Were it to stop asking, this answer would stay in the script and
        // cleanup() would fail the test.
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(queue(), QList<qint64>{});
        // Checked in both places: the stored trip was never marked finished, and the form has gone
        // back to the stored state.
        QVERIFY(!TripStore::read(code)->anjam);
        QVERIFY(!test::child<QCheckBox>(&w, QStringLiteral("DBCB_Anjam"))->isChecked());

        Prompt::clearShown();
        // One answer for Finish and one for Save.
        Prompt::queueAnswers({true, true});
        w.trips()->SB_Etmam_ServiceClick();
        box(w, "DBE_Bed")->setText(QStringLiteral("25000"));
        w.trips()->SB_SaveClick();
        // The same save stores the finished mark and the fare and puts 21 back in the queue.
        QCOMPARE(queue(), QList<qint64>{21});
        QVERIFY(TripStore::read(code)->anjam);
        QCOMPARE(TripStore::read(code)->bed, test::money("25000"));

        Prompt::clearShown();
        // Finish asks its question first and only then finds that the trip is finished already, so
        // an answer is needed here as well.
        Prompt::queueAnswers({true});
        w.trips()->SB_Etmam_ServiceClick();
        QCOMPARE(Prompt::shown().last(),
                 QStringLiteral(". اين سرويس قبلا") + QLatin1Char('"') + QStringLiteral(" اتمام شده است "));
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Browse);
        // A second finish must not queue the driver twice.
        QCOMPARE(queue(), QList<qint64>{21});
    }

    // The amounts chain: Enter in the fare copies it to the amount paid,
    // entering the percent brings the default, Enter there computes the share.
    void shareIsComputedOnTheForm()
    {
        // The default percent is stored before the window is built. The trip itself is saved
        // without a percent, so the 15 seen later comes from this setting.
        Db::exec(QStringLiteral("UPDATE taxitel_setting SET darsad = 15"));
        storedTrip(10, 21);
        TTaxiTel_Service_F w;
        test::showActive(w);
        Prompt::queueAnswers({true});
        w.trips()->SB_EditClick();
        QLineEdit* bed = box(w, "DBE_Bed");
        bed->setFocus();
        // Typing replaces the selected text; without the selection the digits would be added to
        // the amount already in the box.
        bed->selectAll();
        QTest::keyClicks(bed, QStringLiteral("25000"));
        QTest::keyClick(bed, Qt::Key_Return);
        QCOMPARE(box(w, "DBE_Bes")->text(), QStringLiteral("25000"));
        QCOMPARE(QApplication::focusWidget(), box(w, "DBE_Bes"));
        // Enter moves on to the percent box, and arriving there is what fills in the default of
        // 15.
        QTest::keyClick(box(w, "DBE_Bes"), Qt::Key_Return);
        QCOMPARE(box(w, "DBE_darsad")->text(), QStringLiteral("15"));
        QTest::keyClick(box(w, "DBE_darsad"), Qt::Key_Return);
        // 25000 * 15 / 100 = 3750.
        QCOMPARE(box(w, "DBE_Sahm")->text(), QStringLiteral("3750"));
        // Enter in the share saves.
        Prompt::queueAnswers({true});
        QTest::keyClick(box(w, "DBE_Sahm"), Qt::Key_Return);
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Browse);
        // The database returns the amount with four decimals, while the form shows it without
        // them.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sahm FROM taxitel_service")).toString(),
                 QStringLiteral("3750.0000"));

        // A percent over 100 is refused and the trip stays on the form.
        Prompt::clearShown();
        // Both questions come before the refusal: one for Edit, one for Save. A percent check
        // placed ahead of the save question would leave an answer over.
        Prompt::queueAnswers({true, true});
        w.trips()->SB_EditClick();
        box(w, "DBE_darsad")->setText(QStringLiteral("150"));
        w.trips()->SB_SaveClick();
        QCOMPARE(Prompt::shown().last(), TripStore::badPercentText(150));
        // Staying in Edit keeps what was typed, so the clerk can correct the percent and save
        // again.
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Edit);
    }

    void searchByFilters_data()
    {
        // The expected figures come from the four trips stored in searchByFilters(). On 1402/01/05
        // there are 25000 + 10000 = 35,000; the next day adds 10000 and gives 45,000; customer 11
        // alone has 10000 + 10000 = 20,000.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        // A from-date without a to-date means that single day, not everything since. An open range
        // would list four trips here.
        QTest::newRow("from-date alone: that day") << "1402/01/05"
                                                   << ""
                                                   << "" << 2 << "35,000";
        QTest::newRow("range") << "1402/01/05"
                               << "1402/01/06"
                               << "" << 3 << "45,000";
        // With both dates empty the search covers all days: both trips of 11 are found, though
        // neither is of the desk's today. The code is typed in Persian digits and must still match
        // 11.
        QTest::newRow("customer in Persian digits") << ""
                                                    << ""
                                                    << "۱۱" << 2 << "20,000";
    }
    void searchByFilters()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, customer);
        QFETCH(int, rows);
        QFETCH(QString, total);
        // The last trip lies outside both date filters. Its fare of 5 would show in the total if
        // it slipped in: 45,005 in place of 45,000.
        const std::tuple<qint64, const char*, const char*> trips[] = {{10, "1402/01/05", "25000"},
                                                                      {11, "1402/01/05", "10000"},
                                                                      {11, "1402/01/06", "10000"},
                                                                      {10, "1402/01/09", "5"}};
        for (const auto& [customer2, date, fare] : trips) {
            TripRow t;
            t.codePerson = customer2;
            t.tarikhOut = QLatin1String(date);
            t.bed = test::money(fare);
            TripStore::save(t, {});
        }
        TTaxiTel_Service_F w;
        test::showActive(w);
        // The total stays empty until a search has run.
        QCOMPARE(test::child<QLabel>(&w, QStringLiteral("S_Bed"))->text(), QString());
        box(w, "E_Date_From")->setText(from);
        box(w, "E_Date_To")->setText(to);
        box(w, "E_Code_Moshtarek")->setText(customer);
        // Enter in a filled box searches; in an empty one it moves on.
        QLineEdit* first = from.isEmpty() ? box(w, "E_Code_Moshtarek") : box(w, "E_Date_From");
        first->setFocus();
        // Return goes to a box that holds text, since in an empty one it would only move the
        // focus.
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(w.trips()->list()->rowCount(), rows);
        // After a search the title counts the matches in another wording than the one used on
        // opening.
        QCOMPARE(w.windowTitle(), QStringLiteral(" تعداد موارد :  ") + QString::number(rows));
        QCOMPARE(test::child<QLabel>(&w, QStringLiteral("S_Bed"))->text(), total);
    }

    // The summaries run the search and total the listed trips per driver / per day.
    void summariesByDriverAndDate()
    {
        // The first element names std::tuple and so fixes the type of the list; the bare braces
        // after it are converted to that type.
        for (const auto& [driver, date, fare] :
             {std::tuple{21, "1405/02/03", "1000"}, {21, "1405/02/02", "500"}, {22, "1405/02/03", "250"}}) {
            TripRow t;
            t.codePerson = 10;
            t.codeDriver = driver;
            t.tarikhOut = QLatin1String(date);
            t.bed = test::money(fare);
            // Only the percent is set, not the share. The summaries must still show 10 percent:
            // 150 of 1,500 for driver 21 and 25 of 250 for driver 22.
            t.darsad = 10;
            TripStore::save(t, {});
        }
        TTaxiTel_Service_F w;
        // No filter is filled in, so the trip of 1405/02/02 counts as well: driver 21 has 1000 +
        // 500 = 1,500.
        w.trips()->ShowDriverSums();
        QCOMPARE(Prompt::shown().last(),
                 QStringLiteral("سرجمع كاركرد به تفكيك رانندگان\n"
                                "21 رضا راننده: 2 سرویس، سقف 0، قابل پرداخت 1,500، پرداختی 0، سهم آژانس 150\n"
                                "22 علی راننده: 1 سرویس، سقف 0، قابل پرداخت 250، پرداختی 0، سهم آژانس 25\n"));
        // The day now leaves out the 500 of the day before: 1000 + 250 = 1,250, with a share of
        // 125.
        box(w, "E_Date_From")->setText(QStringLiteral("1405/02/03"));
        w.trips()->ShowDateSums();
        QCOMPARE(Prompt::shown().last(),
                 QStringLiteral("سرجمع كاركرد به تفكيك تاريخ\n"
                                "1405/02/03: 2 سرویس، سقف 0، قابل پرداخت 1,250، پرداختی 0، سهم آژانس 125\n"));
    }

    void badFilterListsNothing()
    {
        storedTrip(10, 21);
        TTaxiTel_Service_F w;
        // The list holds a row before the bad search, so the 0 checked below comes from the
        // search.
        QCOMPARE(w.trips()->list()->rowCount(), 1);
        // The text begins with a valid driver code. It must be refused as a whole and not read as
        // 21.
        box(w, "E_Code_Ranande")->setText(QStringLiteral("21 OR 1=1"));
        w.trips()->SB_Search_ReportClick();
        QCOMPARE(Prompt::shown(), QStringList{TripStore::badCodeText(QStringLiteral("21 OR 1=1"))});
        // The old rows must not stay: the actions on all listed trips would then work on rows that
        // no longer match the filter.
        QCOMPARE(w.trips()->list()->rowCount(), 0);
        // The listed trips are none: settle all finds nothing.
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        w.trips()->SettleAllListed();
        // The stored trip is still unsettled. Settling went by the empty list and did not widen to
        // all trips.
        QCOMPARE(TripStore::unsettled(TripStore::everything()), 1);
    }

    void settleAllNeedsAdminAndShowsTheCount()
    {
        storedTrip(10, 21);
        storedTrip(11, 22);
        // This window is built while the operator still has the admin right, and `clerk` only
        // after it was taken away. The first can still settle below, so a window keeps the rights
        // it read when it was built.
        TTaxiTel_Service_F w;
        Db::exec(QStringLiteral("UPDATE taxitel_access SET ab_admin = 0"));
        TTaxiTel_Service_F clerk;
        Prompt::clearShown();
        // Both refusals come without a question, so no answers are queued for them.
        clerk.trips()->SettleAllListed();
        clerk.trips()->DeleteAllListed();
        QCOMPARE(Prompt::shown(),
                 (QStringList{QStringLiteral(" No Permission  "), QStringLiteral(" شما مجوز حذف نداريد ")}));

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        // The question names the number of unsettled trips, and the message after it names how
        // many were settled; both are 2.
        w.trips()->SettleAllListed();
        QCOMPARE(Prompt::shown(),
                 (QStringList{
                     QStringLiteral("  آيا سهم آژانس كليه اين سرويسها تسويه شده است ؟ (2 سرویس تسویه نشده)"),
                     QStringLiteral("2 سرویس تسویه شد")}));
        QCOMPARE(TripStore::unsettled(TripStore::everything()), 0);
        // Now the list has nothing to settle: the question, then nothing.
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        w.trips()->SettleAllListed();
        // One entry, the question itself: with nothing left to settle, no result is reported.
        QCOMPARE(Prompt::shown().size(), 1);

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        // Settled trips can be deleted too, and the list must be empty afterwards without a new
        // search.
        w.trips()->DeleteAllListed();
        QCOMPARE(Prompt::shown().last(), QStringLiteral("2 سرویس حذف شد"));
        QCOMPARE(count("taxitel_service"), 0);
        QCOMPARE(w.trips()->list()->rowCount(), 0);
    }

    void smsResultIsShownWhenNothingIsQueued()
    {
        // A customer without a mobile number, so the later attempt fails on the number and not on
        // the settings.
        test::person(12).name(QStringLiteral("بی‌شماره")).store();
        storedTrip(12, 21);
        TTaxiTel_Service_F w;
        Prompt::queueAnswers({true});
        w.trips()->BB_Send_SMSClick();
        // The sending is switched off in taxitel_config at first, and that is reported before the
        // missing number is.
        QCOMPARE(Prompt::shown().last(),
                 QStringLiteral("پیامک سرویسها در تنظیمات (taxitel_config) خاموش است: پیامکی فرستاده نشد"));
        // The hours 07:00 to 22:00 of this title include the desk's fixed 08:05.
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, stime, etime, active) VALUES "
                                "(3, 'سرویس', '07:00', '22:00', 1)"));
        Db::exec(QStringLiteral("UPDATE taxitel_config SET code_sms = 3, sms_person = 1"));
        Prompt::queueAnswers({true});
        w.trips()->BB_Send_SMSClick();
        QCOMPARE(Prompt::shown().last(), QStringLiteral("مشترک 12 شماره همراه ندارد: پیامکی فرستاده نشد"));
        QCOMPARE(count("sms"), 0);
        // The trip passes to customer 10, who has a number. This goes straight to the database, so
        // the list has to be read again before the window can know about it.
        Db::exec(QStringLiteral("UPDATE taxitel_service SET code_person = 10"));
        w.trips()->list()->refresh();
        w.trips()->SB_Show_All_RecordClick();
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        w.trips()->BB_Send_SMSClick();
        // Success is silent: only the question was shown, and the message lies in the sms table.
        QCOMPARE(Prompt::shown().size(), 1);
        // The time in the text is the clock's 08:05, not the trip's own 07:30, and the text ends
        // with the session's OrgTitle.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sms_msg FROM sms")).toString(),
                 QStringLiteral(" Your Service 1405/02/03 08:05 آژانس نمونه"));
    }

    // A clerk types through the first chain: Persian digits name the
    // customer, the route fills the destination and the fare, Enter in the
    // destination saves.
    void typingThroughTheTripForm()
    {
        setFlags({"select_machine_driver"});
        TTaxiTel_Service_F w;
        test::showActive(w);
        Prompt::queueAnswers({true});
        w.trips()->SB_AddClick();
        QLineEdit* customer = box(w, "DBE_Code_person");
        QCOMPARE(QApplication::focusWidget(), customer);
        // The Persian digits must be understood as 10 while they are typed: the name is there
        // before Enter is pressed.
        test::typeText(customer, QStringLiteral("۱۰"));
        QCOMPARE(box(w, "DBLCB_Name_Person")->text(), QStringLiteral("سارا کریمی"));
        QTest::keyClick(customer, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the name
        QLineEdit* driver = box(w, "DBE_Code_driver");
        QCOMPARE(QApplication::focusWidget(), driver);
        // Typing the code selects the matching entry of the driver list, without Enter.
        QTest::keyClicks(driver, QStringLiteral("22"));
        QCOMPARE(test::child<QComboBox>(&w, QStringLiteral("DBLCB_Name_driver"))->currentText(),
                 QStringLiteral("علی راننده"));
        QTest::keyClick(driver, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the driver list
        // Entering the car of a new trip fills the driver's car.
        QCOMPARE(QApplication::focusWidget(), box(w, "DBE_Code_Machine"));
        // dispatchDesk() gives car 2 to driver 22, so the code follows from the driver typed
        // above.
        QCOMPARE(box(w, "DBE_Code_Machine")->text(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the car list
        // This text has the Arabic form of the letter yeh; the comparison at the end expects the
        // Persian one.
        test::typeText(box(w, "DBE_Mabda"), QStringLiteral("ميدان آزادي"));
        QTest::keyClick(box(w, "DBE_Mabda"), Qt::Key_Return);
        QTest::keyClicks(box(w, "DBE_Code_path"), QStringLiteral("7"));
        // Route 7 costs 250000 and takes 45 minutes. Enter copies its name, cost and duration into
        // the trip.
        QTest::keyClick(box(w, "DBE_Code_path"), Qt::Key_Return);
        QCOMPARE(box(w, "DBE_Maghsad")->text(), QStringLiteral("فرودگاه"));
        QCOMPARE(box(w, "DBE_Bed")->text(), QStringLiteral("250000"));
        QCOMPARE(box(w, "DBE_Modat")->text(), QStringLiteral("45"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the route list
        QCOMPARE(QApplication::focusWidget(), box(w, "DBE_Maghsad"));
        // Enter in the destination saves, so the answer to the save question must be ready before
        // the key.
        Prompt::queueAnswers({true});
        QTest::keyClick(box(w, "DBE_Maghsad"), Qt::Key_Return);
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Browse);
        // After the save the new trip is the current one, so its code can be taken from the page.
        const TripRow saved = TripStore::read(w.trips()->currentCode()).value();
        QCOMPARE(saved.codePerson, 10);
        QCOMPARE(saved.codeDriver, 22);
        QCOMPARE(saved.codeMachine, 2);
        QCOMPARE(saved.mabda, QStringLiteral("میدان آزادی")); // stored with the Persian letters
        QCOMPARE(saved.bed, test::money("250000"));
    }

    void deleteNeedsItsRight()
    {
        storedTrip(10, 21);
        // Written before the window is built, because a window goes by the rights it read at that
        // time.
        Db::exec(QStringLiteral("UPDATE taxitel_access SET ab_del = 0"));
        {
            // The block destroys the first window, and a new one is built below to read the
            // restored right.
            TTaxiTel_Service_F w;
            w.trips()->SB_DelClick();
            QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" شما مجوز حذف نداريد ")});
        }
        Db::exec(QStringLiteral("UPDATE taxitel_access SET ab_del = 1"));
        TTaxiTel_Service_F w;
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        w.trips()->SB_DelClick();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("  سرويس حذف شود ؟ ")});
        QCOMPARE(count("taxitel_service"), 0);
        // The deleted trip must leave the list at once, without another search.
        QCOMPARE(w.trips()->list()->rowCount(), 0);
    }

    // A double-click on a right of the Access page turns it over and stores it at once.
    void accessGridTogglesARight()
    {
        TTaxiTel_Service_F w;
        test::showActive(w);
        auto* pages = test::child<QTabWidget>(&w, QStringLiteral("PC_Service"));
        // The grid gets its size only when its page is in front, so the test turns to the page and
        // then waits for a viewport with some height.
        pages->setCurrentWidget(test::child<QWidget>(&w, QStringLiteral("TS_Access")));
        auto* grid = test::child<QTableView>(&w, QStringLiteral("DBG_Access"));
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->height() > 0);
        // Looking the column up by its field name keeps the test valid when columns are added or
        // reordered in the model.
        const int column = static_cast<BaseListModel*>(grid->model())->fieldIndex(QStringLiteral("ab_del"));
        const QModelIndex cell = grid->model()->index(0, column);
        // A column scrolled out of view has its rectangle outside the viewport, and the click
        // would miss it.
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        // The single click makes the cell current, as the first press of a real double-click does.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // The right goes from 1 to 0 in the database without any save action.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT ab_del FROM taxitel_access WHERE code_person = 1")).toInt(), 0);
    }

    // The caller-ID monitor's hand-over: a new trip for the selected person, no question.
    void monitorStartsTripForSelectedPerson()
    {
        // The person is selected after the window exists, so the call has to read the session when
        // it runs.
        TTaxiTel_Service_F w;
        session().SelectedPersonCode = 11;
        // The call goes by method name, and invokeMethod() returns false when no such invokable
        // method exists. This guards the name against a rename the compiler would not notice.
        QVERIFY(QMetaObject::invokeMethod(&w, "AddTripForSelectedPerson"));
        QCOMPARE(w.trips()->state(), TaxiTripPage::EditState::Insert);
        QCOMPARE(box(w, "DBE_Code_person")->text(), QStringLiteral("11"));
        QCOMPARE(Prompt::shown(), QStringList{});
        // A trip being entered is never dropped by a second call.
        session().SelectedPersonCode = 10;
        // True says only that the method ran. That it left the trip alone is seen from the 11
        // still on the form and the single message shown.
        QVERIFY(QMetaObject::invokeMethod(&w, "AddTripForSelectedPerson"));
        QCOMPARE(box(w, "DBE_Code_person")->text(), QStringLiteral("11"));
        QCOMPARE(Prompt::shown().size(), 1);
    }

    // Exactly as the caller-ID monitor calls it: through the registry by name,
    // a second call bringing the same window (still one instance).
    void monitorHandOverThroughTheRegistry()
    {
        // The registry is reset before and after, so the registration made here does not carry
        // over to other tests.
        ModuleRegistry::reset();
        RegisterTaxiWindows();
        session().SelectedPersonCode = 10;
        // QPointer turns null when the window is deleted, which the end of this test relies on.
        QPointer<QWidget> dispatch = ShowModuleWindow(QStringLiteral("TTaxiTel_Service_F"));
        QVERIFY(dispatch);
        QVERIFY(QMetaObject::invokeMethod(dispatch, "AddTripForSelectedPerson"));
        // The same address proves that the open window was returned, with the trip being entered
        // still on it.
        QCOMPARE(ShowModuleWindow(QStringLiteral("TTaxiTel_Service_F")), dispatch.data());
        auto* w = qobject_cast<TTaxiTel_Service_F*>(dispatch.data());
        QVERIFY(w);
        QCOMPARE(w->trips()->state(), TaxiTripPage::EditState::Insert);
        QCOMPARE(box(*w, "DBE_Code_person")->text(), QStringLiteral("10"));
        // A trip is still being entered, so closing asks first.
        Prompt::queueAnswers({true});
        w->close();
        // The window is not deleted inside close() but later by the event loop, so the check has
        // to wait for it.
        QTRY_VERIFY(!dispatch);
        // The registry must not keep a pointer to the deleted window.
        QCOMPARE(ModuleRegistry::openChild(QStringLiteral("TTaxiTel_Service_F")), nullptr);
        ModuleRegistry::reset();
    }

    // The queue's grid: a driver stands in it once; a row posted again goes to the end.
    void turnQueueGrid()
    {
        test::queueDrivers({21, 22});
        TTaxiTel_Service_F w;
        TaxiTablesPage* tables = w.tables();
        const QString grid = QStringLiteral("DBG_turn");
        BaseListModel* m = tables->model(grid);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, m->nameColumn()).data().toString(), QStringLiteral("رضا راننده"));
        // The new row stands behind the two queued drivers, at index 2.
        tables->add(grid);
        m->setData(m->index(2, m->fieldIndex(QStringLiteral("code_person"))), 22);
        // Driver 22 is queued already, so the save is refused with a message and the row stays
        // open for correction or cancel.
        QVERIFY(!tables->save(grid));
        QCOMPARE(Prompt::shown(), QStringList{TurnQueue::driverQueuedText(22)});
        QVERIFY(tables->isEditing(grid));
        tables->cancel(grid);
        QCOMPARE(queue(), (QList<qint64>{21, 22}));

        // Editing the head re-stamps it: he goes behind everyone posted earlier.
        auto* view = test::child<QTableView>(&w, grid);
        // The row to edit is the view's current one: row 0, the head, which is driver 21.
        view->setCurrentIndex(view->model()->index(0, 1));
        tables->edit(grid);
        // Nothing was changed in the row, yet the save gives it a newer time than the 07:00:01 of
        // driver 22, so 22 becomes the head.
        QVERIFY(tables->save(grid));
        QCOMPARE(queue(), (QList<qint64>{22, 21}));
        Prompt::clearShown();
        // The row was stored above and nothing is being edited, so this save returns false and
        // says why.
        QVERIFY(!tables->save(grid));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Dataset not in edit or insert mode")});
    }

    // With a drivers' group the lists name only persons of that group.
    void driverNamesFollowTheDriversGroup()
    {
        Db::exec(QStringLiteral("UPDATE taxitel_setting SET driver_code_group = 5"));
        // Person 10 does not belong to group 5. His row stays in the queue, but its name is blank.
        test::queueDrivers({21, 10});
        TTaxiTel_Service_F w;
        BaseListModel* m = w.tables()->model(QStringLiteral("DBG_turn"));
        QCOMPARE(m->index(0, m->nameColumn()).data().toString(), QStringLiteral("رضا راننده"));
        QCOMPARE(m->index(1, m->nameColumn()).data().toString(), QString());
        // The name stands beside the code, also after the list was read again.
        QHeaderView* header = test::child<QTableView>(&w, QStringLiteral("DBG_turn"))->horizontalHeader();
        // logicalIndex(2) is the column standing third on screen, whatever its place in the model.
        // The check waits, since the column may be moved only once events are processed.
        QTRY_COMPARE(header->logicalIndex(2), m->nameColumn());
        // Reading the list again must not send the name column back to its old place.
        m->select();
        QTRY_COMPARE(header->logicalIndex(2), m->nameColumn());
        auto* drivers = test::child<QComboBox>(&w, QStringLiteral("DBLCB_Name_driver"));
        QCOMPARE(drivers->count(), 4); // blank and the three drivers of group 5
        // Index 0 is the blank entry and 21 comes next, so driver 22 stands at index 2.
        QCOMPARE(drivers->itemText(2), QStringLiteral("علی راننده"));
    }

    // A new route is proposed the next code and takes the typing in its first column.
    void newRouteGetsNextCode()
    {
        TTaxiTel_Service_F w;
        const QString grid = QStringLiteral("DBG_path");
        w.tables()->add(grid);
        BaseListModel* m = w.tables()->model(grid);
        // Routes 7 and 8 exist, so 9 is proposed; the new row is the third, at index 2.
        QCOMPARE(m->index(2, m->fieldIndex(QStringLiteral("code_path"))).data().toInt(), 9);
        m->setData(m->index(2, m->fieldIndex(QStringLiteral("name_path"))), QStringLiteral("ترمینال"));
        QVERIFY(w.tables()->save(grid));
        // The proposed code was stored as it stood: only the name was entered.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_path FROM taxitel_path WHERE code_path = 9")).toString(),
            QStringLiteral("ترمینال"));
        // The trip form's route list has it now.
        QVERIFY(test::child<QComboBox>(&w, QStringLiteral("DBLCB_Name_path"))->findData(qint64(9)) > 0);
    }

    // Closing with a row being added asks; No keeps the window and the row.
    void closingWithPendingRowAsks()
    {
        TTaxiTel_Service_F w;
        // The window is a local variable. Deleting itself on close would destroy it a second time
        // at the end of the test.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.tables()->add(QStringLiteral("DBG_Expectation"));
        QVERIFY(w.tables()->isEditing(QStringLiteral("DBG_Expectation")));
        // No answer is queued, and the question then counts as No: close() is refused.
        QVERIFY(!w.close());
        QCOMPARE(Prompt::shown(),
                 QStringList{QStringLiteral("تغییرات فهرستها ذخیره نشده است. بدون ذخیره بسته شود؟")});
        QVERIFY(w.tables()->isEditing(QStringLiteral("DBG_Expectation")));
        w.tables()->cancel(QStringLiteral("DBG_Expectation"));
        // With the row cancelled the window closes without asking, so the number of questions
        // stays at 1.
        QVERIFY(w.close());
        QCOMPARE(Prompt::shown().size(), 1);
    }

    void reservationGetsDateAndMinute()
    {
        // Another time than the desk's 08:05, set before the window is built. An hour below ten
        // also checks the leading zero.
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(9, 5, 30)));
        TTaxiTel_Service_F w;
        const QString grid = QStringLiteral("DBG_Reservation");
        w.tables()->add(grid);
        BaseListModel* m = w.tables()->model(grid);
        // Only the customer is entered; date and time are filled in by the page.
        m->setData(m->index(0, m->fieldIndex(QStringLiteral("code_person"))), 10);
        QVERIFY(w.tables()->save(grid));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT sdate, stime FROM taxitel_rezerv"));
        QVERIFY(q.next());
        // The date is stored as text in the Persian calendar: 2026-04-23 is 1405/02/03.
        QCOMPARE(q.value(0).toString(), QStringLiteral("1405/02/03"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("09:05"));
    }

    void routeSearch_data()
    {
        // The expected routes are listed in the order shown, so the order is tested too.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("routes");
        QTest::newRow("part of a name") << "ab" << QStringList{QStringLiteral("abc بازار")};
        QTest::newRow("Arabic letters") << "بازار" << QStringList{QStringLiteral("abc بازار")};
        // Read as a regular expression, ".*" would match both routes; as plain text it matches
        // none.
        QTest::newRow("regex characters are text") << ".*" << QStringList{};
        // Code 7 comes before code 8, so the Persian name stands first.
        QTest::newRow("cleared: all by code")
            << "" << QStringList{QStringLiteral("فرودگاه"), QStringLiteral("abc بازار")};
    }
    void routeSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, routes);
        TTaxiTel_Service_F w;
        // The list follows the text at once: no Enter and no button is needed.
        box(w, "E_Search_Path")->setText(typed);
        auto* view = test::child<QTableView>(&w, QStringLiteral("DBG_path"));
        // The rows are read through the view's own model, as that is what the user sees; the
        // page's list model only supplies the column number.
        const int name =
            w.tables()->model(QStringLiteral("DBG_path"))->fieldIndex(QStringLiteral("name_path"));
        QStringList shown;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            shown << view->model()->index(r, name).data().toString();
        QCOMPARE(shown, routes);
    }

    void driverGroupSettingsAreStored()
    {
        TTaxiTel_Service_F w;
        TaxiSettingPage* page = w.settings();
        auto* percent = test::child<QLineEdit>(page, QStringLiteral("DBE_setting_darsad"));
        percent->setText(QStringLiteral("101"));
        // setText() does not emit textEdited, so the test emits it to stand for typing by the
        // user.
        emit percent->textEdited(percent->text());
        page->BB_SaveClick();
        // 101 is over the limit of 100, and the message names the refused value.
        QCOMPARE(Prompt::shown(), QStringList{TripStore::badPercentText(101)});
        // The refused save leaves the page open for correction. The Persian digits must be stored
        // as 12.
        percent->setText(QStringLiteral("۱۲"));
        test::child<QCheckBox>(page, QStringLiteral("DBCB_show_sharh"))->setChecked(true);
        page->BB_SaveClick();
        QCOMPARE(TaxiSettings::read().darsad, 12);
        QVERIFY(TaxiSettings::read().showSharh);
        // The window is never shown, so isVisible() would be false for any widget in it.
        // isHidden() tells whether this one was hidden explicitly.
        QVERIFY(!test::child<QWidget>(&w, QStringLiteral("DBM_sharh"))->isHidden());
    }

    // "انتخاب گروه رانندگان": the person-group window opens on the stored pair;
    // the pair current when it closes is stored at once.
    void driverGroupIsChosenInTheGroupWindow()
    {
        // Group 5 is the second of two groups and sub-group 2 the second of its own, so opening on
        // the stored pair differs from opening on the first rows.
        Db::exec(QStringLiteral("INSERT INTO person_group (code_group, name_group) VALUES (4, 'مسافران'), "
                                "(5, 'رانندگان')"));
        Db::exec(
            QStringLiteral("INSERT INTO person_sub_group (code_sub_group, name_sub_group, code_group) VALUES "
                           "(1, 'شیفت صبح', 5), (2, 'شیفت شب', 5)"));
        Db::exec(
            QStringLiteral("UPDATE taxitel_setting SET driver_code_group = 5, driver_code_sub_group = 2"));
        TTaxiTel_Service_F w;
        // The rows are noted here and compared after the window has closed, since a failed check
        // inside the callback would return from the callback only.
        int shownGroup = 0;
        int shownSubGroup = 0;
        // The watch must be running before the click, because the click does not return until the
        // modal window is closed. The captured locals are still alive while the callback runs
        // inside it.
        const auto seen = test::onModal(&w, QStringLiteral("TPerson_Group_F"), [&](QWidget* dialog) {
            auto* groups = test::child<QTableView>(dialog, QStringLiteral("DBG_QP_group"));
            auto* subGroups = test::child<QTableView>(dialog, QStringLiteral("DBG_QP_sub_group"));
            shownGroup = groups->currentIndex().row();
            shownSubGroup = subGroups->currentIndex().row();
            // Row 0 is sub-group 1. Closing the window with it current is the whole choice; there
            // is no button to confirm.
            subGroups->setCurrentIndex(subGroups->model()->index(0, 0));
            dialog->close();
        });
        test::child<QPushButton>(&w, QStringLiteral("BB_Driver_Group"))->click();
        // Without this check a window that never opened would leave both rows at 0 and hide the
        // real cause.
        QVERIFY(*seen);
        QCOMPARE(shownGroup, 1);
        QCOMPARE(shownSubGroup, 1);
        // Read from the database and not from the page, as the choice must be stored without
        // pressing Save.
        const TaxiSettings s = TaxiSettings::read();
        QCOMPARE(s.driverCodeGroup, 5);
        QCOMPARE(s.driverCodeSubGroup, 1);
        QCOMPARE(
            test::child<QLineEdit>(w.settings(), QStringLiteral("DBE_setting_driver_code_sub_group"))->text(),
            QStringLiteral("1"));
    }

    // The list print and the receipt come from the shipped templates; the
    // screenshot of the window is written when ZZ_SCREENSHOT_DIR names a folder.
    void listPrintAndReceipt()
    {
        TripRow t;
        t.codePerson = 10;
        t.codeDriver = 21;
        t.codeMachine = 1;
        t.codePath = 7;
        t.mabda = QStringLiteral("خیابان آزادی، پلاک ۱۲");
        t.maghsad = QStringLiteral("فرودگاه");
        t.tarikhOut = QStringLiteral("1405/02/03");
        t.timeOut = QStringLiteral("08:10");
        t.bed = test::money("250000");
        t.bes = test::money("250000");
        t.darsad = 15;
        TripStore::save(t, {});
        // The second trip keeps the route, the addresses and the amounts of the first and differs
        // in persons, car, time and the settled mark.
        t.codePerson = 11;
        t.codeDriver = 22;
        t.codeMachine = 2;
        t.timeOut = QStringLiteral("08:40");
        t.tasviye = true;
        TripStore::save(t, {});
        // The folder is removed together with this variable, so it has to outlive every use of the
        // recorded PDF files, down to the copy at the end.
        QTemporaryDir out;
        // Recording starts before the first print, so both prints leave a record and a PDF here.
        ReportOutput::startRecording(out.path());
        TTaxiTel_Service_F w;
        w.trips()->PrintList(kReportPreview);
        w.trips()->PrintReceipt();
        const QList<ReportOutput::Record> records = ReportOutput::records();
        ReportOutput::stopRecording();
        QCOMPARE(records.size(), 2);
        // The section mark is still in the text, so `source` is the template before its data is
        // filled in.
        QVERIFY(records[0].source.contains(QStringLiteral("{{#DB_Q_Service}}")));
        QVERIFY(records[1].source.contains(QStringLiteral("قبض سرویس")));
        for (const ReportOutput::Record& r : records)
            QVERIFY(QFileInfo(r.pdf).size() > 0);
        // The application folder starts out empty, so the template found there was put in place by
        // the program.
        QVERIFY(QFile::exists(m_appFolder.path() + QStringLiteral("/FR/TaxiTel/taxitel_service_1.html")));

        // Without the variable the test ends here, and an ordinary run leaves no files behind.
        const QString shots = qEnvironmentVariable("ZZ_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // A search fills the totals, which stay empty on a window just opened.
            box(w, "E_Date_From")->setText(QStringLiteral("1405/02/03"));
            w.trips()->SB_Search_ReportClick();
            w.resize(1280, 760);
            test::showActive(w);
            w.grab().save(shots + QStringLiteral("/taxi16-dispatch.png"));
            // QFile::copy() does not overwrite, so the receipt of an earlier run has to go first.
            QFile::remove(shots + QStringLiteral("/taxi16-receipt.pdf"));
            QFile::copy(records[1].pdf, shots + QStringLiteral("/taxi16-receipt.pdf"));
        }
    }
};

// The macro passes the class name as text, and that is the name -only takes on the command line.
ZZ_REGISTER_TEST(TestTaxiWindow)
#include "TestTaxiWindow.moc"
