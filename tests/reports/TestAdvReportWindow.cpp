/*
 * Drives the report builder window through its widgets against a real database, and checks the
 * generated statement, the result rows, the prompts and the recorded PDF output. The database is
 * seeded once and shared, while each test gets a new window and cleared recorders. A typical test
 * opens a report, ticks columns, chooses conditions and then runs it; openReport has to come first
 * because it fills the lists that tick and choose work on. The seeded rows must survive every
 * test, since later ones compare exact person codes.
 */
#include "ReportFixture.h"
#include "ReportTestSupport.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Prompt.h>
#include <ReportRunner.h>
#include <ResultRows.h>
#include <SessionState.h>
#include <Shell.h>
#include <TfrmAdvReport.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zz;
using namespace zz::test;
using namespace zz::test::reports;

namespace {

// Gives the first row with exactly this text, or -1 when there is none.
int rowOf(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

QStringList texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads column 0 as numbers, so the code column has to be the first one ticked; a cell that is not
// a number would come out as 0.
QList<int> firstColumn(QAbstractItemModel* model)
{
    QList<int> out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toInt();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init and cleanup
// around each. The helpers at the end sit under plain private so that they are not taken for
// tests.
class TestAdvReportWindow : public QObject
{
    Q_OBJECT
private slots:
    // Adds two reports to the shared three: 9004, at list row 3, reads a table that does not
    // exist, and 9005, at row 4, tries to delete persons.
    void initTestCase()
    {
        TestDatabase::createFresh();
        createDefinitions();
        Db::exec(QStringLiteral("INSERT INTO tbl_RPTS (RPT_ID, TOP_RPT_ID, RPT_TITLE, SOURCE_TYPE, LAST_SQL) "
                                "VALUES (9004, ?, 'ت خراب', 1, 'FROM no_such_table')"),
                 {kGroup});
        // The broken report needs a column to tick; without one RunReport would stop at the column
        // prompt and never reach the server.
        detail(9004, 1, 1, QStringLiteral("x"), QStringLiteral("x"), 1, 0, 0);
        // A statement report whose stored text writes.
        Db::exec(QStringLiteral("INSERT INTO tbl_RPTS (RPT_ID, TOP_RPT_ID, RPT_TITLE, SOURCE_TYPE, LAST_SQL) "
                                "VALUES (9005, ?, 'ث حذف', 2, 'DELETE FROM person RETURNING code_person')"),
                 {kGroup});
        detail(9005, 1, 1, QStringLiteral("code_person"), QStringLiteral("کد"), 1, 0, 0);
    }

    // The recorders start before the window exists, so nothing it prompts, opens or prints goes
    // unrecorded.
    void init()
    {
        resetSession();
        // AppFolder ends with a slash; excelExport expects its file under Export/Report directly
        // below this folder.
        session().AppFolder = m_data.path() + QLatin1Char('/');
        session().UserCode = 1;
        // Drops the prompts of the previous test, which could otherwise satisfy a check on
        // lastShown.
        Prompt::clearShown();
        Shell::startRecording();
        ReportOutput::startRecording(m_out.path());
        m_window = new TfrmAdvReport;
        m_window->show();
        m_window->activateWindow();
        // hasFocus is true only in the active window, so the focus checks have to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The window goes first, while the recorders are still on. Qt Test calls this after a failed
    // test too, so the next one starts with a new window.
    void cleanup()
    {
        delete m_window;
        ReportOutput::stopRecording();
        Shell::stopRecording();
    }

    // The group box's lookup lists the group's reports; statement reports are yellow.
    void groupLookupListsReports()
    {
        auto* group = child<QLineEdit>(m_window, "edtTopPRT");
        QVERIFY(group->hasFocus());
        // The handler is set up before the key press because the lookup is modal: the dialog is
        // served while the key click is still in progress.
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            typeText(grid, QStringLiteral("آزمون"));
            // Waits until the typed text has narrowed the grid to one row; an earlier Return could
            // pick another group.
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(group, Qt::Key_PageDown);
        // Without this check a lookup that never opened would go unnoticed, as the checks in the
        // handler would simply not run.
        QVERIFY(*seen);
        QCOMPARE(group->text(), QStringLiteral("آزمون"));
        QCOMPARE(child<QLineEdit>(m_window, "edtTopPRTID")->text(), QString::number(kGroup));
        auto* grid = child<QTableView>(m_window, "dbgRPTS");
        QAbstractItemModel* reports = grid->model();
        // Three reports from createDefinitions and two from initTestCase.
        QCOMPARE(reports->rowCount(), 5);
        QCOMPARE(reports->index(0, 1).data().toString(), QStringLiteral("الف اعضا"));
        QCOMPARE(reports->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        // Row 2 is kStatementReport, the first one with source type 2.
        QCOMPARE(reports->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 121));
        // the first report is loaded
        QCOMPARE(texts(child<QListWidget>(m_window, "chlstFieldFName")),
                 QStringList({QStringLiteral("کد"), QStringLiteral("نام"), QStringLiteral("محل خدمت")}));
        // Ordered by AD_ID: the code has 1 and the location 2, although the location was inserted
        // first.
        QCOMPARE(texts(child<QListWidget>(m_window, "LstFSort")),
                 QStringList({QStringLiteral("کد"), QStringLiteral("محل")}));
        // One Backspace empties the whole box and the id box with it, rather than removing a
        // single letter.
        QTest::keyClick(group, Qt::Key_Backspace);
        QVERIFY(group->text().isEmpty());
        QVERIFY(child<QLineEdit>(m_window, "edtTopPRTID")->text().isEmpty());
    }

    // Enter in the group box picks the group too, then moves on to its reports.
    void enterInGroupBoxPicksAndMovesToReports()
    {
        auto* group = child<QLineEdit>(m_window, "edtTopPRT");
        QVERIFY(group->hasFocus());
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            typeText(grid, QStringLiteral("آزمون"));
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(group, Qt::Key_Return);
        QVERIFY(*seen);
        QCOMPARE(child<QLineEdit>(m_window, "edtTopPRTID")->text(), QString::number(kGroup));
        // The window's own focusWidget is compared, which holds even if the window has not become
        // active again after the dialog closed.
        QCOMPARE(m_window->focusWidget(), child<QTableView>(m_window, "dbgRPTS"));
    }

    // Return on an untouched date box must prompt, keep the condition panel open and add no title
    // line. Once a date is typed, the same key accepts it and closes the panel.
    void untouchedDateBoxIsRefused()
    {
        openReport(0);
        choose(QStringLiteral("از تاریخ"));
        auto* date = child<QLineEdit>(m_window, "medtDate");
        QVERIFY(date->isVisible());
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(Prompt::lastShown(), QStringLiteral("مفدار وارد نمایید"));
        QVERIFY(child<QFrame>(m_window, "pnlCondition")->isVisible());
        QCOMPARE(child<QListWidget>(m_window, "lstTitle")->count(), 0);

        // The century comes from the box: typing 02/05/01 gives 1402/05/01.
        QTest::keyClicks(date, QStringLiteral("02/05/01"));
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(!child<QFrame>(m_window, "pnlCondition")->isVisible());
        // The leading blank belongs to the title line of a date condition; the text kind has none,
        // and the list kind puts its blank before the colon.
        QCOMPARE(texts(child<QListWidget>(m_window, "lstTitle")),
                 QStringList({QStringLiteral(" از تاریخ: 1402/05/01")}));
    }

    // Only ticks made through the "all" box are dropped this way. Columns ticked one by one stay,
    // which the preview test relies on when it ticks before choosing a condition.
    void choosingAConditionUnticksAllColumns()
    {
        openReport(0);
        auto* all = child<QCheckBox>(m_window, "chbAll");
        auto* fields = child<QListWidget>(m_window, "chlstFieldFName");
        all->setChecked(true);
        QCOMPARE(fields->item(2)->checkState(), Qt::Checked);
        choose(QStringLiteral("فعال"));
        QVERIFY(!all->isChecked());
        for (int i = 0; i < fields->count(); ++i)
            QCOMPARE(fields->item(i)->checkState(), Qt::Unchecked);
    }

    // The missing column is caught before any query runs, so the result model still has no
    // columns, and the focus goes to the list where the user has to act.
    void noTickedColumnRunsNothing()
    {
        openReport(0);
        QVERIFY(!m_window->RunReport());
        QCOMPARE(Prompt::lastShown(), kChooseColumns);
        QVERIFY(child<QListWidget>(m_window, "chlstFieldFName")->hasFocus());
        QCOMPARE(m_window->result()->columnCount(), 0);
    }

    // A typed quote is searched as text; the preview without a template of the
    // report is the bare report over the result, with the title.
    void previewWithConditionAndBareReport()
    {
        openReport(0);
        tick({0, 1});
        choose(QStringLiteral("نام خانوادگی"));
        auto* name = child<QLineEdit>(m_window, "edtCntName");
        QVERIFY(!name->isReadOnly());
        typeText(name, QStringLiteral("O'Br"));
        // Return in the value box accepts the condition, as a click on btnAdd does in other tests.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(texts(child<QListWidget>(m_window, "lstTitle")),
                 QStringList({QStringLiteral("نام خانوادگی: O'Br")}));
        child<QPushButton>(m_window, "BB_Print")->click();
        screenShot(QStringLiteral("report-builder.png"));
        // Only 103 has a last name starting with O'Br. The quote has to reach the server as part
        // of the value, or the statement would break.
        QCOMPARE(firstColumn(m_window->result()), QList<int>{103});
        // The header shows the column's caption, whereas the template further down addresses the
        // same column by its field name, name_person.
        QCOMPARE(m_window->result()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام"));
        QCOMPARE(ReportOutput::records().size(), 1);
        // DB_All_fields in the source marks the bare report, which lists whatever columns the
        // result has.
        QVERIFY(ReportOutput::records().first().source.contains(QStringLiteral("DB_All_fields")));
        const QString text = pdfText(ReportOutput::records().first().pdf);
        QVERIFY2(text.contains(QStringLiteral("Sean O'Brien")), qPrintable(text));
        // The title line (a Latin run inside Persian text comes out of the PDF in its own place).
        const QString titleLine = text.section(QLatin1Char('\n'), 0, 0);
        // The two parts are looked for separately because their order in the extracted line is not
        // that of the title.
        QVERIFY2(titleLine.contains(QStringLiteral("نام خانوادگی")) &&
                     titleLine.contains(QStringLiteral("O'Br")),
                 qPrintable(titleLine));

        // With a template of its own the report uses it.
        const QString path = TfrmAdvReport::templatePath(kPersonsReport);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<p>گزارش ویژه {{Mem_Title}}</p>{{#DB_All}}<p>{{name_person}}</p>{{/DB_All}}")
                    .toUtf8());
        // Closing writes out the buffered text before PrintReport reads the file.
        f.close();
        m_window->PrintReport();
        // Records add up within a test, so the second print is the last one, not the first.
        const QString own = pdfText(ReportOutput::records().last().pdf);
        QVERIFY2(own.contains(QStringLiteral("گزارش ویژه")), qPrintable(own));
        QVERIFY(own.contains(QStringLiteral("Sean O'Brien")));
        // The file would outlive this window and replace the bare report in later tests of
        // kPersonsReport.
        QFile::remove(path);
    }

    // The editor must get the same path where PrintReport looks for a report's own template, or a
    // saved design would not be used.
    void designOpensTheEditorOnTheTemplatePath()
    {
        openReport(0);
        tick({1});
        m_window->DesignReport();
        QCOMPARE(ReportOutput::records().size(), 1);
        QCOMPARE(ReportOutput::records().first().mode, int(kReportDesign));
        QCOMPARE(ReportOutput::records().first().designPath, TfrmAdvReport::templatePath(kPersonsReport));
    }

    // "همه" adds a title line and no condition.
    void listConditionAllItems()
    {
        openReport(0);
        tick({0});
        choose(QStringLiteral("محل خدمت"));
        QVERIFY(child<QFrame>(m_window, "pnlLst")->isVisible());
        // Adding with an empty pick list only prompts; the condition stays open for the next step.
        child<QPushButton>(m_window, "btnAdd")->click();
        QCOMPARE(Prompt::lastShown(), kPickFromList);
        child<QCheckBox>(m_window, "chbAllItem")->setChecked(true);
        QCOMPARE(texts(child<QListWidget>(m_window, "lstCntName")),
                 QStringList({QStringLiteral("همه موارد")}));
        child<QPushButton>(m_window, "btnAdd")->click();
        QCOMPARE(texts(child<QListWidget>(m_window, "lstTitle")),
                 QStringList({QStringLiteral("محل خدمت :همه موارد")}));
        QVERIFY(m_window->RunReport());
        // No value is bound, because the report's own restriction on workplace 119 is literal text
        // in the statement.
        QCOMPARE(m_window->lastStatement().values, QVariantList());
        // The blanks around IN matter: the join in this report's FROM clause contains the letters
        // IN too.
        QVERIFY(!m_window->lastStatement().sql.contains(QStringLiteral(" IN ")));
    }

    void listConditionPickedItems()
    {
        openReport(0);
        tick({0});
        choose(QStringLiteral("محل خدمت"));
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            typeText(grid, QStringLiteral("مرکز"));
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        child<QPushButton>(m_window, "btnSearch")->click();
        QVERIFY(*seen);
        // The id list holds what the parameter's query returns as id, here code_location 1 for the
        // picked name.
        QCOMPARE(texts(child<QListWidget>(m_window, "lstCntID")), QStringList({QStringLiteral("1")}));
        child<QPushButton>(m_window, "btnAdd")->click();
        QVERIFY(m_window->RunReport());
        // Persons 101 and 103 work at location 1; 102 and 104 are at location 2.
        QCOMPARE(firstColumn(m_window->result()), (QList<int>{101, 103}));
    }

    // Giving a condition back removes its piece and its title line.
    void removingAConditionRemovesItsPiece()
    {
        openReport(0);
        tick({0});
        choose(QStringLiteral("کد عضو"));
        typeText(child<QLineEdit>(m_window, "edtCntName"), QStringLiteral("101"));
        child<QPushButton>(m_window, "btnAdd")->click();
        choose(QStringLiteral("فعال"));
        // The ticked box becomes the bound value 1, which is checked after the code condition is
        // gone.
        child<QCheckBox>(m_window, "chbCnt")->setChecked(true);
        child<QPushButton>(m_window, "btnAdd")->click();
        QCOMPARE(m_window->conditionPieces().size(), 2);

        auto* selected = child<QListWidget>(m_window, "lstSelectCnt");
        selected->setCurrentRow(0);
        child<QPushButton>(m_window, "btnDeSelect")->click();
        QCOMPARE(texts(selected), QStringList({QStringLiteral("فعال")}));
        QVERIFY(rowOf(child<QListWidget>(m_window, "lstFCnt"), QStringLiteral("کد عضو")) >= 0);
        // One line remains, the empty one of the active condition; the line with code 101 has gone
        // with its condition.
        QCOMPARE(texts(child<QListWidget>(m_window, "lstTitle")), QStringList({QString()}));
        QVERIFY(m_window->RunReport());
        QCOMPARE(m_window->lastStatement().values, QVariantList({1}));
        // the active persons outside workplace 119 (the seeded administrator among them)
        QCOMPARE(firstColumn(m_window->result()), (QList<int>{1, 101, 102, 103}));

        // This button gives back all chosen conditions at once, so the next run binds nothing.
        child<QPushButton>(m_window, "BitBtn5")->click();
        QCOMPARE(selected->count(), 0);
        QVERIFY(m_window->RunReport());
        QVERIFY(m_window->lastStatement().values.isEmpty());
    }

    void sortOrderButtons()
    {
        openReport(0);
        tick({0});
        auto* sort = child<QListWidget>(m_window, "LstFSort");
        sort->setCurrentRow(1);
        child<QPushButton>(m_window, "btnUP")->click();
        QCOMPARE(texts(sort), QStringList({QStringLiteral("محل"), QStringLiteral("کد")}));
        // The selection moves along with the key, so btnDown below acts on the same key and
        // restores the first order.
        QCOMPARE(sort->currentRow(), 0);
        QVERIFY(m_window->RunReport());
        // The comparison is exact, including the double blanks and the line break between the
        // keys.
        QVERIFY(m_window->lastStatement().sql.endsWith(
            QStringLiteral(" Order  by    l.name_location,\np.code_person")));
        child<QPushButton>(m_window, "btnDown")->click();
        QCOMPARE(texts(sort), QStringList({QStringLiteral("کد"), QStringLiteral("محل")}));
    }

    void showSqlShowsTheStatementOnce()
    {
        openReport(0);
        tick({0});
        choose(QStringLiteral("کد عضو"));
        typeText(child<QLineEdit>(m_window, "edtCntName"), QStringLiteral("102"));
        child<QPushButton>(m_window, "btnAdd")->click();
        m_window->ShowSQL();
        // The shown statement has the value written in as a quoted literal, ready to read, while
        // lastStatement keeps values apart from the SQL.
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("p.code_person = '102'")));
        // Cleared so that the check below sees only what the second run shows.
        Prompt::clearShown();
        QVERIFY(m_window->RunReport());
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The first report is run to fill the model. The second fails on the server, and the user must
    // keep the earlier rows and see the server's message.
    void failingStatementKeepsTheRows()
    {
        openReport(0);
        tick({0});
        QVERIFY(m_window->RunReport());
        const int rows = m_window->result()->rowCount();
        openReport(3);
        tick({0});
        QVERIFY(!m_window->RunReport());
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("no_such_table")));
        QCOMPARE(m_window->result()->rowCount(), rows);
    }

    // A stored statement runs in a read-only transaction: one that writes is
    // refused by the server and changes nothing.
    void storedStatementCannotWrite()
    {
        const int persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt();
        // With no persons the delete would change nothing, and the equal counts at the end would
        // prove nothing.
        QVERIFY(persons > 0);
        openReport(0);
        tick({0});
        QVERIFY(m_window->RunReport());
        const int rows = m_window->result()->rowCount();
        openReport(4);
        tick({0});
        QVERIFY(!m_window->RunReport());
        QVERIFY2(Prompt::lastShown().contains(QStringLiteral("read-only transaction")),
                 qPrintable(Prompt::lastShown()));
        // Counted over the test's own connection, so it shows what is really stored.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt(), persons);
        // The next report runs as before.
        openReport(0);
        tick({0});
        QVERIFY(m_window->RunReport());
        QCOMPARE(m_window->result()->rowCount(), rows);
    }

    // A report's rows are read on a worker thread with a connection of its
    // own: the window's timers keep firing while the server works, the rows
    // and their field names arrive, a failure comes back as DbError, and no
    // connection is left behind.
    void rowsAreReadWhileTheWindowIsServed()
    {
        // The ticker runs in this thread and can fire only if ReadRowsInBackground keeps handling
        // events while it waits for the worker.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();
        // The sleep adds a single row to the join, so the result stays at n = 1, 2, 3 but takes at
        // least 0.4 seconds.
        const ResultRows rows = ReadRowsInBackground(
            QStringLiteral("SELECT n AS code_person FROM generate_series(1, ?) n, pg_sleep(0.4)"), {3});
        // A 20 ms timer could fire about 20 times in 0.4 seconds; asking for 5 leaves room for a
        // slow machine.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(rows.fields.fieldName(0), QStringLiteral("code_person"));
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows.at(2).at(0).toInt(), 3);

        // Stays empty if nothing is thrown, so a delete that went through fails the comparison
        // below.
        QString state;
        try {
            ReadRowsInBackground(QStringLiteral("DELETE FROM person"), {});
        } catch (const DbError& e) {
            state = e.sqlState();
        }
        QCOMPARE(state, QStringLiteral("25006")); // read-only transaction
        // Checked after one successful and one failed read, so both ways out must remove their
        // connection.
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith(QLatin1String("REPORT_ROWS")), qPrintable(name));
    }

