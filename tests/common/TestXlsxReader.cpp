/*
 * Tests XlsxReader on workbooks built on the spot: hand-written XML zipped through minizip for odd
 * and broken cases, and one written by libxlsxwriter for a realistic file. The helpers describe
 * package parts as Producers, writeZip streams them into an archive, and readAll opens it, drains
 * one sheet and hands back names, rows, hint and error for comparison. The million-row test drives
 * the reader itself instead, since readAll would hold the whole sheet in memory. Files get
 * numbered names in a temporary folder owned by the test object and go away with it.
 */
#include "TestRegistry.h"

#include <XlsxReader.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <minizip/zip.h>
#include <xlsxwriter.h>

using namespace zz;

namespace {

// Declares the default namespace and the r prefix; the r:id attributes that workbookEntries writes
// are not well-formed without the latter.
const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Common start of the relationship types; "/officeDocument" or "/worksheet" is appended to it.
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An entry's data is produced in pieces, so that large parts never sit in memory whole.
using Producer = std::function<void(const std::function<void(const QByteArray&)>& write)>;

struct Entry
{
    // Full path inside the archive, such as "xl/worksheets/sheet1.xml". A relationship's Target is
    // relative to the folder of its source part, so the same part is "worksheets/sheet1.xml" when
    // named from xl/workbook.xml.
    QByteArray name;
    // Called once, while its entry is open. It must not be null here, as calling an empty
    // std::function throws; workbookEntries leaves null ones out.
    Producer data;
};

Producer bytes(const QByteArray& data)
{
    // The lambda keeps its own QByteArray, so the Producer may outlive the argument.
    return [data](const auto& write) { write(data); };
}

// A failed check marks the test as failed but by default returns from this function alone; the
// macros need it to return void.
void writeZip(const QString& path, const QList<Entry>& entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zf);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // The null arguments mean no extra fields and no comment. The final 1 asks for zip64 sizes
        // in the entry's header, which has to be decided before the length of the streamed data is
        // known.
        QCOMPARE(zipOpenNewFileInZip64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_BEST_SPEED, 1),
                 ZIP_OK);
        // Pieces are appended to the open entry in the order they are written, so a Producer's
        // output is simply their concatenation.
        e.data([zf](const QByteArray& piece) {
            if (!piece.isEmpty())
                zipWriteInFileInZip(zf, piece.constData(), unsigned(piece.size()));
        });
        QCOMPARE(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the central directory at the end of the file; until then there is no complete
    // archive to read.
    QCOMPARE(zipClose(zf, nullptr), ZIP_OK);
}

// Readers find the workbook by following this part, so its Target has to match the entry name used
// in workbookEntries.
QByteArray packageRels()
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// A workbook whose sheets are named and whose parts are given; a sheet with a
// null part has its relationship but no part in the archive.
QList<Entry> workbookEntries(const QList<QPair<QByteArray, Producer>>& sheets)
{
    QByteArray workbook = "<workbook " + kNs + "><sheets>";
    QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<Entry> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // One number ties the chain together: the sheet at index 0 gets sheetId 1, rId1 and
        // sheet1.xml. Sheet names are inserted as they are, so they must already be valid inside
        // an XML attribute.
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        if (sheets[i].second)
            parts.append({"xl/worksheets/sheet" + n + ".xml", sheets[i].second});
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    QList<Entry> entries{{"_rels/.rels", bytes(packageRels())},
                         {"xl/workbook.xml", bytes(workbook)},
                         {"xl/_rels/workbook.xml.rels", bytes(rels)}};
    entries += parts;
    return entries;
}

// Both arguments are pasted in as raw XML. beforeData lands between the worksheet tag and
// sheetData, the place where a dimension element belongs.
Producer sheetXml(const QByteArray& beforeData, const QByteArray& rows)
{
    return bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kNs + ">" + beforeData +
                 "<sheetData>" + rows + "</sheetData></worksheet>");
}

// Rows and error can both be filled, when reading fails after some rows have come.
struct ReadAll
{
    QStringList sheets;
    QList<XlsxRow> rows;
    // Stays -1 when the sheet was not opened, which differs from 0, the hint the tests expect for
    // a sheet without a usable range.
    qint64 hint = -1;
    QString error;
};

