/*
 * Tests xlsx export and import from both ends: data sets are written by the export routines and
 * read back through XlsxReader or as raw zip parts, and hand-built archives, intact or damaged,
 * are fed to the reader. Helpers in the unnamed namespace build the archives, models and broken
 * bytes, and the test slots combine them. The slots share one temporary folder, in which newPath()
 * hands out fresh file names. Session, prompts and shell recording are global state that init()
 * sets up again before each test and data row, while cleanup() resets the clock. The query tests
 * also need the database that initTestCase() creates.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Clock.h>
#include <DataSetExport.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <WaitWindow.h>
#include <XlsxExport.h>
#include <XlsxReader.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <minizip/zip.h>

using namespace zz;

namespace {

using Entries = QList<QPair<QByteArray, QByteArray>>;

// A zip archive with the given entries, written with minizip.
void writeZip(const QString& path, const Entries& entries)
{
    // QVERIFY and QCOMPARE return from the enclosing function on failure, so they need a void
    // function. A failure here is recorded but only leaves this helper; the calling test runs on.
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zf);
    for (const auto& [name, data] : entries) {
        // The value-initialised info leaves the date and attribute fields of the entry at zero.
        zip_fileinfo info{};
        QCOMPARE(zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                 ZIP_OK);
        // An empty entry still gets its header from the open and close calls; only the write is
        // skipped.
        if (!data.isEmpty())
            QCOMPARE(zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the central directory, without which the file can't be opened as a zip
    // archive.
    QCOMPARE(zipClose(zf, nullptr), ZIP_OK);
}

// One entry of a zip archive, or a null array when it is missing.
QByteArray zipEntry(const QString& path, const QByteArray& name)
{
    // minizip gives a null handle for a file that is missing or is no zip archive, and the caller
    // then sees the same null array as for a missing entry.
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf)
        return {};
    QByteArray out;
    // The last argument of unzLocateFile, 1, asks for a case-sensitive match, so a part written as
    // "xl/Workbook.xml" would not be found as "xl/workbook.xml".
    if (unzLocateFile(zf, name.constData(), 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buffer[8192];
        int n;
        // QByteArray("") is empty but not null, which keeps an entry without content apart from
        // one that isn't there.
        out = QByteArray("");
        // unzReadCurrentFile returns the number of bytes read, 0 at the end of the entry and a
        // negative code on an error; the loop ends on both of the latter.
        while ((n = unzReadCurrentFile(zf, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return out;
}

// The result is null when the file can't be opened. hostileWorkbooks_data() uses this to turn a
// finished archive back into bytes that it can cut or alter.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held before. The check inside returns only from this helper, as in
// writeZip().
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Attributes for the root elements of the workbook, sheet and string parts. The prefix r must be
// declared here because the workbook names its sheets by r:id.
const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Base of the relationship types: "/officeDocument", "/worksheet" or "/sharedStrings" is appended
// to it, and that type tells what role a target part plays.
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The root relationships of the package, which lead from the archive to xl/workbook.xml.
QByteArray packageRels()
{
    return "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
           "Type=\"" +
           kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// A one-sheet workbook "Data" around the given sheet XML (and shared strings).
Entries workbookEntries(const QByteArray& sheetXml, const QByteArray& sharedStrings = {})
{
    // rId1 here has to match the r:id of the sheet in the workbook part below. The targets are
    // relative to xl/, the folder of the workbook.
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" +
                      kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // Without shared strings neither the relationship nor the part is written, so a test can have
    // a sheet that refers to a table that doesn't exist at all.
    if (!sharedStrings.isEmpty())
        rels +=
            "<Relationship Id=\"rId2\" Type=\"" + kRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    // The order matters to hostileWorkbooks_data(): it replaces entries[2], the workbook
    // relationships, and calls removeLast() to drop the sheet, which is last only when no shared
    // strings are given.
    Entries entries{{"_rels/.rels", packageRels()},
                    {"xl/workbook.xml", "<workbook " + kNs +
                                            "><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                                            "</sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels", rels},
                    {"xl/worksheets/sheet1.xml", sheetXml}};
    if (!sharedStrings.isEmpty())
        entries.append({"xl/sharedStrings.xml", sharedStrings});
    return entries;
}

// Wraps row elements into a complete sheet part. The rows go in unescaped, so callers can pass
// malformed XML on purpose.
QByteArray sheet(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kNs + "><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// The outcome of one reading attempt. An empty error means success; after a failure, rows may
// still hold those that were delivered before it, and sheetNames is empty if the workbook didn't
// open.
struct SheetRead
{
    QList<XlsxRow> rows;
    QStringList sheetNames;
    QString error;
};

// Opens a workbook and reads one of its sheets; any failure is in error.
SheetRead readSheet(const QString& path, int index = 0, const XlsxReadLimits& limits = {})
{
    SheetRead out;
    XlsxReader reader;
    // The limits are set before open(), so they already apply while the workbook is being opened.
    reader.setLimits(limits);
    if (!reader.open(path)) {
        out.error = reader.errorText();
        return out;
    }
    out.sheetNames = reader.sheetNames();
    // The callback returns true to ask for the next row. The result of forEachRow() isn't needed
    // because the error text is taken afterwards in either case.
    reader.forEachRow(index, [&out](const XlsxRow& row) {
        out.rows << row;
        return true;
    });
    out.error = reader.errorText();
    return out;
}

// The model takes ownership of the items. Without a parent the caller owns the model, which is why
// the tests hold it in a unique_ptr or delete it themselves. A row shorter than the header leaves
// its last cells without an item.
QStandardItemModel* makeModel(const QStringList& header, const QList<QStringList>& rows,
                              QObject* parent = nullptr)
{
    auto* model = new QStandardItemModel(int(rows.size()), int(header.size()), parent);
    model->setHorizontalHeaderLabels(header);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[r][c]));
    return model;
}

// A data set of any size without holding it: cell (r, c) is "r<r>c<c>".
// A lazy one reports its rows in batches, as a query model does on drivers
// that cannot tell the size of a result.
class SyntheticModel : public QAbstractTableModel
{
public:
    // A lazy model starts with no visible rows and grows through fetchMore(); otherwise all rows
    // count as fetched at once and canFetchMore() is false from the start.
    SyntheticModel(int rows, int columns, bool lazy = false)
        : m_rows(rows), m_columns(columns), m_fetched(lazy ? 0 : rows)
    {
    }
    // Only fetched rows are reported, so code that relies on rowCount() alone misses the rest of a
    // lazy model. Valid parents have no children, as the model is a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_fetched; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        return !parent.isValid() && m_fetched < m_rows;
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent))
            return;
        // At most 100 rows at a time: a lazy model of 1050 rows takes eleven calls, ten with 100
        // rows and a last one with 50.
        const int more = std::min(100, m_rows - m_fetched);
        // The begin and end calls have to enclose the change of m_fetched, since an attached proxy
        // learns about the new rows from them. The last argument is inclusive, hence the -1: the
        // first batch is rows 0 to 99.
        beginInsertRows({}, m_fetched, m_fetched + more - 1);
        m_fetched += more;
        endInsertRows();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // A row that hasn't been fetched has no data, so reading ahead of fetchMore() shows up as
        // empty cells in a test.
        if (role != Qt::DisplayRole || index.row() >= m_fetched)
            return {};
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }

private:
    int m_rows;
    int m_columns;
    // Rows visible so far; it stays between 0 and m_rows, and only fetchMore() raises it.
    int m_fetched;
};

// Attributes of every element with the given local name in a part.
QList<QXmlStreamAttributes> elements(const QByteArray& xmlText, const QString& name)
{
    // Elements come out in document order at whatever depth they occur. QXmlStreamReader::name()
    // leaves out the namespace prefix, and damaged XML ends the loop with the elements found up to
    // there.
    QList<QXmlStreamAttributes> out;
    QXmlStreamReader xml(xmlText);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            out << xml.attributes();
    }
    return out;
}

// Patches the uncompressed size that the local and central headers of one
// entry declare.
void patchDeclaredSize(QByteArray& zipBytes, const QByteArray& name, quint32 size)
{
    // Zip headers store numbers with the low byte first: 300 is 0x12C and becomes the bytes 2C 01
    // 00 00.
    const auto put32 = [&zipBytes](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            zipBytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    // The name may turn up elsewhere in the archive, so a hit counts only if a header signature
    // stands at the right distance before it.
    for (qsizetype at = zipBytes.indexOf(name); at >= 0; at = zipBytes.indexOf(name, at + 1)) {
        // In a local header the name follows 30 fixed bytes, and the uncompressed size is at
        // offset 22.
        if (at >= 30 && zipBytes.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4)) {
            put32(at - 30 + 22, size);
            ++patched;
        } else if (at >= 46 && zipBytes.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4)) {
            // In a central directory header the name follows 46 fixed bytes, and the uncompressed
            // size is at offset 24.
            put32(at - 46 + 24, size);
            ++patched;
        }
    }
    // One local and one central header must have been changed. If only one were, the two would
    // contradict each other and the test would check something else.
    QCOMPARE(patched, 2);
}

// Flips bytes in the middle of one entry's compressed data.
void damageEntryData(QByteArray& zipBytes, const QByteArray& name)
{
    // Looks for the local header of the entry, because the compressed data lies behind that one;
    // hits in the central directory are passed over.
    for (qsizetype pos = zipBytes.indexOf(name); pos >= 0; pos = zipBytes.indexOf(name, pos + 1)) {
        if (pos < 30 || zipBytes.mid(pos - 30, 4) != QByteArray("PK\x03\x04", 4))
            continue;
        // Reads n bytes as a number with the low byte first by starting at the highest one: the
        // bytes 18 00 give 0x0018, which is 24.
        const auto get = [&zipBytes](qsizetype p, int n) {
            quint32 v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = (v << 8) | quint8(zipBytes[p + i]);
            return v;
        };
        const qsizetype header = pos - 30;
        const quint32 compressed = get(header + 18, 4);
        // The data begins after the 30 fixed bytes, the name and the extra field, whose lengths
        // are the two-byte numbers at offsets 26 and 28.
        const qsizetype data = header + 30 + get(header + 26, 2) + get(header + 28, 2);
        // Keeps the eight changed bytes inside the entry: with 17 bytes of data they are at
        // positions 8 to 15. Much shorter data would let the damage run into the next header.
        QVERIFY(compressed > 16);
        // XOR with a value other than zero changes each of the eight bytes for certain, whatever
        // it was, while the length of the archive stays the same.
        for (qsizetype i = data + compressed / 2; i < data + compressed / 2 + 8; ++i)
            zipBytes[i] = char(zipBytes[i] ^ 0x5A);
        return;
    }
    QFAIL("entry not found");
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to get the rows
// for the test of the same name. init() and cleanup() enclose each single row, so rows don't
// inherit prompts or recorded folders from one another.
class TestXlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Number of the last name given out by newPath(). It isn't reset between tests, so a name
    // isn't used twice.
    int m_fileCounter = 0;

    // Gives a name such as f1.xlsx but doesn't create the file, so tests can check afterwards
    // whether an export left one.
    QString newPath(const QString& suffix = QStringLiteral(".xlsx"))
    {
        return m_dir.filePath(QStringLiteral("f%1%2").arg(++m_fileCounter).arg(suffix));
    }

    QString makeZip(const Entries& entries)
    {
        const QString path = newPath();
        writeZip(path, entries);
        return path;
    }

private slots:
    // Runs once before the tests. If a check fails here, Qt Test skips all test slots instead of
    // running them without a folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::TestDatabase::createFresh();
    }
    void init()
    {
        resetSession();
        // Set after resetSession(), so that the reset can't undo it. The trailing slash is needed
        // because the tests append "Export/Person/" directly. The folder itself isn't created
        // here; exports to a module folder have to do that.
        session().AppFolder = m_dir.path() + QStringLiteral("/app/");
        Prompt::startScript();
        // Tests compare Prompt::shown() as a whole list, so messages of an earlier test must be
        // gone.
        Prompt::clearShown();
        // While recording, opened folders are collected for Shell::openedFolders().
        Shell::startRecording();
    }
    // Runs after a failed test too, so a clock set by exportToModuleFolderWritesAndOpensFolder()
    // doesn't reach the tests behind it.
    void cleanup()
    {
        Clock::reset();
        Shell::stopRecording();
    }
    void cleanupTestCase() { resetSession(); }

    // ---------------------------------------------------------------- export

    // Whatever a field holds comes back from the file as the same text, in
    // both layouts; only a text beyond what a cell holds is cut.
    void exportReadsBack_data()
    {
        QTest::addColumn<bool>("automation");
        // The two layouts differ in the name of their sheet, which also proves that the intended
        // routine wrote the file.
        QTest::addColumn<QString>("sheetName");
        QTest::newRow("file writer") << false << "Sheet1";
        QTest::newRow("list of data") << true << "List of Data";
    }
    void exportReadsBack()
    {
        QFETCH(bool, automation);
        QFETCH(QString, sheetName);
        const QStringList header{QStringLiteral("code_person"), QStringLiteral("نام خانوادگی"),
                                 QStringLiteral("national_id"), QStringLiteral("note")};
        // A spreadsheet cell holds at most 32767 characters, so 40000 are certain to be cut.
        const QString longText = QString(40000, QLatin1Char('x'));
        // Values that are easily lost on the way: leading and trailing zeros, a zero-width joiner,
        // a line break, outer blanks, a text that looks like the _xHHHH_ escape for "A", a control
        // character that XML 1.0 can't hold, markup characters and a surrogate pair. The last
        // record has only its last field filled, so the cell position must survive three empty
        // fields.
        const QList<QStringList> rows{
            {QStringLiteral("1"), QStringLiteral("رضایی"), QStringLiteral("0012345678"),
             QStringLiteral("می‌خواهم")},
            {QStringLiteral("1234567890"), QString(), QStringLiteral("12.5000"),
             QStringLiteral("line 1\nline 2")},
            {QStringLiteral("  padded  "), QStringLiteral("_x0041_ stays"), QStringLiteral("a\x01z"),
             QStringLiteral("<&>\"' 😀")},
            {QString(), QString(), QString(), longText},
        };
        std::unique_ptr<QStandardItemModel> model(makeModel(header, rows));
        const QString path = newPath();
        QVERIFY(automation ? ExportDataSetByAutomation(model.get(), path)
                           : ExportDataSetToFile(model.get(), path));
        QVERIFY(lastExportError().isEmpty());

        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.sheetNames, QStringList{sheetName});
        // One row more than there are records, for the header.
        QCOMPARE(read.rows.size(), rows.size() + 1);
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(read.rows[0].cell(c), header[c]);
        for (int r = 0; r < rows.size(); ++r) {
            // Row numbers in a sheet start at 1 and the header takes the first, so record 0 is in
            // row 2.
            QCOMPARE(read.rows[r + 1].number, qint64(r + 2));
            for (int c = 0; c < header.size(); ++c) {
                // Only the long text is expected to come back shortened; its first
                // kXlsxMaxCellChars characters must be kept.
                const QString expected =
                    rows[r][c] == longText ? longText.left(kXlsxMaxCellChars) : rows[r][c];
                QCOMPARE(read.rows[r + 1].cell(c), expected);
            }
        }
    }

    // Every record of a query reaches the file, with the field names as the
    // header and typed values as text.
    void exportsEveryRecordOfAQueryModel()
    {
        // A temporary table is visible only to the connection that made it, so Db::exec() and the
        // model's Db::adoc() have to use the same one.
        Db::exec(QStringLiteral("CREATE TEMP TABLE t_export(code int, name text, amount numeric(19,4), "
                                "active bool, born date, stamp timestamp)"));
        Db::exec(QStringLiteral("INSERT INTO t_export SELECT g, 'نام ' || g, g * 1.5, g % 2 = 0, "
                                "date '2021-09-28' + g, timestamp '2021-09-28 15:01:49' FROM "
                                "generate_series(1, 700) g"));
        // A record with nothing but its code, to see how nulls of five different types are
        // written. Its code 1000 puts it behind the 700 others in the ordered result.
        Db::exec(QStringLiteral("INSERT INTO t_export(code) VALUES (?)"), {1000});
        QSqlQueryModel model;
        model.setQuery(
            QStringLiteral("SELECT code, name, amount, active, born, stamp FROM t_export ORDER BY code"),
            Db::adoc());
        QVERIFY(!model.lastError().isValid());

        const QString path = newPath();
        QVERIFY(ExportDataSetToFile(&model, path));
        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 1 + 701);
        QCOMPARE(read.rows[0].cells, (QStringList{"code", "name", "amount", "active", "born", "stamp"}));
        // Record g = 1: 1 * 1.5 shown with the four decimals of the column, False because 1 is
        // odd, and the start date plus one day.
        QCOMPARE(read.rows[1].cells, (QStringList{"1", QStringLiteral("نام 1"), "1.5000", "False",
                                                  "2021-09-29", "2021-09-28 15:01:49"}));
        // Record g = 700 at the end of the generated ones: 700 * 1.5 is 1050, and 700 is even. The
        // two date columns are left out of the comparison.
        QCOMPARE(read.rows[700].cells.mid(0, 4),
                 (QStringList{"700", QStringLiteral("نام 700"), "1050.0000", "True"}));
        // The list of cells ends at the last one present in the file, so five nulls at the end
        // give a list with a single text.
        QCOMPARE(read.rows[701].cells, QStringList{"1000"}); // nulls are empty cells
    }

    // A model that hands out its rows in batches is fetched to the end, also
    // behind a sorting proxy, which puts newly fetched rows anywhere.
    void exportsLazyModelsCompletely_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("lazy model") << false;
        QTest::newRow("sorted proxy over it") << true;
    }
    void exportsLazyModelsCompletely()
    {
        QFETCH(bool, sorted);
        // 1050 isn't a multiple of the batch size of 100, so the last batch is a partial one.
        SyntheticModel source(1050, 2, true);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        // The values are strings and are compared by character: "r9c0" comes after "r999c0"
        // because "c" is greater than "9". Later batches therefore land between rows that the
        // proxy already shows.
        proxy.sort(0, Qt::DescendingOrder);
        QAbstractItemModel* model = sorted ? static_cast<QAbstractItemModel*>(&proxy) : &source;
        // A precondition of the test: with everything fetched beforehand, an export that ignores
        // fetchMore() would pass as well.
        QVERIFY(model->canFetchMore({}));
        const QString path = newPath();
        QVERIFY(ExportDataSetToFile(model, path));
        // The export itself must have fetched all rows through the model that it was given, the
        // proxy included.
        QCOMPARE(model->rowCount(), 1050);
        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 1 + 1050);
        // The file is compared with the order the model has after the export, when all rows are in
        // place. An export that wrote rows while a sorted proxy was still filling up would differ
        // from it.
        for (int r = 0; r < 1050; ++r) {
            QCOMPARE(read.rows[r + 1].cell(0), model->index(r, 0).data().toString());
            QCOMPARE(read.rows[r + 1].cell(1), model->index(r, 1).data().toString());
        }
        // Text order: "r9c0" is the largest.
        QCOMPARE(read.rows[1].cell(0), sorted ? QStringLiteral("r9c0") : QStringLiteral("r0c0"));
    }

    void emptyDataSetGivesHeaderOnly()
    {
        QSqlQueryModel model;
        // The condition is false for the only row, so the result has its two fields but no
        // records.
        model.setQuery(QStringLiteral("SELECT 1 AS code_person, 'x' AS name_person WHERE false"), Db::adoc());
        QCOMPARE(model.rowCount(), 0);
        const QString path = newPath();
        QVERIFY(ExportDataSetToFile(&model, path));
        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 1);
        QCOMPARE(read.rows[0].cells, (QStringList{"code_person", "name_person"}));
    }

    // dataSetFieldText() gets values of several types, and each has one fixed text that doesn't
    // depend on the locale.
    void fieldTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        // This variant has the type int but no value; it must give an empty text and not "0".
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>()) << "";
        // The default number format of Qt has six significant digits and would give 1.23457e+12
        // here.
        QTest::newRow("big double") << QVariant(1234567890123.0) << "1234567890123";
        QTest::newRow("small double") << QVariant(0.001) << "0.001";
        // 1e20 is beyond the range of a 64-bit integer, which ends near 9.2e18, so a conversion
        // through one would give a wrong number.
        QTest::newRow("huge double") << QVariant(1e20) << "100000000000000000000";
        QTest::newRow("bool") << QVariant(true) << "True";
        QTest::newRow("date") << QVariant(QDate(2021, 9, 28)) << "2021-09-28";
        QTest::newRow("time") << QVariant(QTime(8, 5, 0)) << "08:05:00";
        // Milliseconds are written when there are any; the timestamps in
        // exportsEveryRecordOfAQueryModel() have none and end with the seconds.
        QTest::newRow("date-time ms")
            << QVariant(QDateTime(QDate(2021, 9, 28), QTime(15, 1, 49, 123))) << "2021-09-28 15:01:49.123";
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.5000")) << "12.5000";
        // This is 2^53 + 1, the first whole number that a double can't hold. A detour through
        // double would change the last digit to 2.
        QTest::newRow("int64") << QVariant(qint64(9007199254740993)) << "9007199254740993";
    }
    void fieldTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(dataSetFieldText(value), text);
    }

    // The "List of Data" layout: sheet name, purple 10-point text cells and
    // widths fitted to the longest text of each column.
    void listOfDataLayout()
    {
        const QString persian =
            QStringLiteral("محمدرضا می‌خواهد"); // the joiner takes no room
        // The longest texts are "1234567890" in the first column, the Persian name in the second
        // and the header "empty" in the third, which has no data at all.
        std::unique_ptr<QStandardItemModel> model(
            makeModel({QStringLiteral("c"), QStringLiteral("name"), QStringLiteral("empty")},
                      {{QStringLiteral("1"), persian, QString()},
                       {QStringLiteral("1234567890"), QStringLiteral("ab"), QString()}}));
        const QString path = newPath();
        QVERIFY(ExportDataSetByAutomation(model.get(), path));

        const QByteArray workbook = zipEntry(path, "xl/workbook.xml");
        const auto sheets = elements(workbook, QStringLiteral("sheet"));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].value(QStringLiteral("name")).toString(), QStringLiteral("List of Data"));

        // The style every cell uses: text format "@", purple regular 10-point font.
        const QByteArray styles = zipEntry(path, "xl/styles.xml");
        const QByteArray sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
        const auto cells = elements(sheetXml, QStringLiteral("c"));
        QCOMPARE(cells.size(), 3 + 2 + 2); // the empty column has only its header
        // The attribute s of a cell is an index into the cellXfs list of the styles part. Header
        // and data cells must share it, so checking one format below is enough for all of them.
        const QString style = cells[0].value(QStringLiteral("s")).toString();
        QVERIFY(!style.isEmpty());
        for (const auto& cell : cells)
            QCOMPARE(cell.value(QStringLiteral("s")).toString(), style);

        // Follows the style from a cell to its look: s selects an xf in cellXfs, and that xf names
        // a number format by numFmtId and a font by its position in the font list. One pass
        // collects the three tables, and the lookup comes after it.
        QXmlStreamReader xml(styles);
        QMap<QString, QString> formats; // numFmtId -> formatCode
        // In document order, because fontId is a position. Each map takes the name of a property
        // to its value; a property that isn't written has no key.
        QList<QMap<QString, QString>> fonts;
        QList<QXmlStreamAttributes> cellXfs;
        // xf elements also occur in cellStyleXfs, which has its own numbering. Only those inside
        // cellXfs may be counted, or the index of the cell would select the wrong one.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            // Must come before the filter below, which drops the end elements.
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                formats[a.value(QStringLiteral("numFmtId")).toString()] =
                    a.value(QStringLiteral("formatCode")).toString();
            else if (xml.name() == QLatin1String("font"))
                fonts.append(QMap<QString, QString>());
            else if (!fonts.isEmpty() &&
                     (xml.name() == QLatin1String("sz") || xml.name() == QLatin1String("b") ||
                      xml.name() == QLatin1String("i") || xml.name() == QLatin1String("u")))
                fonts.last()[xml.name().toString()] = a.value(QStringLiteral("val")).toString();
            else if (!fonts.isEmpty() && xml.name() == QLatin1String("color") && !inCellXfs)
                fonts.last()[QStringLiteral("color")] = a.value(QStringLiteral("rgb")).toString();
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                cellXfs << a;
        }
        QVERIFY(!xml.hasError());
        // value() gives an empty set of attributes for an index out of range, so a wrong style
        // fails in the comparisons that follow and doesn't end the program.
        const auto xf = cellXfs.value(style.toInt());
        QCOMPARE(formats.value(xf.value(QStringLiteral("numFmtId")).toString()), QStringLiteral("@"));
        const auto font = fonts.value(xf.value(QStringLiteral("fontId")).toInt());
        // The colour is written as alpha, red, green and blue: FF for opaque, then 80 00 80.
        QCOMPARE(font.value(QStringLiteral("color")), QStringLiteral("FF800080"));
        QCOMPARE(font.value(QStringLiteral("sz")), QStringLiteral("10"));
        // Bold, italic and underline are switched on by the presence of their element, often
        // without a value, so the test asks for the key and not for the text.
        QVERIFY(!font.contains(QStringLiteral("b")) && !font.contains(QStringLiteral("i")) &&
                !font.contains(QStringLiteral("u")));

        // Widths: the longest text of each column decides, header included.
        const auto cols = elements(sheetXml, QStringLiteral("col"));
        QCOMPARE(cols.size(), 3);
        // The namespace has to be written out: inside this class the plain name measureCellText
        // finds the test slot and not the function under test.
        const double expected[] = {fittedColumnWidth(10), fittedColumnWidth(zz::measureCellText(persian)),
                                   fittedColumnWidth(5)};
        // Seven letters, a blank, two letters and five letters make 15; the joiner between the
        // last two groups counts as 0.
        QCOMPARE(zz::measureCellText(persian), 15);
        for (int c = 0; c < 3; ++c) {
            // Column numbers in the sheet start at 1, those of the array at 0.
            QCOMPARE(cols[c].value(QStringLiteral("min")).toInt(), c + 1);
            QCOMPARE(cols[c].value(QStringLiteral("style")).toString(), style);
            const double width = cols[c].value(QStringLiteral("width")).toDouble();
            // The writer rounds a width up to whole pixels.
            QVERIFY2(width >= expected[c] && width < expected[c] + 1,
                     qPrintable(QStringLiteral("column %1: %2 for %3").arg(c).arg(width).arg(expected[c])));
        }

        // The plain file writer leaves styles and widths alone.
        const QString plain = newPath();
        // The same model through the other routine, so a difference in the files can only come
        // from the layout.
        QVERIFY(ExportDataSetToFile(model.get(), plain));
        QVERIFY(!zipEntry(plain, "xl/styles.xml").contains("800080"));
        QVERIFY(elements(zipEntry(plain, "xl/worksheets/sheet1.xml"), QStringLiteral("col")).isEmpty());
    }

    void measureCellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("latin") << "abc" << 3;
        // Two letters and five letters, with a joiner of no width between them.
        QTest::newRow("zero-width joiner") << QStringLiteral("می‌خواهم") << 7;
        // Four letters; the vowel mark sits on the first of them and takes no room of its own.
        QTest::newRow("diacritics") << QStringLiteral("کِتاب") << 4;
        // Lines are measured separately and the longest one decides: 2, 4 and 1 give 4. Neither
        // character of the line break counts.
        QTest::newRow("longest line") << "ab\r\nabcd\nx" << 4;
        // The emoji takes two UTF-16 units but counts as one character, so the result is 2 and not
        // 3.
        QTest::newRow("surrogate pair") << QStringLiteral("😀a") << 2;
    }
    void measureCellText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(zz::measureCellText(text), width);
        // A column without any text gets the usual default width of 8.43 and not a width of zero.
        if (width == 0)
            QCOMPARE(fittedColumnWidth(0), 8.43);
        // 255 is the widest column that the format allows, so even a very long text must not lead
        // to more.
        QVERIFY(fittedColumnWidth(100000) <= 255);
    }

    void exportReplacesExistingFile()
    {
        const QString path = newPath();
        // The old content is far longer than the export. If the file were overwritten without
        // being cut, its remains would stand behind the zip data.
        writeFile(path, QByteArray(100000, 'j'));
        std::unique_ptr<QStandardItemModel> model(makeModel({"a"}, {{"1"}}));
        QVERIFY(ExportDataSetByAutomation(model.get(), path));
        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 2);
    }

    // Exports that cannot succeed fail with a reason and leave no file.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("reason");
        QTest::newRow("target is a folder") << "folder" << 1 << 1 << "remove the existing file";
        QTest::newRow("folder missing") << "missing/x.xlsx" << 1 << 1 << "Cannot";
        // A sheet has 16384 columns, so this is one field too many.
        QTest::newRow("too many fields") << "ok.xlsx" << 1 << 16385 << "16385 fields";
        // The records alone would fill the 1048576 rows of a sheet; with the header it is one row
        // too many.
        QTest::newRow("too many records") << "ok.xlsx" << 1048576 << 2 << "1048576 records";
    }
    void exportFailures()
    {
        QFETCH(QString, target);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, reason);
        // A folder of its own for each row, so that "ok.xlsx" can't exist from an earlier one and
        // "missing" surely doesn't exist.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(target);
        // The cells are made up on request, so more than a million records cost no memory.
        SyntheticModel model(rows, columns);
        QString why;
        QVERIFY(!writeDataSetXlsx(&model, path, {}, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        // Asks for a file and not for mere existence, because in the first case the target exists
        // as a folder and must stay one.
        QCOMPARE(QFileInfo(path).isFile(), false);
        // The window routine fails the same way, silently.
        QVERIFY(!ExportDataSetToFile(&model, path));
        QVERIFY(lastExportError().contains(reason));
        // The caller has to report the failure from lastExportError(); the routine itself shows no
        // message.
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The wait window lets events through after each row; whatever happens to
    // the data set meanwhile stops the export instead of writing stale rows or
    // touching a deleted model.
    void exportStopsWhenInterrupted_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cancel") << "cancel"
                                << "cancelled";
        QTest::newRow("reset") << "reset"
                               << "changed";
        QTest::newRow("rows removed") << "remove"
                                      << "changed";
        QTest::newRow("sorted") << "sort"
                                << "changed";
        QTest::newRow("destroyed") << "destroy"
                                   << "changed";
    }
    void exportStopsWhenInterrupted()
    {
        QFETCH(QString, action);
        QFETCH(QString, reason);
        QList<QStringList> rows;
        // The values run from 50 down to 1, so the ascending sort really moves rows.
        for (int i = 0; i < 50; ++i)
            rows << QStringList{QString::number(50 - i)};
        // A plain pointer and not a unique_ptr, because one of the actions deletes the model in
        // the middle of the export.
        QStandardItemModel* model = makeModel({"n"}, rows);
        // The export gets only the address of this flag, so the flag has to live until
        // writeDataSetXlsx() returns.
        std::atomic_bool cancel = false;
        XlsxExportOptions options;
        options.cancel = &cancel;
        options.layout = XlsxLayout::ListOfData;
        qint64 calls = 0;
        options.progress = [&](qint64 written) {
            ++calls;
            // The action happens once, after the third of 50 records, when the export has started
            // and is still far from its end.
            if (written != 3)
                return;
            if (action == QLatin1String("cancel"))
                cancel = true;
            else if (action == QLatin1String("reset"))
                model->clear();
            else if (action == QLatin1String("remove"))
                model->removeRows(0, 2);
            else if (action == QLatin1String("sort"))
                model->sort(0);
            else if (action == QLatin1String("destroy")) {
                delete model;
                // With the pointer cleared, the delete at the end of the test does nothing.
                model = nullptr;
            }
        };
        const QString path = newPath();
        QString why;
        QVERIFY(!writeDataSetXlsx(model, path, options, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        // The export has to notice the change before it writes a fourth record; one more call
        // would mean that it went on with the altered model.
        QCOMPARE(calls, 3);
        // The rows already written must not remain as an incomplete file.
        QVERIFY(!QFileInfo::exists(path));
        delete model;
    }

    // ----------------------------------------------------------- wait window

    void waitWindowLooks()
    {
        // 5329233 is 0x515151, a grey with the same value in all three parts, so only the next
        // check tells the order of the bytes.
        QCOMPARE(WaitWindow::colorFromBgr(5329233), QColor(0x51, 0x51, 0x51));
        QCOMPARE(WaitWindow::colorFromBgr(0x0000FF), QColor(Qt::red)); // blue is the high byte
        QCOMPARE(WaitWindow::colorFromBgr(0x800080), QColor(0x80, 0x00, 0x80));

        WaitWindow wait;
        wait.showCentred();
        QVERIFY(wait.isVisible());
        QCOMPARE(wait.size(), QSize(150, 60));
        QVERIFY(wait.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(wait.palette().color(QPalette::Window), QColor(0x51, 0x51, 0x51));
        const QRect screen = wait.screen()->geometry();
        // Centred on the whole screen, including the strip that a task bar may cover.
        QCOMPARE(wait.geometry().center(), screen.center());

        auto* label = wait.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("منتظر بمانید"));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        auto* bar = wait.findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0); // running, no end
        QVERIFY(label->geometry().top() >= 10 && label->geometry().bottom() < bar->geometry().top());
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height. In
        // a window of 60 with a margin of 10 that is 49.
        QCOMPARE(bar->geometry().bottom(), wait.height() - 10 - 1);
        QCOMPARE(label->geometry().left(), 10);
    }

    // The window is up while the rows are written and events are processed;
    // it is gone afterwards.
    void waitWindowShownDuringExport()
    {
        std::unique_ptr<QStandardItemModel> model(makeModel({"a"}, {{"1"}, {"2"}, {"3"}}));
        bool seenVisible = false;
        // A timer with no delay fires only when events are processed. This test doesn't process
        // any itself, so seenVisible can become true only if the export does so while its window
        // is up.
        QTimer::singleShot(0, [&seenVisible] {
            for (QWidget* w : QApplication::topLevelWidgets())
                seenVisible = seenVisible || (qobject_cast<WaitWindow*>(w) && w->isVisible());
        });
        QVERIFY(ExportDataSetToFile(model.get(), newPath()));
        QVERIFY(seenVisible);
        // The window must have been destroyed and not just hidden, since a hidden one would still
        // be in this list.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<WaitWindow*>(w));
    }

    // ------------------------------------------------------- module folder

    void exportToModuleFolderWritesAndOpensFolder()
    {
        // The file name is made from the current time, so the clock has to stand still for the
        // name to be known.
        Clock::setFixed(QDateTime(QDate(2021, 9, 28), QTime(15, 1, 49, 123)));
        std::unique_ptr<QStandardItemModel> model(makeModel({"code_person"}, {{"7"}}));
        const QString path =
            ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"), model.get());
        const QString folder = session().AppFolder + QStringLiteral("Export/Person/");
        // The parts of the time follow each other without padding: 2021, 9, 28, 15, 1, 49 and 123.
        QCOMPARE(path, folder + QStringLiteral("Person_202192815149123.xlsx"));
        const SheetRead read = readSheet(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.rows[1].cells, QStringList{"7"});
        // The folder is opened once, and with the same spelling that the path begins with,
        // including the slash at the end.
        QCOMPARE(Shell::openedFolders(), QStringList{folder});
        QVERIFY(Prompt::shown().isEmpty());

        // The folder exists now; a second export in it works the same.
        Clock::setFixed(QDateTime(QDate(2021, 10, 1), QTime(9, 0, 0, 5)));
        // Here the parts are 2021, 10, 1, 9, 0, 0 and 5, so zero values are written as a single
        // digit.
        QCOMPARE(ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"), model.get()),
                 folder + QStringLiteral("Person_20211019005.xlsx"));
    }

    // Both layouts write right-to-left sheets: column A at the right, as
    // Persian data reads.
    void sheetsAreRightToLeft()
    {
        std::unique_ptr<QStandardItemModel> model(makeModel({"a"}, {{"1"}}));
        // Both routines run on the same model, each into a file of its own.
        for (bool automation : {false, true}) {
            const QString path = newPath();
            QVERIFY(automation ? ExportDataSetByAutomation(model.get(), path)
                               : ExportDataSetToFile(model.get(), path));
            const auto views =
                elements(zipEntry(path, "xl/worksheets/sheet1.xml"), QStringLiteral("sheetView"));
            QCOMPARE(views.size(), 1);
            QCOMPARE(views[0].value(QStringLiteral("rightToLeft")).toString(), QStringLiteral("1"));
        }
    }

    // When no file browser can be opened, the message names the folder the
    // file was written to.
    void folderWithoutFileBrowserIsNamed_data()
    {
        QTest::addColumn<QString>("opener");
        // This program can't be started at all, while the next one, the Unix command "false",
        // starts and ends with a failure code. The two are noticed at different moments but must
        // lead to the same message.
        QTest::newRow("opener missing") << QStringLiteral("/nonexistent/xdg-open");
        QTest::newRow("opener finds no browser") << QStringLiteral("false");
    }
    void folderWithoutFileBrowserIsNamed()
    {
        QFETCH(QString, opener);
        // init() has switched recording on, and the opener is to be really run here.
        Shell::stopRecording();
        Shell::setFolderOpener(opener);
        std::unique_ptr<QStandardItemModel> model(makeModel({"a"}, {{"1"}}));
        const QString path =
            ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"), model.get());
        const QString folder = session().AppFolder + QStringLiteral("Export/Person/");
        QVERIFY(path.startsWith(folder));
        // The result of the opener may arrive after the export has returned, so the comparison is
        // repeated while events are processed, until it holds or time runs out.
        QTRY_COMPARE(Prompt::shown(), QStringList{Shell::noFileBrowserText(folder)});
        QVERIFY(Prompt::lastShown().contains(QDir::toNativeSeparators(folder)));
        // The opener is a setting that outlasts this test, so it is set to the usual command for
        // the tests that follow.
        Shell::setFolderOpener(QStringLiteral("xdg-open"));
    }

    void exportToModuleFolderReportsFailure()
    {
        // A plain file takes the place of the application folder. No folder can be created below a
        // file, so the export fails for any user, whatever the permissions.
        const QString blocker = m_dir.filePath(QStringLiteral("plain-file"));
        writeFile(blocker, "not a folder");
        session().AppFolder = blocker + QStringLiteral("/");
        std::unique_ptr<QStandardItemModel> model(makeModel({"a"}, {{"1"}}));
        // An empty path tells the caller about the failure, and the message has been shown by
        // then.
        QCOMPARE(ExportToModuleFolder(QStringLiteral("Report"), QStringLiteral("rpt"), model.get()),
                 QString());
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Can not create xlsx file")});
        QVERIFY(Shell::openedFolders().isEmpty());
    }

    // ---------------------------------------------------------------- reader

    // Every kind of cell a spreadsheet program writes, sheets in workbook
    // order (not file order), gaps in rows and columns.
    void readerDecodesCellKinds()
    {
        // The first sheet has the higher sheetId and the higher relationship id and lies in
        // sheet2.xml, so sorting by any of these would give the wrong order.
        const QByteArray workbook =
            "<workbook " + kNs +
            "><sheets><sheet name=\"اشخاص\" sheetId=\"2\" r:id=\"rId7\"/>"
            "<sheet name=\"Second\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>";
        // One target starts with a slash and counts from the root of the package, the other is
        // relative to xl/; both forms must be resolved. The string table has an unusual name, so
        // it can be found only by its relationship type.
        const QByteArray rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId3\" Type=\"" +
            kRelNs +
            "/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId7\" Type=\"" +
            kRelNs +
            "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
            "<Relationship Id=\"rId9\" Type=\"" +
            kRelNs + "/sharedStrings\" Target=\"strings/shared.xml\"/></Relationships>";
        // The declared count is far above the three strings present, so it must not decide how
        // much memory is taken. The second string is made of two runs, "Bold" and " part ", which
        // are joined with their blanks; the phonetic text isn't part of it.
        const QByteArray sst =
            "<sst " + kNs +
            " count=\"99999999\"><si><t>کد ملی</t></si>"
            "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> part </t></r>"
            "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si><si><t>0123</t></si></sst>";
        // Row 1 skips column B, and row 2 is absent. In row 4 the cell without a reference follows
        // A4 and so is B4, _x000D_ stands for a carriage return, and E4 has a formula without a
        // stored result. The last row has no number and follows row 4 as row 5, and its first
        // reference is in lower case.
        const QByteArray first = sheet(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"3\" spans=\"1:5\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\"><v>1.23456789E9</v></c>"
            "<c r=\"C3\" s=\"4\"><v>0.30000000000000004</v></c><c r=\"D3\" t=\"b\"><v>1</v></c>"
            "<c r=\"E3\" t=\"b\"><v>0</v></c></row>"
            "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>in_x000D_line</t></is></c>"
            "<c t=\"str\"><f>A1&amp;\"\"</f><v>formula text</v></c><c r=\"D4\" t=\"e\"><v>#DIV/0!</v></c>"
            "<c r=\"E4\"><f>1+1</f></c></row>"
            "<row><c r=\"a5\"><v>-1.5E-3</v></c><c r=\"B5\"/></row>");
        // The second sheet of the workbook comes first in the archive, so the order of the entries
        // can't stand in for that of the sheets.
        const QString path =
            makeZip({{"_rels/.rels", packageRels()},
                     {"xl/workbook.xml", workbook},
                     {"xl/_rels/workbook.xml.rels", rels},
                     {"xl/strings/shared.xml", sst},
                     {"xl/worksheets/sheet1.xml", sheet("<row r=\"2\"><c r=\"B2\"><v>42</v></c></row>")},
                     {"xl/worksheets/sheet2.xml", first}});
        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        QCOMPARE(reader.sheetNames(), (QStringList{QStringLiteral("اشخاص"), QStringLiteral("Second")}));
        QCOMPARE(reader.sheetIndex(QStringLiteral("Second")), 1);
        QCOMPARE(reader.sheetIndex(QStringLiteral("None")), -1);

        QVERIFY(reader.openSheet(0));
        XlsxRow row;
        // Skipped columns appear as empty texts up to the last cell of the row. B5 has no value
        // but is present, so it counts and row 5 has two cells. Row 2 isn't delivered as an empty
        // row; only the row numbers show the gap.
        const QList<QPair<qint64, QStringList>> expected{
            {1, {QStringLiteral("کد ملی"), "", "Bold part "}},
            {3, {"0123", "1234567890", "0.3", "TRUE", "FALSE"}},
            {4, {"in\rline", "formula text", "", "#DIV/0!", ""}},
            {5, {"-0.0015", ""}},
        };
        for (const auto& [number, cells] : expected) {
            QVERIFY2(reader.readRow(row), qPrintable(reader.errorText()));
            QCOMPARE(row.number, number);
            QCOMPARE(row.cells, cells);
        }
        // readRow() returns false both at the end and on an error, and the empty error text tells
        // that this is the end.
        QVERIFY(!reader.readRow(row));
        QVERIFY(reader.errorText().isEmpty());

        // Stopping early and going on with another sheet.
        int seen = 0;
        // Ending early counts as success. The callback returns true for the first row and false
        // for the second, so seen is 2.
        QVERIFY(reader.forEachRow(0, [&seen](const XlsxRow&) { return ++seen < 2; }));
        QCOMPARE(seen, 2);
        const SheetRead second = readSheet(path, 1);
        QVERIFY(second.error.isEmpty());
        QCOMPARE(second.rows.size(), 1);
        // The first row delivered is number 2, and A2 is filled in as an empty text in front of
        // B2.
        QCOMPARE(second.rows[0].number, qint64(2));
        QCOMPARE(second.rows[0].cells, (QStringList{"", "42"}));
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("integer") << "1234567890"
                                 << "1234567890";
        QTest::newRow("exponent") << "1.23456789E9"
                                  << "1234567890";
        QTest::newRow("lower-case exponent") << "1.5e+3"
                                             << "1500";
        QTest::newRow("negative exponent") << "-1.5E-3"
                                           << "-0.0015";
        // Numbers are rounded to 15 significant digits, which removes the error that binary
        // fractions leave in the last places.
        QTest::newRow("binary noise") << "0.30000000000000004"
                                      << "0.3";
        // Rounding up 9.99... runs through all the digits and adds one in front of the decimal
        // point.
        QTest::newRow("rounding carries") << "9.9999999999999999"
                                          << "10";
        // The first 15 digits, 123456789012345, are followed by a 6 and become ...346; the five
        // places behind them are filled with zeros so that the size of the number stays the same.
        QTest::newRow("long integer") << "12345678901234567890"
                                      << "12345678901234600000";
        QTest::newRow("trailing zeros") << "12.5000"
                                        << "12.5";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("negative zero") << "-0.0"
                                       << "0";
        QTest::newRow("leading dot") << ".5"
                                     << "0.5";
        // A text that can't be turned into a finite number is handed back as it was stored. The
        // same goes for the four cases below.
        QTest::newRow("exponent beyond any double") << "1E999"
                                                    << "1E999";
        // The exponent itself doesn't fit into an integer, so it must not be converted without a
        // check.
        QTest::newRow("hostile exponent") << "1E99999999999999999999"
                                          << "1E99999999999999999999";
        QTest::newRow("not a number") << "abc"
                                      << "abc";
        QTest::newRow("empty exponent") << "1E"
                                        << "1E";
    }
    void plainNumbers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(xlsxPlainNumber(stored), plain);
    }

    // The letters are digits in base 26 with A as 1, and the result counts from 0: AA is 1 * 26 +
    // 1 - 1 = 26, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383, the last column of a sheet.
    void columnIndex_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 0;
        QTest::newRow("Z") << "Z9" << 25;
        QTest::newRow("AA") << "AA10" << 26;
        QTest::newRow("lower case") << "ab3" << 27;
        QTest::newRow("XFD") << "XFD1" << 16383;
        QTest::newRow("XFE") << "XFE1" << -1;
        // A hundred letters would overflow an int long before the end, so the count has to stop
        // once the last column is passed.
        QTest::newRow("endless letters") << QString(100, QLatin1Char('Z')) << -1;
        QTest::newRow("no letters") << "12" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void columnIndex()
    {
        QFETCH(QString, ref);
        QFETCH(int, column);
        QCOMPARE(xlsxColumnIndex(ref), column);
    }

    // Damaged and hostile files end in a clear error, never a crash or a
    // runaway allocation.
    void hostileWorkbooks_data()
    {
        // Each row holds a whole file, the limits to read it with and a part of the expected
        // message. The files are built here, so hostileWorkbooks() only writes and reads them.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("maxCellChars");
        QTest::addColumn<qint64>("maxSheetBytes");
        QTest::addColumn<QString>("error");

        // minizip writes to a file, so each archive takes a detour over the disk and comes back as
        // bytes that can be cut or patched.
        const auto zipped = [this](const Entries& entries) { return readFile(makeZip(entries)); };
        const QByteArray good = zipped(workbookEntries(sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")));
        const auto cellSheet = [&](const QByteArray& rows, const QByteArray& sst = {}) {
            return zipped(workbookEntries(sheet(rows), sst));
        };
        // Default limits, for the rows that don't test a limit.
        const int cells = XlsxReadLimits().maxCellChars;
        const qint64 bytes = XlsxReadLimits().maxSheetBytes;

        QTest::newRow("text file") << QByteArray("code,name\n1,x\n") << cells << bytes << "not a zip archive";
        QTest::newRow("old binary workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 12)
                                             << cells << bytes << "not a zip archive";
        QTest::newRow("empty file") << QByteArray() << cells << bytes << "not a zip archive";
        // The central directory is at the end of a zip archive. The first half still begins like
        // one but has lost it.
        QTest::newRow("truncated zip") << good.left(good.size() / 2) << cells << bytes << "damaged zip";
        QTest::newRow("no workbook") << zipped({{"readme.txt", "hello"}}) << cells << bytes
                                     << "no workbook part";
        QTest::newRow("damaged workbook XML")
            << zipped({{"xl/workbook.xml", "<workbook><sheets><sheet name='a'"}}) << cells << bytes
            << "Damaged XML in xl/workbook.xml";
        {
            // Without shared strings the last entry is the sheet, so the workbook and its
            // relationships now point to a part that isn't there.
            Entries entries = workbookEntries(sheet(""));
            entries.removeLast();
            QTest::newRow("sheet part missing") << zipped(entries) << cells << bytes << "\"Data\" is missing";
        }
        {
            Entries entries = workbookEntries(sheet(""));
            // Entry 2 is the relationships part of the workbook. The sheet exists, but nothing
            // leads from rId1 to it.
            entries[2].second = "<Relationships/>";
            QTest::newRow("sheet without relationship") << zipped(entries) << cells << bytes << "is missing";
        }
        // XFE is the first column behind XFD, the last one of a sheet.
        QTest::newRow("column beyond XFD") << cellSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
                                           << cells << bytes << "\"XFE1\" is outside";
        QTest::newRow("cell row beyond the sheet")
            << cellSheet("<row r=\"1\"><c r=\"A99999999999\"><v>1</v></c></row>") << cells << bytes
            << "\"A99999999999\" is outside";
        // One more than the 1048576 rows of a sheet.
        QTest::newRow("row beyond the sheet") << cellSheet("<row r=\"1048577\"><c><v>1</v></c></row>")
                                              << cells << bytes << "\"1048577\" is outside";
        QTest::newRow("row number not a number")
            << cellSheet("<row r=\"-3\"><c><v>1</v></c></row>") << cells << bytes << "\"-3\" is outside";
        QTest::newRow("rows out of order")
            << cellSheet("<row r=\"5\"/><row r=\"3\"/>") << cells << bytes << "out of order";
        // Cells without a reference are numbered by counting, so the limit has to hold there as
        // well and not only for references that are read.
        QTest::newRow("too many cells without references")
            << cellSheet("<row r=\"1\">" + QByteArray("<c/>").repeated(16385) + "</row>") << cells << bytes
            << "more than 16384 columns";
        // The table has one string, so 0 is the only valid index.
        QTest::newRow("shared string out of range")
            << cellSheet("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>5</v></c></row>",
                         "<sst><si><t>a</t></si></sst>")
            << cells << bytes << "names shared string 5, but the table has 1";
        QTest::newRow("shared string index negative")
            << cellSheet("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>-1</v></c></row>",
                         "<sst><si><t>a</t></si></sst>")
            << cells << bytes << "shared string -1";
        QTest::newRow("shared string without a table")
            << cellSheet("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>") << cells << bytes
            << "names shared string 0, but the table has 0";
        // Repeated elements compress to almost nothing, so the number of strings is out of
        // proportion to the size of the archive.
        QTest::newRow("more shared strings than the file can hold")
            << cellSheet("", "<sst>" + QByteArray("<si/>").repeated(50000) + "</sst>") << cells << bytes
            << "more strings than a file of this size";
        QTest::newRow("damaged sheet XML") << cellSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>") << cells
                                           << bytes << "Damaged XML in xl/worksheets";
        QTest::newRow("sheet cut short")
            << zipped(workbookEntries("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1")) << cells
            << bytes << "Damaged XML in xl/worksheets";
        // The entity b would expand to ten times ten characters. The file must be refused for its
        // document type declaration, before any expansion matters.
        QTest::newRow("entity expansion")
            << zipped(workbookEntries("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                      "<worksheet><sheetData><row r=\"1\"><c t=\"str\"><v>&b;</v></c></row>"
                                      "</sheetData></worksheet>"))
            << cells << bytes << "document type declaration";
        // Eleven characters against a limit of ten, in the cell itself here and in the string
        // table in the next row.
        QTest::newRow("cell text too long")
            << cellSheet("<row r=\"1\"><c t=\"inlineStr\"><is><t>12345678901</t></is></c></row>") << 10
            << bytes << "longer than the 10 characters";
        QTest::newRow("shared string too long") << cellSheet("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>",
                                                             "<sst><si><t>12345678901</t></si></sst>")
                                                << 10 << bytes << "longer than the 10 characters";
        // Three megabytes of blanks shrink to a few kilobytes in the archive. The limit of 1048576
        // bytes applies to the unpacked size, so it has to be checked while the sheet is being
        // unpacked.
        QTest::newRow("zip bomb") << cellSheet("<row r=\"1\"><c><v>1</v></c></row>" +
                                               QByteArray(3 * 1024 * 1024, ' '))
                                  << cells << qint64(1024 * 1024) << "larger than 1048576 bytes";
        {
            // The first row ends well before byte 300 and the blanks reach far beyond it, so a
            // reader that stops at the declared size finds the XML unfinished and doesn't get to
            // row 2.
            QByteArray lying = cellSheet("<row r=\"1\"><c><v>1</v></c></row>" + QByteArray(50000, ' ') +
                                         "<row r=\"2\"><c><v>2</v></c></row>");
            patchDeclaredSize(lying, "xl/worksheets/sheet1.xml", 300);
            QTest::newRow("size header lies") << lying << cells << bytes << "Damaged XML in xl/worksheets";
        }
        {
            QString text;
            // The multiplications scatter the numbers, so that the sheet doesn't compress too far
            // and damageEntryData() has enough data to change. For i = 1 the row is number 2 with
            // the text "text 7919 2".
            for (int i = 0; i < 3000; ++i)
                text +=
                    QStringLiteral("<row r=\"%1\"><c t=\"inlineStr\"><is><t>text %2 %3</t></is></c></row>")
                        .arg(i + 1)
                        .arg(i * 7919 % 10007)
                        .arg(i * 104729 % 7);
            QByteArray damaged = cellSheet(text.toUtf8());
            damageEntryData(damaged, "xl/worksheets/sheet1.xml");
            // The damage may show while unpacking or as broken XML. The expected word is compared
            // without regard to case, so it fits either message.
            QTest::newRow("damaged entry data") << damaged << cells << bytes << "damaged";
        }
    }
    void hostileWorkbooks()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, maxCellChars);
        QFETCH(qint64, maxSheetBytes);
        QFETCH(QString, error);
        const QString path = newPath();
        writeFile(path, file);
        XlsxReadLimits limits;
        limits.maxCellChars = maxCellChars;
        limits.maxSheetBytes = maxSheetBytes;
        // A failure to open and a failure while reading both end up in read.error, so the data
        // rows needn't say at which stage they fail.
        const SheetRead read = readSheet(path, 0, limits);
        QVERIFY2(read.error.contains(error, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("expected \"%1\", got \"%2\"").arg(error, read.error)));

        // A second try on the same reader fails the same way (a table that
        // failed to load is not used half-loaded).
        XlsxReader reader;
        reader.setLimits(limits);
        // Files that already fail to open have no second stage to test.
        if (reader.open(path)) {
            const auto all = [](const XlsxRow&) { return true; };
            // The same call twice on one reader: the second must not succeed by working with
            // whatever the first left behind. The limits are those of readSheet(), so the final
            // text can be compared with its error.
            QVERIFY(!reader.forEachRow(0, all));
            QVERIFY(!reader.forEachRow(0, all));
            QCOMPARE(reader.errorText(), read.error);
        }
    }

    // A sheet that does not exist is an error, not a crash; the reader stays usable.
    void readerSheetIndexOutOfRange()
    {
        const QString path = makeZip(workbookEntries(sheet("<row r=\"1\"><c><v>1</v></c></row>")));
        XlsxReader reader;
        QVERIFY(reader.open(path));
        QVERIFY(!reader.openSheet(1));
        // The message counts sheets from 1, the index from 0, so index 1 is sheet number 2.
        QVERIFY(reader.errorText().contains(QStringLiteral("no sheet number 2")));
        QVERIFY(!reader.openSheet(-1));
        XlsxRow row;
        // After a failed openSheet() there is no current sheet, so there is nothing to read.
        QVERIFY(!reader.readRow(row));
        QVERIFY(reader.openSheet(0));
        // The earlier failures must not stick: a valid index makes the same reader deliver rows
        // again.
        QVERIFY(reader.readRow(row));
        QCOMPARE(row.cells, QStringList{"1"});
        reader.close();
        QVERIFY(!reader.isOpen());
        // close() gives up the workbook, so an index that was valid before is refused now.
        QVERIFY(!reader.openSheet(0));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output must be included here,
// after the definition that it refers to.
ZZ_REGISTER_TEST(TestXlsx)
#include "TestXlsx.moc"
