#pragma once

#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>

class QAbstractItemModel;

namespace zz {

// How a data set is laid out on the one sheet of an exported workbook. Both put
// the field names in the first row and every record's field texts below, from
// column A; every cell is a text cell.
enum class XlsxLayout
{
    // Default sheet name and formatting.
    Plain,
    // Sheet "List of Data"; every used column in purple (0x800080) regular
    // 10-point type with the text number format "@", widths fitted to the
    // longest text of the column.
    ListOfData,
};

struct XlsxExportOptions
{
    XlsxLayout layout = XlsxLayout::Plain;
    // Called after each record row with the number of records written so far.
    // The window layer lets the user interface breathe here.
    std::function<void(qint64 rowsWritten)> progress;
    // Checked after each record row; when set the export stops, the partial
    // file is removed and the export fails.
    const std::atomic_bool* cancel = nullptr;
};

// Largest text a spreadsheet cell holds; longer field texts are cut there.
inline constexpr int kXlsxMaxCellChars = 32767;

// Writes a data set (a model: header texts are the field names, rows are the
// records) to an .xlsx file with one sheet. An existing file at the path is
// deleted first. Lazily fetching models (QSqlQueryModel) are fetched as the
// rows are written; the workbook itself is written in constant memory, so the
// export's own memory does not grow with the number of rows.
//
// Fails (false, with a reason in errorText when given) when the file cannot be
// removed or written, the data set does not fit a sheet (more than 1,048,575
// records or 16,384 fields), the cancel flag is set, or the model is reset,
// loses rows or columns, or is destroyed while the export is running (possible
// when the progress callback processes events).
bool writeDataSetXlsx(QAbstractItemModel* dataSet, const QString& path, const XlsxExportOptions& options = {},
                      QString* errorText = nullptr);

// The text a field value is exported as: text as is, whole and decimal numbers
// in plain digits, booleans "True"/"False", dates "yyyy-MM-dd", times
// "HH:mm:ss", date-times "yyyy-MM-dd HH:mm:ss" (with ".zzz" when there are
// milliseconds), null as empty text.
QString dataSetFieldText(const QVariant& value);

// The room a cell text takes, in characters: its longest line, not counting
// zero-width characters (diacritics, the Persian half-space joiner).
int measureCellText(const QString& text);

// Column width (in the spreadsheet's character units) that fits a text of the
// given measure, at most 255; an empty column keeps the default width 8.43.
double fittedColumnWidth(int longestText);

} // namespace zz