// Takes a zero-based sheet index and stops at the first failure: a failed open leaves just the
// error, a failed openSheet also the sheet names.
ReadAll readAll(const QString& path, int sheet = 0)
{
    ReadAll out;
    XlsxReader reader;
    if (!reader.open(path)) {
        out.error = reader.errorText();
        return out;
    }
    out.sheets = reader.sheetNames();
    if (!reader.openSheet(sheet)) {
        out.error = reader.errorText();
        return out;
    }
    out.hint = reader.sheetRowsHint();
    XlsxRow row;
    while (reader.readRow(row))
        out.rows << row;
    // Needed after the loop because readRow returns false at damage as well as at the end of the
    // sheet; the text tells the two apart.
    out.error = reader.errorText();
    return out;
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // Gives a name and creates nothing. The names must differ because a _data function writes the
    // files of its rows before the first of them is tested.
    QString newPath() { return m_dir.filePath(QStringLiteral("f%1.xlsx").arg(++m_files)); }
    QString zipped(const QList<Entry>& entries)
    {
        const QString path = newPath();
        writeZip(path, entries);
        return path;
    }
    QString rawFile(const QByteArray& data)
    {
        const QString path = newPath();
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Files that are not workbooks, or broken ones, end in a message that says
    // what is wrong, never in rows.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("error");

        const QString good = zipped(workbookEntries(
            {{"Data",
              sheetXml({}, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>")}}));
        const QByteArray goodBytes = fileBytes(good);

        QTest::newRow("plain text") << rawFile("national id\n0012345678\n") << 0 << "not a zip archive";
        QTest::newRow("old binary workbook")
            << rawFile(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')) << 0
            << "old binary .xls workbook";
        // A zip's end record takes 22 bytes when there is no comment, so cutting 30 removes it
        // whole and reaches into the directory before it.
        QTest::newRow("zip cut before its directory")
            << rawFile(goodBytes.left(goodBytes.size() - 30)) << 0 << "damaged zip archive";
        QTest::newRow("zip of other files")
            << zipped({{"word/document.xml", bytes("<document/>")}}) << 0 << "no workbook part";
        QTest::newRow("workbook without sheets") << zipped(workbookEntries({})) << 0 << "holds no sheet";
        // Asks for index 1, the sheet that is listed but has no part; the first sheet is intact.
        QTest::newRow("sheet part missing")
            << zipped(workbookEntries({{"Data", sheetXml({}, "")}, {"Lost", Producer()}})) << 1
            << "The sheet \"Lost\" is missing from the file";
    }
    void refusedFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, sheet);
        QFETCH(QString, error);
        const ReadAll read = readAll(path, sheet);
        // Compares a fragment, so the rest of the message may change. An empty error fails too,
        // since it cannot contain the expected text.
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QVERIFY(read.rows.isEmpty());
    }

    // Damage in the middle of a sheet is an error after the rows read so far,
    // never a quiet end of the sheet.
    void damageMidSheetIsNoEnd()
    {
        QByteArray rows;
        // The values vary from row to row: row 1 holds 7919, and row 13 holds 102947 % 100003 =
        // 2944. The largest product, 158380000, still fits an int.
        for (int r = 1; r <= 20000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r * 7919 % 100003) + "</v></c></row>";
        const QString path = zipped(workbookEntries({{"Data", sheetXml({}, rows)}}));
        QByteArray file = fileBytes(path);
        // The part's name stands uncompressed twice: in the local header before its data and in
        // the central directory after it. The midpoint therefore falls inside the compressed
        // sheet; with the names at 1000 and 101000 it is 51000.
        const qsizetype at = file.indexOf("xl/worksheets/sheet1.xml");
        QVERIFY(at > 0);
        const qsizetype middle = at + (file.lastIndexOf("xl/worksheets/sheet1.xml") - at) / 2;
        // Inverting is sure to change each of the 16 bytes, while the file's length and its
        // directory stay as they were.
        for (qsizetype i = middle; i < middle + 16; ++i)
            file[i] = char(~file[i]);
        const ReadAll read = readAll(rawFile(file));
        QVERIFY(!read.error.isEmpty());
        QVERIFY(read.rows.size() < 20000);
    }

    // A real workbook: every sheet listed in order (an empty one too), shared
    // strings, numbers in plain form, a thousand columns.
    void realWorkbookWithThousandColumns()
    {
        const QString path = newPath();
        lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* wide = workbook_add_worksheet(workbook, "پهن");
        workbook_add_worksheet(workbook, "Empty");
        lxw_worksheet* third = workbook_add_worksheet(workbook, "Third");
        for (int c = 0; c < 1000; ++c) {
            worksheet_write_string(wide, 0, lxw_col_t(c),
                                   QStringLiteral("ستون %1").arg(c).toUtf8().constData(), nullptr);
            worksheet_write_number(wide, 1, lxw_col_t(c), c * 1000000.0 + 0.5, nullptr);
        }
        // Row and column are zero-based here, so this is cell C5.
        worksheet_write_number(third, 4, 2, 12345678901.0, nullptr);
        // The library writes the file on closing and frees the workbook, so the worksheet pointers
        // are dead from here on.
        QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

        const ReadAll read = readAll(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.sheets,
                 (QStringList{QStringLiteral("پهن"), QStringLiteral("Empty"), QStringLiteral("Third")}));
        QCOMPARE(read.hint, qint64(2));
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.rows[0].cells.size(), 1000);
        QCOMPARE(read.rows[0].cell(999), QStringLiteral("ستون 999"));
        QCOMPARE(read.rows[1].cell(0), QStringLiteral("0.5"));
        QCOMPARE(read.rows[1].cell(999), QStringLiteral("999000000.5"));

        const ReadAll empty = readAll(path, 1);
        QVERIFY(empty.error.isEmpty());
        QVERIFY(empty.rows.isEmpty());
        const ReadAll last = readAll(path, 2);
        QVERIFY(last.error.isEmpty());
        QCOMPARE(last.rows.size(), 1);
        // The number is the row's place in the sheet, not in the list: rows 1 to 4 are absent and
        // not reported, while the missing cells A5 and B5 come as empty texts.
        QCOMPARE(last.rows[0].number, qint64(5));
        QCOMPARE(last.rows[0].cells, (QStringList{QString(), QString(), QStringLiteral("12345678901")}));
    }

    // Texts: inline strings, escapes, and the used range the sheet declares.
    void textsAndUsedRange_data()
    {
        QTest::addColumn<QByteArray>("prologue");
        QTest::addColumn<QByteArray>("cellXml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hint");
        // The hint is the last row of the declared range, 70 for A1:C70, even though the sheet
        // holds a single row. The leading zeros survive because the cell is text.
        QTest::newRow("inline string")
            << QByteArray("<dimension ref=\"A1:C70\"/>")
            << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>0012</t></is></c>") << "0012" << qint64(70);
        // _x0041_ stands for the character with hex code 41, "A", and _x0000_ for NUL, which is
        // left out, hence "abA". A one-cell range such as B2 gives its own row as the hint.
        QTest::newRow("escaped NUL dropped")
            << QByteArray("<dimension ref=\"B2\"/>")
            << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>a_x0000_b_x0041_</t>"
                          "</is></c>")
            << "abA" << qint64(2);
        QTest::newRow("no dimension")
            << QByteArray() << QByteArray("<c r=\"A1\"><v>1E3</v></c>") << "1000" << qint64(0);
        // An xlsx sheet ends at row 1048576, so this range cannot be true and the hint falls back
        // to 0.
        QTest::newRow("dimension beyond the sheet")
            << QByteArray("<dimension ref=\"A1:A99999999\"/>")
            << QByteArray("<c r=\"A1\" t=\"b\"><v>1</v></c>") << "TRUE" << qint64(0);
    }
    void textsAndUsedRange()
    {
        QFETCH(QByteArray, prologue);
        QFETCH(QByteArray, cellXml);
        QFETCH(QString, text);
        QFETCH(qint64, hint);
        const ReadAll read = readAll(
            zipped(workbookEntries({{"Data", sheetXml(prologue, "<row r=\"1\">" + cellXml + "</row>")}})));
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.hint, hint);
        QCOMPARE(read.rows.size(), 1);
        QCOMPARE(read.rows[0].cell(0), text);
    }

    // A sheet of a million rows streams through; the last row arrives whole.
    void millionRowsStream()
    {
        constexpr int kRows = 1000000;
        // Needs no capture: kRows is a constant expression and kNs has namespace scope.
        const Producer rows = [](const auto& write) {
            write("<?xml version=\"1.0\"?><worksheet " + kNs +
                  "><dimension ref=\"A1:B1000000\"/><sheetData>");
            QByteArray chunk;
            for (int r = 1; r <= kRows; ++r) {
                const QByteArray n = QByteArray::number(r);
                chunk += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                         "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
                // Rows are handed over once slightly more than 1 MiB has gathered, which bounds
                // the memory used; the write after the loop carries the remainder and the closing
                // tags.
                if (chunk.size() > (1 << 20)) {
                    write(chunk);
                    chunk.clear();
                }
            }
            write(chunk + "</sheetData></worksheet>");
        };
        XlsxReader reader;
        QVERIFY(reader.open(zipped(workbookEntries({{"Big", rows}}))));
        QVERIFY(reader.openSheet(0));
        QCOMPARE(reader.sheetRowsHint(), qint64(kRows));
        XlsxRow row;
        XlsxRow last;
        qint64 expected = 0;
        while (reader.readRow(row)) {
            // Checks for a gap, repeat or swap at the first row where it shows. With the numbers
            // proven consecutive, a last number of 1000000 also proves the count.
            if (row.number != ++expected)
                QFAIL(qPrintable(QStringLiteral("row %1 came as %2").arg(expected).arg(row.number)));
            last = row;
        }
        QVERIFY2(reader.errorText().isEmpty(), qPrintable(reader.errorText()));
        QCOMPARE(last.number, qint64(kRows));
        QCOMPARE(last.cells, (QStringList{QStringLiteral("1000000"), QStringLiteral("x")}));
    }
};

ZZ_REGISTER_TEST(TestXlsxReader)
#include "TestXlsxReader.moc"
