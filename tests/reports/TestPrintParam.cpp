/*
 * Tests the window that prints a result grid, from the choice of columns to the finished preview.
 * Most tests put a small model in a table view, hand that grid to the window, tick columns and
 * press OK, then read the prompts and the recorded report output. The placement arithmetic is
 * tested apart from the window by calling PrintLayout directly. Session and prompts are reset and
 * recording is started before each test, so a record count of one means this test's own preview.
 */
#include "ReportTestSupport.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <PrintLayout.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <TfrmPrint.h>
#include <TfrmPrintParam.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using namespace zz::test;

Q_DECLARE_METATYPE(QList<int>)

namespace {

// A result grid like the builder's: columns with the given widths.
struct ResultGrid
{
    // Declared before the view, so it is destroyed after it; setModel() does not take ownership of
    // the model.
    QStandardItemModel model;
    QTableView grid;
    explicit ResultGrid(const QList<int>& widths, int rows = 3)
    {
        model.setColumnCount(widths.size());
        model.setRowCount(rows);
        for (int c = 0; c < widths.size(); ++c) {
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("ستون %1").arg(c + 1));
            // Cell texts count from 1, so the cell at row index 3 and column index 2 holds "r4c3".
            for (int r = 0; r < rows; ++r)
                model.setData(model.index(r, c), QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1));
        }
        // Must come before the widths are set: the header has no sections until it has a model,
        // and a width for a missing section is ignored.
        grid.setModel(&model);
        for (int c = 0; c < widths.size(); ++c)
            grid.setColumnWidth(c, widths.at(c));
    }
};

} // namespace

