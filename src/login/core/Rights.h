#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zz {

// Rights: one row per user in each module's access table (`<module>_access`),
// key code_person, every other column a yes/no right (null counts as no).
//
//     if (!HasRight(QStringLiteral("ab_add"), QStringLiteral("person_access"), session().UserCode))
//         return;

// An access table and its rights columns, as spelled in the schema.
struct AccessTable
{
    QString table;
    QStringList columns;
};

// The access tables the program knows.
const QList<AccessTable>& AccessTables();

// Thrown for a table or column that is not one of the known access tables and
// their rights (a fault of the calling code, never of the user).
class UnknownRight : public std::invalid_argument
{
public:
    explicit UnknownRight(const QString& what) : std::invalid_argument(what.toStdString()) {}
};

// The schema spelling of a known table and of one of its rights, matched
// without regard to letter case; empty when unknown.
QString KnownAccessTable(const QString& table);
QString KnownAccessColumn(const QString& table, const QString& column);

// The user's right `column` of access table `table`.
// - one row: its value (null counts as no);
// - several rows: shows " RecordCount > 1 For  Table ..." and refuses;
// - no row: adds an empty row for the user (no rights), shows "New User with
//   Code_Person ..." and refuses; an administrator then grants rights.
// Throws UnknownRight for a name that is not a known table or right.
bool HasRight(const QString& column, const QString& table, int userCode);

// Adds the user's rights row to a known access table with no right granted,
// unless the user has one. True when a row was added.
bool AddAccessRow(const QString& table, int userCode);

} // namespace zz
