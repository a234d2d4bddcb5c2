#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace zz {

// The per-module window tables: placement rows (`<module>_setting`: code_person,
// Form_Height, Form_Width, Form_Top, Form_Left), text rows (`<module>_language`:
// code_lan, code_txt, name_txt, description) and rights rows (`<module>_access`:
// code_person and yes/no columns ab_...).
//
// A module is named in lower case ("person", "service", "sup_ins"). Every name is
// checked against the fixed list below, and the statements use the list's own
// spelling of table and column names, never the caller's text; an unknown module
// or column throws UnknownModuleTable (a fault of the calling code).
namespace ModuleTables {

class UnknownModuleTable : public std::invalid_argument
{
public:
    explicit UnknownModuleTable(const QString& what) : std::invalid_argument(what.toStdString()) {}
};

// Modules with a placement table, a text table, a rights table.
bool hasSettingTable(const QString& module);
bool hasLanguageTable(const QString& module);
bool hasAccessTable(const QString& module);

// The modules that have a rights table, in a fixed order.
QStringList modulesWithAccessTable();

// The table names ("person_setting"); throw UnknownModuleTable.
QString settingTable(const QString& module);
QString languageTable(const QString& module);
QString accessTable(const QString& module);

// ---- placement -------------------------------------------------------------

// The rules of a stored window size and place: a height or width counts only
// when it is greater than 200, a top or left only when it is 0 or more.
inline bool sizeCounts(int value)
{
    return value > 200;
}
inline bool positionCounts(int value)
{
    return value >= 0;
}

// One placement row as stored; a null column is an empty optional.
struct Placement
{
    std::optional<int> height;
    std::optional<int> width;
    std::optional<int> top;
    std::optional<int> left;
};

// The user's placement row, or nullopt when the user has none.
std::optional<Placement> readPlacement(const QString& module, int userCode);

// Adds an empty placement row for the user (code_person only) unless one exists.
void addPlacementRow(const QString& module, int userCode);

// What to do when the user has no placement row yet.
enum class MissingRow
{
    Append, // add the row, then store into it
    Skip,   // store nothing
};

// Stores a window's size and place into the user's row under the rules above:
// a value that does not count leaves the stored column as it was. Returns false
// when the user had no row and missing is Skip (nothing stored).
bool storePlacement(const QString& module, int userCode, int height, int width, int top, int left,
                    MissingRow missing = MissingRow::Append);

// ---- texts -----------------------------------------------------------------

// code_txt -> name_txt of one language; when a code has several rows the one
// entered first (lowest id) wins.
QHash<int, QString> readTexts(const QString& module, int languageCode);

// Appends a text row. codeActivity is written where the text table keeps an
// activity code (act_language) and ignored elsewhere.
void appendText(const QString& module, int languageCode, int codeTxt, const QString& nameTxt,
                const QString& description, const QVariant& codeActivity = {});

// ---- rights ------------------------------------------------------------------

// The yes/no columns of the module's rights table, as spelled in the schema
// ("ab_admin", ..., "ab_AdvReport").
QStringList accessFlagColumns(const QString& module);

// The schema spelling of a rights column, matched without regard to case (the
// database hands field names back in lower case), or an empty string when the
// name is not one of the module's yes/no columns.
QString accessFlagColumn(const QString& module, const QString& fieldName);

// Sets one yes/no column of the user's rights row. Returns false when there is
// no row for the user. Throws UnknownModuleTable for a column that is not one of
// the module's yes/no columns.
bool setAccessFlag(const QString& module, int codePerson, const QString& column, bool value);

// A stored yes/no value: null counts as no.
bool flagValue(const QVariant& value);

} // namespace ModuleTables

} // namespace zz
