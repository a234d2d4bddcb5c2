#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zz {

// Bounds that keep a damaged or hostile workbook from exhausting memory or
// time. The defaults accept anything a spreadsheet program writes.
struct XlsxReadLimits
{
    // Uncompressed bytes read from the small parts (relationships, workbook).
    qint64 maxPartBytes = 64LL * 1024 * 1024;
    // Uncompressed bytes of the shared-string table, which is held in memory.
    qint64 maxSharedStringBytes = 256LL * 1024 * 1024;
    // Shared strings in the table; further bounded by the file's size (one
    // string per byte of the file), so a small file cannot claim millions.
    qint64 maxSharedStrings = 16LL * 1024 * 1024;
    // Uncompressed bytes of one sheet. Sheets are streamed, so this bounds
    // time, not memory.
    qint64 maxSheetBytes = 8LL * 1024 * 1024 * 1024;
    int maxColumns = 16384;   // column XFD
    qint64 maxRows = 1048576; // the rows of a sheet
    int maxCellChars = 32767; // the text a cell holds
};

// One row of a sheet as it is read.
struct XlsxRow
{
    qint64 number = 0;   // the sheet's row number, from 1
    QStringList cells;   // cell texts by column (0 = column A); missing cells are empty
    QList<bool> numbers; // by column: true where the cell is a number cell (not text)

    QString cell(int column) const
    {
        return column >= 0 && column < cells.size() ? cells.at(column) : QString();
    }
    // True when the cell holds a number (such a cell has lost any leading zeros).
    bool isNumber(int column) const { return column >= 0 && column < numbers.size() && numbers.at(column); }
};

// Reads .xlsx workbooks: the sheet names in workbook order and the rows of a
// sheet one at a time, with every cell as text:
// - shared, inline and formula-result strings as they are ("0123" stays "0123");
// - numbers in plain decimal digits without exponent, rounded to the 15
//   significant digits the spreadsheet program shows (1.23456789E9 gives
//   "1234567890", 0.30000000000000004 gives "0.3");
// - booleans "TRUE" / "FALSE", error cells their error text ("#DIV/0!").
// Dates are numbers in a workbook and come back as their serial numbers
// (styles are not read). A workbook without any sheet is refused at open().
// "_x0000_" (an escaped NUL) is dropped from texts.
// Sheets are streamed: memory holds the shared strings and one row.
//
// Every failure (not a zip archive, a damaged archive or part, XML that does
// not parse, a cell or row outside the sheet, a shared-string index outside
// the table, a limit exceeded) stops reading and leaves a description in
// errorText().
class XlsxReader
{
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    void setLimits(const XlsxReadLimits& limits);
    const XlsxReadLimits& limits() const;

    // Opens the workbook and reads its sheet list.
    bool open(const QString& path);
    void close();
    bool isOpen() const;

    // Empty while nothing failed.
    QString errorText() const;

    QStringList sheetNames() const;
    int sheetIndex(const QString& name) const; // -1 when there is no such sheet

    // Starts reading a sheet (loading the shared strings on first use).
    bool openSheet(int index);
    // The next row that has cells or row data; false at the end of the sheet
    // or on an error (errorText() tells which).
    bool readRow(XlsxRow& row);

    // The last row number of the open sheet's used range as the sheet itself
    // declares it (its <dimension>); 0 when it declares none. Only a hint for
    // progress displays: the rows read are what counts.
    qint64 sheetRowsHint() const;
    QString currentSheetName() const;

    // Reads the rows of a sheet in order and hands each to onRow, which
    // returns false to stop early. False only on an error.
    bool forEachRow(int sheetIndex, const std::function<bool(const XlsxRow&)>& onRow);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// "A" = 0, "Z" = 25, "AA" = 26 ... from a cell reference such as "AB12";
// -1 when the reference has no column letters or the column is beyond maxColumns.
int xlsxColumnIndex(QStringView cellRef, int maxColumns = 16384);

// The plain decimal form of a number as a workbook stores it (see XlsxReader);
// text that is not a number comes back unchanged.
QString xlsxPlainNumber(QStringView stored);

} // namespace zz
