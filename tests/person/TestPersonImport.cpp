/*
 * Tests the import of persons and of national-id lists from spreadsheets, from a real .xlsx file
 * on disk to the rows in the database. The first tests hand a reader to PersonImport directly, the
 * later ones press the buttons of the import window, with file dialogs and prompts answered from a
 * script. Each test starts on a fresh database with a fixed clock, and many note the highest
 * person code before the import so that whatever lies above it afterwards is what was added. Two
 * tests hold a lock from a second thread and connection to show that the import waits for it.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Clock.h>
#include <Database.h>
#include <FileDialogs.h>
#include <ModuleRegistry.h>
#include <NextCode.h>
#include <PersonImport.h>
#include <PersonImportWindow.h>
#include <PersonLocks.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TFrmImportExcell.h>
#include <XlsxReader.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

#include <xlsxwriter.h>

using namespace zz;

namespace {

using zz::test::child;

// A cell of a fixture workbook: a QString is written as text, a number as a
// numeric cell, an invalid QVariant leaves the cell out.
using SheetRows = QList<QVariantList>;

// A sheet without rows is still added to the workbook, which gives the tests their empty sheet.
struct FixtureSheet
{
    QString name;
    SheetRows rows;
};

// Writes a real .xlsx workbook with libxlsxwriter.
void writeWorkbook(const QString& path, const QList<FixtureSheet>& sheets)
{
    // QVERIFY leaves the function with a plain return, so this helper has to stay void.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(workbook);
    for (const FixtureSheet& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, s.name.toUtf8().constData());
        QVERIFY(sheet);
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                // A skipped cell still uses up its column index, so the cells after the gap keep
                // their places.
                if (!v.isValid())
                    continue;
                // The variant's type decides the kind of cell: the text "0012345678" keeps its
                // zeros, while 12345678.0 becomes a number that has none.
                if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                           v.toString().toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            }
        }
    }
    // Closing is what writes the file and frees the workbook, so nothing can be read from the path
    // before this call.
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}

QVariantList header()
{
    // The titles come from the import's own help text, split at its tabs, so the header row
    // follows the layout of 18 columns without a second copy of it here.
    QVariantList cells;
    for (const QString& title : PersonImport::columnOrderHelp().split(QLatin1Char('\t')))
        cells << title;
    return cells;
}

// A complete person row; the national id and any overrides by column.
QVariantList personRow(const QString& nationalId, const QString& fname = QStringLiteral("علی"),
                       const QMap<int, QVariant>& overrides = {})
{
    // The position in this list is the zero-based sheet column that the overrides and the expected
    // fault columns refer to: 3 is the national id, 4 the head's national id, 5 the relation, 6
    // the sex, 7 the birth date, 14 and 15 the start and end dates.
    QVariantList cells{fname,
                       QStringLiteral("رضایی"),
                       QStringLiteral("حسن"),
                       nationalId,
                       QStringLiteral("1000000001"),
                       QStringLiteral("2"),
                       QStringLiteral("1"),
                       QStringLiteral("1370/05/12"),
                       QStringLiteral("09121234567"),
                       QStringLiteral("4"),
                       QStringLiteral("5"),
                       QStringLiteral("6"),
                       QStringLiteral("ACC-1"),
                       QStringLiteral("INS-1"),
                       QStringLiteral("1403/01/01"),
                       QStringLiteral("1403/12/29"),
                       QStringLiteral("7"),
                       QStringLiteral("8")};
    // An override replaces an existing cell, so its key must lie between 0 and 17. An invalid
    // QVariant as value makes writeWorkbook() leave that cell out.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        cells[it.key()] = it.value();
    return cells;
}

void addPerson(int code, const QString& nationalId, const QString& upNationalId, int relation, int active,
               int activeType)
{
    // Writes straight to the table, past the import, to set up persons who are in the register
    // beforehand.
    Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, national_id, up_national_id, "
                            "code_relation, active, Code_ActiveType) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, QStringLiteral("p%1").arg(code), nationalId, upNationalId, relation, active, activeType});
}

QStringList nationalIdsAbove(qint64 code)
{
    // Called with the highest code from before an import, this gives the newly stored numbers in
    // the order in which they were numbered, so one comparison checks content, order and count.
    QStringList ids;
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT national_id FROM person WHERE code_person > ? ORDER BY code_person"), {code});
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

} // namespace

class TestPersonImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder lives as long as the test object, so a running number keeps the workbooks of
    // different tests and data rows apart.
    int m_files = 0;

    QString workbook(const QList<FixtureSheet>& sheets)
    {
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++m_files));
        writeWorkbook(path, sheets);
        return path;
    }
    // The sheet name matters: badCellStoresNothing() expects to find it in the error text.
    QString workbook(const SheetRows& rows) { return workbook({{QStringLiteral("اشخاص"), rows}}); }

    static PersonImportResult transferFile(const QString& path, int batchRows = PersonImport::kBatchRows,
                                           const PersonImportProgressFn& progress = {})
    {
        // A file that cannot be opened is reported through the same result type as a failed
        // transfer, so callers have a single place to look for the error text.
        XlsxReader reader;
        if (!reader.open(path)) {
            PersonImportResult failed;
            failed.error = reader.errorText();
            return failed;
        }
        return PersonImport::transfer(reader, 0, progress, batchRows);
    }

private slots:
    void init()
    {
        // init() runs for each data row as well, so no row sees persons or lists stored by an
        // earlier one.
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().IsAdmin = false;
        // The import stamps its rows with this time, and columnsAndDefaults() compares the stamp
        // exactly.
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0)));
        Prompt::startScript();
        Prompt::clearShown();
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test too, so the fixed clock and the dialog
        // script do not leak into the next one.
        Clock::reset();
        FileDialogs::stopScript();
    }

    // ---- transfer -----------------------------------------------------------

    // Duplicates within the sheet and against the register, whatever the batch
    // boundaries: the first occurrence is stored, later ones listed.
    void duplicatesInSheetAndRegister_data()
    {
        QTest::addColumn<int>("batchRows");
        // The sheet below has four person rows with 2222222222 in the first and third. A batch of
        // 5000 holds both; batches of one or two put them into different batches, so the repeat
        // has to be found across a batch boundary.
        QTest::newRow("one batch") << 5000;
        QTest::newRow("a batch per row") << 1;
        QTest::newRow("batches of two") << 2;
    }
    void duplicatesInSheetAndRegister()
    {
        QFETCH(int, batchRows);
        // This person is in the register before the import, so the sheet's 1111111111 must be
        // refused although it occurs there once.
        addPerson(500, QStringLiteral("1111111111"), QStringLiteral("1111111111"), 0, 1, 1);
        const qint64 before = NextCode::highest(Keys::Person);
        const QString path = workbook(SheetRows{
            header(), personRow(QStringLiteral("2222222222")), personRow(QStringLiteral("1111111111")),
            personRow(QStringLiteral("2222222222"), QStringLiteral("دوم")),
            personRow(QStringLiteral("3333333333"))});
        const PersonImportResult r = transferFile(path, batchRows);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The request count includes the header row: one header and four persons make 5, of which
        // 2 are stored and 2 refused.
        QCOMPARE(r.requested, qint64(5));
        QCOMPARE(r.added, qint64(2));
        QCOMPARE(r.duplicates, qint64(2));
        // The refused numbers are in sheet order: 1111111111 stands in sheet row 3, the second
        // 2222222222 in row 4.
        QCOMPARE(r.duplicateIds, (QStringList{QStringLiteral("1111111111"), QStringLiteral("2222222222")}));
        QCOMPARE(PersonImport::duplicatesText(r.duplicateIds), QStringLiteral("##1111111111##2222222222"));
        // Stored once each, numbered on from the highest code in sheet order,
        // the first occurrence winning.
        QCOMPARE(nationalIdsAbove(before),
                 (QStringList{QStringLiteral("2222222222"), QStringLiteral("3333333333")}));
        // Refused rows use up no code: 3333333333 is the fourth person in the sheet but gets the
        // second new number.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT code_person FROM person WHERE national_id = '3333333333'"))
                     .toLongLong(),
                 before + 2);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT fname FROM person WHERE national_id = '2222222222'"))
                     .toString(),
                 QStringLiteral("علی"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE national_id = '1111111111'"))
                     .toInt(),
                 1);
    }

    // Every column lands where the layout says, with the values the import sets itself.
    void columnsAndDefaults()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        // The user code is changed from the usual 1, so the 42 expected further down can come only
        // from the session.
        session().UserCode = 42;
        // Column 6 holds " 2 " to show that blanks around a code are ignored. Columns 8 and 17 are
        // left out and must read as empty text.
        const QString path = workbook(
            SheetRows{header(), personRow(QStringLiteral("2222222222"), QStringLiteral("مریم"),
                                          {{17, QVariant()}, {6, QStringLiteral(" 2 ")}, {8, QVariant()}})});
        const PersonImportResult r = transferFile(path);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QSqlQuery q = Db::exec(
            QStringLiteral(
                "SELECT code_person, name_person, fname, lname, father, national_id, up_national_id, "
                "code_relation, code_sex, birthdate, mobil, code_location, Code_Company, Code_Work_Status, "
                "acc_num, ins_num, sdate, edate, Code_CreateType, country, ins_code_person, active, "
                "ins_time, "
                "up_code_person, Code_ActiveType, RegDate, under_support_Code, Membership_Fee "
                "FROM person WHERE code_person > ?"),
            {before});
        QVERIFY(q.next());
        // The values stand in the order of the SELECT list. After the 18 sheet columns and the
        // joined name come the ones the import supplies itself: the person code first, and the
        // user, the active flag and the time last.
        const QVariantList expected{before + 1,
                                    QStringLiteral("مریم رضایی"),
                                    QStringLiteral("مریم"),
                                    QStringLiteral("رضایی"),
                                    QStringLiteral("حسن"),
                                    QStringLiteral("2222222222"),
                                    QStringLiteral("1000000001"),
                                    2,
                                    2,
                                    QStringLiteral("1370/05/12"),
                                    QStringLiteral(""),
                                    4,
                                    5,
                                    6,
                                    QStringLiteral("ACC-1"),
                                    QStringLiteral("INS-1"),
                                    QStringLiteral("1403/01/01"),
                                    QStringLiteral("1403/12/29"),
                                    7,
                                    QStringLiteral(""),
                                    42,
                                    1,
                                    QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0))};
        // Both sides are compared as text, so that the database's own number and date types need
        // no separate treatment.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(q.value(i).toString(), expected[i].toString());
        // The query selects 28 columns and 23 have an expected value; the last five must be null,
        // which an empty text or a zero would not satisfy.
        for (int i = expected.size(); i < 28; ++i)
            QVERIFY2(q.value(i).isNull(), qPrintable(QStringLiteral("column %1 should stay empty").arg(i)));
        QVERIFY(!q.next());
    }

    // Texts reach the database exactly as the cells hold them, whatever
    // characters they carry.
    void textsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        // Quotes, backslashes, commas, braces and the bare word NULL have a meaning of their own
        // in SQL strings or PostgreSQL array literals, so each would come back changed if a value
        // were put into such a text without proper quoting.
        QTest::newRow("double quote") << "O\"Brien";
        QTest::newRow("backslash") << "a\\b\\";
        QTest::newRow("comma and braces") << "{a,b}";
        QTest::newRow("the word NULL") << "NULL";
        QTest::newRow("apostrophe") << "'x'";
        // A name keeps the blanks around it, unlike a code column, where " 2 " is read as 2.
        QTest::newRow("blanks around") << "  حسن  ";
        QTest::newRow("line break") << "a\r\nb";
    }
    void textsArriveUnchanged()
    {
        QFETCH(QString, text);
        const qint64 before = NextCode::highest(Keys::Person);
        // The {} passes an empty first name; it does not select the default of personRow().
        const PersonImportResult r = transferFile(
            workbook(SheetRows{header(), personRow(QStringLiteral("2222222222"), {}, {{2, text}})}));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT father FROM person WHERE code_person = ?"), {before + 1})
                     .toString(),
                 text);
    }

    // A header-only sheet adds nothing; an empty sheet asks for nothing.
    void headerOnlyAndEmpty_data()
    {
        QTest::addColumn<SheetRows>("rows");
        QTest::addColumn<qint64>("requested");
        // The request count reaches to the last row that holds something. Trailing rows that are
        // empty or hold only blanks do not count, but empty rows above the header do: two empty
        // rows, the header and one person make 4.
        QTest::newRow("header only") << SheetRows{header()} << qint64(1);
        QTest::newRow("header and blank rows")
            << SheetRows{header(), {QStringLiteral("  ")}, {}} << qint64(1);
        QTest::newRow("empty sheet") << SheetRows{} << qint64(0);
        QTest::newRow("header lower down")
            << SheetRows{{}, {}, header(), personRow(QStringLiteral("2222222222"))} << qint64(4);
    }
    void headerOnlyAndEmpty()
    {
        QFETCH(SheetRows, rows);
        QFETCH(qint64, requested);
        const qint64 before = NextCode::highest(Keys::Person);
        const PersonImportResult r = transferFile(workbook(rows));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.requested, requested);
        QCOMPARE(r.added, qint64(nationalIdsAbove(before).size()));
        // Only the "header lower down" sheet has four rows, and it is the only one with a person
        // in it.
        QCOMPARE(r.added, qint64(rows.size() == 4 ? 1 : 0));
        QCOMPARE(r.duplicates, qint64(0));
    }

    // A national id typed into a numeric cell lost its leading zeros (the text
    // form of 0012345678 is 12345678): it is padded back to 10 digits and
    // counted. Typed as text, the zeros stay; other number cells are not padded.
    void numericNationalIdIsPaddedBack()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        // The "x" is a placeholder that the override for column 3 replaces with a number. The
        // mobile number in column 8 is numeric too, to show that padding is limited to the
        // national-id columns.
        const QString path =
            workbook(SheetRows{header(),
                               personRow(QStringLiteral("x"), QStringLiteral("عدد"),
                                         {{3, 12345678.0}, {4, 12345678.0}, {8, 9121234567.0}}),
                               personRow(QStringLiteral("0012345679"))});
        const PersonImportResult r = transferFile(path);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Two cells were padded, both in the first person's row: his own number and his head's.
        // The second person's number is text and needs nothing.
        QCOMPARE(r.padded, qint64(2));
        QCOMPARE(nationalIdsAbove(before),
                 (QStringList{QStringLiteral("0012345678"), QStringLiteral("0012345679")}));
        QSqlQuery row = Db::exec(
            QStringLiteral("SELECT up_national_id, mobil FROM person WHERE national_id = '0012345678'"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("0012345678"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("9121234567"));
        // The message ends with the padding count when there is one. With a count of 0 the whole
        // remark is missing, which the next line checks by a word that belongs to it.
        QVERIFY(PersonImport::countMessage(3, 2, 0, r.padded).endsWith(QStringLiteral(" : 2")));
        QVERIFY(!PersonImport::countMessage(3, 2, 0, 0).contains(QStringLiteral("صفر")));
    }

    // Persian and Arabic-Indic digits in number-like cells, Arabic letters in
    // texts: stored in the one form the searches find.
    void persianInputIsNormalised()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        // The first name and surname are typed with the Arabic forms of yeh and kaf, the location
        // with an Arabic-Indic 7, and the national id and birth date with Persian digits. The
        // comparisons below expect Persian letters and plain digits.
        const QString path =
            workbook(SheetRows{header(), personRow(QStringLiteral("۰۰۱۲۳۴۵۶۷۸"), QStringLiteral("علي"),
                                                   {{1, QStringLiteral("كريمي")},
                                                    {7, QStringLiteral("۱۳۷۰/۰۵/۱۲")},
                                                    {9, QStringLiteral("٧")}})});
        const PersonImportResult r = transferFile(path);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(nationalIdsAbove(before), QStringList{QStringLiteral("0012345678")});
        QSqlQuery row = Db::exec(QStringLiteral(
            "SELECT fname, lname, name_person, birthdate, code_location FROM person WHERE national_id = "
            "'0012345678'"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("علی"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("کریمی"));
        // The joined name must be built from the cleaned parts; otherwise it would still hold the
        // Arabic letters although both name columns are right.
        QCOMPARE(row.value(2).toString(), QStringLiteral("علی کریمی"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("1370/05/12"));
        QCOMPARE(row.value(4).toInt(), 7);
    }

    // The whole sheet is checked before anything is stored: a bad cell, in
    // any batch, stores nothing, and the message names its sheet row, column
    // and reason in Persian.
    void badCellStoresNothing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("batchRows");
        QTest::addColumn<QString>("message");
        // The bad row is always the third person, so it stands in sheet row 4 whatever the batch
        // size. With batches of 1 or 2 the good rows before it fill complete batches, which a
        // check made batch by batch would already have stored.
        QTest::newRow("letters in a code column")
            << 5 << QVariant(QStringLiteral("پسر")) << 5000 << "سطر 4، ستون F (نسبت): «پسر» عدد صحیح نیست";
        // Eleven digits are a whole number but do not fit a 32-bit integer, so checking for digits
        // alone would let the value through.
        QTest::newRow("code beyond an integer")
            << 9 << QVariant(QStringLiteral("99999999999")) << 1 << "سطر 4، ستون J (کد محل خدمت)";
        QTest::newRow("date with dashes") << 7 << QVariant(QStringLiteral("1370-05-12")) << 5000
                                          << "سطر 4، ستون H (تاریخ تولد): «1370-05-12» تاریخی به شکل";
        // The twelfth month of the Solar Hijri calendar has 30 days only in a leap year. 1403 is
        // one and 1404 is not, so a check of the form or of a fixed maximum of 30 would accept
        // this date.
        QTest::newRow("day that does not exist")
            << 14 << QVariant(QStringLiteral("1404/12/30")) << 2 << "سطر 4، ستون O (تاریخ شروع)";
        // A cell formatted as a date in a spreadsheet holds a plain day number. It is refused and
        // quoted as «44197», not converted.
        QTest::newRow("spreadsheet date")
            << 15 << QVariant(44197.0) << 5000 << "سطر 4، ستون P (تاریخ پایان): «44197» تاریخی به شکل";
        // Sixteen characters, one more than the 15 the message names as the limit.
        QTest::newRow("national id too long") << 3 << QVariant(QStringLiteral("1234567890123456")) << 5000
                                              << "سطر 4، ستون D (کد ملی): «1234567890123456» از 15 نویسه";
        // A fraction must be refused; cutting it to 2 would store a code nobody entered.
        QTest::newRow("fractional code") << 16 << QVariant(2.5) << 5000 << "سطر 4، ستون Q (کد علت)";
    }
    void badCellStoresNothing()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, batchRows);
        QFETCH(QString, message);
        const qint64 before = NextCode::highest(Keys::Person);
        const QString path = workbook(SheetRows{
            header(), personRow(QStringLiteral("2222222222")), personRow(QStringLiteral("3333333333")),
            personRow(QStringLiteral("4444444444"), {}, {{column, value}}),
            personRow(QStringLiteral("5555555555"))});
        const PersonImportResult r = transferFile(path, batchRows);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("«اشخاص»")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QStringLiteral("هیچ ردیفی ذخیره نشد")), qPrintable(r.error));
        // The good rows around the bad cell add no faults, although their first names may be empty
        // as well.
        QCOMPARE(r.faultCount, qint64(1));
        QCOMPARE(r.errorSheetRow, qint64(4));
        // The result holds the zero-based column, while the message shows its letter: 5 is F, 14
        // is O.
        QCOMPARE(r.errorColumn, column);
        QCOMPARE(r.added, qint64(0));
        QVERIFY(nationalIdsAbove(before).isEmpty());
    }

    // Every bad cell is listed (two in one row, one in a later batch), up to
    // the first 100; the rest are counted.
    void everyBadCellIsListed()
    {
        // Sheet row 2 has two bad cells and the next 120 rows have one each, 122 in all. 100 of
        // them are listed and 22 are left for the closing line.
        SheetRows rows{header()};
        rows << personRow(QStringLiteral("1000000001"), {},
                          {{5, QStringLiteral("x")}, {7, QStringLiteral("y")}});
        for (int i = 0; i < 120; ++i)
            rows << personRow(QStringLiteral("2%1").arg(i, 9, 10, QLatin1Char('0')), {},
                              {{6, QStringLiteral("z")}});
        // Batches of seven spread the faults over many batches, so the list and the count have to
        // carry on from one batch to the next.
        const PersonImportResult r = transferFile(workbook(rows), 7);
        QCOMPARE(r.faultCount, qint64(122));
        QCOMPARE(r.faults.size(), PersonImport::kMaxListedFaults);
        QCOMPARE(r.faults.at(0).sheetRow, qint64(2));
        QCOMPARE(r.faults.at(0).column, 5);
        QCOMPARE(r.faults.at(1).sheetRow, qint64(2));
        QCOMPARE(r.faults.at(1).column, 7);
        QCOMPARE(r.faults.at(2).sheetRow, qint64(3));
        QCOMPARE(r.faults.at(2).column, 6);
        // The text is a heading, 100 fault lines and the closing line: 102 lines with 101 line
        // breaks between them.
        QCOMPARE(r.error.count(QLatin1Char('\n')), PersonImport::kMaxListedFaults + 1);
        QVERIFY2(r.error.contains(QStringLiteral("122 خانه نادرست")), qPrintable(r.error));
        QVERIFY2(r.error.endsWith(QStringLiteral("... و 22 خانه نادرست دیگر")), qPrintable(r.error));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE national_id LIKE '2%'")).toInt(), 0);
    }

    // Damage in the middle of the sheet: the fault is told, never taken for
    // the end of the sheet; the check before the transfer finds it, so
    // nothing is stored.
    void damagedSheetIsNoSuccess()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        SheetRows rows{header()};
        // 100003 is a prime, so multiplying by 7919 gives 4000 different remainders in scattered
        // order. Ids that simply count up would compress better and leave less sheet data to
        // damage.
        for (int i = 0; i < 4000; ++i)
            rows << personRow(QStringLiteral("4%1").arg(i * 7919 % 100003, 9, 10, QLatin1Char('0')));
        const QString path = workbook(rows);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The middle of the sheet's deflated data: between its name in the
        // local header and the next entry's header.
        const qsizetype first = bytes.indexOf("xl/worksheets/sheet1.xml");
        // "PK\x03\x04" marks the start of the next entry in a zip file and so gives the end of
        // this sheet's data.
        const qsizetype next = bytes.indexOf(QByteArray("PK\x03\x04", 4), first);
        // The gap of more than 1000 bytes makes sure that the 16 bytes changed in the middle lie
        // in the data and not in a header.
        QVERIFY(first > 0 && next > first + 1000);
        const qsizetype middle = first + (next - first) / 2;
        // Inverting bytes changes each of them for certain and keeps the file length, so the other
        // zip entries stay where the archive's directory says they are.
        for (qsizetype i = middle; i < middle + 16; ++i)
            bytes[i] = char(~bytes[i]);
        // Reading left the position at the end, so without the seek the damaged copy would be
        // appended to the intact one.
        file.seek(0);
        file.write(bytes);
        file.close();

        // With batches of 100 many complete batches lie ahead of the damage. They would be in the
        // database if rows were stored while the sheet was still being checked.
        const PersonImportResult r = transferFile(path, 100);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("Nothing is stored")), qPrintable(r.error));
        QCOMPARE(r.added, qint64(0));
        QVERIFY(nationalIdsAbove(before).isEmpty());
    }

    // A cancel keeps the stored batches and posts nothing after them.
    void cancelKeepsStoredRows()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        SheetRows rows{header()};
        for (int i = 0; i < 7; ++i)
            rows << personRow(QStringLiteral("20000000%1").arg(i, 2, 10, QLatin1Char('0')));
        // Cancelled as soon as the first batch is stored.
        QList<PersonImportProgress> seen;
        // The callback asks to stop by returning false. While nothing is stored it returns true,
        // so progress reported before the first batch does not end the run; the first report with
        // stored rows does.
        const PersonImportResult r = transferFile(workbook(rows), 3, [&seen](const PersonImportProgress& p) {
            seen << p;
            return p.added == 0;
        });
        QVERIFY(r.cancelled);
        // A cancel is not an error: it is told by its own flag, and the error text stays empty.
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.added, qint64(3));
        QCOMPARE(nationalIdsAbove(before).size(), 3);
        QVERIFY(!seen.isEmpty());
        // The last report comes right after the first batch of three: 3 rows stored and read,
        // sheet row 4 because of the header, and 8 rows in the sheet. The batches still to come
        // must not report again.
        QCOMPARE(seen.last().added, qint64(3));
        QCOMPARE(seen.last().rowsRead, qint64(3));
        QCOMPARE(seen.last().sheetRow, qint64(4));
        QCOMPARE(seen.last().sheetRows, qint64(8));
    }

    // Numbering waits for another workstation that holds the person numbering
    // and continues after the code it stored (without the lock both would
    // take the same code and the second insert would fail).
    void numberingWaitsForAnotherWorkstation()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        const DbTarget target = test::TestDatabase::target(test::TestDatabase::currentName());
        // The semaphore makes the order certain: the import starts only once the other thread has
        // taken its code and inserted its row.
        QSemaphore locked;
        QString otherError;
        std::thread other([&] {
            try {
                // A Qt database connection may be used only in the thread that opened it, so this
                // thread opens one of its own under a separate name.
                QSqlDatabase db = Db::openNamed(QStringLiteral("import-other"), target);
                {
                    Transaction tx(db);
                    const qint64 code = NextCode::take(Keys::Person, db);
                    Db::exec(db,
                             QStringLiteral("INSERT INTO person (code_person, national_id) VALUES (?, ?)"),
                             {code, QStringLiteral("9999999999")});
                    // Released before the commit, so that the import meets a transaction that is
                    // still open. The sleep keeps it open for 400 ms, long enough for the import
                    // to run into the lock.
                    locked.release();
                    QThread::msleep(400);
                    tx.commit();
                }
                // The transaction has ended with the inner block, and this drops the last handle.
                // Qt expects no handle to be in use when a connection is removed.
                db = QSqlDatabase();
                Db::closeNamed(QStringLiteral("import-other"));
            } catch (const DbError& e) {
                otherError = e.text();
                // Without this release a failure in the thread would leave the main thread waiting
                // in acquire() for ever.
                locked.release();
            }
        });
        locked.acquire();
        const PersonImportResult r = transferFile(workbook(SheetRows{
            header(), personRow(QStringLiteral("9999999999")), personRow(QStringLiteral("8888888888"))}));
        // Joined before otherError is read, so that the two threads do not touch the string at the
        // same time.
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The import was started before the other row was committed, yet it refuses that number:
        // the comparison with the register takes place after the wait.
        QCOMPARE(r.duplicateIds, QStringList{QStringLiteral("9999999999")});
        // The other workstation's row comes first with the lower code, and the import's one new
        // row follows it.
        QCOMPARE(nationalIdsAbove(before),
                 (QStringList{QStringLiteral("9999999999"), QStringLiteral("8888888888")}));
    }

    // ---- activation and deactivation lists ----------------------------------

    void activationListActivatesWholeHouseholds()
    {
        // Two households, both inactive; only the first is listed.
        addPerson(601, QStringLiteral("1000000001"), QStringLiteral("1000000001"), 0, 0, 3);
        // Types 3 and 4 are mixed within the household, so the test also shows that each member
        // ends up with type 1 whatever he had before.
        addPerson(602, QStringLiteral("1000000002"), QStringLiteral("1000000001"), 2, 0, 3);
        addPerson(603, QStringLiteral("1000000003"), QStringLiteral("1000000001"), 3, 0, 4);
        addPerson(611, QStringLiteral("2000000001"), QStringLiteral("2000000001"), 0, 0, 3);
        addPerson(612, QStringLiteral("2000000002"), QStringLiteral("2000000001"), 2, 0, 3);
        // An earlier deactivation list stays; an earlier activation list is replaced.
        Db::exec(QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES "
                                "('2000000001', 1), ('7000000000', 0)"));

        XlsxReader reader;
        // 5000000000 belongs to nobody in the register. It is stored in the list all the same and
        // has no effect on the activation.
        QVERIFY(reader.open(workbook(SheetRows{{QStringLiteral("کد ملی سرپرست")},
                                               {QStringLiteral("1000000001")},
                                               {QStringLiteral("5000000000")}})));
        // The last argument selects the list: true stores the entries with Active 1, false with
        // Active 0.
        const PersonImportResult r = PersonImport::storeNationalList(reader, 0, true);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(PersonImport::countMessage(r.requested, r.added, r.duplicates),
                 QStringLiteral("تعداد کل رکوردهای مورد تقاضا جهت ورود اطلاعات :           3\r\n"
                                "تعداد رکورد وارد شده برابر است با :           2\r\n"
                                "تعداد رکورد تکراری برابر است با :             0"));
        QSqlQuery list = Db::exec(QStringLiteral(
            "SELECT NationalCode, Active FROM Person_National_temp ORDER BY Active, NationalCode"));
        QStringList stored;
        while (list.next())
            stored << list.value(0).toString() + QLatin1Char('/') + list.value(1).toString();
        // 2000000001 is gone from the activation list. Had it stayed, the second household would
        // be activated as well, because it is that household's head.
        QCOMPARE(stored, (QStringList{QStringLiteral("7000000000/0"), QStringLiteral("1000000001/1"),
                                      QStringLiteral("5000000000/1")}));

        // The result counts persons, not list entries: two numbers are listed, and the one that is
        // known has a household of three.
        QCOMPARE(PersonImport::activateListedHouseholds(), qint64(3));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person, active, Code_ActiveType FROM person WHERE "
                                              "code_person > 600 ORDER BY code_person"));
        QStringList states;
        while (q.next())
            states << QStringLiteral("%1:%2:%3")
                          .arg(q.value(0).toInt())
                          .arg(q.value(1).toInt())
                          .arg(q.value(2).toInt());
        // Each entry reads code:active:type. Persons 611 and 612 keep 0:3.
        QCOMPARE(states,
                 (QStringList{QStringLiteral("601:1:1"), QStringLiteral("602:1:1"), QStringLiteral("603:1:1"),
                              QStringLiteral("611:0:3"), QStringLiteral("612:0:3")}));
    }

    // A list row without a number names nobody: persons without a head number
    // stay as they are. Persian digits and a number cell without its leading
    // zeros name the household they mean.
    void activationListIgnoresBlankRows()
    {
        addPerson(620, QString(), QStringLiteral(""), 0, 0, 3);
        // Persons 620 and 621 both have an empty head number, so an empty list entry compared with
        // that column would activate the two of them.
        addPerson(621, QStringLiteral("0044444444"), QStringLiteral(""), 1, 0, 3);
        addPerson(622, QStringLiteral("0012345678"), QStringLiteral("0012345678"), 0, 0, 3);
        addPerson(623, QStringLiteral("0023456789"), QStringLiteral("0023456789"), 0, 0, 3);
        XlsxReader reader;
        // Two rows have text in the second column but no number in the first, one with a blank and
        // one with no cell at all, so they are not empty rows that the reader could leave out.
        QVERIFY(reader.open(workbook(SheetRows{{QStringLiteral("کد ملی سرپرست")},
                                               {QStringLiteral(" "), QStringLiteral("بی شماره")},
                                               {QVariant(), QStringLiteral("بی شماره")},
                                               {QStringLiteral("۰۰۱۲۳۴۵۶۷۸")},
                                               {23456789.0}})));
        const PersonImportResult r = PersonImport::storeNationalList(reader, 0, true);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Only 23456789 came from a number cell and was padded, to 0023456789. The Persian digits
        // were converted, which does not count as padding.
        QCOMPARE(r.padded, qint64(1));
        QCOMPARE(PersonImport::activateListedHouseholds(), qint64(2));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(code_person::text, ',' ORDER BY code_person) "
                                           "FROM person WHERE active = 1 AND code_person >= 620"))
                     .toString(),
                 QStringLiteral("622,623"));
    }

    // A window save that changes a person's national id holds the national-id
    // lock; a batch that stores the same number waits for it and then refuses
    // the number (without one lock order both would store it).
    void batchWaitsForASaveOfTheSameNationalId()
    {
        addPerson(630, QStringLiteral("0030303030"), QStringLiteral("0030303030"), 0, 1, 1);
        // Person 630 is stored before this point, so his changed number does not show up among the
        // ids above it.
        const qint64 before = NextCode::highest(Keys::Person);
        const DbTarget target = test::TestDatabase::target(test::TestDatabase::currentName());
        QSemaphore locked;
        QString otherError;
        std::thread other([&] {
            try {
                QSqlDatabase db = Db::openNamed(QStringLiteral("window-other"), target);
                {
                    Transaction tx(db);
                    // The lock is taken before the number is changed, and the semaphore is
                    // released after that, so the import meets both the held lock and a number
                    // that it cannot see yet.
                    PersonLocks::LockNationalIds(db);
                    Db::exec(db, QStringLiteral("UPDATE person SET national_id = ? WHERE code_person = 630"),
                             {QStringLiteral("7777777777")});
                    locked.release();
                    QThread::msleep(400);
                    tx.commit();
                }
                db = QSqlDatabase();
                Db::closeNamed(QStringLiteral("window-other"));
            } catch (const DbError& e) {
                otherError = e.text();
                locked.release();
            }
        });
        locked.acquire();
        const PersonImportResult r = transferFile(workbook(SheetRows{
            header(), personRow(QStringLiteral("7777777777")), personRow(QStringLiteral("8888888888"))}));
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.duplicateIds, QStringList{QStringLiteral("7777777777")});
        // The person after the refused one is still stored: waiting for the lock and refusing one
        // number does not end the batch.
        QCOMPARE(nationalIdsAbove(before), QStringList{QStringLiteral("8888888888")});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE national_id = '7777777777'"))
                     .toInt(),
                 1);
    }

    void deactivationListKeepsTheActivationList()
    {
        Db::exec(QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES "
                                "('2000000001', 1), ('7000000000', 0)"));
        XlsxReader reader;
        // This number has its full ten digits, so it is stored as it is although the cell is
        // numeric.
        QVERIFY(reader.open(workbook(SheetRows{{QStringLiteral("کد ملی سرپرست")}, {1000000001.0}})));
        const PersonImportResult r = PersonImport::storeNationalList(reader, 0, false);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.added, qint64(1));
        QSqlQuery list = Db::exec(QStringLiteral(
            "SELECT NationalCode, Active FROM Person_National_temp ORDER BY Active, NationalCode"));
        QStringList stored;
        while (list.next())
            stored << list.value(0).toString() + QLatin1Char('/') + list.value(1).toString();
        // The mirror case of the activation list: 7000000000 was the old deactivation entry and is
        // replaced, while the activation entry stays.
        QCOMPARE(stored, (QStringList{QStringLiteral("1000000001/0"), QStringLiteral("2000000001/1")}));
    }

    // A damaged sheet stores no half list and keeps the old one.
    void damagedSheetStoresNoList()
    {
        // Storing a new activation list replaces this entry, so its survival shows that the old
        // list is not lost when the reading fails.
        Db::exec(QStringLiteral(
            "INSERT INTO Person_National_temp (NationalCode, Active) VALUES ('2000000001', 1)"));
        SheetRows rows{{QStringLiteral("کد ملی سرپرست")}};
        // The scattered numbers keep the sheet data from compressing too well, so that the bytes
        // changed below lie within it.
        for (int i = 0; i < 3000; ++i)
            rows << QVariantList{QStringLiteral("3%1").arg(i * 7919 % 100003, 9, 10, QLatin1Char('0'))};
        const QString path = workbook(rows);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Spoil the deflated sheet data in the middle of the sheet part.
        const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
        QVERIFY(at > 0);
        // XOR with a value other than zero changes each byte. Starting 200 bytes after the entry's
        // name keeps clear of the header, and the file length stays the same.
        for (qsizetype i = at + 200; i < at + 260 && i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        file.seek(0);
        file.write(bytes);
        file.close();

        XlsxReader reader;
        // Opening still succeeds, because the damage comes to light only when the rows are read.
        // The failure therefore has to come from storing the list.
        QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
        const PersonImportResult r = PersonImport::storeNationalList(reader, 0, true);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.added, qint64(0));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(NationalCode, ',') FROM Person_National_temp"))
                     .toString(),
                 QStringLiteral("2000000001"));
    }

    // ---- the window ----------------------------------------------------------

    // Reading a workbook lists its sheets; a sheet shows its header texts;
    // the transfer shows the counts, lists the duplicates and empties the lists.
    void windowReadsAndTransfers()
    {
        addPerson(500, QStringLiteral("1111111111"), QStringLiteral("1111111111"), 0, 1, 1);
        // Three sheets for three cases: one without rows, one whose header starts in the second
        // column, and one with persons, of whom one is in the register and one occurs twice.
        const QString path = workbook(
            {{QStringLiteral("خالی"), {}},
             {QStringLiteral("اشخاص"), {{QVariant(), QStringLiteral("نام"), QStringLiteral("نام خانوادگی")}}},
             {QStringLiteral("Data"),
              {header(), personRow(QStringLiteral("1111111111")), personRow(QStringLiteral("2222222222")),
               personRow(QStringLiteral("2222222222"))}}});
        TFrmImportExcell window;
        // A child widget counts as visible only while its window is shown, so the visibility
        // checks below depend on this call.
        window.show();
        auto* sheets = child<QListWidget>(&window, QStringLiteral("List_ExcelTable"));
        auto* fields = child<QListWidget>(&window, QStringLiteral("List_ExcelField"));
        auto* duplicates = child<QListWidget>(&window, QStringLiteral("lstNaNODuplicate"));
        QCOMPARE(window.windowTitle(), TFrmImportExcell::kCaption);
        QVERIFY(!child<QProgressBar>(&window, QStringLiteral("PB_Transfer"))->isVisible());

        // The answer is queued before the click, because the file dialog is asked for while
        // click() is still running.
        FileDialogs::queueAnswers({path});
        child<QPushButton>(&window, QStringLiteral("btnreadExl"))->click();
        QCOMPARE(FileDialogs::askedCaptions(), QStringList{QStringLiteral("انتخاب فایل اکسل")});
        QStringList names;
        for (int i = 0; i < sheets->count(); ++i)
            names << sheets->item(i)->text();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("خالی"), QStringLiteral("اشخاص"), QStringLiteral("Data")}));
        QCOMPARE(fields->count(), 0);

        // The missing first cell gives no entry in the list: the two titles move up, with no blank
        // line for the gap.
        sheets->setCurrentRow(1);
        QStringList titles;
        for (int i = 0; i < fields->count(); ++i)
            titles << fields->item(i)->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("نام"), QStringLiteral("نام خانوادگی")}));

        sheets->setCurrentRow(2);
        QCOMPARE(fields->count(), 18);
        Prompt::clearShown();
        child<QPushButton>(&window, QStringLiteral("BitBtn1"))->click();
        // The sheet has four rows with its header. One person is stored and two rows are refused,
        // one for the register and one for the repeat.
        QCOMPARE(Prompt::shown(), QStringList{PersonImport::countMessage(4, 1, 2)});
        // One refused number per line, under the list's heading.
        QCOMPARE(duplicates->count(), 2);
        QCOMPARE(duplicates->item(0)->text(), QStringLiteral("1111111111"));
        QCOMPARE(duplicates->item(1)->text(), QStringLiteral("2222222222"));
        // Each heading has to be visible, have a text and be tied to its own list as buddy.
        for (const auto& [heading, list] :
             {std::pair{"L_ExcelTable", sheets}, std::pair{"L_ExcelField", fields},
              std::pair{"L_NaNODuplicate", duplicates}}) {
            auto* label = child<QLabel>(&window, QLatin1String(heading));
            QVERIFY(label->isVisible());
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(label->buddy(), list);
        }
        QCOMPARE(sheets->count(), 0);
        QCOMPARE(fields->count(), 0);

        // The lists were emptied: every command asks for a file again.
        for (const char* button : {"btnSendToDB", "BitBtn1", "btnActive", "btnDeactive"}) {
            Prompt::clearShown();
            child<QPushButton>(&window, QLatin1String(button))->click();
            QCOMPARE(Prompt::shown(), QStringList{TFrmImportExcell::kNoSheet});
        }
    }

    // Files that are no workbook give a clear message and list no sheet.
    void windowRefusesWhatIsNoWorkbook_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray("name,national id\n") << "not a zip archive";
        QTest::newRow("old binary workbook")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 12) << "old binary .xls workbook";
    }
    void windowRefusesWhatIsNoWorkbook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Both data rows use the same name with an .xls ending and still get different messages,
        // so the verdict depends on the content and not on the name.
        const QString path = m_dir.filePath(QStringLiteral("not-a-workbook.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        TFrmImportExcell window;
        FileDialogs::queueAnswers({path});
        child<QPushButton>(&window, QStringLiteral("btnreadExl"))->click();
        QVERIFY2(Prompt::lastShown().contains(message), qPrintable(Prompt::lastShown()));
        QCOMPARE(child<QListWidget>(&window, QStringLiteral("List_ExcelTable"))->count(), 0);
    }

    // A bad cell: the fault with its row and column, then the counts of what was stored.
    void windowReportsBadCells()
    {
        const qint64 before = NextCode::highest(Keys::Person);
        // Sheet rows 3 and 4 each have one bad cell and row 2 is correct. Month 13 gives the date
        // the right form but no valid month.
        const QString path = workbook(
            SheetRows{header(), personRow(QStringLiteral("2222222222")),
                      personRow(QStringLiteral("3333333333"), {}, {{6, QStringLiteral("زن")}}),
                      personRow(QStringLiteral("4444444444"), {}, {{14, QStringLiteral("1404/13/01")}})});
        TFrmImportExcell window;
        window.show();
        FileDialogs::queueAnswers({path});
        child<QPushButton>(&window, QStringLiteral("btnreadExl"))->click();
        child<QListWidget>(&window, QStringLiteral("List_ExcelTable"))->setCurrentRow(0);
        Prompt::clearShown();
        child<QPushButton>(&window, QStringLiteral("btnSendToDB"))->click();
        const QStringList shown = Prompt::shown();
        // One prompt carries both faults, and no count message follows it.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("2 خانه نادرست")), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("سطر 3، ستون G (کد جنسیت): «زن» عدد صحیح نیست")),
                 qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("سطر 4، ستون O (تاریخ شروع)")), qPrintable(shown[0]));
        // The correct person in row 2 is not stored either.
        QVERIFY(nationalIdsAbove(before).isEmpty());
        // The sheet stays listed for another try once the file is mended.
        QCOMPARE(child<QListWidget>(&window, QStringLiteral("List_ExcelTable"))->count(), 1);
        // ZZ_SHOT_DIR=/some/folder keeps a picture: the window with the message over it.
        if (const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR"); !folder.isEmpty()) {
            window.resize(900, 520);
            QMessageBox box(QMessageBox::Critical, window.windowTitle(), shown[0], QMessageBox::Ok, &window);
            box.setLayoutDirection(Qt::RightToLeft);
            // show() does not wait for an answer as exec() would, so the test goes on. The short
            // wait lets the event loop paint the box before it is grabbed.
            box.show();
            QTest::qWait(200);
            QPixmap shot = window.grab();
            const QPixmap message = box.grab();
            QPainter painter(&shot);
            painter.drawPixmap((shot.width() - message.width()) / 2, (shot.height() - message.height()) / 2,
                               message);
            // The painter has to finish before the pixmap it paints on is saved.
            painter.end();
            QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("import-two-bad-cells.png"))));
        }
    }

    // The cancel button stops a long transfer; stored batches stay.
    void windowCancelsTransfer()
    {
        SheetRows rows{header()};
        // Exactly two full batches, so a cancel after the first leaves a whole batch that must not
        // be stored.
        for (int i = 0; i < 2 * PersonImport::kBatchRows; ++i)
            rows << personRow(QStringLiteral("3%1").arg(i, 9, 10, QLatin1Char('0')));
        const QString path = workbook(rows);
        const qint64 before = NextCode::highest(Keys::Person);
        TFrmImportExcell window;
        window.show();
        FileDialogs::queueAnswers({path});
        child<QPushButton>(&window, QStringLiteral("btnreadExl"))->click();
        auto* cancel = child<QPushButton>(&window, QStringLiteral("BB_CancelTransfer"));
        bool sawProgress = false;
        // Press cancel as soon as the progress row shows a stored batch.
        QTimer timer;
        timer.setInterval(1);
        // click() on the transfer button returns only when the transfer is over, so cancel has to
        // be pressed from a timer that fires while the transfer lets events through.
        connect(&timer, &QTimer::timeout, &window, [&] {
            if (cancel->isVisible() && child<QLabel>(&window, QStringLiteral("L_Transfer"))
                                           ->text()
                                           .contains(QStringLiteral("وارد شده: 5000"))) {
                sawProgress = true;
                cancel->click();
            }
        });
        timer.start();
        Prompt::clearShown();
        child<QPushButton>(&window, QStringLiteral("btnSendToDB"))->click();
        timer.stop();
        // Without this check the test could pass the steps before it although cancel was never
        // pressed.
        QVERIFY(sawProgress);
        const qint64 stored = nationalIdsAbove(before).size();
        QCOMPARE(stored, qint64(PersonImport::kBatchRows));
        // A cancel gives two prompts: first the note that the transfer was stopped, then the
        // counts with the 5000 rows that stay.
        QCOMPARE(Prompt::shown().size(), 2);
        QVERIFY(Prompt::shown()[0].contains(QStringLiteral("cancelled")));
        QVERIFY(Prompt::shown()[1].contains(
            QStringLiteral("تعداد رکورد وارد شده برابر است با :           5000\r\n")));
        QVERIFY(!cancel->isVisible());
    }

    // Activation asks before it changes anything; deactivation hands over to
    // the deactivation window.
    void windowActivationAndDeactivation_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("handOvers");
        // The state is active:type and holds for both persons, who start at 0:3. Only a confirmed
        // activation changes it; a confirmed deactivation leaves the persons alone and calls the
        // hand-over once.
        QTest::newRow("activate, yes") << true << true << "1:1" << 0;
        QTest::newRow("activate, no") << true << false << "0:3" << 0;
        QTest::newRow("deactivate, yes") << false << true << "0:3" << 1;
        QTest::newRow("deactivate, no") << false << false << "0:3" << 0;
    }
    void windowActivationAndDeactivation()
    {
        QFETCH(bool, active);
        QFETCH(bool, answer);
        QFETCH(QString, state);
        QFETCH(int, handOvers);
        addPerson(601, QStringLiteral("1000000001"), QStringLiteral("1000000001"), 0, 0, 3);
        addPerson(602, QStringLiteral("1000000002"), QStringLiteral("1000000001"), 2, 0, 3);
        const QString path = workbook(SheetRows{{QStringLiteral("کد ملی")}, {QStringLiteral("1000000001")}});
        QList<QWidget*> handedTo;
        // The window takes the hand-over to the deactivation window as a function, so the test can
        // record the call without opening anything.
        TFrmImportExcell window([&handedTo](QWidget* from) { handedTo << from; });
        FileDialogs::queueAnswers({path});
        child<QPushButton>(&window, QStringLiteral("btnreadExl"))->click();
        Prompt::clearShown();
        Prompt::queueAnswers({answer});
        child<QPushButton>(&window, QLatin1String(active ? "btnActive" : "btnDeactive"))->click();
        // The counts come before the question, so the list is already stored when the user is
        // asked.
        QStringList expected{PersonImport::countMessage(2, 1, 0),
                             active
                                 ? QStringLiteral(" ایا  از  فعال کردن کدهای وارد شده اطمینان دارید ؟")
                                 : QStringLiteral(" ایا  از غیر فعال کردن کدهای وارد شده اطمینان دارید ؟")};
        if (active && answer)
            expected << QStringLiteral("وضعیت  سرپرست و افراد تحت پوشش وی  فعال گردید");
        QCOMPARE(Prompt::shown(), expected);
        QCOMPARE(handedTo.size(), handOvers);
        if (handOvers > 0)
            QCOMPARE(handedTo[0], &window);
        QSqlQuery q = Db::exec(QStringLiteral(
            "SELECT string_agg(active || ':' || Code_ActiveType, ',' ORDER BY code_person) FROM person "
            "WHERE code_person IN (601, 602)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), state + QLatin1Char(',') + state);
        // The list stays in the table even after a "no", with Active 1 for activation and 0 for
        // deactivation.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(NationalCode || '/' || Active, ',') FROM "
                                           "Person_National_temp"))
                     .toString(),
                 QStringLiteral("1000000001/%1").arg(active ? 1 : 0));
        // The sheet list is emptied whatever the answer was.
        QCOMPARE(child<QListWidget>(&window, QStringLiteral("List_ExcelTable"))->count(), 0);
    }

    void windowHelpText()
    {
        TFrmImportExcell window;
        window.show();
        auto* help = child<QLabel>(&window, QStringLiteral("Label2"));
        QCOMPARE(help->text(), QStringLiteral("راهنمای ترتیب ستونهای فایل "));
        // A label has no click() as a button has, so a real mouse event is sent to it.
        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(Prompt::shown(),
                 QStringList{QStringLiteral(
                     "نام\tنام خانوادگی\tنام پدر\tکد ملی\tکد ملی سرپرست\tنسبت\tکد جنسیت\tتاریخ تولد\tموبایل\t"
                     "کد محل خدمت\tکد شرکت\t کد وضعیت استخدامی\tشماره حساب\tشماره بیمه\tتاریخ شروع\t"
                     "تاریخ پایان\tکد علت\tکد حقوقی")});
    }

    // The window opens only with the import right.
    void windowNeedsTheImportRight_data()
    {
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("opens");
        QTest::newRow("granted") << QVariant(1) << true;
        QTest::newRow("not granted") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void windowNeedsTheImportRight()
    {
        QFETCH(QVariant, right);
        QFETCH(bool, opens);
        session().UserCode = 77;
        // The missing right is bound as a null of integer type, because an invalid QVariant
        // carries no type for the column.
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_ImportExcel) VALUES (77, ?)"),
                 {right.isValid() ? right : QVariant(QMetaType(QMetaType::Int))});
        // The registry is shared by the whole program, so it is emptied before the window is
        // registered and again after the test.
        ModuleRegistry::reset();
        RegisterPersonImportWindow({});
        bool shownWindow = false;
        // The handler is set up before the window is opened, because a modal window blocks the
        // caller until it is closed, and the handler is what closes it.
        auto seen = test::onModal(this, QStringLiteral("TFrmImportExcell"), [&shownWindow](QWidget* w) {
            shownWindow = true;
            w->close();
        });
        ShowModuleWindow(QStringLiteral("TFrmImportExcell"));
        ModuleRegistry::reset();
        QCOMPARE(shownWindow, opens);
        // An opened window shows no prompt; a refused one shows exactly this message and nothing
        // else.
        QCOMPARE(Prompt::shown(), opens ? QStringList{} : QStringList{QStringLiteral(" No Permission  ")});
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included after it.
ZZ_REGISTER_TEST(TestPersonImport)
#include "TestPersonImport.moc"