class TestPrintParam : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        resetSession();
        // A fixed day, which the window is expected to offer as its report date.
        session().TodayDate = QStringLiteral("1403/04/05");
        Prompt::clearShown();
        ReportOutput::startRecording(m_out.path());
    }
    void cleanup() { ReportOutput::stopRecording(); }

    void widthRule_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("refusal");
        // The limit is on the sum of the widths, and the limit itself still fits: 700 + 700 = 1400
        // passes in portrait and 1401 is refused. Landscape allows 2100.
        QTest::newRow("portrait 1400") << QList<int>{700, 700} << false << QString();
        QTest::newRow("portrait 1401") << QList<int>{700, 701} << false << PrintLayout::kPaperTooShort;
        QTest::newRow("landscape 2100") << QList<int>{1400, 700} << true << QString();
        QTest::newRow("landscape 2101") << QList<int>{1400, 701} << true << PrintLayout::kPaperTooShort;
        QTest::newRow("no column") << QList<int>{} << false << QString();
        // Round brackets make 25 entries of 10 each; braces would make the two entries 25 and 10.
        // The sum is only 250, so this row and the next test the number of columns and not the
        // width.
        QTest::newRow("25 columns") << QList<int>(25, 10) << false << QString();
        QTest::newRow("26 columns") << QList<int>(26, 10) << false << PrintLayout::kTooManyColumns;
    }
    // Through the window: tick every column, choose the orientation, OK.
    void widthRule()
    {
        QFETCH(QList<int>, widths);
        QFETCH(bool, landscape);
        QFETCH(QString, refusal);
        // Declared before the window, so the grid outlives the window that was given a pointer to
        // it.
        ResultGrid result(widths);
        TfrmPrintParam w;
        w.setSource(TfrmPrintParam::kReportDynamic, &result.grid);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QLineEdit>(&w, "medtDate")->text(), QStringLiteral("1403/04/05"));
        QVERIFY(child<QRadioButton>(&w, "rbtPortiate")->isChecked());
        auto* fields = child<QListWidget>(&w, "clbFieldName");
        QCOMPARE(fields->count(), widths.size());
        for (int i = 0; i < fields->count(); ++i)
            fields->item(i)->setCheckState(Qt::Checked);
        // Portrait was just checked to be the preset, so only landscape has to be chosen.
        if (landscape)
            child<QRadioButton>(&w, "rbtLandScape")->setChecked(true);
        child<QPushButton>(&w, "btnOK")->click();
        if (refusal.isEmpty()) {
            QVERIFY(Prompt::shown().isEmpty());
            QCOMPARE(ReportOutput::records().size(), 1);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        } else {
            // A refusal prints nothing and puts the focus back on the column list, where the
            // choice can be changed.
            QCOMPARE(Prompt::lastShown(), refusal);
            QVERIFY(ReportOutput::records().isEmpty());
            QVERIFY(fields->hasFocus());
        }
    }

    // Columns run right to left from the row number, 2 units apart; the last
    // placed one has a left border; unused slots are reset.
    void layout_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("lefts");
        // Each left edge is the previous one minus the width minus 2. Portrait starts at the row
        // number, 708: 708 - 100 - 2 = 606, then 606 - 50 - 2 = 554. Landscape starts at 1037 and
        // gives 935, 883 and 851.
        QTest::newRow("portrait") << false << QList<int>{100, 50} << QList<int>{606, 554};
        QTest::newRow("landscape") << true << QList<int>{100, 50, 30} << QList<int>{935, 883, 851};
        QTest::newRow("none") << false << QList<int>{} << QList<int>{};
    }
    void layout()
    {
        QFETCH(bool, landscape);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, lefts);
        QList<PrintLayout::Column> columns;
        // Only the widths differ, since caption and field have no part in the placement.
        for (int w : widths)
            columns << PrintLayout::Column{QStringLiteral("c"), QStringLiteral("f"), w};
        const PrintLayout::Layout l = PrintLayout::layOut(columns, landscape);
        QCOMPARE(l.places.rowNo, landscape ? 1037 : 708);
        QCOMPARE(l.places.title, landscape ? 339 : 8);
        // Goes through all slots, not just the filled ones, because the unused ones must be reset
        // too.
        for (int n = 0; n < PrintLayout::kSlots; ++n) {
            const PrintLayout::Slot& s = l.columnSlots.at(n);
            QCOMPARE(s.printed, n < lefts.size());
            // With no columns the right side is -1, so no slot may have the border.
            QCOMPARE(s.leftBorder, n == lefts.size() - 1);
            if (n < lefts.size()) {
                QCOMPARE(s.left, lefts.at(n));
                QCOMPARE(s.width, widths.at(n));
            } else {
                QCOMPARE(s.width, PrintLayout::kResetWidth);
                QVERIFY(s.caption.isEmpty() && s.field.isEmpty());
            }
        }
    }

    // The preview shows the ticked columns' captions and values, the row
    // numbers, the date, the title and the row count.
    void printedTable()
    {
        // Four rows, so that the expected row count differs from the number of columns and "r4c3"
        // proves that the last row is printed.
        ResultGrid result({120, 120, 120}, 4);
        TfrmPrintParam w;
        w.setSource(TfrmPrintParam::kReportDynamic, &result.grid);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* fields = child<QListWidget>(&w, "clbFieldName");
        fields->item(0)->setCheckState(Qt::Checked);
        // The middle column is left unticked; its caption and its cells must be missing from the
        // output below.
        fields->item(2)->setCheckState(Qt::Checked);
        typeText(child<QLineEdit>(&w, "edtTitle"), QStringLiteral("فهرست آزمایشی"));
        // Calls the handler directly, and its result tells whether the report was accepted.
        QVERIFY(w.OK());
        const QString text = pdfText(ReportOutput::records().value(0).pdf);
        QVERIFY2(text.contains(QStringLiteral("ستون 1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ستون 3")));
        QVERIFY(!text.contains(QStringLiteral("ستون 2")));
        QVERIFY2(text.contains(QStringLiteral("r4c3")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("r1c1")));
        QVERIFY(!text.contains(QStringLiteral("r1c2")));
        QVERIFY(text.contains(QStringLiteral("تاريخ گزارش:")));
        QVERIFY(text.contains(QStringLiteral("عنوان:")));
        QVERIFY(text.contains(QStringLiteral("فهرست آزمایشی")));
        QVERIFY(text.contains(QStringLiteral("1403/04/05")));
        // The text is compared with its spaces removed, and the colon between the label and the 4
        // may be missing.
        QVERIFY(squeezed(text).contains(QRegularExpression(QStringLiteral("تعدادكل:?4"))));
        // Compares addresses: the print window works on the grid's own model, not on a copy.
        QCOMPARE(PrintReportWindow().dataSet(), &result.model);
    }

    // Without the mode the window offers no column, and OK previews the row numbers only.
    void withoutModeNothingIsOffered()
    {
        ResultGrid result({100});
        TfrmPrintParam w;
        // The grid does have a column, so the empty list comes from the mode text alone.
        w.setSource(QStringLiteral("other"), &result.grid);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QListWidget>(&w, "clbFieldName")->count(), 0);
        QVERIFY(w.OK());
        QCOMPARE(ReportOutput::records().size(), 1);
    }

    void enterMovesAlong()
    {
        // No source is set here; the focus chain must work with an empty column list.
        TfrmPrintParam w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* fields = child<QListWidget>(&w, "clbFieldName");
        QVERIFY(fields->hasFocus());
        QTest::keyClick(fields, Qt::Key_Return);
        QVERIFY(child<QLineEdit>(&w, "medtDate")->hasFocus());
        // Sent to whichever widget has the focus, as a real key press would be. The check before
        // it has made sure which one that is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(child<QLineEdit>(&w, "edtTitle")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(child<QRadioButton>(&w, "rbtPortiate")->hasFocus());
        // Return on the orientation button ends the chain: it acts as OK and produces the one
        // preview.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ReportOutput::records().size(), 1);
    }

private:
    // Receives the recorded output of the whole class and is deleted with the test object.
    QTemporaryDir m_out;
};

ZZ_REGISTER_TEST(TestPrintParam)
#include "TestPrintParam.moc"
