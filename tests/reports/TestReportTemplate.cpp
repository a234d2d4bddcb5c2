/*
 * Follows a report template from its text to the finished PDF, one stage at a time.
 * ReportTemplate::fromText() splits the text into parts, ReportRenderer fills in the tags, and two
 * HTML helpers mirror right-to-left tables and cut a long table into slices; these stages are
 * compared as exact strings. ReportDocument does the layout, either straight into a PDF or into
 * recorded pages that are saved later, and is checked by reading the text back from the PDF. Most
 * tests share the data of persons() and sample(), whose values the expected strings repeat.
 */
#include "ReportTestSupport.h"
#include "TestRegistry.h"

#include <ReportDocument.h>
#include <ReportTemplate.h>
#include <SessionState.h>

#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// The second name contains markup characters so that the escaping of tags can be seen, and the
// amounts are grouped texts whose sum is 2,000,000. Changing a value here changes the expectations
// in tags_data().
ReportDataSet persons()
{
    ReportDataSet set;
    set.name = QStringLiteral("DB_All");
    set.fields = {QStringLiteral("name_person"), QStringLiteral("m_price")};
    set.captions = {QStringLiteral("نام"), QStringLiteral("مبلغ")};
    set.numeric = {false, true};
    set.rows = {{QStringLiteral("زهرا کاظمی"), QStringLiteral("1,250,000")},
                {QStringLiteral("پرویز <b>&"), QStringLiteral("750,000")}};
    return set;
}

ReportData sample()
{
    ReportData data;
    data.dataSets << persons();
    data.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("فهرست اعضا"));
    return data;
}

} // namespace

class TestReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    // OrgTitle is set in the session only and is not in sample(), so a template that shows it must
    // have taken it from the session. The PDF test looks for the same title on its first page.
    void init()
    {
        resetSession();
        session().OrgTitle = QStringLiteral("صندوق رفاه");
    }

    void tags_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named text") << "[{{Mem_Title}}]"
                                    << "[فهرست اعضا]";
        QTest::newRow("session text") << "[{{OrgTitle}}]"
                                      << "[صندوق رفاه]";
        // _row counts from 1. The double braces escape the value, so "<b>&" becomes
        // "&lt;b&gt;&amp;", and the last semicolon is the template's own.
        QTest::newRow("section per row with number") << "{{#DB_All}}{{_row}}:{{name_person}};{{/DB_All}}"
                                                     << "1:زهرا کاظمی;2:پرویز &lt;b&gt;&amp;;";
        QTest::newRow("raw tag is not escaped") << "{{#DB_All}}{{{name_person}}}|{{/DB_All}}"
                                                << "زهرا کاظمی|پرویز <b>&|";
        QTest::newRow("count") << "{{DB_All_count}}"
                               << "2";
        // The cells are texts with separators: 1,250,000 and 750,000 have to be read as numbers,
        // added and grouped again.
        QTest::newRow("sum of an amount field") << "{{DB_All_sum.m_price}}"
                                                << "2,000,000";
        QTest::newRow("captions") << "{{#DB_All_fields}}{{caption}}/{{/DB_All_fields}}"
                                  << "نام/مبلغ/";
        // Sections nest: _cells runs over the cells of the current row and the dot stands for the
        // cell itself. The angle brackets around it are template text and stay as they are, while
        // those inside the name are escaped.
        QTest::newRow("cells of a row") << "{{#DB_All}}{{#_cells}}<{{.}}>{{/_cells}}{{/DB_All}}"
                                        << "<زهرا کاظمی><1,250,000><پرویز &lt;b&gt;&amp;><750,000>";
        // A tag without a value is no error: tags() also requires ok() to be true for this row.
        QTest::newRow("unknown tag is empty") << "[{{M_Tarikh}}]"
                                              << "[]";
        QTest::newRow("empty section of an unknown data set") << "[{{#DB_Other}}x{{/DB_Other}}]"
                                                              << "[]";
    }
    void tags()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        ReportRenderer r(ReportTemplate::fromText(body), sample());
        // Checked before the body, so that a template that fails to parse shows its error text and
        // not just a differing string.
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.body(), expected);
    }

    void mirroredTables_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // A cell moves together with its attributes, here a=1, while the order of the rows and the
        // line break between them stay.
        QTest::newRow("rtl table")
            << "<table dir=\"rtl\"><tr><th>1</th><th>2</th></tr>\n<tr><td a=1>x</td><td>y</td></tr></table>"
            << "<table dir=\"rtl\"><tr><th>2</th><th>1</th></tr>\n<tr><td>y</td><td a=1>x</td></tr></table>";
        QTest::newRow("ltr table kept") << "<table><tr><td>1</td><td>2</td></tr></table>"
                                        << "<table><tr><td>1</td><td>2</td></tr></table>";
        // The dir attribute is recognised in capitals and without quotes, and rows inside a thead
        // are mirrored too.
        QTest::newRow("text around kept")
            << "<p>a</p><TABLE DIR=rtl><thead><tr><td>1</td><td>2</td></tr></thead></TABLE><p>b</p>"
            << "<p>a</p><TABLE DIR=rtl><thead><tr><td>2</td><td>1</td></tr></thead></TABLE><p>b</p>";
        // Each table is handled by itself; a search from the first start tag to the last end tag
        // would take both for one.
        QTest::newRow("two tables") << "<table dir=\"rtl\"><tr><td>1</td><td>2</td></tr></table><table "
                                       "dir=\"rtl\"><tr><td>3</td><td>4</td></tr></table>"
                                    << "<table dir=\"rtl\"><tr><td>2</td><td>1</td></tr></table><table "
                                       "dir=\"rtl\"><tr><td>4</td><td>3</td></tr></table>";
        // Only the innermost table is mirrored: 1 and 2 change places, but the cell with 3 stays
        // second in the outer row although that table is right-to-left as well.
        QTest::newRow("table in a cell: the inner one")
            << "<table dir=\"rtl\"><tr><td><table dir=\"rtl\"><tr><td>1</td><td>2</td></tr></table></td>"
               "<td>3</td></tr></table>"
            << "<table dir=\"rtl\"><tr><td><table dir=\"rtl\"><tr><td>2</td><td>1</td></tr></table></td>"
               "<td>3</td></tr></table>";
        // (a report's table of a few thousand rows is one long text)
        QString longTable = QStringLiteral("<table dir=\"rtl\">");
        QString longMirrored = longTable;
        for (int i = 0; i < 3000; ++i) {
            // arg(i) replaces both %1 marks, so row 7 reads 7 and then the label with 7, and the
            // expected text has the same two cells swapped.
            longTable += QStringLiteral("<tr><td>%1</td><td>نفر %1</td></tr>\n").arg(i);
            longMirrored += QStringLiteral("<tr><td>نفر %1</td><td>%1</td></tr>\n").arg(i);
        }
        QTest::newRow("long table") << longTable + "</table>" << longMirrored + "</table>";
    }
    void mirroredTables()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(MirrorRightToLeftTables(html), expected);
    }

    // The comment markers cut the text into header, body and footer, and the markers themselves
    // appear in none of them. The body is rendered once, giving "B2" for two rows, while header
    // and footer take the page and the page count with each call: header(2, 5) gives "H2/5".
    void partsAndOrientation()
    {
        const ReportTemplate t = ReportTemplate::fromText(
            QStringLiteral("<!-- zz:orientation landscape -->\n<!-- zz:header -->H{{page}}/{{pages}}"
                           "<!-- zz:body -->B{{DB_All_count}}<!-- zz:footer -->F{{Mem_Title}}"));
        QVERIFY(t.landscape());
        ReportRenderer r(t, sample());
        QVERIFY(r.ok());
        QCOMPARE(r.body(), QStringLiteral("B2"));
        QCOMPARE(r.header(2, 5), QStringLiteral("H2/5"));
        QCOMPARE(r.footer(1, 1), QStringLiteral("Fفهرست اعضا"));
        QVERIFY(!ReportTemplate::fromText(QStringLiteral("<p>x</p>")).landscape());
    }

    // A section that is never closed makes the template unusable. The renderer and the document
    // both report it through ok(), so a caller can ask either before it draws.
    void brokenTemplateIsReported()
    {
        ReportRenderer r(ReportTemplate::fromText(QStringLiteral("{{#DB_All}}no end")), sample());
        QVERIFY(!r.ok());
        QVERIFY(!r.error().isEmpty());
        QVERIFY(!ReportDocument(ReportTemplate::fromText(QStringLiteral("{{#DB_All}}")), sample()).ok());
    }

    // A model's field names become tags; amounts are grouped and summed.
    void dataSetFromModel()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("code"), QStringLiteral("name")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("7")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("مریم")));
        // The item at row 1, column 1 is left out on purpose: such a cell must become an empty
        // string, so that the row keeps as many cells as there are fields. The model owns the
        // items given to it.
        model.setItem(1, 0, new QStandardItem(QStringLiteral("9")));
        const ReportDataSet set = ReadReportDataSet(QStringLiteral("DB_x"), &model);
        QCOMPARE(set.fields, QStringList({QStringLiteral("code"), QStringLiteral("name")}));
        QCOMPARE(set.rows.size(), 2);
        QCOMPARE(set.rows.at(0).at(1), QStringLiteral("مریم"));
        QCOMPARE(set.rows.at(1).at(1), QString());
    }

    // The rows reach the PDF, right to left, with the header row repeated on
    // every page and the page number in the footer.
    void pdfHasRowsOnEveryPage()
    {
        ReportData data;
        ReportDataSet set = persons();
        set.rows.clear();
        // 120 rows are enough to need a second page, which the repeated header row and the page
        // numbers depend on.
        for (int i = 1; i <= 120; ++i)
            set.rows << QStringList{QStringLiteral("عضو شماره %1").arg(i), QStringLiteral("1,000")};
        data.dataSets << set;
        data.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("فهرست اعضا"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        ReportDocument doc(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))), data);
        QVERIFY(doc.savePdf(pdf));
        const int pages = test::pdfPages(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

        const QString first = test::pdfText(pdf, 1, 1);
        QVERIFY2(first.contains(QStringLiteral("فهرست اعضا")), qPrintable(first));
        // (blanks next to digits inside Persian text come out of the PDF moved about)
        const QRegularExpression firstRow(QStringLiteral("عضو\\s*شماره\\s*1(?!\\d)"));
        // The lookahead (?!\d) lets the pattern match member 1 but not 10 to 19 or 100 to 120. The
        // same pattern must not match on the last page, which shows that the rows moved on and
        // were not drawn again.
        QVERIFY2(first.contains(firstRow), qPrintable(first.left(300)));
        QVERIFY(first.contains(QStringLiteral("صندوق رفاه")));
        // Digits inside Persian text come out with their blanks moved about.
        QVERIFY(test::squeezed(first).contains(QStringLiteral("صفحه1از%1").arg(pages)));

        const QString last = test::pdfText(pdf, pages, pages);
        QVERIFY(test::squeezed(last).contains(QStringLiteral("عضوشماره120")));
        QVERIFY(!last.contains(firstRow));
        QVERIFY2(last.contains(QStringLiteral("مبلغ")), qPrintable(last)); // header row repeated
        // On the last page the page number equals the page count, so one value fills both marks;
        // with 3 pages the text is "page 3 of 3" without its blanks.
        QVERIFY(test::squeezed(last).contains(QStringLiteral("صفحه%1از%1").arg(pages)));
        // (the colon of a Persian label before digits may come out after them)
        QVERIFY(test::squeezed(last).contains(QRegularExpression(QStringLiteral("تعدادكل:?120"))));
    }

    // A long report is laid out a slice of rows at a time: the body is cut
    // around its longest table, the header rows go with every slice.
    void slicesOfTheLongestTable_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("after");
        // The line breaks between the rows belong to no part, so they are gone from the result.
        QTest::newRow("header and rows")
            << "<p>t</p><table dir=\"rtl\"><thead><tr><th>h</th></tr></thead>\n<tr><td>1</td></tr>\n"
               "<tr><td>2</td></tr></table><p>n</p>"
            << "<p>t</p>"
            << "<thead><tr><th>h</th></tr></thead>"
            << QStringList{"<tr><td>1</td></tr>", "<tr><td>2</td></tr>"} << "<p>n</p>";
        // The table with one row is not cut; it stays whole in the text before the one with two
        // rows. Without a thead the head is empty.
        QTest::newRow("the table with more rows")
            << "<table><tr><td>a</td></tr></table><table><tr><td>1</td></tr><tr><td>2</td></tr></table>"
            << "<table><tr><td>a</td></tr></table>" << QString()
            << QStringList{"<tr><td>1</td></tr>", "<tr><td>2</td></tr>"} << QString();
        // The inner table has two rows and the outer only one, yet the outer is the one cut: its
        // single row is kept whole, with the inner table inside it.
        QTest::newRow("rows of a table inside a cell are not rows")
            << "<table><tr><td><table><tr><td>x</td></tr><tr><td>y</td></tr></table></td></tr></table>"
            << QString() << QString()
            << QStringList{"<tr><td><table><tr><td>x</td></tr><tr><td>y</td></tr></table></td></tr>"}
            << QString();
        // HTML allows the end tag of a row to be left out, so a row also ends where the next one
        // starts or where the tbody closes.
        QTest::newRow("rows without an end tag, in a tbody")
            << "<TABLE><TBODY><TR><TD>1<TR><TD>2</TBODY></TABLE>" << QString() << QString()
            << QStringList{"<TR><TD>1", "<TR><TD>2"} << QString();
        QTest::newRow("no table") << "<p>only text</p>" << QString() << QString() << QStringList()
                                  << QString();
    }
    void slicesOfTheLongestTable()
    {
        QFETCH(QString, html);
        QFETCH(QString, before);
        QFETCH(QString, head);
        QFETCH(QStringList, rows);
        QFETCH(QString, after);
        const TableSlices t = SliceLongestTable(html);
        QCOMPARE(t.rows, rows);
        // Without a table there are no rows, and the calls of first() and last() below need at
        // least one.
        if (rows.isEmpty())
            return;
        QCOMPARE(t.before, before);
        QCOMPARE(t.head, head);
        QCOMPARE(t.after, after);
        // the first slice has what comes before the table, the last what comes after
        const QString first = t.slice(0, 1);
        QVERIFY(first.startsWith(before + t.open + head + rows.first()));
        // With two rows the first slice must not yet carry the text after the table. A single row
        // is first and last slice at once, and any string ends with an empty one, so both cases
        // are let through.
        QCOMPARE(first.endsWith(after), rows.size() == 1 || after.isEmpty());
        const QString last = t.slice(int(rows.size()) - 1, int(rows.size()));
        QVERIFY(last.startsWith(rows.size() == 1 ? before + t.open : t.open));
        QVERIFY(last.endsWith(rows.last() + t.close + after));
    }

    // Every row of a long report lands on exactly one page when the pages
    // are drawn slice by slice; the last row is on the last page, and every
    // page shows the true page count once the last page is drawn.
    void longReportDrawnPageByPage()
    {
        constexpr int kRows = 1000;
        ReportData data;
        ReportDataSet set = persons();
        // The second column holds marks such as K12Z and no amounts here, so its numeric flag is
        // switched off.
        set.numeric = {false, false};
        set.rows.clear();
        for (int i = 1; i <= kRows; ++i)
            set.rows << QStringList{QStringLiteral("عضو شماره %1").arg(i), QStringLiteral("K%1Z").arg(i)};
        data.dataSets << set;
        data.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("فهرست اعضا"));
        const ReportTemplate tmpl = ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All")));
        // The document is a temporary that is gone after this line, so the recorded pages have to
        // stand on their own.
        const ReportPages pages = ReportDocument(tmpl, data).record();
        QVERIFY(pages.error.isEmpty());
        const int count = int(pages.pages.size());
        QVERIFY2(count > 10, qPrintable(QString::number(count)));
        // The total is known only when the last page has been laid out, but the first page must
        // show it too; there is one count part for each page.
        QCOMPARE(pages.countParts.size(), count);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("paged.pdf"));
        QVERIFY(pages.savePdf(pdf));
        QCOMPARE(test::pdfPages(pdf), count);
        // Slot i counts how often row i was found, and slot 0 takes numbers that cannot be read.
        // The letters around the number keep K1Z from matching inside K10Z. A number above 1000 is
        // clamped to 1000, so that row would be counted twice and the check below would fail.
        QList<int> seen(kRows + 1, 0);
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("K(\\d+)Z")).globalMatch(test::pdfText(pdf));
        while (it.hasNext())
            ++seen[qBound(0, it.next().captured(1).toInt(), kRows)];
        for (int i = 1; i <= kRows; ++i)
            QVERIFY2(seen.at(i) == 1,
                     qPrintable(QStringLiteral("row %1 drawn %2 times").arg(i).arg(seen.at(i))));

        const QString first = test::squeezed(test::pdfText(pdf, 1, 1));
        QVERIFY(first.contains(QStringLiteral("فهرستاعضا")));
        QVERIFY2(first.contains(QStringLiteral("صفحه1از%1").arg(count)), qPrintable(first.right(200)));
        const QString last = test::squeezed(test::pdfText(pdf, count, count));
        QVERIFY(last.contains(QStringLiteral("K%1Z").arg(kRows)));
        QVERIFY(last.contains(QStringLiteral("مبلغ"))); // the header row is repeated
        QVERIFY(last.contains(QStringLiteral("صفحه%1از%1").arg(count)));
        QVERIFY(last.contains(QRegularExpression(QStringLiteral("تعدادكل:?%1").arg(kRows))));

        // The same report laid out whole takes as many pages.
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        // Cutting the table into slices must not move the page breaks, so laying the report out in
        // one piece has to give the same number of pages.
        QVERIFY(ReportDocument(tmpl, data).savePdf(whole));
        QCOMPARE(test::pdfPages(whole), count);
    }

    // Pages drawn into pictures (as the preview does on its worker thread)
    // play back with the same text.
    void recordedPagesPlayBack()
    {
        ReportDocument doc(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))), sample());
        // The start value -1 tells "never called" apart from page 0: the callback counts pages
        // from 0, so a report of one page ends with 0.
        int lastPage = -1;
        const ReportPages pages = doc.record([&lastPage](int page) { lastPage = page; });
        QCOMPARE(pages.pages.size(), 1);
        QCOMPARE(lastPage, 0);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        QVERIFY(pages.savePdf(pdf));
        const QString text = test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("زهرا کاظمی")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("فهرست اعضا")));
    }
};

ZZ_REGISTER_TEST(TestReportTemplate)
#include "TestReportTemplate.moc"
