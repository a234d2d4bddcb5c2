/*
 * Drives the SMS window through its real widgets and then reads PostgreSQL to see what was stored.
 * The tests build their rows with plain SQL, open TSMS_F, find grids, actions and buttons by
 * object name, and act by key press, model edit or click. Questions are answered by the Prompt
 * script, so an answer has to be queued before the action that asks. A grid change is checked in
 * two places: the grid's own state or cell text, and the table behind it.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Database.h>
#include <Prompt.h>
#include <RecordGrid.h>
#include <ScrambleText.h>
#include <SessionState.h>
#include <TSMS_F.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace zz;

// The SMS window: the queue list with the sender's states, and the two grids
// driven by their keys.
class TestSmsWindow : public QObject
{
    Q_OBJECT

    static QString column(QTableView* grid, int row, const QString& title)
    {
        // The title is looked up in the headers, so the tests don't depend on column order. A
        // missing column gives a text that names it, which then shows in the failed comparison.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == title)
                return grid->model()->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(title);
    }

private slots:
    void init()
    {
        // Qt Test runs init before every test function, so the ids and row counts expected below
        // start from a new database.
        test::TestDatabase::createFresh();
        Prompt::startScript();
        session().UserCode = 1;
    }

    void listShowsNewestRowsWithTheirState()
    {
        // The doubled quotes are SQL escapes: the stored message has single quotes around its
        // second word, as the grid check expects.
        Db::exec(QStringLiteral("INSERT INTO sms (sms_num, sms_msg, state, attempts, last_error) VALUES "
                                "('09120000001', 'پیام ''یک''', 'sent', 1, NULL), "
                                "('09120000002', 'دو', 'failed', 8, 'HTTP 500'), "
                                "('09120000003', 'سه', 'queued', 0, NULL)"));
        // 1100 filler rows push the table past the thousand that the list shows.
        Db::exec(QStringLiteral("INSERT INTO sms (sms_num, sms_msg) SELECT '0912', 'old ' || g "
                                "FROM generate_series(1, 1100) g"));
        // The three rows went in first and so have lower ids than the fillers. Adding 2000 lifts
        // them above, with the last inserted one on top.
        Db::exec(QStringLiteral("UPDATE sms SET id = id + 2000 WHERE sms_num <> '0912'"));
        TSMS_F window;
        auto* grid = test::child<QTableView>(&window, QStringLiteral("DBG_SMS"));
        QCOMPARE(column(grid, 0, QStringLiteral("Number")), QStringLiteral("09120000003"));
        QCOMPARE(column(grid, 0, QStringLiteral("وضعیت")), QStringLiteral("در صف"));
        QCOMPARE(column(grid, 1, QStringLiteral("وضعیت")), QStringLiteral("ناموفق"));
        QCOMPARE(column(grid, 1, QStringLiteral("آخرین خطا")), QStringLiteral("HTTP 500"));
        QCOMPARE(column(grid, 2, QStringLiteral("Message")), QStringLiteral("پیام 'یک'"));
        QCOMPARE(column(grid, 2, QStringLiteral("وضعیت")), QStringLiteral("فرستاده شد"));
        // The newest thousand, read a page at a time.
        QVERIFY(grid->model()->rowCount() < 1000);
        // The model loads in pages, so its row count is the full total only after fetching until
        // nothing is left.
        while (grid->model()->canFetchMore({}))
            grid->model()->fetchMore({});
        QCOMPARE(grid->model()->rowCount(), 1000);
    }

    void parameterGridAddsEditsAndDeletesByKeys()
    {
        // Deleting id 1 leaves one row with id 2. The new row must get 3, one above the highest
        // id; a key taken from the row count would be 2 again.
        Db::exec(QStringLiteral("INSERT INTO sms_parameter (id, active) VALUES (1, 0), (2, 0)"));
        Db::exec(QStringLiteral("DELETE FROM sms_parameter WHERE id = 1"));
        TSMS_F window;
        window.show();
        // Without an active window focusWidget() gives null and the cell editor below can't be
        // found.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        test::child<QTabWidget>(&window, QStringLiteral("PageControl1"))->setCurrentIndex(2);
        auto* grid = test::child<RecordGrid>(&window, QStringLiteral("DBG_sms_parameter"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(grid->state(), RecordGrid::State::Insert);
        // The new row is at index 1, after the stored one, and starts with the field's own name as
        // its text.
        QCOMPARE(grid->cellText(1, QStringLiteral("name_sms_company")), QStringLiteral("name_sms_company"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The quotes in the value must reach the table unchanged.
        test::typeText(editor, QStringLiteral("https://gw.example/send?a='b'"));
        QTest::keyClick(grid, Qt::Key_F8);
        QCOMPARE(grid->state(), RecordGrid::State::Browse);
        QSqlQuery row =
            Db::exec(QStringLiteral("SELECT id, active, sms_host, sms_password FROM sms_parameter "
                                    "ORDER BY id DESC LIMIT 1"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 3);
        // Neither active nor the password was typed: the new row gets 1 and a one-character text
        // by itself.
        QCOMPARE(row.value(1).toInt(), 1);
        QCOMPARE(row.value(2).toString(), QStringLiteral("https://gw.example/send?a='b'"));
        QCOMPARE(row.value(3).toString().size(), 1);
        QCOMPARE(grid->currentKey(), 3);

        // Add then Cancel stores nothing; Del removes the current row without a question.
        QTest::keyClick(grid, Qt::Key_F5);
        QTest::keyClick(grid, Qt::Key_F9);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sms_parameter")).toInt(), 2);
        QCOMPARE(grid->currentKey(), 3);
        // F6 deletes the current row, key 3, and leaves the row with id 2.
        QTest::keyClick(grid, Qt::Key_F6);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sms_parameter")).toInt(), 1);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void activeAsksAndDoubleClickToggles()
    {
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms, active) VALUES (4, 'x', 0)"));
        TSMS_F window;
        auto* grid = test::child<RecordGrid>(&window, QStringLiteral("DBG_SMS_Title"));
        // The first answer is No, so the question appears once and the cell stays 0.
        Prompt::queueAnswers({false});
        test::child<QAction>(grid, QStringLiteral("MN_DBG_SMS_Title_Active"))->trigger();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" Actiev SMS Title  ? ")});
        QCOMPARE(grid->cellText(0, QStringLiteral("active")), QStringLiteral("0"));
        Prompt::queueAnswers({true});
        test::child<QAction>(grid, QStringLiteral("MN_DBG_SMS_Title_Active"))->trigger();
        QCOMPARE(grid->cellText(0, QStringLiteral("active")), QStringLiteral("1"));
        // No answer is queued for this call: it turns 1 back to 0, and the table is read to show
        // that the change was stored.
        grid->toggleActive();
        QCOMPARE(Db::scalar(QStringLiteral("SELECT active FROM sms_title WHERE code_sms = 4")).toInt(), 0);
    }

    void aBadSendingTimeIsRefused()
    {
        TSMS_F window;
        auto* grid = test::child<RecordGrid>(&window, QStringLiteral("DBG_SMS_Title"));
        grid->add();
        // The table is empty, so the added row is at index 0. Column 4 is the field read back as
        // etime below.
        grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("25:00"));
        QVERIFY(!grid->save());
        // A refused save keeps the row in Insert, so the same row can be corrected and saved
        // again.
        QCOMPARE(grid->state(), RecordGrid::State::Insert);
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("25:00")));
        grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("21:00"));
        QVERIFY(grid->save());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT etime FROM sms_title WHERE code_sms = 1")).toString(),
                 QStringLiteral("21:00"));
    }

    // An edited row is posted when the grid leaves it, with its own values.
    void leavingAnEditedRowPostsIt()
    {
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms) VALUES (1, 'یک'), (2, 'دو')"));
        TSMS_F window;
        auto* grid = test::child<RecordGrid>(&window, QStringLiteral("DBG_SMS_Title"));
        grid->setCurrentIndex(grid->model()->index(0, 1));
        grid->editRow();
        grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("نوبت 'فردا'"));
        // Moving to the second row is what posts the first. QTRY_COMPARE keeps the event loop
        // running in case the post comes after this call returns.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTRY_COMPARE(grid->state(), RecordGrid::State::Browse);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_sms FROM sms_title WHERE code_sms = 1")).toString(),
                 QStringLiteral("نوبت 'فردا'"));
        // The second row keeps its name, so the post used the edited row and not the one that had
        // just become current.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT name_sms FROM sms_title WHERE code_sms = 2")).toString(),
                 QStringLiteral("دو"));
    }

    void passwordIsStoredScrambled()
    {
        Db::exec(QStringLiteral("INSERT INTO sms_parameter (id, active, sms_password) VALUES (1, 1, '*')"));
        TSMS_F window;
        window.show();
        // The answer and the dialog handler must be in place before the click, because the dialog
        // is modal and is filled in while the click is still being handled.
        Prompt::queueAnswers({true});
        const auto seen = test::onModal(this, QStringLiteral("TF_Change_Password"), [](QWidget* w) {
            test::typeText(test::child<QLineEdit>(w, QStringLiteral("E_Password")), QStringLiteral("s3cr3t"));
            test::typeText(test::child<QLineEdit>(w, QStringLiteral("E_Password_Reenter")),
                           QStringLiteral("s3cr3t"));
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("BB_Ok")), Qt::LeftButton);
        });
        QTest::mouseClick(test::child<QPushButton>(&window, QStringLiteral("BB_SMS_Password")),
                          Qt::LeftButton);
        // Tells that the handler really met the dialog.
        QVERIFY(*seen);
        QCOMPARE(Prompt::shown().first(), QStringLiteral(" Change Password  ؟ "));
        const QString stored =
            Db::scalar(QStringLiteral("SELECT sms_password FROM sms_parameter")).toString();
        // The stored text is unscrambled and compared with what was typed, so the test doesn't fix
        // the scrambled form.
        QCOMPARE(ScrambleText(stored, kUnscramble), QStringLiteral("s3cr3t"));
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
ZZ_REGISTER_TEST(TestSmsWindow)
#include "TestSmsWindow.moc"
