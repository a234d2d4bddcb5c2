/*
 * Drives the person window through its widgets, found by object name, and compares what they show
 * with what the database holds. Before each test init makes a fresh database, a session for user 1
 * with just the add right, a fixed clock and an empty prompt record; a test then stores its own
 * rows, mostly before it builds the window. Prompts, file choices and opened folders are scripted
 * and recorded, so an answer must be queued before the action that asks for it. Modal dialogs
 * block the same way, so their handler is also set up first.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <ContactsExport.h>
#include <Database.h>
#include <FileDialogs.h>
#include <GridLayoutFile.h>
#include <ModuleRegistry.h>
#include <PersonGroups.h>
#include <PersonHousehold.h>
#include <PersonWindows.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_F.h>
#include <TPerson_FDM.h>
#include <WidgetDriver.h>
#include <XlsxReader.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zz;

namespace {

// Types text into a box one key event per character (Persian text included),
// replacing what the box held.
void typeInto(QLineEdit* box, const QString& text)
{
    // With the old text selected, the first character replaces it. A box that searches on change
    // therefore sees every intermediate text: typing "علی" gives three changes, not one.
    box->setFocus();
    box->selectAll();
    // With no character to replace the selection, one Backspace deletes it; on a box that is
    // already empty this changes nothing.
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Backspace);
        return;
    }
    // Qt::Key has no values for Persian letters, so the character travels as the text of the event
    // and the key stays Key_unknown.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Stores a person whose other fields follow from the arguments. The first word of the name becomes
// fname, and the mobile is "0912" plus the last seven digits of the number: 1234567890 gives
// 09124567890, eleven characters. No lname is set, so a test that needs one updates the row
// itself.
void insertPerson(qint64 code, const QString& name, const QString& nationalId, int active = 1)
{
    test::person(code)
        .name(name)
        .with("fname", name.section(QLatin1Char(' '), 0, 0))
        .nationalId(nationalId)
        .mobile(QStringLiteral("0912") + nationalId.right(7))
        .active(active != 0)
        .store();
}

// Scrolls a grid to its end, as the user drags the scroll bar down: the
// grid's layout is brought up to date first, so the end is the real one.
void scrollToEnd(QTableView* grid)
{
    QCoreApplication::processEvents();
    // Reaching the maximum makes the view ask its model for more rows, so one call reads at most
    // one further page. A call while the bar already stands at its maximum changes no value and
    // reads nothing.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
}

// The entry of a menu or its submenus with this caption.
QAction* findEntry(QMenu* menu, const QString& caption)
{
    // Searches depth first in menu order and returns the first match; an entry is compared before
    // its own submenu is entered. The whole caption must be equal, trailing blanks included, as in
    // "Export To Excel ".
    for (QAction* a : menu->actions()) {
        if (a->text() == caption)
            return a;
        if (a->menu())
            if (QAction* inner = findEntry(a->menu(), caption))
                return inner;
    }
    return nullptr;
}

// The entry of the list's pop-up menu with this caption.
QAction* menuEntry(TPerson_F& w, const QString& caption)
{
    QAction* a = findEntry(test::child<QMenu>(&w, QStringLiteral("PM_person")), caption);
    // QVERIFY contains a bare return and cannot be used in a function that returns a pointer, so a
    // missing entry ends the whole run here.
    if (!a)
        qFatal("no menu entry %s", qPrintable(caption));
    return a;
}

// Writes the access row of the session's user, so session().UserCode must be set first. The
// statement inserts the row or overwrites it, and sets ab_del and ab_edit to 0 on every call. A
// test that needs to edit or delete therefore has to grant that right after calling this.
void setRights(bool admin, bool add)
{
    Db::exec(
        QStringLiteral(
            "INSERT INTO person_access (code_person, ab_admin, ab_add, ab_del, ab_edit) VALUES (?, ?, ?, "
            "0, 0) ON CONFLICT (code_person) DO UPDATE SET ab_admin = EXCLUDED.ab_admin, ab_add = "
            "EXCLUDED.ab_add, ab_del = 0, ab_edit = 0"),
        {session().UserCode, admin ? 1 : 0, add ? 1 : 0});
}

// The codes of the persons the list grid shows, in grid order.
QList<qint64> gridCodes(TPerson_F& w)
{
    // The column is found by field name in the data module's record and then used on the grid's
    // model, so both must number these fields alike. Rows not yet fetched are missing from the
    // result: a list of 1500 persons gives 200 codes after its first page. After a title sort the
    // codes come in the sorted order.
    QTableView* grid = w.personGrid();
    const int codeColumn = w.dataModule().Q_person.record().indexOf(QStringLiteral("code_person"));
    QList<qint64> codes;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        codes << grid->model()->index(r, codeColumn).data().toLongLong();
    return codes;
}

// Inside this file an unqualified child means this shortcut, which takes the name as a Latin-1
// literal. It accepts any widget, so handlers of modal dialogs use it too; a name held in a
// QString goes to test::child directly.
template <typename T> T* child(QWidget& w, const char* name)
{
    return test::child<T>(&w, QLatin1String(name));
}

// Picks a list entry by its stored key, not by its position or caption. When the key is missing,
// QVERIFY2 marks the test as failed but leaves just this helper, and the calling test runs on.
void choose(QComboBox* box, int key)
{
    const int i = box->findData(key);
    QVERIFY2(i >= 0, qPrintable(box->objectName()));
    box->setCurrentIndex(i);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user. It is emitted by hand so that code connected to it runs as well.
    emit box->activated(i);
}

} // namespace

// QTest runs all slots on one object, so m_appFolder is shared by them and files exported by one
// test are still there for the next. The spreadsheet tests count the files they find and therefore
// remove the export folder themselves.
class TestPersonWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;

private slots:
    // The order of these steps matters. The database comes first, the user code is set before
    // setRights writes that user's row, and the code tables are opened once the new database
    // exists. A test that adds a workplace or a group later has to open the code tables again
    // before the lists can show it.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        SessionState& s = session();
        s.UserCode = 1;
        s.UserName = QStringLiteral("a");
        s.IsAdmin = false;
        s.TodayDate = QStringLiteral("1405/02/03");
        s.AppFolder = m_appFolder.path() + QLatin1Char('/');
        // 23 April 2026 is 1405/02/03 in the Persian calendar: the year 1405 begins on 21 March
        // and its first month has 31 days. The clock thus agrees with TodayDate above, and its
        // 08:00 appears again in the attendance label.
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0)));
        // This is called on the class and not on a window, so what it clears would otherwise
        // outlive the window of one test and reach the next.
        TPerson_FDM::forgetRememberedHeadNumber();
        setRights(false, true);
        // The session's code tables are read once at login; here, from the new database.
        SessionLookups::instance().openCodeTables();
        Prompt::clearShown();
    }

    // QTest calls this after a failed test too, so the fixed time cannot leak into a later test
    // class of the same program.
    void cleanup() { Clock::reset(); }

    void registeredAsChildWindow()
    {
        // The first reset makes sure that an entry found below was put there by
        // RegisterPersonWindows; the second leaves the registry empty for the tests that follow.
        ModuleRegistry::reset();
        RegisterPersonWindows();
        QVERIFY(ModuleRegistry::contains(QStringLiteral("TPerson_F")));
        ModuleRegistry::reset();
    }

    // Saves again and again while filling one field at a time, so that each refused Save shows
    // which field is checked next. Then it checks the stored row, the list and the session after
    // closing.
    void addThroughDetailPageWithMessagesInOrder()
    {
        Db::exec(
            QStringLiteral("INSERT INTO person_createtype (code_createtype, name_createtype) VALUES (1, ?) "
                           "ON CONFLICT DO NOTHING"),
            {QStringLiteral("عضویت")});
        TPerson_F w;
        // A widget reports focus just while its window is active, so the hasFocus checks below
        // need the window shown, activated and waited for.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Prompt::clearShown();
        auto* save = child<QPushButton>(w, "BB_Save");
        auto* tabs = child<QTabWidget>(w, "PC_person");

        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("TS_Detail"));
        // The first field is empty and focused: its prompt is a placeholder.
        QVERIFY(child<QLineEdit>(w, "DBE_fname")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(w, "DBE_fname")->placeholderText(), TPerson_FDM::kPromptFName);
        QVERIFY(child<QLineEdit>(w, "DBE_fname")->hasFocus());
        // The code is already given when Add is pressed, before anything is stored. User 1 has a
        // row already, hence a code above 1.
        const qint64 code = child<QLineEdit>(w, "DBE_code_person")->text().toLongLong();
        QVERIFY(code > 1);

        QStringList expected;
        // Compares the whole prompt record and not just its last entry, so one Save must add
        // exactly one message. A Save that reported two missing fields at once would fail here.
        // The list grows with each call, so the steps depend on their order.
        auto step = [&](const QString& message) {
            QTest::mouseClick(save, Qt::LeftButton);
            expected << message;
            QCOMPARE(Prompt::shown(), expected);
        };
        step(TPerson_FDM::kMsgFName);
        // Typed into the focused first field as it is: nothing to delete first.
        for (const QChar c : QStringLiteral("مریم"))
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QCOMPARE(child<QLineEdit>(w, "DBE_fname")->text(), QStringLiteral("مریم"));
        step(TPerson_FDM::kMsgLName);
        typeInto(child<QLineEdit>(w, "DBE_lname"), QStringLiteral("کاظمی"));
        step(TPerson_FDM::kMsgFather);
        typeInto(child<QLineEdit>(w, "DBE_father"), QStringLiteral("رضا"));
        // Leaving the last name composed the full name.
        QCOMPARE(child<QLineEdit>(w, "DBE_name_person")->text(), QStringLiteral("مریم کاظمی"));
        // The full name is required in its own right: emptying it brings its own message although
        // first and last name are filled in.
        typeInto(child<QLineEdit>(w, "DBE_name_person"), QString());
        step(TPerson_FDM::kMsgNamePerson);
        typeInto(child<QLineEdit>(w, "DBE_name_person"), QStringLiteral("مریم کاظمی"));
        step(TPerson_FDM::kMsgNationalId);
        typeInto(child<QLineEdit>(w, "DBE_national_id"), QStringLiteral("0071234567"));
        step(TPerson_FDM::kMsgCreateType);
        choose(child<QComboBox>(w, "DBLCB_name_CreateType"), 1);
        step(TPerson_FDM::kMsgRelation);
        // The national id has to be typed before this choice, because choosing the head copies the
        // number at that moment. A number typed later is not followed, as
        // enteringTheHeadSearchMakesAHeadItsOwnHead shows.
        choose(child<QComboBox>(w, "DBLCB_name_relation"), 0); // the head: own code in the head fields
        QCOMPARE(child<QLineEdit>(w, "DBE_up_national_id")->text(), QStringLiteral("0071234567"));
        step(TPerson_FDM::kMsgSaved);

        QCOMPARE(w.dataModule().state(), TPerson_FDM::State::Browsing);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_person FROM person WHERE national_id = ?"),
                            {QStringLiteral("0071234567")})
                     .toString(),
                 QStringLiteral("مریم کاظمی"));
        // The query after this check relies on concat_ws, which skips NULL but puts a separator
        // before an empty string. A result of the first name alone therefore means that the ten
        // other fields are NULL; one empty string among them would add a "|".
        QVERIFY(gridCodes(w).contains(code)); // the list shows the new person
        // The fields left alone are stored empty, never as their prompts.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT concat_ws('|', fname, tel, fax, email, web, mobil, "
                                           "birthdate, marriagedate, description, address1, city) "
                                           "FROM person WHERE national_id = ?"),
                            {QStringLiteral("0071234567")})
                     .toString(),
                 QStringLiteral("مریم"));

        // The session is read after close, when it must hold the code of the person just added,
        // who is still the current one.
        w.close();
        QCOMPARE(session().SelectedPersonCode, code);
    }

    void promptsArePlaceholders_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("first name") << "DBE_fname"
                                    << "Fist Name";
        QTest::newRow("last name") << "DBE_lname"
                                   << "Last Name";
        QTest::newRow("telephone") << "DBE_tel"
                                   << "Tel";
        QTest::newRow("fax") << "DBE_fax"
                             << "Fax";
        QTest::newRow("email") << "DBE_email"
                               << "Email";
        QTest::newRow("mobile") << "DBE_mobil"
                                << "Mobile";
        QTest::newRow("birth date") << "DBE_birthdate"
                                    << "Birth Date";
        QTest::newRow("legal code") << "DBE_country"
                                    << "کدحقوقی";
    }

    void promptsArePlaceholders()
    {
        QFETCH(QString, box);
        QFETCH(QString, prompt);
        TPerson_F w;
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        auto* edit = test::child<QLineEdit>(&w, box);
        // A prompt held as the text of the box could be saved as data. As a placeholder it leaves
        // both the text and the field value empty.
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edit->placeholderText(), prompt);
        // The object names are "DBE_" plus the field name, so dropping four characters gives the
        // field: DBE_fname becomes fname.
        QVERIFY(w.dataModule().value(edit->objectName().mid(4)).toString().isEmpty());
        QCOMPARE(child<QPlainTextEdit>(w, "DBM_description")->placeholderText(),
                 QStringLiteral("Description"));
        QVERIFY(child<QPlainTextEdit>(w, "DBM_description")->toPlainText().isEmpty());
    }

    // A person added while the list shows a search it does not match stays
    // the current person after Save, and the list shows it, highlighted.
    void savedPersonStaysCurrentInAFilteredList()
    {
        Db::exec(
            QStringLiteral("INSERT INTO person_createtype (code_createtype, name_createtype) VALUES (1, ?) "
                           "ON CONFLICT DO NOTHING"),
            {QStringLiteral("عضویت")});
        // The search below matches two of these three persons. Neither 102 nor the person added
        // later contains "علی", so the added person can be in the list just because it was saved.
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        insertPerson(101, QStringLiteral("علی احمدی"), QStringLiteral("2222222222"));
        insertPerson(102, QStringLiteral("مریم کاظمی"), QStringLiteral("3333333333"));
        TPerson_F w;
        w.show();
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("علی"));
        // Search results come in name order: احمدی stands before رضایی, which here puts the higher
        // code first.
        QCOMPARE(gridCodes(w), (QList<qint64>{101, 100}));

        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        // The code is remembered before Save, so the checks afterwards can tell that the same
        // person stays current and not merely one with the same name.
        const qint64 code = child<QLineEdit>(w, "DBE_code_person")->text().toLongLong();
        typeInto(child<QLineEdit>(w, "DBE_fname"), QStringLiteral("زهرا"));
        typeInto(child<QLineEdit>(w, "DBE_lname"), QStringLiteral("محمدی"));
        typeInto(child<QLineEdit>(w, "DBE_father"), QStringLiteral("حسن"));
        typeInto(child<QLineEdit>(w, "DBE_name_person"), QStringLiteral("زهرا محمدی"));
        typeInto(child<QLineEdit>(w, "DBE_national_id"), QStringLiteral("0079876543"));
        choose(child<QComboBox>(w, "DBLCB_name_CreateType"), 1);
        choose(child<QComboBox>(w, "DBLCB_name_relation"), 0);
        // Cleared just before Save, so that the compare covers the messages of Save alone and not
        // those of filling in the page.
        Prompt::clearShown();
        QTest::mouseClick(child<QPushButton>(w, "BB_Save"), Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgSaved});

        // The detail page shows the saved person ...
        QCOMPARE(child<QLineEdit>(w, "DBE_code_person")->text(), QString::number(code));
        QCOMPARE(child<QLineEdit>(w, "DBE_name_person")->text(), QStringLiteral("زهرا محمدی"));
        QCOMPARE(w.dataModule().value(QStringLiteral("code_person")).toLongLong(), code);
        // ... and the list holds it besides the search's rows, its row highlighted.
        const QList<qint64> listed = gridCodes(w);
        // Compared as sets because the position of the saved row is not what this test is about.
        // The selected row is turned back into a code further down for the same reason.
        QCOMPARE(QSet<qint64>(listed.cbegin(), listed.cend()), (QSet<qint64>{100, 101, code}));
        QCOMPARE(child<QLabel>(w, "lblRecCount")->text(), QStringLiteral("3"));
        QTableView* grid = w.personGrid();
        // Qt keeps the selection and the current index apart. The user sees the first and the
        // keyboard moves from the second, so both must point to the saved person.
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(gridCodes(w).at(selected.first().row()), code);
        QCOMPARE(grid->currentIndex().row(), selected.first().row());

        // The pictures are taken when ZZ_SHOT_DIR is set; without it this block is passed over and
        // the test ends with the same result.
        const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR");
        if (!folder.isEmpty()) {
            w.resize(1060, 600);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.grab().save(folder + QStringLiteral("/person_saved_from_filtered_list_detail.png")));
            child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_List"));
            QVERIFY(w.grab().save(folder + QStringLiteral("/person_saved_from_filtered_list.png")));
        }
    }

    // A database error in a command of the window is shown through Prompt;
    // the list keeps its rows and the window goes on working.
    void aDatabaseErrorIsShownAndTheWindowGoesOn()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        insertPerson(101, QStringLiteral("مریم کاظمی"), QStringLiteral("2222222222"));
        TPerson_F w;
        w.show();
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("علی"));
        QCOMPARE(gridCodes(w), QList<qint64>{100});
        // The list query reads fax, so renaming the column makes the next search fail inside the
        // database while the connection stays usable.
        Db::exec(QStringLiteral("ALTER TABLE person RENAME COLUMN fax TO fax_away"));
        Prompt::clearShown();
        // With search on change left on, setText would already run a failing query and Return a
        // second one. Switched off, the single Return causes the single message that is counted.
        child<QCheckBox>(w, "CB_Search_On_Change")->setChecked(false);
        auto* box = child<QLineEdit>(w, "E_Search_Person");
        box->setText(QStringLiteral("مریم"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY2(Prompt::shown().first().contains(QStringLiteral("fax")),
                 qPrintable(Prompt::shown().first()));
        // The box now says "مریم", yet the row of the last good search stays listed, and so does
        // its count. A failed query must not empty the list.
        QCOMPARE(gridCodes(w), QList<qint64>{100});
        QCOMPARE(child<QLabel>(w, "lblRecCount")->text(), QStringLiteral("1"));
        Db::exec(QStringLiteral("ALTER TABLE person RENAME COLUMN fax_away TO fax"));
        // The text is unchanged, so Return alone has to run the search again. Finding 101 shows
        // that the window recovers once the column is back.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(gridCodes(w), QList<qint64>{101});
    }

    // Add starts the head and workplace searches empty; Edit shows the detail page.
    void addClearsTheSearchesEditShowsTheDetail()
    {
        test::location(7, QStringLiteral("دفتر مرکزی")).store();
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        // init grants the add right alone, and Edit at the end of this test needs ab_edit.
        Db::exec(QStringLiteral("UPDATE person_access SET ab_edit = 1 WHERE code_person = ?"),
                 {session().UserCode});
        TPerson_F w;
        w.show();
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        // Both texts match the start of a stored name, so leftover text or a list still open would
        // be noticed after the second Add.
        typeInto(child<QLineEdit>(w, "E_Search_St_Person"), QStringLiteral("علی ر"));
        typeInto(child<QLineEdit>(w, "E_Search_Name_Location"), QStringLiteral("دفتر"));
        // Cancel leaves the first record; the Add that follows is the one under test, since on the
        // first Add the boxes had nothing to clear.
        QTest::mouseClick(child<QPushButton>(w, "BB_Cancel"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        QVERIFY(child<QLineEdit>(w, "E_Search_St_Person")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w, "E_Search_Name_Location")->text().isEmpty());
        QVERIFY(!child<QTableView>(w, "DBG_PS")->isVisible());
        QVERIFY(!child<QTableView>(w, "DBG_S_Name_Location")->isVisible());
        QTest::mouseClick(child<QPushButton>(w, "BB_Cancel"), Qt::LeftButton);

        auto* tabs = child<QTabWidget>(w, "PC_person");
        // Add had already moved to the detail page. Without going back to the list, the check
        // after Edit would pass even if Edit switched no page.
        tabs->setCurrentWidget(child<QWidget>(w, "TS_List"));
        child<QPushButton>(w, "BB_Edit")->click();
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("TS_Detail"));
        QCOMPARE(w.dataModule().state(), TPerson_FDM::State::Editing);
    }

    // The workplace pop-up opens under its search box with the titles کد / نام;
    // the window's first size shows both search boxes on a 1366x768 screen.
    void workplacePopupAndWindowSize()
    {
        test::location(7, QStringLiteral("دفتر مرکزی")).store();
        test::location(8, QStringLiteral("دفتر شمال")).store();
        TPerson_F w;
        // Checked before show, so this is the size that construction gives: at most 1366 wide and
        // 618 high.
        QVERIFY(w.width() <= 1366 && w.height() <= 768 - 150); // the main window's own bars take the rest
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        // visibleRegion leaves out what parents clip away. If its bounding rectangle equals the
        // box's own, no edge of the box is cut off or scrolled out of view.
        for (const char* name : {"E_Search_St_Person", "E_Search_Name_Location"}) {
            auto* box = child<QLineEdit>(w, name);
            QCOMPARE(box->visibleRegion().boundingRect(), box->rect());
        }
        auto* box = child<QLineEdit>(w, "E_Search_Name_Location");
        typeInto(box, QStringLiteral("دفتر"));
        auto* popup = child<QTableView>(w, "DBG_S_Name_Location");
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->model()->rowCount(), 2);
        // Right under the box, over its whole width.
        const QRect boxRect(box->mapTo(popup->parentWidget(), QPoint(0, 0)), box->size());
        // QRect::bottom is top + height - 1, the last pixel row of the box, so the first row below
        // it is bottom() + 1. The box was mapped into the pop-up's parent first, because
        // geometry() is given in the parent's coordinates.
        QCOMPARE(popup->geometry().top(), boxRect.bottom() + 1);
        QVERIFY(popup->geometry().left() <= boxRect.left() && popup->geometry().right() >= boxRect.right());
        // Hidden columns are skipped, so the titles compared are those that the user sees, in the
        // order of the model.
        QStringList titles;
        for (int c = 0; c < popup->model()->columnCount(); ++c)
            if (!popup->isColumnHidden(c))
                titles << popup->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{QStringLiteral("کد"), QStringLiteral("نام")}));
    }

    // Follows the head search by keyboard from typing to picking, and checks that the pick fills
    // the new person's head fields and its workplace.
    void headSearchAndPick()
    {
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (7, ?)"),
                 {QStringLiteral("دفتر مرکزی")});
        // A household head is a row with relation 0 that names itself: up_code_person is its own
        // code and up_national_id its own number.
        Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, national_id, up_national_id, "
                                "code_relation, up_code_person, code_location, ins_num, active) "
                                "VALUES (200, ?, '1111111111', '1111111111', 0, 200, 7, 'INS-77', 1)"),
                 {QStringLiteral("حسن سرپرست")});
        TPerson_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        auto* box = child<QLineEdit>(w, "E_Search_St_Person");
        auto* grid = child<QTableView>(w, "DBG_PS");
        box->setFocus();
        // keyClicks is enough here because the digits are ASCII. The tenth digit is sent apart, so
        // that the list can be checked on both sides of the limit.
        QTest::keyClicks(box, QStringLiteral("111111111"));
        QVERIFY(!grid->isVisible()); // nine digits: no search yet
        QTest::keyClicks(box, QStringLiteral("1"));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1);
        // Escape hides the list but leaves the ten digits in the box. A blank and a Backspace then
        // restore the same text, and that change alone brings the list back.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!grid->isVisible());
        QTest::keyClicks(box, QStringLiteral(" ")); // a change searches again
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(grid->isVisible());
        // Picking takes two Returns: the first moves the focus from the box into the list, the
        // second takes the current row there.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->isVisible());
        QCOMPARE(child<QLineEdit>(w, "DBE_up_code_person")->text(), QStringLiteral("200"));
        QCOMPARE(child<QLineEdit>(w, "DBE_up_national_id")->text(), QStringLiteral("1111111111"));
        QCOMPARE(child<QLineEdit>(w, "DBE_up_INs_num")->text(), QStringLiteral("INS-77"));
        // The workplace 7 is the head's own. The new person was given none, so it can come just
        // from the pick.
        QCOMPARE(w.dataModule().value(QStringLiteral("code_location")).toInt(), 7);
        QVERIFY(child<QLineEdit>(w, "DBE_up_code_person")->hasFocus());
    }

    // The same keyboard path as in headSearchAndPick, here for the workplace list and with a name
    // that contains a percent sign.
    void workplaceSearchAndPick()
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO service_location (code_location, name_location) VALUES (7, ?), (8, ?)"),
                 {QStringLiteral("دفتر مرکزی"), QStringLiteral("انبار 50%")});
        TPerson_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        auto* box = child<QLineEdit>(w, "E_Search_Name_Location");
        auto* grid = child<QTableView>(w, "DBG_S_Name_Location");
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("0%"));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1); // "%" is searched as a character
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->isVisible());
        // The pick must reach the data record as well as the box, because Save works from the
        // record; the focus goes to the code box afterwards.
        QCOMPARE(w.dataModule().value(QStringLiteral("code_location")).toInt(), 8);
        QCOMPARE(child<QLineEdit>(w, "DBE_code_location")->text(), QStringLiteral("8"));
        QVERIFY(child<QLineEdit>(w, "DBE_code_location")->hasFocus());
    }

    void familyListsNeedTenDigits()
    {
        // Five digits are too few for either family list, and this row has no head number, so both
        // commands below must refuse.
        insertPerson(300, QStringLiteral("کوتاه"), QStringLiteral("12345"));
        TPerson_F w;
        w.dataModule().LoadPerson(300);
        Prompt::clearShown();
        // The two buttons check different numbers, first the person's own and then the head's. The
        // order of the two messages therefore follows the order of the clicks.
        QTest::mouseClick(child<QPushButton>(w, "BB_list_dependen"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "BB_Up_Person"), Qt::LeftButton);
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral("کد ملی صحیح نمی باشد "),
                                               QStringLiteral(" کد ملی سرپرست صحیح نمی باشد ")}));
        QVERIFY(!child<QTableView>(w, "DBG_PS")->isVisible());
    }

    // Changes one field twice, first dropped by Cancel and then stored by Save. It watches the
    // box, its read-only flag, the state and the stored row.
    void editAndCancelThroughTheDetailPage()
    {
        Db::exec(QStringLiteral("UPDATE person_access SET ab_edit = 1 WHERE code_person = 1"));
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (7, ?)"),
                 {QStringLiteral("دفتر مرکزی")});
        Db::exec(
            QStringLiteral("INSERT INTO person (code_person, fname, lname, father, name_person, national_id, "
                           "code_createtype, code_relation, up_code_person, up_national_id, country, "
                           "code_location, active) VALUES (100, ?, ?, ?, ?, '1234567890', 1, 0, 100, "
                           "'1234567890', '4455', 7, 1)"),
            {QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("حسن"),
             QStringLiteral("علی رضایی")});
        TPerson_F w;
        w.show();
        // setText fills the box at once, and Return then runs the search by code.
        child<QLineEdit>(w, "E_Search_Code_Person")->setText(QStringLiteral("100"));
        QTest::keyClick(child<QLineEdit>(w, "E_Search_Code_Person"), Qt::Key_Return);
        QCOMPARE(gridCodes(w), QList<qint64>{100});
        auto* mobile = child<QLineEdit>(w, "DBE_mobil");
        QVERIFY(mobile->isReadOnly()); // browsing

        // Cancel drops the change.
        QTest::mouseClick(child<QPushButton>(w, "BB_Edit"), Qt::LeftButton);
        QCOMPARE(w.dataModule().state(), TPerson_FDM::State::Editing);
        QVERIFY(!mobile->isReadOnly());
        typeInto(mobile, QStringLiteral("09120000000"));
        QTest::mouseClick(child<QPushButton>(w, "BB_Cancel"), Qt::LeftButton);
        // The row was inserted without a mobile number, so Cancel must bring back an empty box and
        // not the number just typed.
        QVERIFY(mobile->text().isEmpty());
        QVERIFY(mobile->isReadOnly());

        // Save stores it.
        QTest::mouseClick(child<QPushButton>(w, "BB_Edit"), Qt::LeftButton);
        typeInto(mobile, QStringLiteral("09121111111"));
        Prompt::clearShown();
        QTest::mouseClick(child<QPushButton>(w, "BB_Save"), Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgSaved});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT mobil FROM person WHERE code_person = 100")).toString(),
                 QStringLiteral("09121111111"));
        // The box is compared as well as the database, because after Save the page must still show
        // the stored value.
        QCOMPARE(mobile->text(), QStringLiteral("09121111111"));
        QCOMPARE(w.dataModule().state(), TPerson_FDM::State::Browsing);
    }

    void claimCentresEditedInPlace()
    {
        Db::exec(QStringLiteral("INSERT INTO sup_ins_center (code_center, name_center) VALUES (5, ?)"),
                 {QStringLiteral("مرکز قدیم")});
        TPerson_F w;
        auto* grid = child<QTableView>(w, "DBG_sup_ins_center");
        QCOMPARE(grid->model()->rowCount(), 0); // not read before the page is shown
        // Changing the page is enough to read the table; the window itself is not shown in this
        // test.
        child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_Tables"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // setData stands for an edit in the cell. The new name is looked up in the database right
        // after it, so the change is stored without a Save button.
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("مرکز نو")));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_center FROM sup_ins_center WHERE code_center = 5"))
                     .toString(),
                 QStringLiteral("مرکز نو"));
    }

    void accessPageTogglesARight()
    {
        // ab_admin opens the access page. ab_add starts at 0, so one toggle must leave 1.
        setRights(true, false);
        TPerson_F w;
        w.resize(1000, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_Access"));
        auto* grid = child<QTableView>(w, "DBG_person_access");
        // The cast is unchecked and relies on the grid holding a QSqlQueryModel or a class derived
        // from it; record() is needed to find the column by name.
        auto* model = static_cast<QSqlQueryModel*>(grid->model());
        const int column = model->record().indexOf(QStringLiteral("ab_add"));
        QVERIFY(column >= 0);
        // The row of user 1 is searched for by its code in the first column, since the order of
        // the access list is not fixed here. It stays -1 when the user is missing.
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == 1)
                row = r;
        QVERIFY(row >= 0);
        // visualRect gives a cell's place inside the viewport, so the cell must be scrolled into
        // view first and the mouse events go to viewport(), not to the grid.
        grid->scrollTo(model->index(row, column));
        const QRect cell = grid->visualRect(model->index(row, column));
        QVERIFY(cell.isValid());
        // A double-click as the mouse makes it: press, release, double-click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // An even number of toggles would end at 0 again, so the value 1 also shows that the click
        // and double-click together did not switch the right twice.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ab_add FROM person_access WHERE code_person = 1")).toInt(),
                 1);
    }

    void languagePageAddsSavesAndCancels()
    {
        // The language page exists for administrators, and the pages are settled while the window
        // is built, so the flag is set first.
        session().IsAdmin = true;
        TPerson_F w;
        auto* grid = child<QTableView>(w, "DBG_person_language");
        auto* model = static_cast<QSqlTableModel*>(grid->model());
        // Two counts are kept because the model also counts a row that is not stored yet, while
        // the query counts stored rows. Add must change just the first, and Cancel must bring both
        // back.
        const int before = model->rowCount();
        auto count = [] {
            return Db::scalar(QStringLiteral("SELECT count(*) FROM person_language")).toInt();
        };
        const int stored = count();

        QTest::mouseClick(child<QPushButton>(w, "BB_Lan_Add"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), before + 1);
        // The old row count is the zero-based index of the row just appended, which is why
        // "before" addresses it here and again after the second Add.
        model->setData(model->index(before, model->fieldIndex(QStringLiteral("code_txt"))), 9001);
        model->setData(model->index(before, model->fieldIndex(QStringLiteral("name_txt"))),
                       QStringLiteral("متن"));
        QTest::mouseClick(child<QPushButton>(w, "BB_Lan_Cancel"), Qt::LeftButton);
        QCOMPARE(count(), stored);
        QCOMPARE(model->rowCount(), before);

        QTest::mouseClick(child<QPushButton>(w, "BB_Lan_Add"), Qt::LeftButton);
        model->setData(model->index(before, model->fieldIndex(QStringLiteral("code_txt"))), 9001);
        model->setData(model->index(before, model->fieldIndex(QStringLiteral("name_txt"))),
                       QStringLiteral("متن"));
        QTest::mouseClick(child<QPushButton>(w, "BB_Lan_Save"), Qt::LeftButton);
        // The test sets the code and the text but no language, so code_lan = 1 in the stored row
        // was filled in by the window.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_txt FROM person_language WHERE code_txt = 9001 AND "
                                           "code_lan = 1"))
                     .toString(),
                 QStringLiteral("متن"));
    }

    void smsDialogGetsTheCurrentPerson()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        TPerson_F w;
        w.show();
        QString shownNumber;
        // SendSms blocks while its dialog is open, so the handler is queued before the call and
        // runs inside the dialog's own event loop. If no modal window is open when it fires, the
        // text stays empty and the compare below fails.
        QTimer::singleShot(0, [&shownNumber] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // The texts of all line edits are joined, so the compare also shows that no other box
            // of the dialog holds anything.
            for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
                shownNumber += e->text();
            // Without this close the dialog would wait for a user and SendSms would not return.
            dialog->close();
        });
        w.SendSms();
        QCOMPARE(shownNumber, QStringLiteral("09124567890"));
    }

    void registrationSettingMustHoldOneRow_data()
    {
        // extraRows counts from the one settings row of a fresh database: 0 keeps it, 1 adds a
        // second and -1 deletes it.
        QTest::addColumn<int>("extraRows");
        QTest::addColumn<bool>("told");
        QTest::newRow("one row") << 0 << false;
        QTest::newRow("two rows") << 1 << true;
        QTest::newRow("no row") << -1 << true;
    }

    void registrationSettingMustHoldOneRow()
    {
        QFETCH(int, extraRows);
        QFETCH(bool, told);
        if (extraRows < 0)
            Db::exec(QStringLiteral("DELETE FROM sup_ins_itm_setting"));
        else if (extraRows > 0)
            Db::exec(QStringLiteral("INSERT INTO sup_ins_itm_setting (limit_date_f, limit_date_t) "
                                    "VALUES ('1400/01/01', '1400/12/29')"));
        // The check runs while the window is built, so the record is cleared before the
        // constructor and not after it.
        Prompt::clearShown();
        TPerson_F w;
        // Comparing the result of contains with "told" covers both directions: the message must be
        // there for zero or two rows and must be absent for one.
        QCOMPARE(Prompt::shown().contains(QStringLiteral("Record Count sup_ins_itm_setting <> 1  ")), told);
    }

    void addEditDeleteNeedTheirRights()
    {
        setRights(true, false); // ab_admin grants neither add nor the others
        TPerson_F w;
        Prompt::clearShown();
        for (const char* button : {"BB_Add", "BB_Edit", "BB_Del"})
            QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
        // Three equal messages, one for each button, show that a refused command neither stops the
        // next one nor opens a record.
        QCOMPARE(Prompt::shown(), QStringList(3, QStringLiteral(" No Permission  ")));
        QCOMPARE(w.dataModule().state(), TPerson_FDM::State::Browsing);
    }

    // The persons that these rows search are stored in search(). The expected codes are listed in
    // ascending order, because the result is sorted before it is compared.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("part of a name") << QStringLiteral("ضای") << QList<qint64>{100};
        QTest::newRow("part of a national id") << QStringLiteral("34567") << QList<qint64>{100};
        // "102" occurs in no name, national id or mobile number of the three persons, so it can be
        // found just through the code.
        QTest::newRow("code") << QStringLiteral("102") << QList<qint64>{102};
        QTest::newRow("quote") << QStringLiteral("O'B") << QList<qint64>{101};
        // Taken as a wildcard, "0%" would find any text with a 0 in it, such as "1000" of person
        // 102 or the number ending in 0 of person 100. Read literally it fits "100%" alone.
        QTest::newRow("percent literal") << QStringLiteral("0%") << QList<qint64>{101};
        // An underscore that matched any character would find "axb" of person 102; the empty
        // result shows that it stands for itself.
        QTest::newRow("underscore literal") << QStringLiteral("a_b") << QList<qint64>{};
        // The stored name has the words the other way round, so the words must be looked for one
        // by one and not as one phrase.
        QTest::newRow("two words any order") << QStringLiteral("رضایی علی") << QList<qint64>{100};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, found);
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        insertPerson(101, QStringLiteral("O'Brien 100%"), QStringLiteral("2222222222"));
        insertPerson(102, QStringLiteral("Mary 1000 axb"), QStringLiteral("3333333333"));
        TPerson_F w;
        auto* box = child<QLineEdit>(w, "E_Search_Person");
        // Nobody presses Return in this test. If search on change were off, typing would leave the
        // list unfiltered.
        QVERIFY(child<QCheckBox>(w, "CB_Search_On_Change")->isChecked());
        typeInto(box, typed);
        QList<qint64> codes = gridCodes(w);
        // The first row of the new list is the current person of the detail page.
        QCOMPARE(child<QLineEdit>(w, "DBE_code_person")->text(),
                 codes.isEmpty() ? QString() : QString::number(codes.first()));
        // Sorted just now, since the check above needs the first code in grid order.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, found);
        QCOMPARE(child<QLabel>(w, "lblRecCount")->text(), QString::number(found.size()));
    }

    void attendanceMode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QString>("label");
        // The expected label joins the code, the name and the time of the fixed clock, 08:00.
        QTest::newRow("one person") << QStringLiteral("1234567890") << 1
                                    << QStringLiteral("100  علی رضایی   08:00  Saved ");
        // Two persons contain "علی". With no single match nothing may be recorded, and the label
        // says so.
        QTest::newRow("two persons") << QStringLiteral("علی") << 0 << QStringLiteral("Not OK Not saved !");
    }

    void attendanceMode()
    {
        QFETCH(QString, typed);
        QFETCH(int, recorded);
        QFETCH(QString, label);
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        insertPerson(101, QStringLiteral("علی احمدی"), QStringLiteral("2222222222"));
        TPerson_F w;
        // With search on change off, the text is judged once, on Return, and not after each typed
        // character.
        child<QCheckBox>(w, "CB_Search_On_Change")->setChecked(false);
        child<QCheckBox>(w, "CB_Add_Record_To_Attndance")->setChecked(true);
        auto* box = child<QLineEdit>(w, "E_Search_Person");
        typeInto(box, typed);
        QVERIFY(!gridCodes(w).isEmpty()); // one word, search on change off: the list stays
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM attendance")).toInt(), recorded);
        QCOMPARE(child<QLabel>(w, "L_Add_Record_To_Attndance")->text(), label);
        // In both cases the box and the list are emptied after Return, so the next entry starts
        // from nothing.
        QVERIFY(box->text().isEmpty());
        QVERIFY(gridCodes(w).isEmpty());
    }

    // Uses three windows one after the other, each in its own block so that it is gone before the
    // next is built. The first stores its layout and size, the second must come up with them, and
    // the third closes at a size that must not replace them.
    void closingKeepsPlacementAndGridLayout()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        // A layout file left from before could already hide the column or set the width, so it is
        // removed at the start and again at the end.
        GridLayoutFile::remove(QStringLiteral("Person"));
        int mobileColumn = 0;
        int nameColumn = 0;
        {
            TPerson_F w;
            const QSqlRecord rec = w.dataModule().Q_person.record();
            mobileColumn = rec.indexOf(QStringLiteral("mobil"));
            nameColumn = rec.indexOf(QStringLiteral("name_person"));
            w.personGrid()->setColumnHidden(mobileColumn, true);
            w.personGrid()->setColumnWidth(nameColumn, 222);
            w.resize(900, 500);
            w.move(30, 40);
            // Closing writes both parts: the grid layout goes to a file and the window size to the
            // user's row in person_setting.
            w.close();
        }
        QVERIFY(QFile::exists(GridLayoutFile::pathFor(QStringLiteral("Person"))));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT form_width FROM person_setting WHERE code_person = 1")).toInt(),
            900);
        {
            TPerson_F w;
            w.show();
            QVERIFY(w.personGrid()->isColumnHidden(mobileColumn));
            QCOMPARE(w.personGrid()->columnWidth(nameColumn), 222);
            QCOMPARE(w.size(), QSize(900, 500));
            w.close();
        }
        {
            TPerson_F w;        // never shown: its size is not bound by the layout
            w.resize(150, 150); // too small to be kept
            w.close();
        }
        // The height is still the 500 of the earlier windows, so closing at 150 by 150 did not
        // overwrite it.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT form_height FROM person_setting WHERE code_person = 1"))
                     .toInt(),
                 500);
        GridLayoutFile::remove(QStringLiteral("Person"));
    }

    void activateListedFromTheMenu_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("activeAfter");
        QTest::newRow("clerk") << false << QStringList{QStringLiteral(" No Permission ")} << 0;
        // The question depends on the direction and on the number of listed persons, which is 2
        // for the search used below.
        QTest::newRow("administrator") << true << QStringList{TPerson_FDM::listedQuestion(true, 2)} << 2;
    }

    void activateListedFromTheMenu()
    {
        QFETCH(bool, admin);
        QFETCH(QStringList, shown);
        QFETCH(int, activeAfter);
        setRights(admin, true);
        // All three start inactive. Person 102 does not match the search and so shows whether the
        // command keeps to the listed persons.
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"), 0);
        insertPerson(101, QStringLiteral("علی احمدی"), QStringLiteral("2222222222"), 0);
        insertPerson(102, QStringLiteral("مریم کاظمی"), QStringLiteral("3333333333"), 0);
        TPerson_F w;
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("علی"));
        QCOMPARE(gridCodes(w).size(), 2);
        auto* menu = child<QMenu>(w, "PM_person");
        QAction* active = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Active"))
                active = a;
        QVERIFY(active);
        Prompt::clearShown();
        // The answer is queued for both data rows because the test does not know here whether a
        // question will come. The clerk is refused first and leaves it unused.
        Prompt::queueAnswers({true});
        active->trigger();
        // Just the first message is compared: the refusal for the clerk or the question for the
        // administrator. Messages after it are left open.
        QCOMPARE(Prompt::shown().mid(0, 1), shown);
        // The bound of 100 keeps the user's own row out of the count.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE active = 1 AND code_person >= 100"))
                .toInt(),
            activeAfter);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT active FROM person WHERE code_person = 102")).toInt(), 0);
        // An answer left in the queue could be taken by a question in a later test. Each ask uses
        // up one, so the loop ends with the queue empty.
        while (Prompt::pendingAnswers() > 0) // the clerk was never asked
            Prompt::ask(QString());
    }

    // The household commands of the list's menu: a head is needed; the
    // windows open with the head's values; activation and deletion work on
    // the whole household and the list follows.
    void householdCommandsFromTheMenu()
    {
        Db::exec(
            QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (7, 'HQ')"));
        // init opened the code tables before workplace 7 existed. Without opening them again the
        // window would not know the name "HQ".
        SessionLookups::instance().openCodeTables();
        // Two households: head 100 with dependant 101, tied by up_code_person and up_national_id,
        // and head 102 alone. All start inactive, so an activation that reached too far would show
        // in 102.
        Db::exec(QStringLiteral(
            "INSERT INTO person (code_person, name_person, national_id, up_national_id, up_code_person, "
            "code_relation, code_location, active) VALUES "
            "(100, 'Head One', '1111111111', '1111111111', 100, 0, 7, 0),"
            "(101, 'Child One', '1111111112', '1111111111', 100, 2, 7, 0),"
            "(102, 'Head Two', '2222222222', '2222222222', 102, 0, 7, 0)"));
        setRights(true, true);
        TPerson_F w;
        auto* household = child<QMenu>(w, "PM_household");
        QCOMPARE(household->title(), QStringLiteral("تغییرات  اطلاعات"));
        // Captions are matched in full, double blanks included, and compared as UTF-8. qFatal does
        // not return, so the lambda needs no value after the loop.
        auto entry = [household](const char* caption) {
            for (QAction* a : household->actions())
                if (a->text() == QString::fromUtf8(caption))
                    return a;
            qFatal("no entry %s", caption);
        };
        // Makes a person current by the search by code and checks that it worked, since the menu
        // commands act on the current person.
        auto showPerson = [&w](qint64 code) {
            w.SearchByCode(QString::number(code));
            QCOMPARE(w.dataModule().value(QStringLiteral("code_person")).toLongLong(), code);
        };

        // A dependant is refused by every command.
        showPerson(101);
        Prompt::clearShown();
        // Both commands must stop at a dependant before opening a window; a window opened here
        // would block the test.
        entry("تغییر محل خدمت سرپرست و خانواده")->trigger();
        entry("تغییر کد ملی سرپرست و خانواده")->trigger();
        QCOMPARE(Prompt::shown(), QStringList(2, PersonHousehold::kNotHead));

        // A head: the workplace window shows its workplace and number.
        showPerson(100);
        // The handler is set before the command because the dialog blocks. It ends with cancel, so
        // the household stays as it is and the command returns.
        const auto seen = test::onModal(this, QStringLiteral("TfrmChngLocation"), [](QWidget* d) {
            QCOMPARE(child<QLabel>(*d, "lblLocation")->text(), QStringLiteral("HQ"));
            QCOMPARE(child<QLabel>(*d, "lblNationalID")->text(), QStringLiteral("1111111111"));
            QTest::mouseClick(child<QPushButton>(*d, "btncancel"), Qt::LeftButton);
        });
        entry("تغییر محل خدمت سرپرست و خانواده")->trigger();
        // The checks inside the handler run just if the dialog opened. Without this line a dialog
        // that never came would go unnoticed.
        QVERIFY(*seen);

        // Activation: the head and its dependant, not the other household;
        // the list keeps the head as its current row.
        w.ShowAllPersons();
        auto* grid = child<QTableView>(w, "DBG_person");
        // The full list runs from the newest code down, so head 100 stands in row 2. mid keeps the
        // rows of the fresh database out of the compare.
        QCOMPARE(gridCodes(w).mid(0, 3), (QList<qint64>{102, 101, 100}));
        grid->setCurrentIndex(grid->model()->index(2, grid->currentIndex().column()));
        QCOMPARE(w.dataModule().value(QStringLiteral("code_person")).toLongLong(), 100);
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        entry("فعال نمودن وضعیت سرپرست و خانواده")->trigger();
        // The last message is compared, because the question for confirmation comes before it in
        // the record.
        QCOMPARE(Prompt::shown().last(), PersonHousehold::kActivated);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(code_person::text, ',' ORDER BY code_person) "
                                           "FROM person WHERE active = 1 AND code_person >= 100"))
                     .toString(),
                 QStringLiteral("100,101"));
        // The list is refreshed by the command, yet person 100 must still be current and in row 2,
        // not the first row of the list.
        QCOMPARE(w.dataModule().value(QStringLiteral("code_person")).toLongLong(), 100);
        QCOMPARE(grid->currentIndex().row(), 2);
        // What the user sees: the highlighted row is the head's.
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(gridCodes(w).at(highlighted.first().row()), 100);

        // Deletion needs ab_del; then the household goes and the list follows.
        Prompt::clearShown();
        // The refusal must be the single message, so the right is checked before anything is
        // asked.
        entry("حذف  سرپرست و خانواده")->trigger();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});
        // The same window refused the command a moment ago. Granting the right in the database is
        // enough, so it is read when the command runs and not when the window opens.
        Db::exec(QStringLiteral("UPDATE person_access SET ab_del = 1 WHERE code_person = ?"),
                 {session().UserCode});
        entry("حذف  سرپرست و خانواده")->trigger();
        QCOMPARE(Prompt::shown().last(), PersonHousehold::kDeleted);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(code_person::text, ',' ORDER BY code_person) "
                                           "FROM person WHERE code_person >= 100"))
                     .toString(),
                 QStringLiteral("102"));
        // The rows are gone from the database; these checks make sure that the list was refreshed
        // too and still holds the other household.
        QVERIFY(!gridCodes(w).contains(100));
        QVERIFY(!gridCodes(w).contains(101));
        QVERIFY(gridCodes(w).contains(102));
    }

    void enterMovesAlongTheDetailPage()
    {
        TPerson_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        const char* chain[] = {"DBE_fname",       "DBE_lname",       "DBE_father",
                               "DBE_name_person", "DBE_national_id", "DBLCB_name_CreateType"};
        // Walks over neighbouring pairs, so the bound is i + 1 and the last name serves just as a
        // target. With six names there are five steps.
        for (int i = 0; i + 1 < int(std::size(chain)); ++i) {
            QWidget* from = child<QWidget>(w, chain[i]);
            // The boxes are still empty here, the national id included, and Return moves on all
            // the same. An empty number is thus let through, while the five digits typed below are
            // refused.
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(chain[i + 1]));
        }
        // A national id of other than ten characters is refused on leaving it.
        auto* nationalId = child<QLineEdit>(w, "DBE_national_id");
        typeInto(nationalId, QStringLiteral("12345"));
        Prompt::clearShown();
        QTest::keyClick(nationalId, Qt::Key_Return);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("تعداد ارقام کد ملی وارد شده درست نمی باشد")});
        // The focus may come back through the event loop after the message, so this compare waits
        // for it and does not look just once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(nationalId));
        typeInto(nationalId, QStringLiteral("0071234567"));
        QTest::keyClick(nationalId, Qt::Key_Return);
        // Still one message: the ten-digit number was accepted and added none.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DBLCB_name_CreateType"));

        // The relation list leads to the insurance number for a head, else to the head search.
        auto* relation = child<QComboBox>(w, "DBLCB_name_relation");
        choose(relation, 0);
        relation->setFocus();
        QTest::keyClick(relation, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DBE_ins_num"));
        // Any relation other than 0 would do for the second half; key 1 is checked first so that a
        // missing entry is reported here.
        const int other = relation->findData(1);
        QVERIFY(other >= 0);
        choose(relation, 1);
        relation->setFocus();
        QTest::keyClick(relation, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Search_St_Person"));
    }

    // Entering the head search while the relation list shows the head makes
    // the person its own head again, with the number typed since.
    void enteringTheHeadSearchMakesAHeadItsOwnHead()
    {
        TPerson_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);
        auto* relation = child<QComboBox>(w, "DBLCB_name_relation");
        // The head is chosen while the number is still empty, so the head field cannot yet hold
        // the number typed next.
        choose(relation, 0);
        QCOMPARE(relation->currentText(), QStringLiteral("سرپرست"));
        // Typed in Persian digits on purpose: the data record must hold the ASCII form 0071234567,
        // which is what the later checks compare.
        typeInto(child<QLineEdit>(w, "DBE_national_id"), QStringLiteral("۰۰۷۱۲۳۴۵۶۷"));
        QCOMPARE(w.dataModule().text(QStringLiteral("national_id")), QStringLiteral("0071234567"));
        // Typing alone did not update the head number. This makes sure that the equal values
        // further down come from entering the search box.
        QVERIFY(child<QLineEdit>(w, "DBE_up_national_id")->text() != QStringLiteral("0071234567"));

        auto* search = child<QLineEdit>(w, "E_Search_St_Person");
        search->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search));
        QCOMPARE(child<QLineEdit>(w, "DBE_up_national_id")->text(), QStringLiteral("0071234567"));
        QCOMPARE(w.dataModule().text(QStringLiteral("up_national_id")), QStringLiteral("0071234567"));
        // Being one's own head takes both fields: the number was checked above, and the head's
        // code must be the person's own code.
        QCOMPARE(w.dataModule().value(QStringLiteral("up_code_person")),
                 w.dataModule().value(QStringLiteral("code_person")));
    }

    void enterAroundTheWorkplace()
    {
        Db::exec(
            QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (7, 'HQ')"));
        // The workplace was added after init had opened the code tables, so they are opened again
        // before the window fills its list from them.
        SessionLookups::instance().openCodeTables();
        TPerson_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(child<QPushButton>(w, "BB_Add"), Qt::LeftButton);

        auto* status = child<QComboBox>(w, "DBLCB_name_Work_Status");
        status->setFocus();
        QTest::keyClick(status, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Search_Name_Location"));

        // The code box takes no typing: a key leads to the company list.
        auto* code = child<QLineEdit>(w, "DBE_code_location");
        // Compared with the text before the key press and not with an empty text, because all that
        // matters is that the digit is not taken in.
        const QString before = code->text();
        code->setFocus();
        QTest::keyClick(code, Qt::Key_5);
        QCOMPARE(code->text(), before);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DBLCB_Name_company"));

        // Enter: to the workplace list while the code is not the list's, else to the company list.
        auto* places = child<QComboBox>(w, "DBLCB_name_location");
        // setText changes the box but picks nothing in the list, so the two disagree and Return
        // has to lead to the list.
        code->setText(QStringLiteral("7"));
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(places));
        // Picking 7 makes the list agree with the box, and the same key now leads on to the
        // company list.
        choose(places, 7);
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DBLCB_Name_company"));
    }

    // The navigator's arrows point the way the rows run: in the right-to-left
    // window "first" sits on the right and points right.
    void navigatorArrowsFollowReadingDirection()
    {
        TPerson_F w;
        w.show();
        child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_Detail"));
        QVERIFY(w.isRightToLeft());
        // Pairs each button with the standard picture that it must carry. In a right-to-left
        // window the way to the first row is to the right, so "first" takes the forward picture
        // and "last" the backward one.
        const struct
        {
            const char* name;
            QStyle::StandardPixmap arrow;
        } steps[] = {{"DBN_First", QStyle::SP_MediaSkipForward},
                     {"DBN_Prior", QStyle::SP_MediaSeekForward},
                     {"DBN_Next", QStyle::SP_MediaSeekBackward},
                     {"DBN_Last", QStyle::SP_MediaSkipBackward}};
        for (const auto& step : steps)
            QVERIFY2(
                test::samePicture(child<QToolButton>(w, step.name)->icon(), test::arrowIcon(&w, step.arrow)),
                step.name);
        // Guards the compare above: if the style drew both end arrows alike, swapped icons would
        // pass it.
        QVERIFY(!test::samePicture(test::arrowIcon(&w, QStyle::SP_MediaSkipForward),
                                   test::arrowIcon(&w, QStyle::SP_MediaSkipBackward)));
        // A widget's own x counts from its parent. Mapping its origin to the window makes the two
        // buttons comparable even if their parents differ.
        auto x = [&w](const char* name) { return child<QToolButton>(w, name)->mapTo(&w, QPoint()).x(); };
        QVERIFY(x("DBN_First") > x("DBN_Last"));
    }

    // Steps through the list with the navigator, reads who added the person, and then checks that
    // editing holds the navigator still while the group dialog fills two fields.
    void navigatorAuditBoxesAndGroup()
    {
        Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, national_id) VALUES "
                                "(77, 'Clerk Seventy', '0000000077')"));
        // generate_series(1, 3) makes persons 101 to 103 with numbers such as 0000000101, added by
        // person 77 and never edited.
        Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, national_id, ins_code_person, "
                                "ins_time, edi_code_person, edi_time) SELECT 100 + g, 'P' || g, "
                                "lpad((100 + g)::text, 10, '0'), 77, '2026-03-21 09:30:00', NULL, NULL "
                                "FROM generate_series(1, 3) g"));
        PersonGroups::addGroup(QStringLiteral("کارمندان"));
        // The 1 is the code of the group just added, the first in a fresh database; the group
        // checks at the end expect the same code.
        PersonGroups::addSubGroup(1, QStringLiteral("رسمی"));
        SessionLookups::instance().openCodeTables();
        TPerson_F w;
        w.show();
        auto* grid = child<QTableView>(w, "DBG_person");
        auto code = [&w] { return w.dataModule().value(QStringLiteral("code_person")).toLongLong(); };
        QCOMPARE(code(), 103); // the newest first

        // From the newest down the list runs 103, 102, 101, 77, 1. The steps below check both
        // ends, one step inwards from each, and a step past the first row.
        QTest::mouseClick(child<QToolButton>(w, "DBN_Last"), Qt::LeftButton);
        QCOMPARE(code(), 1);
        QTest::mouseClick(child<QToolButton>(w, "DBN_Prior"), Qt::LeftButton);
        QCOMPARE(code(), 77);
        QTest::mouseClick(child<QToolButton>(w, "DBN_First"), Qt::LeftButton);
        QCOMPARE(code(), 103);
        QTest::mouseClick(child<QToolButton>(w, "DBN_Prior"), Qt::LeftButton);
        QCOMPARE(code(), 103); // nothing before the first
        QTest::mouseClick(child<QToolButton>(w, "DBN_Next"), Qt::LeftButton);
        QCOMPARE(code(), 102);
        QCOMPARE(grid->currentIndex().row(), 1);

        // Who added the person and when; nobody changed it yet.
        QCOMPARE(child<QLineEdit>(w, "DBE_Ins_opr_name_person")->text(), QStringLiteral("Clerk Seventy"));
        // 21 March 2026 is the first day of the Persian year 1405, so the stored time is shown as
        // 1405/01/01 with the clock time unchanged.
        QCOMPARE(child<QLineEdit>(w, "DBE_ins_time")->text(), QStringLiteral("1405/01/01 09:30:00"));
        QCOMPARE(child<QLineEdit>(w, "DBE_Edit_Opr_Name_Person")->text(), QString());

        Db::exec(QStringLiteral("UPDATE person_access SET ab_edit = 1 WHERE code_person = ?"),
                 {session().UserCode});
        // While the person is changed the navigator stays, and the group
        // button puts the chosen group and sub-group into the person.
        QTest::mouseClick(child<QPushButton>(w, "BB_Edit"), Qt::LeftButton);
        QVERIFY(w.dataModule().isInsertingOrEditing());
        // Moving on would leave the record that is being changed, so the click must do nothing and
        // the code stays 102.
        QTest::mouseClick(child<QToolButton>(w, "DBN_Next"), Qt::LeftButton);
        QCOMPARE(code(), 102);
        // Set before the click because the group window blocks. Return in the sub-group list picks
        // the current row, which gives both group and sub-group.
        const auto seen = test::onModal(this, QStringLiteral("TPerson_Group_F"), [](QWidget* g) {
            auto* subs = child<QTableView>(*g, "DBG_QP_sub_group");
            subs->setFocus();
            QTest::keyClick(subs, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(w, "BB_Person_Group"), Qt::LeftButton);
        QVERIFY(*seen);
        QCOMPARE(w.dataModule().value(QStringLiteral("code_group")).toInt(), 1);
        QCOMPARE(w.dataModule().value(QStringLiteral("code_sub_group")).toInt(), 1);
        // The lists show names although the record holds codes. This works because the code tables
        // were opened again after the groups were added.
        QCOMPARE(child<QComboBox>(w, "DBLCB_name_group")->currentText(), QStringLiteral("کارمندان"));
        QCOMPARE(child<QComboBox>(w, "DBLCB_name_sub_group")->currentText(), QStringLiteral("رسمی"));
    }

    // Stores a picture by a double-click on the frame, and then cancels a second choice to show
    // that nothing more is stored.
    void pictureShownAndStoredByDoubleClick()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        QImage image(40, 50, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // A small JPEG made on the spot keeps the test free of outside files. It lies in the
        // shared application folder, which is removed together with the test object.
        const QString file = m_appFolder.filePath(QStringLiteral("face.jpg"));
        QVERIFY(image.save(file, "JPEG"));
        TPerson_F w;
        w.show();
        w.dataModule().LoadPerson(100);
        child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_Detail"));
        auto* box = child<QLabel>(w, "person_image");
        QVERIFY(box->isHidden()); // no picture yet
        FileDialogs::queueAnswers({file});
        // The picture label is still hidden and can take no click from a user, so the first
        // double-click goes to the frame. Once the picture shows, the second one goes to the label
        // itself.
        QTest::mouseDClick(child<QWidget>(w, "person_image_frame"), Qt::LeftButton);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person_image WHERE code_person = 100")).toInt(),
            1);
        // isHidden tells whether the label itself was hidden, whatever page is shown; isVisible
        // would also depend on its parents.
        QVERIFY(!box->isHidden());
        QVERIFY(!box->pixmap().isNull());
        FileDialogs::queueAnswers({QString()}); // cancelled: nothing more stored
        QTest::mouseDClick(box, Qt::LeftButton);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person_image WHERE code_person = 100")).toInt(),
            1);
        QCOMPARE(FileDialogs::askedCaptions(),
                 QStringList(2, QStringLiteral("انتخاب عکس شخص"))); // the dialog's title reads Persian
        FileDialogs::stopScript();
    }

    // Exports two listed persons of whom one has a mobile number of ten characters, and compares
    // both files in full.
    void contactsFileLeavesOutShortMobiles()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        insertPerson(101, QStringLiteral("مریم کاظمی"), QStringLiteral("2222222222"));
        Db::exec(QStringLiteral("UPDATE person SET mobil = '0912345678', lname = ? WHERE code_person = 101"),
                 {QStringLiteral("کاظمی")}); // ten characters: left out
        // insertPerson sets no last name, and the card needs one for its N line.
        Db::exec(QStringLiteral("UPDATE person SET lname = ? WHERE code_person = 100"),
                 {QStringLiteral("رضایی")});
        TPerson_F w;
        // Both names contain this letter, so both persons are listed. Person 101 can then be
        // missing from the file just because of its number.
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("ی"));
        Shell::startRecording();
        Prompt::queueAnswers({true});
        w.ExportMobileContacts();
        Shell::stopRecording();
        QFile file(m_appFolder.filePath(QStringLiteral("Export/Person/_Contacts_VCF_UTF8.vcf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with the three-byte UTF-8 mark. It is cut off with mid(3) below before
        // the text is compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString expected = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:;علی;رضایی;;\r\nFN:علی "
                                                "رضایی\r\nitem1.TEL;type=pref:09124567890\r\nEND:VCARD\r\n");
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected);
        QFile ansi(m_appFolder.filePath(QStringLiteral("Export/Person/_Contacts_VCF_ANSI.vcf")));
        QVERIFY(ansi.open(QIODevice::ReadOnly));
        // The second file must hold the same cards in Windows-1256. The whole content is compared,
        // so it may not start with a byte mark of its own.
        QCOMPARE(ansi.readAll(), ContactsExport::toWindows1256(expected));
        // Two files are written but the folder is opened once.
        QCOMPARE(Shell::openedFolders().size(), 1);
    }

    void searchReadsALongListPageByPage()
    {
        // Codes 1001 to 2500 get the names "Sara 0001" to "Sara 1500". The padding to four digits
        // makes name order equal to code order, so the expected code of a row can be computed from
        // its number.
        Db::exec(
            QStringLiteral("INSERT INTO person (code_person, name_person, national_id, active) "
                           "SELECT 1000 + g, 'Sara ' || lpad(g::text, 4, '0'), lpad(g::text, 10, '0'), 1 "
                           "FROM generate_series(1, 1500) g"));
        TPerson_F w;
        w.resize(1000, 620);
        w.show();
        auto* grid = child<QTableView>(w, "DBG_person");
        auto* count = child<QLabel>(w, "lblRecCount");
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("Sara"));
        // A search reads 200 rows at a time, so one page is there before any scrolling.
        QCOMPARE(w.dataModule().Q_person.rowCount(), 200);
        // The row count is the whole list's, not the rows read so far.
        QCOMPARE(count->text(), QStringLiteral("1500"));

        // Scrolling to the end reads the next page in the same order; the
        // current row stays.
        const QModelIndex current = grid->model()->index(3, grid->currentIndex().column());
        grid->setCurrentIndex(current);
        scrollToEnd(grid);
        // One scroll to the end adds one page, and the lines below check that the count label and
        // the current row stay as they were.
        QCOMPARE(w.dataModule().Q_person.rowCount(), 400);
        QCOMPARE(count->text(), QStringLiteral("1500"));
        QCOMPARE(grid->currentIndex().row(), 3);
        const QList<qint64> codes = gridCodes(w);
        // Row 0 is code 1001, so row 399, the last of the second page, must be 1400. A page read
        // in another order or with a gap would break this.
        QCOMPARE(codes.at(0), 1001);
        QCOMPARE(codes.at(399), 1400);

        // The end of the list: nothing more to read, nothing read twice.
        for (int page = 0; page < 20 && w.dataModule().Q_person.canFetchMore(); ++page)
            scrollToEnd(grid);
        // From 400 rows it takes six more pages to reach 1500, the last of them half full. The
        // limit of 20 in the loop just stops a list that would never end.
        QCOMPARE(w.dataModule().Q_person.rowCount(), 1500);
        const QList<qint64> everyCode = gridCodes(w);
        // A set drops duplicates. With 1500 rows and 1500 different codes, no page was read twice
        // and none was left out.
        QCOMPARE(QSet<qint64>(everyCode.cbegin(), everyCode.cend()).size(), 1500);
        QCOMPARE(gridCodes(w).last(), 2500);

        // Every person, newest first, a page at a time; then the standard list: the 100 newest.
        const QString everybody = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toString();
        auto* all = child<QCheckBox>(w, "chbAll");
        all->setChecked(true);
        QCOMPARE(child<QLabel>(w, "lblTitr")->text(), QStringLiteral("نمایش همه"));
        QCOMPARE(count->text(), everybody);
        // The list of everybody comes in pages of 500, not the 200 of a search.
        QCOMPARE(w.dataModule().Q_person.rowCount(), 500);
        scrollToEnd(grid);
        QCOMPARE(w.dataModule().Q_person.rowCount(), 1000);
        // This list runs from the newest code down, so row 999 holds 2500 - 999 = 1501.
        QCOMPARE(gridCodes(w).at(999), 1501);
        // Clearing the box returns to the standard list and not to the Sara search, as the count
        // of 100 shows.
        all->setChecked(false);
        QCOMPARE(count->text(), QStringLiteral("100"));
        QCOMPARE(gridCodes(w).first(), 2500);
    }

    // Commands over "the listed persons" act on the whole list, not on the
    // page read so far: 650 listed, read 200 at a time.
    void wholeListCommandsActOnEveryListedPerson()
    {
        // 650 persons need four pages of 200, so a command that used the rows read so far would
        // stop short. The mobiles have eleven characters, long enough for a contact card.
        Db::exec(QStringLiteral(
            "INSERT INTO person (code_person, name_person, fname, lname, national_id, mobil, active) "
            "SELECT 1000 + g, 'Sara ' || lpad(g::text, 4, '0'), 'Sara', lpad(g::text, 4, '0'), "
            "lpad(g::text, 10, '0'), '0912' || lpad(g::text, 7, '0'), 1 FROM generate_series(1, 650) g"));
        // An active person outside the search. It must stay active when the listed ones are
        // switched off.
        test::person(50)
            .name(QStringLiteral("Reza Other"))
            .nationalId(QStringLiteral("5000000000"))
            .active()
            .store();
        setRights(true, true);
        TPerson_F w;
        w.show();
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("Sara"));
        // Makes sure that the list is not fully read; otherwise the commands below would prove
        // nothing about unread rows.
        QVERIFY(w.dataModule().Q_person.rowCount() < 650);
        QCOMPARE(child<QLabel>(w, "lblRecCount")->text(), QStringLiteral("650"));
        auto activeSaras = [] {
            return Db::scalar(
                       QStringLiteral("SELECT count(*) FROM person WHERE code_person > 1000 AND active = 1"))
                .toInt();
        };

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        // The question names 650, the size of the whole list, and the count after it shows that as
        // many rows were changed.
        menuEntry(w, QStringLiteral("DeActive"))->trigger();
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::listedQuestion(false, 650)});
        QVERIFY(Prompt::shown().first().contains(QStringLiteral("650")));
        QCOMPARE(activeSaras(), 0);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT active FROM person WHERE code_person = 50")).toInt(), 1);
        // Each listed person never edited is logged as added, as each post of it always was.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_table_event WHERE description = ?"),
                       {TableEvent::addPersonText(1650, QStringLiteral("Sara 0650"), QStringLiteral("a"))})
                .toInt(),
            1);

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        menuEntry(w, QStringLiteral("Active"))->trigger();
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::listedQuestion(true, 650)});
        QCOMPARE(activeSaras(), 650);

        // The spreadsheet: a title row and 650 persons.
        const QString folder = m_appFolder.filePath(QStringLiteral("Export/Person"));
        // Files from an earlier test would spoil the count of one spreadsheet, so the folder is
        // emptied first and again at the end.
        QDir(folder).removeRecursively();
        // Recording stays on over both exports, because each of them may open the folder when it
        // is done.
        Shell::startRecording();
        menuEntry(w, QStringLiteral("Export To Excel "))->trigger();
        const QStringList files = QDir(folder).entryList({QStringLiteral("Person_*.xlsx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        XlsxReader reader;
        QVERIFY(reader.open(QDir(folder).filePath(files.first())));
        QSet<QString> names;
        int rows = 0;
        // The row counter rises for the title row as well, but only later rows enter the set.
        // Returning true keeps the reader going to the last row.
        QVERIFY(reader.forEachRow(0, [&](const XlsxRow& row) {
            if (rows++ > 0)
                names.insert(row.cells.join(QLatin1Char('|')));
            return true;
        }));
        QCOMPARE(rows, 651);
        // The row count alone could be met by one page written several times. 650 different rows
        // show that the persons are distinct.
        QCOMPARE(names.size(), 650);

        // The contacts files: a card for each of them.
        Prompt::queueAnswers({true});
        menuEntry(w, QStringLiteral("Exprot Mobile Contact"))->trigger();
        Shell::stopRecording();
        QFile cards(QDir(folder).filePath(ContactsExport::kUtf8FileName));
        QVERIFY(cards.open(QIODevice::ReadOnly));
        // Counting the opening lines of the cards gives the number of cards without comparing the
        // whole text.
        QCOMPARE(QString::fromUtf8(cards.readAll()).count(QStringLiteral("BEGIN:VCARD")), 650);
        QDir(folder).removeRecursively();
    }

    void exportToSpreadsheet()
    {
        insertPerson(100, QStringLiteral("علی رضایی"), QStringLiteral("1234567890"));
        TPerson_F w;
        auto* menu = child<QMenu>(w, "PM_person");
        QAction* exportList = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Export To Excel "))
                exportList = a;
        QVERIFY(exportList);
        Shell::startRecording();
        exportList->trigger();
        Shell::stopRecording();
        const QStringList files = QDir(m_appFolder.filePath(QStringLiteral("Export/Person")))
                                      .entryList({QStringLiteral("Person_*.xlsx")}, QDir::Files);
        // The name part after "Person_" is left open by the pattern. Exactly one file can be
        // expected because the other spreadsheet test removes its folder.
        QCOMPARE(files.size(), 1);
        QCOMPARE(Shell::openedFolders().size(), 1);
        QDir(m_appFolder.filePath(QStringLiteral("Export/Person"))).removeRecursively();
    }

    void administratorPages_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("abAdmin");
        QTest::addColumn<int>("pages");
        // Three pages are open to everybody. Either of the two flags alone is enough for the other
        // three, which is why each has its own row.
        QTest::newRow("clerk") << false << false << 3;
        QTest::newRow("ab_admin") << false << true << 6;
        QTest::newRow("IsAdmin") << true << false << 6;
    }

    void administratorPages()
    {
        QFETCH(bool, isAdmin);
        QFETCH(bool, abAdmin);
        QFETCH(int, pages);
        // Both flags are set before the window is built, because its pages are counted right after
        // construction.
        session().IsAdmin = isAdmin;
        setRights(abAdmin, true);
        TPerson_F w;
        auto* tabs = child<QTabWidget>(w, "PC_person");
        QCOMPARE(tabs->count(), pages);
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->widget(i)->objectName();
        QCOMPARE(names.mid(0, 3), (QStringList{"TS_List", "TS_Detail", "TS_Tables"}));
        // Both sides are true or false together, so one line checks that the page is there with
        // six pages and absent with three.
        QCOMPARE(names.contains(QStringLiteral("TS_Access")), pages == 6);
        QCOMPARE(names.contains(QStringLiteral("TS_Language")), pages == 6);
        QCOMPARE(names.contains(QStringLiteral("TS_Setting")), pages == 6);
    }

    // Clicks the name title twice and compares the two orders, then checks that the row numbers
    // moved with their rows and that the bold title follows the sorted column.
    void titleSortAscendingThenDescending()
    {
        insertPerson(100, QStringLiteral("بهرام"), QStringLiteral("1000000001"));
        insertPerson(101, QStringLiteral("آرش"), QStringLiteral("1000000002"));
        insertPerson(102, QStringLiteral("یاسمن"), QStringLiteral("1000000003"));
        insertPerson(103, QStringLiteral("پرویز"), QStringLiteral("1000000004"));
        TPerson_F w;
        w.resize(1200, 700);
        w.show();
        QTableView* grid = w.personGrid();
        const int nameColumn = w.dataModule().Q_person.record().indexOf(QStringLiteral("name_person"));
        QCOMPARE(grid->model()->headerData(nameColumn, Qt::Horizontal).toString(),
                 QStringLiteral("نام و نام خانوادگی"));
        // Kept from before the sort, because the row numbers refer to this first order.
        const QList<qint64> loaded = gridCodes(w);
        // The data set keeps its field names for the exports.
        QCOMPARE(w.dataModule().ExportPersonListModel()->headerData(nameColumn, Qt::Horizontal).toString(),
                 QStringLiteral("name_person"));

        // Persian alphabetical order: آ ب پ ی (the administrator "a"/"admin" row sorts apart).
        test::clickTitle(grid, nameColumn);
        QList<qint64> asc = gridCodes(w);
        // Persons of the fresh database have codes below 100 and are dropped, since their place
        // among the Persian names is not the point here.
        asc.removeIf([](qint64 c) { return c < 100; });
        QCOMPARE(asc, (QList<qint64>{101, 100, 103, 102}));
        QVERIFY(grid->model()->headerData(nameColumn, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

        test::clickTitle(grid, nameColumn);
        QList<qint64> desc = gridCodes(w);
        desc.removeIf([](qint64 c) { return c < 100; });
        QCOMPARE(desc, (QList<qint64>{102, 103, 100, 101}));

        // The row numbers stay with their rows; no query ran again.
        const int codeColumn = w.dataModule().Q_person.record().indexOf(QStringLiteral("code_person"));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            // The row number is no field of the query. Its column comes after the last one, so the
            // field count is its index, while the header shows it first, at visual index 0.
            const int radif = w.dataModule().Q_person.record().count();
            QCOMPARE(grid->model()->headerData(radif, Qt::Horizontal).toString(), QStringLiteral("radif"));
            QCOMPARE(grid->horizontalHeader()->visualIndex(radif), 0);
            // Row numbers start at 1 and list indexes at 0. The row numbered 3 must therefore
            // still hold the code that stood at index 2 when the list was loaded, wherever the
            // sort has put it.
            const int number = grid->model()->index(r, radif).data().toInt();
            QCOMPARE(grid->model()->index(r, codeColumn).data().toLongLong(), loaded.at(number - 1));
        }
        // Another title takes the bold face.
        const int codeTitle = codeColumn;
        test::clickTitle(grid, codeTitle);
        QVERIFY(!grid->model()->headerData(nameColumn, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QVERIFY(grid->model()->headerData(codeTitle, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }

    // Pictures of the list and detail pages for a look at their layout:
    // ZZ_SHOT_DIR=/some/folder runs it.
    void pictures()
    {
        const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR");
        // An ordinary run has no folder to save to, so the test is reported as skipped and not as
        // passed.
        if (folder.isEmpty())
            QSKIP("ZZ_SHOT_DIR not set");
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (7, ?)"),
                 {QStringLiteral("دفتر مرکزی")});
        const QStringList first = {QStringLiteral("علی"),  QStringLiteral("مریم"), QStringLiteral("حسین"),
                                   QStringLiteral("زهرا"), QStringLiteral("رضا"),  QStringLiteral("فاطمه")};
        const QStringList last = {QStringLiteral("رضایی"), QStringLiteral("احمدی"), QStringLiteral("کاظمی"),
                                  QStringLiteral("محمدی"), QStringLiteral("حسینی")};
        for (int i = 0; i < 300; ++i) {
            // Six first names and five last names share no common factor, so 30 different full
            // names come up before the pairs repeat.
            const QString f = first.at(i % first.size());
            const QString l = last.at(i % last.size());
            // The values follow from i. For i = 30 the code is 130, the number 0071234530 and the
            // birth date 1360/07/03. Days stop at 28, so the date is valid in any month, and every
            // seventh person, starting with the first, is inactive.
            Db::exec(
                QStringLiteral("INSERT INTO person (code_person, fname, lname, name_person, national_id, "
                               "up_national_id, mobil, birthdate, code_location, code_relation, active, "
                               "acc_num, description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 7, 0, ?, ?, ?)"),
                {100 + i, f, l, f + QLatin1Char(' ') + l, QStringLiteral("00%1").arg(71234500 + i),
                 QStringLiteral("00%1").arg(71234500 + i), QStringLiteral("0912%1").arg(3000000 + i * 7),
                 QStringLiteral("1360/%1/%2")
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                 i % 7 ? 1 : 0, QStringLiteral("%1").arg(4400000 + i),
                 QStringLiteral("عضو انجمن از سال ۱۳۹۸")});
        }
        TPerson_F w;
        w.resize(1200, 680);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The first row is current and shown on the detail page.
        QCOMPARE(child<QLineEdit>(w, "DBE_code_person")->text(), QStringLiteral("399"));
        // The note has a second box, and it too must show the current person before the pictures
        // are taken.
        QCOMPARE(child<QPlainTextEdit>(w, "DBM_description_2")->toPlainText(),
                 QStringLiteral("عضو انجمن از سال ۱۳۹۸"));
        QVERIFY(w.grab().save(folder + QStringLiteral("/person_list.png")));
        typeInto(child<QLineEdit>(w, "E_Search_Person"), QStringLiteral("رضا"));
        QVERIFY(w.grab().save(folder + QStringLiteral("/person_list_search.png")));
        child<QTabWidget>(w, "PC_person")->setCurrentWidget(child<QWidget>(w, "TS_Detail"));
        QVERIFY(w.grab().save(folder + QStringLiteral("/person_detail.png")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output included below must stay at the
// end, after the class it belongs to.
ZZ_REGISTER_TEST(TestPersonWindow)
#include "TestPersonWindow.moc"
