/*
 * Loads the dispatch settings and a user's rights, writes the settings back, and builds the person
 * statements that the settings' group codes select. A read without a row returns a default object
 * with found false. Both writers call read() first: found decides between INSERT and UPDATE, and
 * the id it returned picks the row to update. The person statements travel as SQL plus bound
 * values, so other queries can embed them as a subquery.
 */
#include "TaxiSettings.h"

#include <Database.h>
#include <ModuleTables.h>

#include <QSqlRecord>

namespace zz {

namespace {

bool flag(const QSqlQuery& q, const char* column)
{
    return ModuleTables::flagValue(q.value(QLatin1String(column)));
}

// A NULL column reads as 0, which for the group codes means no restriction.
int number(const QSqlQuery& q, const char* column)
{
    return q.value(QLatin1String(column)).toInt();
}

// Each condition and its value are added in the same step, which keeps marks and parameters in
// line. Group 3 with sub-group 0 gives one extra condition and the list {3}; 0 and 0 give every
// person and no parameters.
TaxiNames::Statement nameList(int group, int subGroup)
{
    TaxiNames::Statement s;
    s.sql = QStringLiteral("SELECT code_person, name_person FROM person WHERE 1 > 0");
    if (group != 0) {
        s.sql += QStringLiteral(" AND code_group = ?");
        s.params << group;
    }
    if (subGroup != 0) {
        s.sql += QStringLiteral(" AND code_sub_group = ?");
        s.params << subGroup;
    }
    return s;
}

} // namespace

TaxiSettings TaxiSettings::read()
{
    TaxiSettings s;
    // The lowest id is the row in force, and the writers below reach the same row through this
    // read.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM taxitel_setting ORDER BY id LIMIT 1"));
    if (!q.next())
        return s;
    s.found = true;
    s.id = number(q, "id");
    s.codeUser = number(q, "code_user");
    s.selectDriverFromTurnAfterInsert = flag(q, "select_driver_from_turn_after_insert");
    s.deleteTurnAfterService = flag(q, "delete_turn_after_service");
    s.showKindService = flag(q, "show_kind_service");
    s.showSharh = flag(q, "show_sharh");
    s.selectEntezar = flag(q, "select_entezar");
    s.selectMachineDriver = flag(q, "select_machine_driver");
    s.addNobatAfterEtmam = flag(q, "add_nobat_after_etmam");
    s.alarmTurnDelAdd = flag(q, "alarm_turn_del_add");
    s.darsad = number(q, "darsad");
    s.driverCodeGroup = number(q, "driver_code_group");
    s.driverCodeSubGroup = number(q, "driver_code_sub_group");
    s.userCodeGroup = number(q, "user_code_group");
    s.userCodeSubGroup = number(q, "user_code_sub_group");
    return s;
}

bool TaxiSettings::store() const
{
    // Checked before any database access, so 101 returns false with nothing written, while 0 and
    // 100 pass.
    if (darsad < 0 || darsad > 100)
        return false;
    // The order must match the column list below position by position, since both statements bind
    // these fourteen values to its marks.
    const QVariantList values{codeUser,
                              selectDriverFromTurnAfterInsert ? 1 : 0,
                              deleteTurnAfterService ? 1 : 0,
                              showKindService ? 1 : 0,
                              showSharh ? 1 : 0,
                              selectEntezar ? 1 : 0,
                              selectMachineDriver ? 1 : 0,
                              addNobatAfterEtmam ? 1 : 0,
                              alarmTurnDelAdd ? 1 : 0,
                              darsad,
                              driverCodeGroup,
                              driverCodeSubGroup,
                              userCodeGroup,
                              userCodeSubGroup};
    const QString columns = QStringLiteral(
        "code_user, select_driver_from_turn_after_insert, delete_turn_after_service, show_kind_service, "
        "show_sharh, "
        "select_entezar, select_machine_driver, add_nobat_after_etmam, alarm_turn_del_add, darsad, "
        "driver_code_group, driver_code_sub_group, user_code_group, user_code_sub_group");
    const QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    const TaxiSettings current = read();
    if (!current.found) {
        Db::exec(QStringLiteral("INSERT INTO taxitel_setting (") + columns + QStringLiteral(") VALUES (") +
                     marks + QStringLiteral(")"),
                 values);
        return true;
    }
    // The id goes last because its mark, in the WHERE clause, follows the fourteen column marks.
    QVariantList params = values;
    params << current.id;
    Db::exec(QStringLiteral("UPDATE taxitel_setting SET (") + columns + QStringLiteral(") = (") + marks +
                 QStringLiteral(") WHERE id = ?"),
             params);
    return true;
}

void TaxiSettings::storeDriverGroup(int group, int subGroup)
{
    const TaxiSettings current = read();
    if (!current.found) {
        // Only the two group columns are named, here and in the update, so an existing row keeps
        // its other settings and a new one takes the table's defaults.
        Db::exec(QStringLiteral(
                     "INSERT INTO taxitel_setting (driver_code_group, driver_code_sub_group) VALUES (?, ?)"),
                 {group, subGroup});
        return;
    }
    Db::exec(QStringLiteral(
                 "UPDATE taxitel_setting SET driver_code_group = ?, driver_code_sub_group = ? WHERE id = ?"),
             {group, subGroup, current.id});
}

TaxiRights TaxiRights::read(int userCode)
{
    TaxiRights r;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM taxitel_access WHERE code_person = ?"), {userCode});
    // A user without a row gets every right false; found tells that case from a row that grants
    // nothing.
    if (!q.next())
        return r;
    r.found = true;
    r.admin = flag(q, "ab_admin");
    r.add = flag(q, "ab_add");
    r.del = flag(q, "ab_del");
    r.edit = flag(q, "ab_edit");
    return r;
}

namespace TaxiNames {

Statement drivers(const TaxiSettings& settings)
{
    return nameList(settings.driverCodeGroup, settings.driverCodeSubGroup);
}

Statement users(const TaxiSettings& settings)
{
    return nameList(settings.userCodeGroup, settings.userCodeSubGroup);
}

// The list is wrapped as a subquery, so its marks come before the one for the person and its
// values must be bound first: group 3 and person 42 bind as {3, 42}.
QString nameIn(const Statement& list, qint64 codePerson)
{
    QVariantList params = list.params;
    params << codePerson;
    return Db::scalar(QStringLiteral("SELECT name_person FROM (") + list.sql +
                          QStringLiteral(") AS names WHERE code_person = ?"),
                      params)
        .toString()
        .trimmed();
}

} // namespace TaxiNames

} // namespace zz
