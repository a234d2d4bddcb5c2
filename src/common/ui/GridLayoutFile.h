#pragma once

#include <QString>

class QAbstractItemModel;
class QTableView;

namespace zz {

// The column layout of a window's main grid, kept in a file per module:
// AppFolder + "DBGrid/" + module + "/" + module + ".txt".
//
// The file is UTF-8 text. Its first line is "ZZGridLayout 1"; then one line per
// column, five fields separated by tabs:
//
//     field name <TAB> visual index <TAB> width <TAB> hidden (0/1) <TAB> title
//
// The field name is the column's name in the model (see fieldName), so a file
// still fits when the grid's statement changes its columns: names the grid does
// not have are ignored and columns the file does not name keep their state. The
// width of a hidden column is written as 0 and is not applied. In a title, a tab,
// a line break and a backslash are written as \t, \n and \\. A file that does
// not have this form (a damaged file) is ignored as a whole.
namespace GridLayoutFile {

// The layout file of a module ("Person", "CallerID", "Attendance"). The module
// name must be a plain name (letters, digits, "_"); anything else throws
// std::invalid_argument.
QString pathFor(const QString& module);

// Saves the grid's columns, creating the folders. False when the file cannot be written.
bool save(const QTableView* grid, const QString& module);
bool saveTo(const QTableView* grid, const QString& filePath);

// Applies the module's layout file to the grid when it exists. Call it once the
// model has its columns (after the grid's statement has been opened); a later
// re-query with the same columns keeps the layout. False when there is no file
// or it is damaged; the grid is then left as it was.
bool load(QTableView* grid, const QString& module);
bool loadFrom(QTableView* grid, const QString& filePath);

// Deletes the module's layout file; true when a file was deleted.
bool remove(const QString& module);

// What a window says after deleting its layout file: a form closes itself, the
// caller-ID window ends the program.
enum class Restart
{
    Form,
    Program,
};
// " File  " + CR LF CR LF + path + CR LF CR LF + "   Deleted." + CR LF CR LF + " Restart Form"
// (or " Restart Program").
QString deletedMessage(const QString& filePath, Restart restart);

// The popup command "Del ..\DBGrid\<module>\<module>.txt": when the file exists,
// deletes it, shows deletedMessage through Prompt and returns true; the caller
// then closes its window (Form) or ends the program (Program) without saving the
// layout again. False and nothing shown when there was no file.
bool deleteWithMessage(const QString& module, Restart restart);

// The name that identifies a column in the file: the field name when the
// model (behind any proxy models) is a QSqlQueryModel; else the header's
// Qt::UserRole value when it is set; else "#" + the column number.
QString fieldName(const QAbstractItemModel* model, int column);

} // namespace GridLayoutFile

} // namespace zz
