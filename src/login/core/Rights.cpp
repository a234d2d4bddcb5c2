/*
 * Answers whether a user holds a right by reading one column of the user's row in a module's
 * access table. Table and column names are first looked up in the list built from ModuleTables,
 * because SQL identifiers cannot be bound as parameters; the user code is bound. A user without a
 * row gets one through AddAccessRow and is refused on that call.
 */
#include "Rights.h"

#include <Database.h>
#include <ModuleTables.h>
#include <Prompt.h>

namespace zz {

const QList<AccessTable>& AccessTables()
{
    // The one list of rights tables is the module table list.
    static const QList<AccessTable> tables = [] {
        QList<AccessTable> list;
        for (const QString& module : ModuleTables::modulesWithAccessTable())
            list.append({ModuleTables::accessTable(module), ModuleTables::accessFlagColumns(module)});
        return list;
    }();
    return tables;
}

QString KnownAccessTable(const QString& table)
{
    // Returns the listed spelling, not the caller's: " PERSON_ACCESS " yields person_access if
    // that is how the list has it.
    for (const AccessTable& t : AccessTables())
        if (t.table.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return t.table;
    return {};
}

QString KnownAccessColumn(const QString& table, const QString& column)
{
    for (const AccessTable& t : AccessTables()) {
        if (t.table.compare(table.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& c : t.columns)
            if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
                return c;
    }
    return {};
}

bool HasRight(const QString& column, const QString& table, int userCode)
{
    const QString t = KnownAccessTable(table);
    if (t.isEmpty())
        throw UnknownRight(QStringLiteral("Unknown access table: ") + table);
    const QString c = KnownAccessColumn(t, column);
    if (c.isEmpty())
        throw UnknownRight(QStringLiteral("Unknown right %1 of %2").arg(column, t));
    const QString code = QString::number(userCode);

    // Both names come from the list above, never from the caller's text.
    QSqlQuery rights =
        Db::exec(QStringLiteral("SELECT %1 FROM %2 WHERE code_person = ?").arg(c, t), {userCode});
    int rows = 0;
    bool allowed = false;
    while (rights.next()) {
        ++rows;
        // Only the value 1 grants the right; null, 0 or 2 refuse. With several rows this holds the
        // last row's value, so it counts only when rows is 1.
        allowed = !rights.value(0).isNull() && rights.value(0).toInt() == 1;
    }
    if (rows == 1)
        return allowed;
    if (rows > 1) {
        Prompt::info(QStringLiteral(" RecordCount > 1 For  Table ") + t +
                     QStringLiteral(" For  Code_Person  ") + code);
        return false;
    }

    // First use of the module by this user: an empty rights row. Another
    // workstation may have added it a moment ago; then that row stays.
    AddAccessRow(t, userCode);
    Prompt::info(QStringLiteral("New User with Code_Person ") + code + QStringLiteral(" Add ") +
                 QLatin1Char('\n') + QStringLiteral(" Login with Admin and set Permission "));
    return false;
}

bool AddAccessRow(const QString& table, int userCode)
{
    const QString t = KnownAccessTable(table);
    if (t.isEmpty())
        throw UnknownRight(QStringLiteral("Unknown access table: ") + table);
    QSqlQuery insert = Db::exec(
        QStringLiteral("INSERT INTO %1 (code_person) VALUES (?) ON CONFLICT DO NOTHING").arg(t), {userCode});
    // On a conflict the insert affects 0 rows and the result is false, which means the row already
    // exists, not that the statement failed.
    return insert.numRowsAffected() == 1;
}

} // namespace zz
