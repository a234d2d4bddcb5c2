/*
 * Turns a module key such as "person" into the names of its window tables and runs the placement,
 * text and rights statements on them. The constant array kModules is the single source of those
 * names: find() looks a key up and tableOf() throws when the entry or the wanted table is absent.
 * The functions that read or write rows resolve the table name first, so a wrong module throws
 * before a statement is sent. Table and column names are spliced into the SQL from the constants
 * here, while the values travel as bound parameters through Db::exec.
 */
#include "ModuleTables.h"

#include "Database.h"

#include <QSqlQuery>

namespace zz::ModuleTables {

namespace {

// The six rights every rights table has.
#define ZZ_COMMON_RIGHTS "ab_admin", "ab_add", "ab_del", "ab_edit", "ab_print", "ab_report"

// The rights lists end with nullptr because accessFlagColumns() walks them until it meets one; a
// list without it would be read past its end. The spelling here goes into the SQL as it stands.
const char* const kPersonRights[] = {ZZ_COMMON_RIGHTS, "ab_AdvReport", "ab_ImportExcel", nullptr};
// clang-format off
const char* const kSupInsRights[] = {ZZ_COMMON_RIGHTS, "ab_del_oth", "ab_edit_oth", "ab_set_final", "ab_set_un_final",
                                     nullptr};
// clang-format on
const char* const kCommonRights[] = {ZZ_COMMON_RIGHTS, nullptr};

#undef ZZ_COMMON_RIGHTS

// One row of the module list. A null table pointer is what the has...Table() functions and
// tableOf() test. An entry with an accessTable must also have rights, since accessFlagColumns()
// follows that pointer without testing it.
struct ModuleInfo
{
    const char* module;
    const char* settingTable;  // nullptr: none
    const char* languageTable; // nullptr: none
    const char* accessTable;   // nullptr: none
    const char* const* rights; // with accessTable
    // True when the text table has a code_activity column; appendText() then names that column in
    // its INSERT.
    bool languageHasActivity;
};

// Every module whose window tables exist in the schema.
const ModuleInfo kModules[] = {
    {"person", "person_setting", "person_language", "person_access", kPersonRights, false},
    {"person_image", "person_image_setting", nullptr, nullptr, nullptr, false},
    {"sup_ins", nullptr, nullptr, "sup_ins_access", kSupInsRights, false},
    {"service", "service_setting", "service_language", "service_access", kCommonRights, false},
    {"act", "act_setting", "act_language", nullptr, nullptr, true},
    {"acc", "acc_setting", "acc_language", nullptr, nullptr, false},
    {"attendance", "attendance_setting", "attendance_language", nullptr, nullptr, false},
    {"taxitel", nullptr, nullptr, "taxitel_access", kCommonRights, false},
    {"callerid", "callerid_setting", nullptr, nullptr, nullptr, false},
};

// Compares with regard to case, so "Person" is not found. The result points into the constant
// array and stays valid for the whole run; callers must handle nullptr for an unknown key.
const ModuleInfo* find(const QString& module)
{
    for (const ModuleInfo& info : kModules) {
        if (module == QLatin1String(info.module))
            return &info;
    }
    return nullptr;
}

// The member pointer selects which of the three table names to read, so one lookup serves them
// all; kind only words the message. For example, settingTable("sup_ins") finds the entry, sees a
// null settingTable and throws "No placement table for module 'sup_ins'".
QString tableOf(const QString& module, const char* ModuleInfo::*table, const char* kind)
{
    const ModuleInfo* info = find(module);
    if (info == nullptr || info->*table == nullptr)
        throw UnknownModuleTable(
            QStringLiteral("No %1 table for module '%2'").arg(QLatin1String(kind), module));
    return QLatin1String(info->*table);
}

// A value that does not count becomes a null of type int, which the COALESCE in storePlacement()
// turns into "keep the stored column".
QVariant nullableInt(bool counts, int value)
{
    return counts ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// Null must not become 0, because 0 is a valid top or left. A value that does not convert to int
// is treated like null.
std::optional<int> intOrNone(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

} // namespace

// The three has...Table() functions answer false for an unknown module instead of throwing, so
// they can be asked before a call that would throw.
bool hasSettingTable(const QString& module)
{
    const ModuleInfo* info = find(module);
    return info != nullptr && info->settingTable != nullptr;
}

bool hasLanguageTable(const QString& module)
{
    const ModuleInfo* info = find(module);
    return info != nullptr && info->languageTable != nullptr;
}

bool hasAccessTable(const QString& module)
{
    const ModuleInfo* info = find(module);
    return info != nullptr && info->accessTable != nullptr;
}

QString settingTable(const QString& module)
{
    return tableOf(module, &ModuleInfo::settingTable, "placement");
}

QString languageTable(const QString& module)
{
    return tableOf(module, &ModuleInfo::languageTable, "text");
}

QString accessTable(const QString& module)
{
    return tableOf(module, &ModuleInfo::accessTable, "rights");
}

// ---- placement -------------------------------------------------------------

std::optional<Placement> readPlacement(const QString& module, int userCode)
{
    const QString table = settingTable(module);
    QSqlQuery q = Db::exec(QStringLiteral("SELECT Form_Height, Form_Width, Form_Top, Form_Left FROM %1 "
                                          "WHERE code_person = ? LIMIT 1")
                               .arg(table),
                           {userCode});
    // No row gives nullopt, while a row with null columns, such as addPlacementRow() leaves, gives
    // a Placement whose optionals are empty. Callers can tell the two apart.
    if (!q.next())
        return std::nullopt;
    Placement p;
    p.height = intOrNone(q.value(0));
    p.width = intOrNone(q.value(1));
    p.top = intOrNone(q.value(2));
    p.left = intOrNone(q.value(3));
    return p;
}

// ON CONFLICT relies on a unique code_person. Calling this again is harmless: an existing row
// keeps its stored size and place.
void addPlacementRow(const QString& module, int userCode)
{
    const QString table = settingTable(module);
    Db::exec(QStringLiteral("INSERT INTO %1 (code_person) VALUES (?) ON CONFLICT (code_person) DO NOTHING")
                 .arg(table),
             {userCode});
}

bool storePlacement(const QString& module, int userCode, int height, int width, int top, int left,
                    MissingRow missing)
{
    const QString table = settingTable(module);
    // For example, height 600, width 150, top -5 and left 0 become 600, null, null and 0: the
    // width and top stored earlier survive, the height and left are replaced.
    const QVariant h = nullableInt(sizeCounts(height), height);
    const QVariant w = nullableInt(sizeCounts(width), width);
    const QVariant t = nullableInt(positionCounts(top), top);
    const QVariant l = nullableInt(positionCounts(left), left);

    // EXCLUDED holds the values offered for insertion and s the row already there, so a null offer
    // falls back to the stored value. For a new row there is nothing to fall back to and the null
    // itself is stored. The ::integer casts give each parameter a definite type even when it is
    // null.
    if (missing == MissingRow::Append) {
        // One statement, so that two windows closing at once cannot both add the row.
        Db::exec(
            QStringLiteral("INSERT INTO %1 AS s (code_person, Form_Height, Form_Width, Form_Top, Form_Left) "
                           "VALUES (?, ?::integer, ?::integer, ?::integer, ?::integer) "
                           "ON CONFLICT (code_person) DO UPDATE SET "
                           "Form_Height = COALESCE(EXCLUDED.Form_Height, s.Form_Height), "
                           "Form_Width = COALESCE(EXCLUDED.Form_Width, s.Form_Width), "
                           "Form_Top = COALESCE(EXCLUDED.Form_Top, s.Form_Top), "
                           "Form_Left = COALESCE(EXCLUDED.Form_Left, s.Form_Left)")
                .arg(table),
            {userCode, h, w, t, l});
        return true;
    }

    // The user code is bound last here, not first as in the INSERT above, because the WHERE clause
    // comes after the SET list.
    QSqlQuery q = Db::exec(QStringLiteral("UPDATE %1 SET Form_Height = COALESCE(?::integer, Form_Height), "
                                          "Form_Width = COALESCE(?::integer, Form_Width), "
                                          "Form_Top = COALESCE(?::integer, Form_Top), "
                                          "Form_Left = COALESCE(?::integer, Form_Left) "
                                          "WHERE code_person = ?")
                               .arg(table),
                           {h, w, t, l, userCode});
    // The count covers matched rows, even if all four values were null and nothing changed, so
    // false means that the user has no row.
    return q.numRowsAffected() > 0;
}

// ---- texts -----------------------------------------------------------------

QHash<int, QString> readTexts(const QString& module, int languageCode)
{
    const QString table = languageTable(module);
    // The order by id and the contains() test below belong together: rows come oldest first and
    // later ones for the same code are passed over. Without the test, insert() would let the
    // newest row win.
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT code_txt, name_txt FROM %1 WHERE code_lan = ? AND code_txt IS NOT NULL ORDER BY id")
            .arg(table),
        {languageCode});
    QHash<int, QString> texts;
    while (q.next()) {
        const int code = q.value(0).toInt();
        if (!texts.contains(code))
            texts.insert(code, q.value(1).toString());
    }
    return texts;
}

// Adds a row without looking for an existing one. Since readTexts() prefers the lowest id,
// appending a second text for a code does not replace the one it returns.
void appendText(const QString& module, int languageCode, int codeTxt, const QString& nameTxt,
                const QString& description, const QVariant& codeActivity)
{
    const QString table = languageTable(module);
    // find() cannot return nullptr here, because languageTable() above has already thrown for an
    // unknown module.
    if (find(module)->languageHasActivity) {
        Db::exec(QStringLiteral("INSERT INTO %1 (code_lan, code_txt, name_txt, description, code_activity) "
                                "VALUES (?, ?, ?, ?, ?::integer)")
                     .arg(table),
                 {languageCode, codeTxt, nameTxt, description,
                  codeActivity.isNull() ? QVariant(QMetaType::fromType<int>()) : codeActivity});
        return;
    }
    Db::exec(QStringLiteral("INSERT INTO %1 (code_lan, code_txt, name_txt, description) VALUES (?, ?, ?, ?)")
                 .arg(table),
             {languageCode, codeTxt, nameTxt, description});
}

// ---- rights ------------------------------------------------------------------

QStringList modulesWithAccessTable()
{
    // The order is that of kModules: person, sup_ins, service, taxitel.
    QStringList modules;
    for (const ModuleInfo& info : kModules)
        if (info.accessTable != nullptr)
            modules << QLatin1String(info.module);
    return modules;
}

QStringList accessFlagColumns(const QString& module)
{
    accessTable(module); // throws for a module without rights table
    QStringList columns;
    // For "person" this yields the six common rights followed by ab_AdvReport and ab_ImportExcel.
    for (const char* const* c = find(module)->rights; *c != nullptr; ++c)
        columns << QLatin1String(*c);
    return columns;
}

// For "person", "ab_advreport" gives "ab_AdvReport"; for "service", which lacks that right, the
// result is empty. A module without a rights table throws instead.
QString accessFlagColumn(const QString& module, const QString& fieldName)
{
    for (const QString& column : accessFlagColumns(module)) {
        if (column.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

bool setAccessFlag(const QString& module, int codePerson, const QString& column, bool value)
{
    const QString table = accessTable(module);
    // A column name cannot be a bound parameter, so the listed spelling is spliced in and the
    // caller's text appears only in the error message.
    const QString known = accessFlagColumn(module, column);
    if (known.isEmpty())
        throw UnknownModuleTable(QStringLiteral("'%1' is not a right of %2").arg(column, table));
    QSqlQuery q = Db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE code_person = ?").arg(table, known),
                           {value ? 1 : 0, codePerson});
    return q.numRowsAffected() > 0;
}

// Accepts the forms a flag may arrive in: a bool, a number or numeric text, where anything but 0
// is yes, and other text such as "true" or "false", which is left to QVariant::toBool().
bool flagValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return n != 0;
    return value.toBool();
}

} // namespace zz::ModuleTables
