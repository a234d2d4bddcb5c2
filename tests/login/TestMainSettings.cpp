/*
 * Checks MainSettings against a fresh database, first by calling its methods directly and then by
 * driving the TMain_Setting_F window with clicks and keys. A typical test loads the settings row
 * or an action list, changes values in memory, posts or saves them, and reads the tables with its
 * own SQL to see what arrived. The session codes, the scripted prompts and the count of program
 * ends are shared between tests, so init() puts them back before each one. Answers have to be
 * queued before the call that asks, and the end callback set before the save that fires it.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <MainSettings.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TMain_Setting_F.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <WidgetDriver.h>

using namespace zz;

namespace {

// The description is derived from the name, "p5 sms" giving "note p5 sms", so the copy test can
// tell that this column was carried over too.
void addAction(int codeLan, int codePerson, int codeAction, const QString& name, int active, int rowId)
{
    Db::exec(
        QStringLiteral("INSERT INTO main_language (code_lan, code_person, code_action, name_action, active, "
                       "description, row_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {codeLan, codePerson, codeAction, name, active, QStringLiteral("note ") + name, rowId});
}

// The condition goes into the SQL text as it stands and must not be empty, or the WHERE would have
// nothing after it. Values that need quoting, such as "it's mine", go through placeholders and the
// values list, in order.
int countWhere(const QString& condition, const QVariantList& values = {})
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM main_language WHERE ") + condition, values)
        .toInt();
}

// The names of the listed rows, in order.
QStringList listedNames(MainSettings& s)
{
    QStringList names;
    for (int row = 0; row < s.actionCount(); ++row)
        names << s.actionValue(row, QStringLiteral("name_action")).toString();
    return names;
}

// Same order as listedNames(). A row whose code_person is NULL would appear as 0, since toInt()
// turns a null value into 0.
QList<int> listedPersons(MainSettings& s)
{
    QList<int> persons;
    for (int row = 0; row < s.actionCount(); ++row)
        persons << s.actionValue(row, QStringLiteral("code_person")).toInt();
    return persons;
}

} // namespace

class TestMainSettings : public QObject
{
    Q_OBJECT
    int m_ended = 0;

    // Counts the calls instead of really ending the program, so a test can tell no end, one end
    // and a repeated end apart. Call it before saveSetting(). The callback captures the test
    // object, which outlives the local MainSettings of each test.
    void watchEnd(MainSettings& s)
    {
        s.setEndProgram([this] { ++m_ended; });
    }

private slots:
    // Qt Test runs this before every test function and again before each data row, so no test sees
    // the rows, session codes or prompts of another. With the three rows added below,
    // main_language holds 15 rows: 14 of language 1 (12 of user 1, 2 of user 5) and 1 of language
    // 2. Many expected counts rest on these numbers.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().LanguageCode = 1;
        session().CalendarCode = 2;
        Prompt::startScript();
        m_ended = 0;
        // Language 1: the administrator's 12 seeded actions, and user 5's list
        // with an inactive row; language 2: one row of user 1.
        addAction(1, 5, 1111, QStringLiteral("p5 persons"), 1, 2);
        // The row_id values of user 5 run against the order of entry: the inactive "p5 sms" has 1
        // and "p5 persons" has 2. A list sorted by row_id therefore starts with the row entered
        // second, which tells the two orders apart.
        addAction(1, 5, 1112, QStringLiteral("p5 sms"), 0, 1);
        addAction(2, 1, 1111, QStringLiteral("Persons"), 1, 1);
    }

    // ---- the settings row ----------------------------------------------------------

    void settingsRowAndItsLookups()
    {
        Db::exec(QStringLiteral("UPDATE main_setting SET title = ?, tel = ?, address = ?, website = ?"),
                 {QStringLiteral("انجمن"), QStringLiteral("021-1"), QStringLiteral("تهران"),
                  QStringLiteral("example.org")});
        // A row of person 0 is not the program's.
        Db::exec(
            QStringLiteral("INSERT INTO main_setting (id, title, code_person) VALUES (0, 'ignored', 0)"));
        MainSettings s;
        s.openSettings();
        // The row of person 0 is in the table by now, so a count of 1 shows it was filtered out
        // and not merely placed second.
        QCOMPARE(s.settingModel()->rowCount(), 1);
        QCOMPARE(s.title(), QStringLiteral("انجمن"));
        QCOMPARE(s.tel(), QStringLiteral("021-1"));
        QCOMPARE(s.address(), QStringLiteral("تهران"));
        QCOMPARE(s.website(), QStringLiteral("example.org"));
        QCOMPARE(s.codeLanguage(), 1);
        QCOMPARE(s.codeCalendar(), 2);
        QCOMPARE(s.namePerson(), QStringLiteral("مدیر سیستم"));
        QCOMPARE(s.nameLanguage(), QStringLiteral("فارسی"));
        QCOMPARE(s.nameCalendar(), QStringLiteral("شمسی"));
        // Only active calendars and languages are offered and named.
        Db::exec(QStringLiteral("UPDATE calendar SET active = 0 WHERE code_calendar = 2"));
        // Nothing is reopened between the update and this check, so the name has to follow the
        // table's present state. The settings row still holds calendar 2, but its name comes back
        // empty once that calendar is inactive.
        QVERIFY(s.nameCalendar().isEmpty());
        s.openCalendarsAndLanguages();
        QCOMPARE(s.calendars()->rowCount(), 1);
        QCOMPARE(s.languages()->rowCount(), 2);
    }

    // saveSetting() returns false when the row is not in edit, and the end callback is not called.
    void saveWithoutEditDoesNothing()
    {
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        QVERIFY(!s.saveSetting());
        QCOMPARE(m_ended, 0);
    }

    // Being in edit is what counts, not a changed value: editSetting() followed directly by
    // saveSetting() returns true, ends the program once and leaves the edit state.
    void saveAfterEditEndsTheProgramEvenUnchanged()
    {
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        s.editSetting();
        QVERIFY(s.settingEditing());
        QVERIFY(s.saveSetting());
        QCOMPARE(m_ended, 1);
        QVERIFY(!s.settingEditing());
    }

    void changedFieldIsPostedThenTheProgramEnds()
    {
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        s.setCodeAction(1144);
        // There is no editSetting() call here: setting a value is enough to make the later save go
        // through. The apostrophes check that the text reaches the table unharmed, which it would
        // not if it were pasted between SQL quotes.
        s.setSettingValue(QStringLiteral("title"), QStringLiteral("شرکت 'نمونه'"));
        s.setSettingValue(QStringLiteral("code_language"), 2);
        QVERIFY(s.saveSetting());
        QCOMPARE(m_ended, 1);
        QSqlQuery q = Db::exec(QStringLiteral("SELECT title, code_language, code_action FROM main_setting"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("شرکت 'نمونه'"));
        QCOMPARE(q.value(1).toInt(), 2);
        // The chosen action stays in memory.
        QCOMPARE(q.value(2).toInt(), 0);
        // One row only: the save changed the existing row and did not insert a second one beside
        // it.
        QVERIFY(!q.next());
    }

    // The database refuses a title of 51 characters with a DbError. The exception must leave the
    // typed text and the edit state in place and must not end the program, so that the user can
    // shorten the title and save again, as the second half does.
    void refusedSaveKeepsTheRowInEdit()
    {
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        s.setSettingValue(QStringLiteral("title"), QString(51, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(DbError, s.saveSetting());
        QCOMPARE(m_ended, 0);
        QVERIFY(s.settingEditing());
        QCOMPARE(s.title(), QString(51, QLatin1Char('x')));
        s.setSettingValue(QStringLiteral("title"), QStringLiteral("ok"));
        QVERIFY(s.saveSetting());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT title FROM main_setting")).toString(),
                 QStringLiteral("ok"));
    }

    void editWithoutARowAddsOneTheProgramFinds()
    {
        Db::exec(QStringLiteral("DELETE FROM main_setting"));
        // A user other than the default 1, so that the person code found in the new row can only
        // have come from the session.
        session().UserCode = 3;
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        QVERIFY(!s.hasSettingRow());
        s.editSetting();
        s.setSettingValue(QStringLiteral("title"), QStringLiteral("new"));
        QVERIFY(s.saveSetting());
        // A second object reads the row from the database, so the values cannot come from the
        // memory of the first. Person 3, language 1 and calendar 2 were never set by the test;
        // they are the session's codes, filled in when the row was added.
        MainSettings next;
        next.openSettings();
        QCOMPARE(next.title(), QStringLiteral("new"));
        QCOMPARE(next.codePerson(), 3);
        QCOMPARE(next.codeLanguage(), 1);
        QCOMPARE(next.codeCalendar(), 2);
    }

    // ---- the action lists ----------------------------------------------------------------

    void userListIsActiveRowsInRowIdOrder()
    {
        // loadUserActions() takes the language first and the person second, while searchActions()
        // takes the person first. Swapping them still compiles, as both arguments have the same
        // type.
        MainSettings s;
        QCOMPARE(s.loadUserActions(1, 5), 1);
        // User 5 has two rows in language 1, but "p5 sms" is inactive and is left out.
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("p5 persons")});
        QCOMPARE(s.loadUserActions(1, 1), 12);
        QCOMPARE(s.actionValue(0, QStringLiteral("code_action")).toInt(), 1111);
        QCOMPARE(s.actionValue(11, QStringLiteral("code_action")).toInt(), 1160);
        QVERIFY(Prompt::shown().isEmpty());
        s.setCodeAction(1144);
        QCOMPARE(s.nameAction(), QStringLiteral("تنظیمات اصلی"));
    }

    // No row has language 3, so the list is empty. The message names only the language, although
    // the person was part of the query as well.
    void emptyUserListSaysSo()
    {
        MainSettings s;
        QCOMPARE(s.loadUserActions(3, 1), 0);
        QCOMPARE(Prompt::shown(),
                 QStringList{QStringLiteral("Table main_language is empty  for code_lan=3")});
    }

    // Arguments are the raw texts of the two search fields. An empty text means no condition on
    // that column, and " 5 " must find the same rows as "5". Unlike the user list, a search
    // includes inactive rows, so person 5 gives 2 rows with "p5 sms" in front.
    void search_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("lan");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first"); // name of the first listed row
        QTest::newRow("both empty: every row") << ""
                                               << "" << 15 << "لیست اشخاص";
        QTest::newRow("person") << " 5 "
                                << "" << 2 << "p5 sms";
        QTest::newRow("language") << ""
                                  << "2" << 1 << "Persons";
        QTest::newRow("both") << "1"
                              << "1" << 12 << "لیست اشخاص";
        QTest::newRow("nobody") << "77"
                                << "" << 0 << "";
    }
    void search()
    {
        QFETCH(QString, person);
        QFETCH(QString, lan);
        QFETCH(int, count);
        QFETCH(QString, first);
        MainSettings s;
        QCOMPARE(s.searchActions(person, lan), count);
        QCOMPARE(s.actionCount(), count);
        // With no rows there is no first name to compare; the "nobody" case stops at the counts.
        if (count > 0)
            QCOMPARE(s.actionValue(0, QStringLiteral("name_action")).toString(), first);
        // Listed in row_id order (ties in the order the rows were entered).
        for (int row = 1; row < s.actionCount(); ++row)
            QVERIFY(s.actionValue(row - 1, QStringLiteral("row_id")).toInt() <=
                    s.actionValue(row, QStringLiteral("row_id")).toInt());
        // This holds for the "nobody" case too: a search without hits stays silent, whereas
        // loadUserActions() and reloadLanguageActions() report an empty list.
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The return value -1 sets a refused code apart from a search that found 0 rows. The text is
    // chosen so that, pasted into the SQL, it would match every row; it must be refused as not
    // being a number, and the earlier list must remain.
    void searchWithATextCodeLeavesTheList()
    {
        MainSettings s;
        s.loadUserActions(1, 5);
        QCOMPARE(s.searchActions(QStringLiteral("1 or 1=1"), QString()), -1);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Please Set Code_Lan and Code_Person ")});
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("p5 persons")});
    }

    void closingReloadListsEveryRowOfTheLanguage()
    {
        MainSettings s;
        s.loadUserActions(1, 1);
        // All of language 1, whoever owns the rows and whether active or not: 12 of user 1 plus 2
        // of user 5.
        QCOMPARE(s.reloadLanguageActions(), 14);
        QVERIFY(listedNames(s).contains(QStringLiteral("p5 sms"))); // another user's inactive row
        QVERIFY(!listedNames(s).contains(QStringLiteral("Persons")));
        // The language is read from the session at each reload, not remembered from the first one,
        // so changing it here is enough to get an empty list.
        session().LanguageCode = 9;
        QCOMPARE(s.reloadLanguageActions(), 0);
        QCOMPARE(Prompt::lastShown(), QStringLiteral("Table main_language is empty  for code_lan=9"));
    }

    // A new row takes its language from the session and starts active, with row_id 3 after the two
    // listed rows numbered 1 and 2. The person is left NULL even though the search was for person
    // 5, because the search text is no default for new rows.
    void newRowFollowsTheInsertRule()
    {
        session().LanguageCode = 2;
        MainSettings s;
        s.searchActions(QStringLiteral("5"), QString());
        const int row = s.appendAction();
        QCOMPARE(s.actionCount(), 3);
        QCOMPARE(s.actionValue(row, QStringLiteral("code_lan")).toInt(), 2);
        QCOMPARE(s.actionValue(row, QStringLiteral("active")).toInt(), 1);
        QCOMPARE(s.actionValue(row, QStringLiteral("row_id")).toInt(), 3);
        QVERIFY(s.actionsEditing());
        QVERIFY(s.setActionValue(row, QStringLiteral("code_action"), 1143));
        QVERIFY(s.setActionValue(row, QStringLiteral("name_action"), QStringLiteral("کاربران")));
        s.postActions();
        QVERIFY(!s.actionsEditing());
        QCOMPARE(
            countWhere(QStringLiteral("code_lan = 2 AND code_action = 1143 AND active = 1 AND row_id = 3 "
                                      "AND code_person IS NULL AND name_action = 'کاربران'")),
            1);
        // Posted, it stays listed although it has no person of the search.
        QCOMPARE(listedNames(s).last(), QStringLiteral("کاربران"));
        // Still the 2 rows found plus the new one. Posting does not run the search again; the next
        // search drops the new row, since a NULL person does not match 5.
        QCOMPARE(s.actionCount(), 3);
        // Until the list is read again.
        QCOMPARE(s.searchActions(QStringLiteral("5"), QString()), 2);
    }

    void editedRowIsPostedAndRefusedRowStaysPending()
    {
        MainSettings s;
        s.loadUserActions(1, 5);
        QVERIFY(s.setActionValue(0, QStringLiteral("name_action"), QStringLiteral("it's mine")));
        s.postActions();
        QCOMPARE(countWhere(QStringLiteral("name_action = ?"), {QStringLiteral("it's mine")}), 1);

        // One character too many for the database, as with the title. The refused value stays in
        // the list and pending, and cancelActions() then returns to the last posted text, "it's
        // mine", not to the name the row had when it was loaded.
        QVERIFY(s.setActionValue(0, QStringLiteral("name_action"), QString(51, QLatin1Char('y'))));
        QVERIFY_THROWS_EXCEPTION(DbError, s.postActions());
        QVERIFY(s.actionsEditing());
        QCOMPARE(s.actionValue(0, QStringLiteral("name_action")).toString(), QString(51, QLatin1Char('y')));
        s.cancelActions();
        QVERIFY(!s.actionsEditing());
        QCOMPARE(s.actionValue(0, QStringLiteral("name_action")).toString(), QStringLiteral("it's mine"));
    }

    // Posting a changed person must not make the row vanish under the user. It leaves the list
    // only when user 5 is loaded again, and then the result is 0, because that user's other row is
    // inactive.
    void rowMovedToAnotherUserStaysListedUntilReload()
    {
        MainSettings s;
        s.loadUserActions(1, 5);
        QVERIFY(s.setActionValue(0, QStringLiteral("code_person"), 6));
        s.postActions();
        QCOMPARE(listedPersons(s), QList<int>{6});
        QCOMPARE(s.loadUserActions(1, 5), 0);
    }

    // Deleting row 0, "p5 sms", reaches the table without a postActions() call and without a
    // question.
    void deleteIsAtOnce()
    {
        MainSettings s;
        s.searchActions(QStringLiteral("5"), QString());
        s.deleteAction(0);
        QCOMPARE(countWhere(QStringLiteral("name_action = 'p5 sms'")), 0);
        QCOMPARE(listedNames(s), QStringList{QStringLiteral("p5 persons")});
        QVERIFY(Prompt::shown().isEmpty());
        // A row never posted is only dropped.
        const int row = s.appendAction();
        // Dropping the unposted row also ends the edit state, and the last check shows that the
        // remaining row of user 5 was not touched.
        s.deleteAction(row);
        QCOMPARE(s.actionCount(), 1);
        QVERIFY(!s.actionsEditing());
        QCOMPARE(countWhere(QStringLiteral("code_person = 5")), 1);
    }

    // Row 1 is "p5 persons" with active 1. A double-click in the active column turns it to 0,
    // while one in another column leaves it at 1; both cases post the row.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("active");
        QTest::newRow("active column flips") << "active" << 0;
        QTest::newRow("other column keeps the flag") << "name_action" << 1;
    }
    void doubleClick()
    {
        QFETCH(QString, column);
        QFETCH(int, active);
        MainSettings s;
        s.searchActions(QStringLiteral("5"), QString()); // p5 sms (inactive), p5 persons (active)
        // A pending change of the row is posted with it.
        QVERIFY(s.setActionValue(1, QStringLiteral("description"), QStringLiteral("changed")));
        s.toggleAndPost(1, s.actionColumn(column));
        QVERIFY(!s.actionsEditing());
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT active, description FROM main_language WHERE name_action = 'p5 persons'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), active);
        QCOMPARE(q.value(1).toString(), QStringLiteral("changed"));
    }

    // Each of these texts must be refused before anything is asked or written. "1.5" is included
    // because a lenient conversion could cut it to 1 and copy the rows to an existing user.
    void newUserNeedsAWholeNumber_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("text") << "person";
        QTest::newRow("fraction") << "1.5";
    }
    void newUserNeedsAWholeNumber()
    {
        QFETCH(QString, code);
        MainSettings s;
        s.loadUserActions(1, 1);
        QCOMPARE(s.copyActionsToUser(code), MainSettings::CopyResult::InvalidCode);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Please Set Code_Lan and Code_Person ")});
        // 15 is the whole table after init(), so nothing was inserted for any user.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM main_language")).toInt(), 15);
    }

    void newUserDeclinedCopiesNothing()
    {
        MainSettings s;
        s.loadUserActions(1, 1);
        // The answer has to be queued before the call, because copyActionsToUser() asks while it
        // runs. The question shows the code without the blanks typed around it.
        Prompt::queueAnswers({false});
        QCOMPARE(s.copyActionsToUser(QStringLiteral(" 9 ")), MainSettings::CopyResult::Declined);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("New User Setting ?  Code Person : 9")});
        QCOMPARE(countWhere(QStringLiteral("code_person = 9")), 0);
    }

    // The copies keep language, action, row_id, active flag, name and description; only the person
    // changes. The inactive "p5 sms" is copied too, because what counts is what the search lists.
    // The two source rows also appear in main_language_copy_past under their old person, 5.
    void newUserCopiesTheListedRowsOfOneUser()
    {
        MainSettings s;
        s.searchActions(QStringLiteral("5"), QStringLiteral("1"));
        Prompt::queueAnswers({true});
        int copied = 0;
        QCOMPARE(s.copyActionsToUser(QStringLiteral("9"), &copied), MainSettings::CopyResult::Copied);
        QCOMPARE(copied, 2);
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral("New User Setting ?  Code Person : 9"),
                                               QStringLiteral(" Copy Finished ;")}));
        QCOMPARE(countWhere(QStringLiteral("code_person = 9")), 2);
        QCOMPARE(countWhere(QStringLiteral(
                     "code_person = 9 AND code_lan = 1 AND code_action = 1112 AND row_id = 1 "
                     "AND active = 0 AND name_action = 'p5 sms' AND description = 'note p5 sms'")),
                 1);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM main_language_copy_past WHERE code_person = 5"))
                .toInt(),
            2);
        // The copies join the list.
        QCOMPARE(listedPersons(s), (QList<int>{5, 9, 5, 9}));
    }

    // Without a search condition the rows of all users and languages are copied: 12 of user 1 and
    // 2 of user 5 in language 1, and 1 in language 2. Each copy keeps its own language, which the
    // last count checks.
    void newUserWithTheFullListCopiesEveryListedRow()
    {
        MainSettings s;
        s.searchActions(QString(), QString());
        Prompt::queueAnswers({true});
        int copied = 0;
        s.copyActionsToUser(QStringLiteral("9"), &copied);
        QCOMPARE(copied, 15);
        QCOMPARE(countWhere(QStringLiteral("code_person = 9")), 15);
        QCOMPARE(countWhere(QStringLiteral("code_person = 9 AND code_lan = 2")), 1);
    }

    void newUserPostsPendingChangesFirst()
    {
        MainSettings s;
        s.searchActions(QStringLiteral("5"), QStringLiteral("1"));
        s.setActionValue(0, QStringLiteral("name_action"), QStringLiteral("renamed"));
        Prompt::queueAnswers({true});
        s.copyActionsToUser(QStringLiteral("9"));
        // One hit is the source row and the other its copy. Had the copy been made before the
        // pending name was posted, "renamed" could not be in both.
        QCOMPARE(countWhere(QStringLiteral("name_action = 'renamed'")), 2);
    }

    // ---- the window -------------------------------------------------------------------

    // Every page's buttons show their whole caption beside the icon.
    void buttonsShowTheirWholeCaption()
    {
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        // The window works on the MainSettings given to it, so s is declared first; locals are
        // destroyed in reverse order and the window goes before the object it uses.
        TMain_Setting_F w(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* pages = w.findChild<QTabWidget*>();
        QVERIFY(pages);
        for (int i = 0; i < pages->count(); ++i) {
            // Only the current page of a QTabWidget is visible, so each page is brought to the
            // front before its buttons are measured.
            pages->setCurrentIndex(i);
            QCOMPARE(test::clippedIconButtons(&w), QStringList());
        }
    }

    void windowShowsTheSettingsPageFirst()
    {
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        QCOMPARE(w.windowTitle(), QStringLiteral("Main_Setting"));
        auto* pages = w.findChild<QTabWidget*>();
        QVERIFY(pages);
        QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("Main_Setting"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Main_Language"));
        // The fields already hold their values although the window is never shown: the constructor
        // fills them from the row opened before.
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("DBE_title"))->text(), QStringLiteral("نام سازمان"));
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("DBLCB_name_language"))->currentText(),
                 QStringLiteral("فارسی"));
        QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("DBLCB_name_calendar"))->currentText(),
                 QStringLiteral("شمسی"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("BB_Save"))->toolTip(), QStringLiteral("Save F8"));
        // The name is passed on to QVERIFY2, so a failure tells which button is absent.
        for (const char* name : {"BB_Edit", "BB_Add_language", "BB_Del_language", "BB_Edit_language",
                                 "BB_Save_language", "BB_Cancel_language", "BB_Search_1", "BitBtn1"})
            QVERIFY2(w.findChild<QPushButton*>(QLatin1String(name)), name);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("E_Code_Person_Copy"))->placeholderText(),
                 QStringLiteral("person"));

        // Grid columns in their order, id hidden.
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBG_main_language"));
        QStringList shown;
        // Walks the header by visual position and asks for the logical column behind it, because
        // columns may be displayed in another order than the model has them. Hidden columns are
        // skipped, so the list is what a user reads from left to right.
        for (int visual = 0; visual < grid->model()->columnCount(); ++visual) {
            const int logical = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(logical))
                shown << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, (QStringList{"row_id", "code_action", "name_action", "active", "description",
                                     "code_person", "code_lan"}));
    }

    void typedTitleSavedByF8EndsTheProgram()
    {
        MainSettings s;
        watchEnd(s);
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        w.show();
        w.activateWindow();
        // Qt delivers shortcuts such as F8 only in the active window, so the keys must wait until
        // the window really is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* title = w.findChild<QLineEdit*>(QStringLiteral("DBE_title"));
        title->setFocus();
        // With the old title selected, the first typed letter replaces it; otherwise "Society"
        // would be added to the existing text.
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Society"));
        QTest::keyClick(title, Qt::Key_F8);
        QCOMPARE(m_ended, 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT title FROM main_setting")).toString(),
                 QStringLiteral("Society"));
    }

    // Changes of the action rows are never dropped silently: leaving a row
    // posts it, closing with changes asks, Del takes only its own row.
    void leavingARowPostsItsChanges()
    {
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        w.show();
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBG_main_language"));
        const int name = s.actionColumn(QStringLiteral("name_action"));
        // The row has to be current first, or the later step to row 1 would not count as leaving
        // it.
        grid->setCurrentIndex(grid->model()->index(0, name));
        // The id is read before the edit so that the table can be asked for exactly this row,
        // independent of its position in the list.
        const int id = s.actionValue(0, QStringLiteral("id")).toInt();
        QVERIFY(s.setActionValue(0, QStringLiteral("name_action"), QStringLiteral("posted on leaving")));
        QVERIFY(s.actionsEditing());
        grid->setCurrentIndex(grid->model()->index(1, name));
        // Runs the event loop until the edit state ends, since the post need not have happened by
        // the time setCurrentIndex() returns.
        QTRY_VERIFY(!s.actionsEditing());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {id}).toString(),
            QStringLiteral("posted on leaving"));
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The single queued answer decides the outcome: yes posts the typed name, no leaves the name
    // stored before. Either way the window closes and no change remains pending.
    void closingWithChangesAsks_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("yes saves") << true;
        QTest::newRow("no drops") << false;
    }
    void closingWithChangesAsks()
    {
        QFETCH(bool, save);
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        w.show();
        const int id = s.actionValue(0, QStringLiteral("id")).toInt();
        // Read from the table before the edit, as the value a "no" must leave in place.
        const QString before =
            Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {id}).toString();
        QVERIFY(s.setActionValue(0, QStringLiteral("name_action"), QStringLiteral("typed, not saved")));
        Prompt::queueAnswers({save});
        w.reject();
        QCOMPARE(Prompt::shown(), QStringList{UnsavedActionsQuestion()});
        QVERIFY(!w.isVisible());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {id}).toString(),
            save ? QStringLiteral("typed, not saved") : before);
        QVERIFY(!s.actionsEditing());
    }

    void deleteTakesOnlyItsRow()
    {
        MainSettings s;
        s.openSettings();
        s.loadActions({});
        const int edited = s.actionValue(0, QStringLiteral("id")).toInt();
        const int deleted = s.actionValue(1, QStringLiteral("id")).toInt();
        const QString before =
            Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {edited})
                .toString();
        // Row 0 is changed but not posted while row 1 is deleted. The delete must reach the table
        // alone: the pending name may be neither written along with it nor lost, so the edit state
        // has to survive.
        QVERIFY(s.setActionValue(0, QStringLiteral("name_action"), QStringLiteral("still pending")));
        s.deleteAction(1);
        QCOMPARE(countWhere(QStringLiteral("id = %1").arg(deleted)), 0);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {edited})
                     .toString(),
                 before);
        QVERIFY(s.actionsEditing());
        s.cancelActions();
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_action FROM main_language WHERE id = ?"), {edited})
                     .toString(),
                 before);
    }

    void closingTheWindowListsTheLanguage()
    {
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        w.show();
        w.reject();
        // Only user 1's 12 rows were loaded; closing the window calls up all 14 rows of language
        // 1. With nothing pending, no question is asked.
        QCOMPARE(s.actionCount(), 14);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void windowLanguagePage()
    {
        MainSettings s;
        s.openSettings();
        s.loadUserActions(1, 1);
        TMain_Setting_F w(s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.findChild<QTabWidget*>()->setCurrentIndex(1);

        // Search for user 5.
        w.findChild<QLineEdit*>(QStringLiteral("E_Code_Person"))->setText(QStringLiteral("5"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BB_Search_1")), Qt::LeftButton);
        QCOMPARE(s.actionCount(), 2);

        // Double-click on the active cell of the first row (p5 sms, inactive) flips and posts it.
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBG_main_language"));
        const QModelIndex cell = grid->model()->index(0, s.actionColumn(QStringLiteral("active")));
        grid->scrollTo(cell);
        // visualRect() gives viewport coordinates, and an item view takes its mouse events through
        // the viewport, so the clicks go there and not to the grid. The cell is scrolled into view
        // first, because a point outside the visible area would not hit it.
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(countWhere(QStringLiteral("name_action = 'p5 sms' AND active = 1")), 1);

        // "New User" without a code: the message, and the focus goes to the code.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(Prompt::lastShown(), QStringLiteral("Please Set Code_Lan and Code_Person "));
        // Waits for the focus, as it may move only after the click has been handled.
        QTRY_VERIFY(w.findChild<QLineEdit*>(QStringLiteral("E_Code_Person_Copy"))->hasFocus());

        // F5 adds a row in the grid; typing a code and F8 posts it.
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(s.actionCount(), 3);
        QVERIFY(s.actionsEditing());
        QCOMPARE(grid->currentIndex().column(), s.actionColumn(QStringLiteral("code_action")));
        // The "1" opens the cell editor and becomes its first character. The remaining "138" goes
        // to the editor, which now has the focus, making 1138. F8 is pressed with the editor still
        // open, so the typed code has to be taken from it before the row is posted.
        QTest::keyClick(grid, Qt::Key_1, {}, 0);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, QStringLiteral("138"));
        QTest::keyClick(editor, Qt::Key_F8);
        QVERIFY(!s.actionsEditing());
        QCOMPARE(countWhere(QStringLiteral("code_action = 1138 AND row_id = 3 AND code_lan = 1")), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc code is included at the end, where
// the class is already known; without it the meta-object that finds the test slots would be
// undefined.
ZZ_REGISTER_TEST(TestMainSettings)
#include "TestMainSettings.moc"
