/*
 * Drives TCallerID_F against a fresh test database, finding its widgets by object name and working
 * them as a user would. Each test starts from what init prepares: user 1, nobody selected, and
 * person 70 with a known mobile number. Nearly all then call setting() before building the window.
 * Calls inserted through Db::adoc() beforehand form the starting list, while calls sent over the
 * second connection "recorder" play live arrivals and are awaited with a timeout. Results are read
 * from the grid models, the session, the database and the messages kept by Prompt.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Clock.h>
#include <Database.h>
#include <GridLayoutFile.h>
#include <ModuleRegistry.h>
#include <PersianDate.h>
#include <PersonWindows.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TCallerID_F.h>
#include <XlsxReader.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// The caller-ID monitor: calls written by another connection (the recorder)
// appear at once, the search reads whole days, the full list reads only its
// own tables.
class TestCallerIdWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;

    // Works whether or not user 1 already has a row. The values are bound in column order (admin,
    // new service, select person), not in parameter order. On an existing row
    // On_Enter_Search_Person is put back to 0, so a test that needs it must set it after this
    // call.
    static void setting(bool selectPerson, bool newService = false, bool admin = true)
    {
        Db::exec(QStringLiteral("INSERT INTO callerid_setting (code_person, ab_admin, On_Enter_New_Service, "
                                "On_New_Call_Select_Person, Show_Address_Tel) VALUES (1, ?, ?, ?, 0) "
                                "ON CONFLICT (code_person) DO UPDATE SET ab_admin = EXCLUDED.ab_admin, "
                                "On_Enter_New_Service = EXCLUDED.On_Enter_New_Service, "
                                "On_New_Call_Select_Person = EXCLUDED.On_New_Call_Select_Person, "
                                "Show_Address_Tel = 0, On_Enter_Search_Person = 0"),
                 {admin ? 1 : 0, newService ? 1 : 0, selectPerson ? 1 : 0});
    }

    // The connection is a parameter so that a call can come from the window's own connection or
    // from the recorder's.
    static void call(QSqlDatabase db, const QString& number, const QDateTime& when = {})
    {
        // An invalid time is bound as a null that still has the date-time type; COALESCE then
        // takes the server's local time in whole seconds.
        Db::exec(db,
                 QStringLiteral("INSERT INTO callerid (line, number, ins_time) VALUES (1, ?, COALESCE(?, "
                                "localtimestamp(0)))"),
                 {number, when.isValid() ? QVariant(when) : QVariant(QMetaType(QMetaType::QDateTime))});
    }

    // Reads the model's display text, so the row need not be scrolled into view.
    static QString cell(QTableView* grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    // Keeps the grid's order, so comparing the list checks the sorting as well as the contents.
    static QStringList numbers(QTableView* grid)
    {
        QStringList list;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            list << cell(grid, row, 1);
        return list;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no calls or
    // settings carry over.
    void init()
    {
        test::TestDatabase::createFresh();
        Prompt::startScript();
        session().UserCode = 1;
        // Paths are made by appending straight to AppFolder, as the export test does, so it must
        // end in a slash.
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        // The session outlives a single test, and 0 means that nobody is selected.
        session().SelectedPersonCode = 0;
        session().TodayDate = persianToday();
        // The tests count on this pair: calls from 09127770000 belong to person 70, and the other
        // numbers they use belong to nobody.
        test::person(70)
            .name(QStringLiteral("تماس‌گیرنده"))
            .mobile(QStringLiteral("09127770000"))
            .store();
    }

    // Runs after a failed test too, so a fixed clock or a registered window cannot leak into the
    // next one.
    void cleanup()
    {
        Clock::reset();
        ModuleRegistry::reset();
    }

    void newCallAppearsAndSelectsItsPerson()
    {
        setting(true);
        TCallerID_F window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(window.LastSeenCallId(), 0);

        // A separate connection makes the window learn of the call through the database, as it
        // would from another program.
        QSqlDatabase recorder = test::TestDatabase::openSecond(QStringLiteral("recorder"));
        call(recorder, QStringLiteral("09127770000"));
        // The call arrives asynchronously; the macro keeps the event loop running and retries for
        // up to a second.
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 1, 1000);
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("09127770000"));
        QCOMPARE(cell(grid, 0, 3), QStringLiteral("تماس‌گیرنده"));
        QCOMPARE(session().SelectedPersonCode, 70);
        QCOMPARE(grid->currentIndex().row(), 0);

        // A caller nobody knows clears the selection.
        call(recorder, QStringLiteral("02188880000"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, 1000);
        // New calls go on top: the unknown number takes row 0 and the earlier call moves down.
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("02188880000"));
        QCOMPARE(session().SelectedPersonCode, 0);
        QVERIFY(window.LastSeenCallId() > 1);
        Db::closeNamed(QStringLiteral("recorder"));
    }

    void inactiveMonitorCatchesUpWhenTicked()
    {
        setting(true);
        TCallerID_F window;
        window.show();
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        auto* active = test::child<QCheckBox>(&window, QStringLiteral("CB_Active"));
        active->setChecked(false);
        QSqlDatabase recorder = test::TestDatabase::openSecond(QStringLiteral("recorder"));
        call(recorder, QStringLiteral("09127770000"));
        call(recorder, QStringLiteral("09120000000"));
        // That nothing happens can be shown just by giving an unwanted update time to arrive.
        QTest::qWait(300);
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(session().SelectedPersonCode, 0);
        active->setChecked(true);
        // Compared without waiting, so ticking the box must read the missed calls at once.
        QCOMPARE(grid->model()->rowCount(), 2);
        // Two calls at once: the newer call's person (none) is the selected one.
        QCOMPARE(session().SelectedPersonCode, 0);
        Db::closeNamed(QStringLiteral("recorder"));
    }

    // The search reads the whole Persian day, up to its last second.
    void searchReadsTheWholeDay()
    {
        setting(false);
        // This day is 1402/10/15 in the Persian calendar, the date typed into E_D_From below.
        const QDate day(2024, 1, 5);
        call(Db::adoc(), QStringLiteral("1-before"), QDateTime(day.addDays(-1), QTime(23, 59, 59)));
        call(Db::adoc(), QStringLiteral("2-morning"), QDateTime(day, QTime(0, 0)));
        call(Db::adoc(), QStringLiteral("3-last-second"), QDateTime(day, QTime(23, 59, 59, 500)));
        call(Db::adoc(), QStringLiteral("4-after"), QDateTime(day.addDays(1), QTime(0, 0)));
        TCallerID_F window;
        window.show();
        auto* from = test::child<QLineEdit>(&window, QStringLiteral("E_D_From"));
        // Persian digits as typed on a Persian keyboard.
        from->setText(QStringLiteral("۱۴۰۲/۱۰/۱۵"));
        test::child<QLineEdit>(&window, QStringLiteral("E_D_To"))->setText(persianDateText(day.addDays(4)));
        QTest::mouseClick(test::child<QPushButton>(&window, QStringLiteral("BB_Search")), Qt::LeftButton);
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        QCOMPARE(numbers(grid), (QStringList{"3-last-second", "2-morning"}));
        // A search also switches live monitoring off.
        QVERIFY(!test::child<QCheckBox>(&window, QStringLiteral("CB_Active"))->isChecked());

        // There is no month 13; the message has to quote the text as it was typed.
        from->setText(QStringLiteral("1402/13/01"));
        QTest::mouseClick(test::child<QPushButton>(&window, QStringLiteral("BB_Search")), Qt::LeftButton);
        QCOMPARE(Prompt::lastShown(), QStringLiteral("تاریخ «1402/13/01» درست نیست."));
    }

    void yesterdayOnTheFirstOfAMonth()
    {
        setting(false);
        // Fixed before the window exists. Stepping back from 1 March must cross into the previous
        // month, which in 2026 ends on the 28th.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        call(Db::adoc(), QStringLiteral("older"), QDateTime(QDate(2026, 2, 27), QTime(23, 0)));
        call(Db::adoc(), QStringLiteral("last-of-february"), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
        call(Db::adoc(), QStringLiteral("today"), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        TCallerID_F window;
        window.show();
        QTest::mouseClick(test::child<QPushButton>(&window, QStringLiteral("BB_Yesterday")), Qt::LeftButton);
        // The button reads from yesterday's midnight onwards, so today's call is listed too. The
        // call at exactly 00:00 on 28 February is in, the one at 23:00 on the 27th is out.
        QCOMPARE(numbers(test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"))),
                 (QStringList{"today", "last-of-february"}));
    }

    // A row count of -1 marks a request that must be refused with the given message; 0 or more is
    // the number of rows expected in the grid.
    void fullListReadsOnlyItsOwnTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the view, all") << "v_Full_CallerID"
                                       << ""
                                       << "" << 3 << "";
        // Covers two liberties at once: the table name in another letter case, and the code in
        // Persian digits. The single match is the call from person 70's number.
        QTest::newRow("the table, by code") << "CALLERID"
                                            << "۷۰"
                                            << "" << 1 << "";
        QTest::newRow("number part") << "v_full_callerid"
                                     << ""
                                     << "777" << 1 << "";
        // The text is searched for as it stands and matches nothing; the person count at the end
        // of the test shows that it did not run as SQL.
        QTest::newRow("quote in the number") << "v_Full_CallerID"
                                             << ""
                                             << "0'; DROP TABLE person; --" << 0 << "";
        // Just "021%5" contains the character. Taken as a LIKE wildcard it would match all three
        // calls.
        QTest::newRow("percent is a character") << "v_Full_CallerID"
                                                << ""
                                                << "%" << 1 << "";
        QTest::newRow("another table") << "person"
                                       << ""
                                       << "" << -1
                                       << "جدول «person» در این فهرست نیست؛ فقط v_Full_CallerID، callerid "
                                          "خوانده می‌شوند.";
        QTest::newRow("code not a number") << "v_Full_CallerID"
                                           << "70 or 1=1"
                                           << "" << -1 << "کد شخص «70 or 1=1» عدد نیست.";
        // Blanks alone count as no name.
        QTest::newRow("no table") << "  "
                                  << ""
                                  << "" << -1 << "نام جدول مشخص نشده است";
    }
    void fullListReadsOnlyItsOwnTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, number);
        QFETCH(int, rows);
        QFETCH(QString, shown);
        setting(false);
        const int persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt();
        call(Db::adoc(), QStringLiteral("09127770000"));
        call(Db::adoc(), QStringLiteral("021%5"));
        call(Db::adoc(), QStringLiteral("0311"));
        TCallerID_F window;
        window.show();
        // Messages shown while the window opened must not count as answers to the click.
        Prompt::clearShown();
        test::child<QLineEdit>(&window, QStringLiteral("edtTblName"))->setText(table);
        test::child<QLineEdit>(&window, QStringLiteral("E_Code_Person"))->setText(code);
        test::child<QLineEdit>(&window, QStringLiteral("E_Number"))->setText(number);
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBGrid1"));
        // A refused request has to leave the grid as it was, whatever it showed on opening.
        const int before = grid->model()->rowCount();
        QTest::mouseClick(test::child<QPushButton>(&window, QStringLiteral("btnShowData")), Qt::LeftButton);
        if (rows < 0) {
            QCOMPARE(Prompt::shown(), QStringList{shown});
            QCOMPARE(grid->model()->rowCount(), before);
        } else {
            QVERIFY(Prompt::shown().isEmpty());
            QCOMPARE(grid->model()->rowCount(), rows);
        }
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt(), persons);
    }

    // Calls are grouped by calendar day, latest day first. The one at midnight belongs to 11
    // December, so row 0 is that day and row 1 is the 10th with its two calls.
    void statisticsCountCallsPerDay()
    {
        setting(false);
        const QDate day(2026, 12, 10);
        call(Db::adoc(), QStringLiteral("a"), QDateTime(day, QTime(9, 0)));
        call(Db::adoc(), QStringLiteral("b"), QDateTime(day, QTime(23, 59, 59)));
        call(Db::adoc(), QStringLiteral("c"), QDateTime(day.addDays(1), QTime(0, 0)));
        TCallerID_F window;
        window.show();
        auto* grid = test::child<QTableView>(&window, QStringLiteral("dbgAmar"));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("تعداد تماس"));
        QCOMPARE(grid->model()->index(1, 1).data().toString(), persianDateText(day));
        QCOMPARE(grid->model()->index(1, 0).data().toInt(), 2);
    }

    // The statistics follow new calls when their page is shown, and when it
    // is shown again after calls came meanwhile.
    void statisticsFollowNewCalls()
    {
        setting(false);
        TCallerID_F window;
        window.show();
        auto* pages = test::child<QTabWidget>(&window, QStringLiteral("PC_CallerID"));
        auto* grid = test::child<QTableView>(&window, QStringLiteral("dbgAmar"));
        // The statistics page is reached through the grid's parent, so the test does not depend on
        // its tab position.
        pages->setCurrentWidget(grid->parentWidget());
        QCOMPARE(grid->model()->rowCount(), 0);
        QSqlDatabase recorder = test::TestDatabase::openSecond(QStringLiteral("recorder"));
        call(recorder, QStringLiteral("09127770000"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 1, 1000);
        pages->setCurrentIndex(0);
        call(recorder, QStringLiteral("09127770001"));
        // Waits until the call list has the second call, which proves that it was taken in while
        // the statistics page was hidden. Switching back sooner could pass or fail by timing.
        QTRY_COMPARE_WITH_TIMEOUT(
            test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"))->model()->rowCount(), 2, 1000);
        pages->setCurrentWidget(grid->parentWidget());
        // Both calls fall on one day, so the single row now counts 2. There is no waiting: showing
        // the page must refresh it.
        QCOMPARE(grid->model()->index(0, 0).data().toInt(), 2);
        // Drops this handle first, so that it no longer refers to the connection when that is
        // closed by name.
        recorder = QSqlDatabase();
        Db::closeNamed(QStringLiteral("recorder"));
    }

    // Each export writes its whole list, not the rows read so far.
    void exportsWriteTheWholeList_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("rows");
        // Of the 250 calls the test inserts, this list takes in 100, while the full list takes
        // them all.
        QTest::newRow("call list") << "BB_Export" << 100;
        QTest::newRow("full list") << "btnExportFull" << 250;
        // The calls are inserted by one statement and share one timestamp, so they make a single
        // day.
        QTest::newRow("statistics") << "btnExportAmar" << 1;
    }
    void exportsWriteTheWholeList()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, rows);
        setting(false);
        Db::exec(QStringLiteral("INSERT INTO callerid (line, number, ins_time) SELECT 1, '0912' || g, "
                                "localtimestamp(0) FROM generate_series(1, 250) g"));
        Shell::startRecording();
        TCallerID_F window;
        window.show();
        QTest::mouseClick(test::child<QPushButton>(&window, buttonName), Qt::LeftButton);
        Shell::stopRecording();
        const QDir folder(session().AppFolder + QStringLiteral("Export/CallerID"));
        // Sorted by time with the newest first, so the first entry is the export just made.
        const QStringList files = folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        XlsxReader reader;
        QVERIFY(reader.open(folder.filePath(files.first())));
        int read = 0;
        // Returning true asks for the next row, so the whole sheet is counted.
        reader.forEachRow(0, [&read](const XlsxRow&) {
            ++read;
            return true;
        });
        // The extra row is the header.
        QCOMPARE(read, rows + 1);
        // The folder is shared by the data rows; a file left behind could pass for the next row's
        // export.
        QVERIFY(QFile::remove(folder.filePath(files.first())));
    }

    // Enter on a call starts a trip for that caller through the dispatch
    // window; while that window is not built the user is told so.
    void enterStartsATripForThisCallerOnly()
    {
        setting(true, true);
        // Inserted first, so it ends up in row 1, below the known caller in row 0.
        call(Db::adoc(), QStringLiteral("02188880000"));
        call(Db::adoc(), QStringLiteral("09127770000"));
        TCallerID_F window;
        window.show();
        // The key press below needs the window to be active and the grid to hold the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(session().SelectedPersonCode, 70);
        QCOMPARE(Prompt::lastShown(), NotBuiltYetText(QLatin1String(TCallerID_F::kDispatchWindow)));
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        // The unknown caller must clear the selection; a leftover 70 would give the trip to the
        // previous caller.
        QCOMPARE(session().SelectedPersonCode, 0);
    }

    // Enter on a known caller opens the person window on that person's Detail
    // page; a caller nobody knows opens nothing.
    void enterOpensTheCallersPersonRecord()
    {
        setting(false);
        // Must follow setting(), which puts this flag back to 0 on an existing row.
        Db::exec(
            QStringLiteral("UPDATE callerid_setting SET On_Enter_Search_Person = 1 WHERE code_person = 1"));
        // The code tables and the window registration have to be in place before the person window
        // can open by name.
        SessionLookups::instance().openCodeTables();
        RegisterPersonWindows();
        call(Db::adoc(), QStringLiteral("02188880000"));
        call(Db::adoc(), QStringLiteral("09127770000"));
        TCallerID_F window;
        window.show();
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        grid->setCurrentIndex(grid->model()->index(1, 1));
        // The argument is a grid column; -1 names none, so the call is handled as for Enter and
        // not as a double-click on a cell.
        window.ActOnCall(-1);
        QVERIFY(!ModuleRegistry::openChild(QStringLiteral("TPerson_F")));
        grid->setCurrentIndex(grid->model()->index(0, 1));
        window.ActOnCall(-1);
        QCOMPARE(session().SelectedPersonCode, 70);
        QPointer<QWidget> person = ModuleRegistry::openChild(QStringLiteral("TPerson_F"));
        QVERIFY(person);
        auto* list = test::child<QTableView>(person, QStringLiteral("DBG_person"));
        // The list has to be narrowed to the caller.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(person->findChild<QTabWidget*>()->currentWidget()->objectName(),
                 QStringLiteral("TS_Detail"));
        person->close();
        // The pointer turns null if closing has already deleted the window, and deleting null does
        // nothing.
        delete person;
    }

    void doubleClickOnDoneTogglesIt()
    {
        setting(false);
        call(Db::adoc(), QStringLiteral("09127770000"));
        TCallerID_F window;
        window.show();
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_CallerID"));
        grid->setCurrentIndex(grid->model()->index(0, 4));
        // Column 4 holds the done flag. The value is checked in the database and in the grid, so a
        // change that reaches just one of them fails.
        window.ActOnCall(4);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT done FROM callerid")).toInt(), 1);
        QCOMPARE(cell(grid, 0, 4), QStringLiteral("1"));
        // Nothing is selected again here, so the call must still be the current row after the
        // first toggle refreshed the grid.
        window.ActOnCall(4);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT done FROM callerid")).toInt(), 0);
    }

    // A double-click on a flag of the Setting page inverts it; the other columns are left alone.
    void settingPageTogglesFlags()
    {
        setting(false);
        TCallerID_F window;
        window.show();
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_callerid_setting"));
        // Pins column 5 to the flag the test is about, so a changed column order fails here and
        // not in a confusing way below. The letter case of the name is left open.
        QCOMPARE(grid->model()->headerData(5, Qt::Horizontal).toString().toLower(),
                 QStringLiteral("on_new_call_select_person"));
        const QModelIndex flag = grid->model()->index(0, 5);
        // Emits the signal directly, which needs no mouse position and works with the page hidden.
        emit grid->doubleClicked(flag);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT On_New_Call_Select_Person FROM callerid_setting "
                                           "WHERE code_person = 1"))
                     .toInt(),
                 1);
        QCOMPARE(grid->model()->index(0, 5).data().toInt(), 1);
        emit grid->doubleClicked(grid->model()->index(0, 1)); // the name: nothing to invert
        // Takes a fresh index, because the earlier one may be stale if the toggle reloaded the
        // model.
        emit grid->doubleClicked(grid->model()->index(0, 5));
        QSqlQuery row =
            Db::exec(QStringLiteral("SELECT On_New_Call_Select_Person, ab_admin FROM callerid_setting "
                                    "WHERE code_person = 1"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 0);
        // The neighbouring flag still has the value that setting() wrote.
        QCOMPARE(row.value(1).toInt(), 1);
    }

    void missingSettingsRowHidesTheSettingPage()
    {
        Db::exec(QStringLiteral("DELETE FROM callerid_setting"));
        auto* window = new TCallerID_F;
        // The message comes while the window is being constructed; it has not been shown yet.
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Table callerid_setting is empty ")});
        auto* pages = test::child<QTabWidget>(window, QStringLiteral("PC_CallerID"));
        // The Setting page is left out, and the other three remain.
        QCOMPARE(pages->count(), 3);
        window->close();
        // Closing this window adds one more message to the first.
        QCOMPARE(Prompt::shown().size(), 2);
    }

    // Deleting the layout file closes this window only; the program goes on.
    void deletingTheLayoutClosesThisWindowOnly()
    {
        setting(false);
        // Stands for the rest of the program, which must stay open.
        QWidget other;
        other.show();
        // Becomes null when the window is deleted, which the test waits for below.
        QPointer<TCallerID_F> window = new TCallerID_F;
        window->show();
        window->close(); // writes the layout file
        QVERIFY(QFile::exists(GridLayoutFile::pathFor(QStringLiteral("CallerID"))));
        // A second window is opened now that a layout file exists for it to delete.
        window = new TCallerID_F;
        window->show();
        Prompt::clearShown();
        window->DeleteLayoutFile();
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("Deleted.")));
        // The window goes away through the event loop, not inside the call, hence the retry.
        QTRY_VERIFY(window.isNull());
        // Checked once the window is gone, because an ordinary close writes the layout file and
        // would bring it back.
        QVERIFY(!QFile::exists(GridLayoutFile::pathFor(QStringLiteral("CallerID"))));
        QVERIFY(other.isVisible());
    }
};

ZZ_REGISTER_TEST(TestCallerIdWindow)
#include "TestCallerIdWindow.moc"
