/*
 * Tests the rights lookup and the users window by running them against a freshly created database
 * and reading the outcome back with SQL. Before a test function or data row runs, init rebuilds
 * the database and session and logs in as the administrator, whose code is 1. Window tests find
 * widgets by object name, click them or call their slots directly, then compare the grid, the
 * accounts object and the tables. Messages are checked through the Prompt log, while answers to
 * questions and handlers for modal dialogs must be set up before the call that triggers them.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <AppSettings.h>
#include <LoginService.h>
#include <PasswordHash.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>
#include <TUsers_F.h>
#include <UserAccounts.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace zz;

namespace {

using zz::test::child;
using zz::test::onModal;
using zz::test::socketServer;

// Used by the password tests as the onModal callback. Both fields get the same text, so a mismatch
// between them can never be the reason a password is refused.
void answerChangePassword(QWidget* w, const QString& password)
{
    child<QLineEdit>(w, QStringLiteral("E_Password"))->setText(password);
    child<QLineEdit>(w, QStringLiteral("E_Password_Reenter"))->setText(password);
    QTest::mouseClick(child<QPushButton>(w, QStringLiteral("BB_Ok")), Qt::LeftButton);
}

// Reads the column directly from the table and not through the window's model, so a test sees what
// was really stored.
QString storedPassword(int code)
{
    return Db::scalar(QStringLiteral("SELECT password FROM users WHERE code_person = ?"), {code}).toString();
}

// Also used to read a single number, not just counts. A NULL result converts to 0, so a sum over
// rights columns that comes out NULL reads as nothing granted.
int count(const QString& sql, const QVariantList& values = {})
{
    return Db::scalar(sql, values).toInt();
}

// Creates the person only, not an account. The users row is inserted separately or made through
// the window, which can then look up the name by code.
void addPerson(int code, const QString& name)
{
    test::person(code).name(name).store();
}

// The cell of a model column in a grid, clicked or typed into as a user would.
QModelIndex cell(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column);
}

// A double-click as the mouse makes it: press, release, double-click, release.
void doubleClick(QTableView* grid, const QModelIndex& index)
{
    // The cell must be scrolled into view first: visualRect gives its place in viewport
    // coordinates, and for a column off screen the centre would lie outside the area that receives
    // the clicks.
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

// The values of one rights row, column by column.
QVariantList rightsRow(const QString& table, int code)
{
    // A table name cannot be a bound parameter, so it is put into the text while the code is
    // bound. SELECT * keeps the table's column order, which lets a test use QSqlRecord::indexOf as
    // an index into this list. A code without a row gives an empty list, and only the first row is
    // read.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 WHERE code_person = ?").arg(table), {code});
    QVariantList values;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
    return values;
}

} // namespace

// Qt Test runs a function once per row of the function with the same name plus _data. The
// temporary directory lives as long as the test object, so files in it carry over from one test to
// the next unless init removes them.
class TestUsersAndRights : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before each test function and each data row, and skips that test if a
    // check in here fails. Tests may therefore reuse the same codes without colliding, and can
    // rely on exactly one account being present at the start.
    void init()
    {
        const QString database = test::TestDatabase::createFresh();
        resetSession();
        PersonNames::clear();
        SessionState& s = session();
        s.AppFolder = m_dir.path() + QStringLiteral("/app/");
        QDir().mkpath(s.AppFolder + QStringLiteral("Config"));
        // The folder is shared by the whole run, so a settings file left behind by an earlier test
        // is removed before the login.
        QFile::remove(AppSettings::filePath());
        s.ServerName = socketServer();
        s.WindowsLogon = true;
        s.DatabaseName = database;
        // Scripting has to start before the login so that a message raised there is recorded. The
        // log is emptied after the login, which lets tests compare Prompt::shown() with exactly
        // the messages they caused themselves.
        Prompt::startScript();
        QVERIFY(CheckUser(QStringLiteral("a"), QStringLiteral("a"))); // the administrator
        Prompt::clearShown();
    }

    // ---- HasRight -------------------------------------------------------------

    void knownTablesMatchTheSchema()
    {
        // Every right the program knows is a yes/no column of its table.
        for (const AccessTable& t : AccessTables()) {
            // LIMIT 0 returns the column description without any rows. The count must be the known
            // rights plus one for code_person, so a column added only to the table fails here just
            // as one added only to the program does.
            QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(t.table));
            const QSqlRecord record = q.record();
            QCOMPARE(record.count(), t.columns.size() + 1);
            QVERIFY(record.indexOf(QStringLiteral("code_person")) >= 0);
            for (const QString& c : t.columns)
                QVERIFY2(record.indexOf(c.toLower()) >= 0, qPrintable(t.table + QLatin1Char('.') + c));
        }
    }

    // Asking for a right when the person has no row in that table has a side effect: HasRight
    // inserts an empty row, shows one message and returns false. The row count staying at 1 after
    // the second call shows that the insert is not repeated.
    void missingRowIsCreatedOnce()
    {
        const QString created =
            QStringLiteral("New User with Code_Person 5 Add \n Login with Admin and set Permission ");
        QVERIFY(!HasRight(QStringLiteral("ab_add"), QStringLiteral("sup_ins_access"), 5));
        QCOMPARE(Prompt::shown(), QStringList{created});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sup_ins_access WHERE code_person = 5")), 1);
        // No right was granted with it.
        QCOMPARE(count(QStringLiteral(
                     "SELECT ab_admin + ab_add + ab_del + ab_edit + ab_print + ab_report + "
                     "ab_del_oth + ab_edit_oth + ab_set_final + ab_set_un_final FROM sup_ins_access "
                     "WHERE code_person = 5")),
                 0);
        // The second attempt reads the empty row: refused, without the message.
        Prompt::clearShown();
        QVERIFY(!HasRight(QStringLiteral("ab_add"), QStringLiteral("sup_ins_access"), 5));
        QVERIFY(Prompt::shown().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sup_ins_access WHERE code_person = 5")), 1);
        // Another module is another row.
        QVERIFY(!HasRight(QStringLiteral("ab_add"), QStringLiteral("person_access"), 5));
        // The log was cleared before the second attempt, which added nothing, so this single
        // message belongs to person_access alone.
        QCOMPARE(Prompt::shown().size(), 1);
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("yes") << QVariant(1) << true;
        QTest::newRow("no") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, allowed);
        // The null case arrives as an invalid QVariant, which carries no type, so a null of type
        // int is bound in its place. The row exists before HasRight is called, which is why no
        // message about a new user is expected below.
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_ImportExcel) VALUES (9, ?)"),
                 {stored.isValid() ? stored : QVariant(QMetaType::fromType<int>())});
        QCOMPARE(HasRight(QStringLiteral("ab_ImportExcel"), QStringLiteral("person_access"), 9), allowed);
        // Names are matched without regard to letter case.
        QCOMPARE(HasRight(QStringLiteral("AB_IMPORTEXCEL"), QStringLiteral("Person_Access"), 9), allowed);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void duplicateRowsRefuse()
    {
        // Two workstations once created the same row before the key guarded it.
        Db::execScript(Db::adoc(),
                       QStringLiteral("ALTER TABLE service_access DROP CONSTRAINT service_access_pkey"));
        // With the primary key dropped, both rows go in. Both grant the right, so a refusal can
        // only come from there being two rows and not from the value stored in them.
        Db::exec(QStringLiteral("INSERT INTO service_access (code_person, ab_add) VALUES (7, 1), (7, 1)"));
        QVERIFY(!HasRight(QStringLiteral("ab_add"), QStringLiteral("service_access"), 7));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(
                                      " RecordCount > 1 For  Table service_access For  Code_Person  7")});
        // HasRight reports the duplicate but neither deletes nor merges the rows.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM service_access WHERE code_person = 7")), 2);
    }

    // Table and column names become part of the statement text, so HasRight must accept only pairs
    // it knows. The rows cover a wrong table, a wrong column and a mismatched pair: ab_set_final
    // is a real right of sup_ins_access, yet it must be refused for person_access, so columns are
    // checked per table.
    void unknownNamesAreRefusedBeforeAnyStatement_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        QTest::newRow("not an access table") << "password"
                                             << "users";
        QTest::newRow("key column") << "code_person"
                                    << "person_access";
        QTest::newRow("right of another table") << "ab_set_final"
                                                << "person_access";
        QTest::newRow("statement in the column") << "ab_add from person_access; drop table users; --"
                                                 << "person_access";
        QTest::newRow("statement in the table") << "ab_add"
                                                << "person_access; drop table users";
        QTest::newRow("caller-id settings") << "ab_admin"
                                            << "callerid_setting";
    }
    void unknownNamesAreRefusedBeforeAnyStatement()
    {
        QFETCH(QString, column);
        QFETCH(QString, table);
        // An unknown name is a programming error and raises an exception, unlike a missing right,
        // which returns false. The users table still holding its one row shows that the appended
        // text was not executed, and the empty log shows that no message was raised.
        QVERIFY_THROWS_EXCEPTION(UnknownRight, HasRight(column, table, 1));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 1);
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The session's administrator flag and the ab_admin column of a module table are separate
    // things. The flag stays true after the update, yet HasRight follows the module row and
    // refuses both rights.
    void administratorStillNeedsTheModuleRight()
    {
        Db::exec(QStringLiteral("UPDATE person_access SET ab_admin = 0, ab_add = 0 WHERE code_person = 1"));
        QVERIFY(session().IsAdmin);
        QVERIFY(!HasRight(QStringLiteral("ab_admin"), QStringLiteral("person_access"), 1));
        QVERIFY(!HasRight(QStringLiteral("ab_add"), QStringLiteral("person_access"), 1));
    }

    // ---- the users window -------------------------------------------------------

    void onlyAdministratorsOpenTheWindow()
    {
        session().IsAdmin = false;
        QObject scope;
        // One handler serves both calls below. Its flag must still be false after the refused call
        // and true after the permitted one, and closing the window keeps the second call from
        // waiting for a user.
        const auto seen = onModal(&scope, QStringLiteral("TUsers_F"), [](QWidget* w) { w->close(); });
        ShowUsersWindow(nullptr);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});
        QVERIFY(!*seen);
        session().IsAdmin = true;
        Prompt::clearShown();
        ShowUsersWindow(nullptr);
        QVERIFY(*seen);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void windowShowsAccountsWithoutPasswords()
    {
        addPerson(2, QStringLiteral("زهرا کریمی"));
        Db::exec(QStringLiteral(
                     "INSERT INTO users (code_person, username, password, ab_admin) VALUES (2, 'zahra', ?, "
                     "0)"),
                 {PasswordHash::hash(QStringLiteral("Zahra#123"))});
        // The window is built after the insert so that it loads both accounts: row 0 is the
        // administrator, row 1 is code 2.
        TUsers_F w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Users"));
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_Users"));
        QCOMPARE(grid->model()->rowCount(), 2);
        // Columns in order: Code, Name, User Name (then the administrator mark).
        QStringList titles;
        for (int visual = 0; visual < grid->model()->columnCount(); ++visual) {
            // The header can show columns in another order than the model holds them, so the
            // titles are collected by visual position and mapped back to the model's column.
            // Hidden columns are left out, as a user would not see them.
            const int logical = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(logical))
                titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Code"), QStringLiteral("Name"),
                                      QStringLiteral("User Name"), QStringLiteral("Admin")}));
        QCOMPARE(cell(grid, 1, UsersModel::Name).data().toString(), QStringLiteral("زهرا کریمی"));
        QCOMPARE(cell(grid, 1, UsersModel::UserName).data().toString(), QStringLiteral("zahra"));
        QCOMPARE(cell(grid, 0, UsersModel::Admin).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell(grid, 1, UsersModel::Admin).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(cell(grid, 1, UsersModel::Code).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // No hash is read into the window at all.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
                    QVERIFY(!cell(grid, r, c).data(role).toString().contains(QStringLiteral("argon2")));
        // Read-only until a row is put in edit.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            QVERIFY(!(cell(grid, 1, c).flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }

    // The default password must be set before saving, because the new account gets it without
    // anyone typing one.
    void addAndSaveWithTheDefaultPassword()
    {
        AppSettings::set(AppSettings::DefaultPassword, QStringLiteral("Welcome#1"));
        addPerson(4, QStringLiteral("رضا احمدی"));
        TUsers_F w;
        w.show();
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_Users"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BB_Add")), Qt::LeftButton);
        QCOMPARE(w.accounts()->state(), UserAccounts::State::Insert);
        const int row = w.accounts()->currentRow();
        // The administrator occupies row 0, so the new row is row 1. Only this row is editable;
        // the check on row 0 guards against opening the whole grid.
        QCOMPARE(row, 1);
        QVERIFY(cell(grid, row, UsersModel::Code).flags() & Qt::ItemIsEditable);
        QVERIFY(!(cell(grid, 0, UsersModel::Code).flags() & Qt::ItemIsEditable));
        QVERIFY(grid->model()->setData(cell(grid, row, UsersModel::Code), 4));
        QVERIFY(grid->model()->setData(cell(grid, row, UsersModel::UserName), QStringLiteral("reza")));
        // The name was never typed. Entering code 4 is enough for the model to show the name of
        // person 4 added above.
        QCOMPARE(cell(grid, row, UsersModel::Name).data().toString(), QStringLiteral("رضا احمدی"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BB_Save")), Qt::LeftButton);
        QCOMPARE(w.accounts()->state(), UserAccounts::State::Browse);
        QCOMPARE(w.accounts()->currentCode(), 4);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM users WHERE code_person = 4 AND username = 'reza' AND "
                                 "ab_admin = 0")),
            1);
        // The column holds a hash, so the password is checked with verify and not by comparing
        // text.
        QVERIFY(PasswordHash::verify(storedPassword(4), QStringLiteral("Welcome#1")));
    }

    void editOnlyChangesTheEditedRow()
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO users (code_person, username, password, ab_admin) VALUES (2, 'old', ?, 0)"),
                 {PasswordHash::hash(QStringLiteral("Keep#pass"))});
        // The stored text itself is kept for comparison. Any other hash written back would be
        // noticed, even one made from the same password.
        const QString hashBefore = storedPassword(2);
        TUsers_F w;
        w.show();
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_Users"));
        // Edit works on the current account, so row 1 has to be selected first. Once editing has
        // begun, moving to another row is refused and the navigator is disabled, which ties the
        // pending values to this row until Save or Cancel.
        QVERIFY(w.accounts()->setCurrentRow(1));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BB_Edit")), Qt::LeftButton);
        QVERIFY(cell(grid, 1, UsersModel::UserName).flags() & Qt::ItemIsEditable);
        QVERIFY(cell(grid, 1, UsersModel::Admin).flags() & Qt::ItemIsUserCheckable);
        // Another row cannot be reached while this one is in edit.
        QVERIFY(!w.accounts()->setCurrentRow(0));
        QVERIFY(!child<QWidget>(&w, QStringLiteral("DBN_Users"))->isEnabled());
        QVERIFY(grid->model()->setData(cell(grid, 1, UsersModel::UserName), QStringLiteral("renamed")));
        QVERIFY(grid->model()->setData(cell(grid, 1, UsersModel::Admin), Qt::Checked, Qt::CheckStateRole));
        w.BB_SaveClick();
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM users WHERE code_person = 2 AND username = 'renamed' "
                                 "AND ab_admin = 1")),
            1);
        QCOMPARE(storedPassword(2), hashBefore); // the hash was not written back
        QCOMPARE(Db::scalar(QStringLiteral("SELECT username FROM users WHERE code_person = 1")).toString(),
                 QStringLiteral("a"));
    }

    // Covers both kinds of pending change. Cancelling an edit restores the old value, and
    // cancelling an insert removes the extra row, so the count goes from 1 to 2 and back to 1. The
    // table is checked at the end to show that neither reached the database.
    void cancelPutsTheRowBack()
    {
        TUsers_F w;
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_Users"));
        w.BB_EditClick();
        grid->model()->setData(cell(grid, 0, UsersModel::UserName), QStringLiteral("changed"));
        w.BB_CancelClick();
        QCOMPARE(cell(grid, 0, UsersModel::UserName).data().toString(), QStringLiteral("a"));
        w.BB_AddClick();
        QCOMPARE(grid->model()->rowCount(), 2);
        w.BB_CancelClick();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(w.accounts()->state(), UserAccounts::State::Browse);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 1);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT username FROM users")).toString(), QStringLiteral("a"));
    }

    void duplicateCodeStaysInEdit()
    {
        TUsers_F w;
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_Users"));
        w.BB_AddClick();
        grid->model()->setData(cell(grid, 1, UsersModel::Code), 1);
        grid->model()->setData(cell(grid, 1, UsersModel::UserName), QStringLiteral("second"));
        // The slot is called directly and not through a mouse click, because Qt does not support
        // exceptions passing through its event delivery. A failed save leaves the window in the
        // Insert state with the typed values, so only the code needs correcting before the second
        // save.
        try {
            w.BB_SaveClick();
            QFAIL("a second account for person 1 was stored");
        } catch (const DbError& e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.sqlState() + QLatin1Char(' ') + e.text()));
        }
        QCOMPARE(w.accounts()->state(), UserAccounts::State::Insert);
        QCOMPARE(cell(grid, 1, UsersModel::UserName).data().toString(), QStringLiteral("second"));
        // Corrected, it goes in.
        grid->model()->setData(cell(grid, 1, UsersModel::Code), 8);
        w.BB_SaveClick();
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM users WHERE code_person = 8 AND username = 'second'")),
            1);
    }

    void deleteAtOnce()
    {
        Db::exec(QStringLiteral("INSERT INTO users (code_person, username) VALUES (2, 'b'), (3, 'c')"));
        TUsers_F w;
        QVERIFY(w.accounts()->setCurrentRow(1));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BB_Del")), Qt::LeftButton);
        QVERIFY(Prompt::shown().isEmpty()); // no question
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users WHERE code_person = 2")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 2);
        // After a delete the following account becomes current: with codes 1, 2 and 3, removing 2
        // leads to 3.
        QCOMPARE(w.accounts()->currentCode(), 3);
        // Delete on a new row only drops the new row.
        w.BB_AddClick();
        // An unsaved row has no record to delete, so this acts like Cancel: the grid goes from 2
        // rows to 3 and back, and the table keeps its 2.
        w.BB_DelClick();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 2);
        QCOMPARE(w.accounts()->rowCount(), 2);
    }

    void navigator()
    {
        Db::exec(
            QStringLiteral("INSERT INTO users (code_person, username) VALUES (2, 'b'), (3, 'c'), (4, 'd')"));
        TUsers_F w;
        w.show();
        // Clicks a navigator button and returns the code that is current afterwards, so each check
        // below continues from where the previous one ended.
        auto click = [&w](const char* name) {
            QTest::mouseClick(child<QToolButton>(&w, QLatin1String(name)), Qt::LeftButton);
            return w.accounts()->currentCode();
        };
        // With codes 1 to 4, Last gives 4 and Next stays there, Prior gives 3, First gives 1 and
        // Prior stays there, and Next gives 2. The ends neither wrap round nor clear the current
        // account. Code 2 is row 1, which the grid's own current index must match.
        QCOMPARE(click("DBN_Users_Last"), 4);
        QCOMPARE(click("DBN_Users_Next"), 4);
        QCOMPARE(click("DBN_Users_Prior"), 3);
        QCOMPARE(click("DBN_Users_First"), 1);
        QCOMPARE(click("DBN_Users_Prior"), 1);
        QCOMPARE(click("DBN_Users_Next"), 2);
        QCOMPARE(child<QTableView>(&w, QStringLiteral("DBG_Users"))->currentIndex().row(), 1);
    }

    // In right-to-left the first/prior arrows point right, next/last left.
    void navigatorArrowsPointTheReadingWay()
    {
        // The expected pictures hold only for a right-to-left application, so this is checked
        // first. SP_MediaSkipForward points right and therefore belongs to First here.
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        TUsers_F w;
        w.show();
        const struct
        {
            const char* name;
            QStyle::StandardPixmap arrow;
        } steps[] = {{"DBN_Users_First", QStyle::SP_MediaSkipForward},
                     {"DBN_Users_Prior", QStyle::SP_MediaSeekForward},
                     {"DBN_Users_Next", QStyle::SP_MediaSeekBackward},
                     {"DBN_Users_Last", QStyle::SP_MediaSkipBackward}};
        // QIcon has no equality operator, so the icons are compared as pictures.
        for (const auto& step : steps)
            QVERIFY2(test::samePicture(child<QToolButton>(&w, QLatin1String(step.name))->icon(),
                                       test::arrowIcon(&w, step.arrow)),
                     step.name);
    }

    // The record buttons show their whole caption beside the icon.
    void recordButtonsShowTheirWholeCaption()
    {
        TUsers_F w;
        w.show();
        // Sizes are final only once the window has been laid out and shown, so measuring waits for
        // that. The result is a list, so a failure points to an entry and not just to a false
        // value.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(test::clippedIconButtons(&w), QStringList());
    }

    void searchEditClearsItself()
    {
        TUsers_F w;
        w.show();
        // Focus events reach a widget only in the active window, so activation must be complete
        // before setFocus. The field clears itself both on gaining and on losing focus, and each
        // case is tested with text in it.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* search = child<QLineEdit>(&w, QStringLiteral("E_Search_User_Name"));
        search->setText(QStringLiteral("left over"));
        search->setFocus();
        QVERIFY(search->text().isEmpty());
        QCOMPARE(search->palette().color(QPalette::Base), QColor(Qt::white));
        QTest::keyClicks(search, QStringLiteral("abc"));
        child<QTableView>(&w, QStringLiteral("DBG_Users"))->setFocus();
        QVERIFY(search->text().isEmpty());
        QCOMPARE(w.accounts()->rowCount(), 1); // no search runs
    }

    // Seven and eight characters sit on either side of the length limit. The five-character
    // password passes only because the rule is switched off for that row.
    void setPassword_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no rule") << false << "short" << true;
        QTest::newRow("rule, 7 characters") << true << "seven77" << false;
        QTest::newRow("rule, 8 characters") << true << "eight888" << true;
    }
    void setPassword()
    {
        QFETCH(bool, rule);
        QFETCH(QString, password);
        QFETCH(bool, stored);
        Db::exec(QStringLiteral("UPDATE main_setting SET complexity_password = ?"), {rule ? 1 : 0});
        addPerson(2, QStringLiteral("مریم"));
        Db::exec(
            QStringLiteral("INSERT INTO users (code_person, username, password) VALUES (2, 'maryam', ?)"),
            {PasswordHash::hash(QStringLiteral("Before#1"))});
        TUsers_F w;
        w.show();
        QVERIFY(w.accounts()->setCurrentRow(1));
        QObject scope;
        const auto seen = onModal(&scope, QStringLiteral("TF_Change_Password"),
                                  [password](QWidget* c) { answerChangePassword(c, password); });
        // The answer and the dialog handler are prepared before the click, because the question
        // and the dialog both run inside it. The true accepts the question; the handler then fills
        // in the dialog.
        Prompt::queueAnswers({true});
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("BB_Password")), Qt::LeftButton);
        QVERIFY(*seen);
        // The question names the person, not the user name, so the administrator can see whose
        // password is about to change.
        QCOMPARE(Prompt::shown().first(), QStringLiteral("  Set Password  ؟  مریم"));
        QCOMPARE(Prompt::lastShown(),
                 stored ? QStringLiteral(" New passwword set successfully ") : LoginTexts::ShortPassword);
        // Exactly one of the two passwords may match afterwards: the new one if it was accepted,
        // the old one if it was refused. A refusal must not leave the account with neither.
        QCOMPARE(PasswordHash::verify(storedPassword(2), password), stored);
        QCOMPARE(PasswordHash::verify(storedPassword(2), QStringLiteral("Before#1")), !stored);
        QCOMPARE(w.accounts()->state(), UserAccounts::State::Browse);
    }

    void setPasswordNeedsCodeAndName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("no code") << 0 << "zero";
        QTest::newRow("blank name") << 5 << "   ";
        QTest::newRow("null name") << 6 << QString();
    }
    void setPasswordNeedsCodeAndName()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // The null name is bound as a null of type QString, so the column really becomes NULL and
        // is tested apart from the name made of blanks.
        Db::exec(QStringLiteral("INSERT INTO users (code_person, username) VALUES (?, ?)"),
                 {code, name.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name)});
        TUsers_F w;
        // The account is found by its code and not by a row number, since code 0 need not come
        // after the administrator's code 1.
        QVERIFY(w.accounts()->locate(code));
        QObject scope;
        const auto seen = onModal(&scope, QStringLiteral("TF_Change_Password"),
                                  [](QWidget* c) { answerChangePassword(c, QStringLiteral("Whatever1")); });
        // The question is answered with yes, so the dialog staying away is due to the missing code
        // or name and not to a refusal by the user.
        Prompt::queueAnswers({true});
        w.BB_PasswordClick();
        // Lets the event loop run briefly, so a dialog opened with a delay would still be caught
        // by the handler.
        QTest::qWait(30);
        QVERIFY(!*seen);
        QCOMPARE(Prompt::shown().size(), 1); // the question only
        QVERIFY(Db::scalar(QStringLiteral("SELECT password IS NULL FROM users WHERE code_person = ?"), {code})
                    .toBool());
    }

    // ---- the rights grids ---------------------------------------------------------

    void rightsToggleChangesOneColumnOnly()
    {
        TUsers_F w;
        w.show();
        auto* pages = child<QTabWidget>(&w, QStringLiteral("PC_Rights"));
        QCOMPARE(pages->count(), AccessTables().size());
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_person_access"));
        QCOMPARE(grid->model()->rowCount(), 1); // the administrator's row
        const QVariantList before = rightsRow(QStringLiteral("person_access"), 1);
        // One index serves three places: the record, the list from rightsRow and the grid column.
        // This works only as long as the grid's model keeps the table's column order.
        const QSqlRecord record = Db::exec(QStringLiteral("SELECT * FROM person_access LIMIT 0")).record();
        const int addColumn = record.indexOf(QStringLiteral("ab_add"));
        QCOMPARE(before.at(addColumn).toInt(), 1);

        // The grid sits on a tab page and must be the visible one, or its cells could not be
        // clicked at their positions.
        pages->setCurrentWidget(child<QWidget>(&w, QStringLiteral("TS_person_access")));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doubleClick(grid, cell(grid, 0, addColumn));
        QVariantList after = rightsRow(QStringLiteral("person_access"), 1);
        QCOMPARE(after.at(addColumn).toInt(), 0);
        // The whole row is compared with a copy in which just this column was changed from 1 to 0,
        // so a toggle that also altered a neighbouring right would fail. The second double-click
        // must restore the original row exactly.
        QVariantList expected = before;
        expected[addColumn] = 0;
        QCOMPARE(after, expected);
        QCOMPARE(cell(grid, 0, addColumn).data(Qt::EditRole).toInt(), 0); // shown from the database
        // Back again.
        doubleClick(grid, cell(grid, 0, addColumn));
        QCOMPARE(rightsRow(QStringLiteral("person_access"), 1), before);
        // Other users' rows are untouched.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person_access")), 1);
    }

    // Account 2 starts without a row in sup_ins_access, so its grid is empty and the button for
    // adding one is enabled. For an account that already has a row the button is disabled, which
    // prevents a second one.
    void rightsFollowTheCurrentAccount()
    {
        Db::exec(QStringLiteral("INSERT INTO users (code_person, username) VALUES (2, 'b')"));
        TUsers_F w;
        w.show();
        auto* grid = child<QTableView>(&w, QStringLiteral("DBG_sup_ins_access"));
        auto* pages = child<QTabWidget>(&w, QStringLiteral("PC_Rights"));
        auto* addRow = child<QPushButton>(&w, QStringLiteral("BB_Add_Access"));
        pages->setCurrentWidget(child<QWidget>(&w, QStringLiteral("TS_sup_ins_access")));
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(!addRow->isEnabled());
        QVERIFY(w.accounts()->setCurrentRow(1));
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(addRow->isEnabled());
        QTest::mouseClick(addRow, Qt::LeftButton);
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(!addRow->isEnabled());
        // HasRight would create a missing row itself and show its message. The empty log therefore
        // proves that the button had already stored the row, with the right not granted.
        QVERIFY(!HasRight(QStringLiteral("ab_set_final"), QStringLiteral("sup_ins_access"), 2));
        QVERIFY(Prompt::shown().isEmpty()); // the row was there: no "New User" message
        // The position is taken from the record of the grid's own model, so it fits the column
        // that is double-clicked next.
        const int column =
            qobject_cast<QSqlQueryModel*>(grid->model())->record().indexOf(QStringLiteral("ab_set_final"));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doubleClick(grid, cell(grid, 0, column));
        QVERIFY(HasRight(QStringLiteral("ab_set_final"), QStringLiteral("sup_ins_access"), 2));
        // A right with a similar name stays refused, which shows that the double-click changed
        // only the intended column.
        QVERIFY(!HasRight(QStringLiteral("ab_set_un_final"), QStringLiteral("sup_ins_access"), 2));
        // The administrator's rights were not touched.
        QCOMPARE(count(QStringLiteral("SELECT ab_set_un_final FROM sup_ins_access WHERE code_person = 1")),
                 1);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the class would have no meta-object code and the program would not link.
ZZ_REGISTER_TEST(TestUsersAndRights)
#include "TestUsersAndRights.moc"