    void excelExport()
    {
        openReport(0);
        tick({0, 1});
        // No RunReport call is needed first; the returned path is that of the written file.
        const QString path = m_window->ExportToExcel();
        QVERIFY(QFile::exists(path));
        QVERIFY(path.startsWith(m_data.path() + QStringLiteral("/Export/Report/rpt")));
        QCOMPARE(Shell::openedFolders().size(), 1);
    }

    // The print parameters offer the builder's result columns once a result exists.
    void printParametersGetTheResultColumns()
    {
        openReport(0);
        // Starts at -1 to tell a dialog that offers no columns, 0, from a handler that never ran.
        int offered = -1;
        auto seen = onModal(this, QStringLiteral("TfrmPrintParam"), [&offered](QWidget* w) {
            offered = child<QListWidget>(w, "clbFieldName")->count();
            // The handler must close the dialog itself, because OpenPrintParam returns only after
            // that.
            child<QPushButton>(w, "btnCancel1")->click();
        });
        m_window->OpenPrintParam();
        QVERIFY(*seen);
        QCOMPARE(offered, 0);

        tick({0, 1, 2});
        QVERIFY(m_window->RunReport());
        QStringList captions;
        seen = onModal(this, QStringLiteral("TfrmPrintParam"), [&captions](QWidget* w) {
            captions = texts(child<QListWidget>(w, "clbFieldName"));
            child<QPushButton>(w, "btnCancel1")->click();
        });
        m_window->OpenPrintParam();
        QVERIFY(*seen);
        QCOMPARE(captions,
                 QStringList({QStringLiteral("کد"), QStringLiteral("نام"), QStringLiteral("محل خدمت")}));
    }

private:
    // Sets the group directly instead of going through the lookup dialog. The row counts from 0 in
    // the group's list, so 3 is the broken report and 4 the deleting one.
    void openReport(int row)
    {
        m_window->setGroup(QString::number(kGroup), QStringLiteral("آزمون"));
        m_window->selectReport(row);
    }
    // Finds the condition by its title, so tests do not depend on its place in the list; btnSelect
    // then works on the current row.
    void choose(const QString& title)
    {
        auto* offered = child<QListWidget>(m_window, "lstFCnt");
        const int row = rowOf(offered, title);
        QVERIFY2(row >= 0, qPrintable(title));
        offered->setCurrentRow(row);
        child<QPushButton>(m_window, "btnSelect")->click();
    }
    // Only adds ticks and clears none. The rows must exist, since item gives null beyond the end
    // of the list.
    void tick(const QList<int>& rows)
    {
        auto* fields = child<QListWidget>(m_window, "chlstFieldFName");
        for (int r : rows)
            fields->item(r)->setCheckState(Qt::Checked);
    }

    // Both folders last as long as the test object, so files written by one test are still there
    // for the next.
    QTemporaryDir m_data;
    QTemporaryDir m_out;
    // Owned here from init to cleanup; no other code in this class deletes it.
    TfrmAdvReport* m_window = nullptr;
};

// The class has Q_OBJECT in a .cpp file, so its moc output must be included below, after the class
// definition.
ZZ_REGISTER_TEST(TestAdvReportWindow)
#include "TestAdvReportWindow.moc"
