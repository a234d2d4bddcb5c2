/*
 * Keeps the two tables of person groups and sub-groups through direct SQL. Both add functions hand
 * an insert callback to NextCode, which picks the code and passes it in, so choosing the number
 * and storing the row stay one step. Renames and deletes address a row by its code alone.
 */
#include "PersonGroups.h"

#include <Database.h>
#include <NextCode.h>

namespace zz::PersonGroups {

namespace {
constexpr KeyColumn kGroupKey{"person_group", "code_group"};
constexpr KeyColumn kSubGroupKey{"person_sub_group", "code_sub_group"};
} // namespace

// Reserves nothing: with 7 as the highest code it gives 8, but another workstation may take 8
// first. Rely on the code addGroup returns.
int nextGroupCode()
{
    return int(NextCode::highest(kGroupKey) + 1);
}

int nextSubGroupCode()
{
    return int(NextCode::highest(kSubGroupKey) + 1);
}

int addGroup(const QString& name)
{
    return int(NextCode::insertWithNextCode(kGroupKey, [&](qint64 code) {
        Db::exec(QStringLiteral("INSERT INTO person_group (code_group, name_group) VALUES (?, ?)"),
                 {code, name});
    }));
}

int addSubGroup(int codeGroup, const QString& name)
{
    // The key covers the whole table, so codeGroup is only stored and does not influence the
    // number.
    return int(NextCode::insertWithNextCode(kSubGroupKey, [&](qint64 code) {
        Db::exec(QStringLiteral("INSERT INTO person_sub_group (code_sub_group, name_sub_group, code_group) "
                                "VALUES (?, ?, ?)"),
                 {code, name, codeGroup});
    }));
}

void renameGroup(int codeGroup, const QString& name)
{
    Db::exec(QStringLiteral("UPDATE person_group SET name_group = ? WHERE code_group = ?"),
             {name, codeGroup});
}

void renameSubGroup(int codeSubGroup, const QString& name)
{
    Db::exec(QStringLiteral("UPDATE person_sub_group SET name_sub_group = ? WHERE code_sub_group = ?"),
             {name, codeSubGroup});
}

void deleteGroup(int codeGroup)
{
    Db::exec(QStringLiteral("DELETE FROM person_group WHERE code_group = ?"), {codeGroup});
}

void deleteSubGroup(int codeSubGroup)
{
    Db::exec(QStringLiteral("DELETE FROM person_sub_group WHERE code_sub_group = ?"), {codeSubGroup});
}

} // namespace zz::PersonGroups
