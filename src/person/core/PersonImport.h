#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zz {

class XlsxReader;

// Where a transfer stands, for a progress display.
struct PersonImportProgress
{
    qint64 rowsRead = 0;   // data rows read from the sheet (header not counted)
    qint64 added = 0;      // persons stored so far
    qint64 duplicates = 0; // national ids refused so far
    qint64 sheetRows = 0;  // the sheet's own row count (its used range), 0 when unknown
    qint64 sheetRow = 0;   // the sheet row (from 1) last read
};

// Returns false to cancel. Rows stored before the cancel stay stored.
using PersonImportProgressFn = std::function<bool(const PersonImportProgress&)>;

// A cell that cannot be stored: its sheet row (from 1), column (0 = A) and
// the reason, in Persian.
struct PersonImportFault
{
    qint64 sheetRow = 0;
    int column = -1;
    QString reason;
};

struct PersonImportResult
{
    // The three counts of the closing message: `requested` is the number of the
    // last sheet row read, counted from 1 (so the header row is included).
    qint64 requested = 0;
    qint64 added = 0;
    qint64 duplicates = 0;
    // The national ids refused as duplicates, in sheet order.
    QStringList duplicateIds;
    // National ids of number cells given back their leading zeros.
    qint64 padded = 0;
    // The bad cells found by the check before the transfer (the first
    // kMaxListedFaults of them) and how many there were in all. When there is
    // one, nothing is stored and `error` lists them.
    QList<PersonImportFault> faults;
    qint64 faultCount = 0;
    bool cancelled = false;
    // Empty unless the command stopped on a fault: bad cells (nothing stored),
    // a damaged file, a refusal of the database (rows of the batches stored
    // before it stay stored).
    QString error;
    qint64 errorSheetRow = 0; // the sheet row (from 1) of a bad cell, else 0
    int errorColumn = -1;     // its column (0 = A), else -1

    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Adding persons from a sheet, and the household activation and deactivation
// lists, as the import window does them.
//
// Layout: the first row that holds any text is the header and is skipped;
// every later row with any text is one person, columns by position from A.
// Rows without any text are passed over. Cells are taken as the text the
// reader gives, in the normal form of PersianInput (Persian digits become
// ASCII in number-like columns); code columns must hold whole numbers and
// date columns a Persian date "YYYY/MM/DD" (or be empty), texts must fit
// their columns. A national id in a number cell shorter than 10 digits lost
// its leading zeros in the spreadsheet program and is padded back.
//
// The whole sheet is checked before anything is stored: when a cell is bad,
// nothing is stored and the message lists the bad cells (up to
// kMaxListedFaults) with sheet row, column and reason.
//
// Rows are stored in batches, each batch in a transaction of its own under
// the person numbering lock: codes are highest + 1 onwards in sheet order, and
// a national id already in the register, or earlier in the sheet, is refused
// and listed instead of stored.
namespace PersonImport {

// The columns of the sheet layout, in order (A = fname ... R = country).
struct Column
{
    const char* field; // the person column
    enum Kind
    {
        Text,
        Code,
        Date,
    } kind;
    int maxLength; // for Text and Date
};
const QList<Column>& Columns();

// The column-order help text shown by the window.
QString columnOrderHelp();
// The name of a column in the help text (0 = "نام"); the column letter beyond it.
QString columnTitle(int column);
// "A", "B", ... "AA" for column 0, 1, ... 26.
QString columnLetter(int column);

// The three-line message after a transfer or a list; a fourth line counts the
// national ids given back their leading zeros, when there were any.
QString countMessage(qint64 requested, qint64 added, qint64 duplicates, qint64 padded = 0);

// The most bad cells a refusal lists.
inline constexpr int kMaxListedFaults = 100;
// The refusal of a sheet with bad cells: a heading with the count, then one
// line per listed cell ("سطر 4، ستون D (کد ملی): reason").
QString faultListText(const QString& sheetName, const QList<PersonImportFault>& faults, qint64 faultCount);
// "##" + id for each refused id, run together.
QString duplicatesText(const QStringList& ids);

// Rows per stored batch.
inline constexpr int kBatchRows = 5000;

// Adds the persons of the sheet. Database errors end up in result.error too.
PersonImportResult transfer(XlsxReader& reader, int sheetIndex, const PersonImportProgressFn& progress = {},
                            int batchRows = kBatchRows);

// Replaces the activation (active = true) or deactivation list of
// Person_National_temp with column A of the sheet's rows after the header.
// The list is stored whole or not at all. result.added is the number of
// entries stored; duplicates is 0.
PersonImportResult storeNationalList(XlsxReader& reader, int sheetIndex, bool active,
                                     const PersonImportProgressFn& progress = {});

// Activates every person whose head is on the activation list (heads
// included, since they carry their own number), with Code_ActiveType 1.
// Returns the number of persons changed.
qint64 activateListedHouseholds();

} // namespace PersonImport

} // namespace zz
