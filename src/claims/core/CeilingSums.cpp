/*
 * Builds the SQL and bound values of each ceiling sum apart from running them, so that
 * ClaimCeilings can embed the same text as a sub-select while the paidFor functions run it
 * directly through sumOf.
 */
#include "CeilingSums.h"

#include <Database.h>

namespace zz::CeilingSums {

namespace {

Money sumOf(QSqlDatabase db, const Statement& statement)
{
    return Money::fromField(Db::scalar(db, statement.sql, statement.params));
}

} // namespace

// The values stand in the order of the placeholders, person before service; a caller that embeds
// the text has to keep that order.
Statement serviceStatement(int beneficiary, int service, bool dependant)
{
    // Served by the indexes (sub_code_person, code_service) and
    // (code_person, code_service), both with m_repare included.
    if (dependant)
        return {QStringLiteral("SELECT coalesce(sum(m_repare), 0) FROM sup_ins_itm "
                               "WHERE sub_code_person = ? AND code_service = ?"),
                {beneficiary, service}};
    // Both tests on sub_code_person are needed, because a comparison with 0 is not true for NULL
    // and would drop those rows.
    return {QStringLiteral("SELECT coalesce(sum(m_repare), 0) FROM sup_ins_itm "
                           "WHERE code_person = ? AND code_service = ? "
                           "AND (sub_code_person = 0 OR sub_code_person IS NULL)"),
            {beneficiary, service}};
}

Money paidForService(QSqlDatabase db, int beneficiary, int service, bool dependant)
{
    return sumOf(db, serviceStatement(beneficiary, service, dependant));
}

// With no condition on sub_code_person the dependants' rows fall into the sum too.
Statement sectionTypeStatement(int mainPerson, int sectionType)
{
    // Served by the index (code_person, code_type) with m_repare included.
    return {QStringLiteral("SELECT coalesce(sum(m_repare), 0) FROM sup_ins_itm "
                           "WHERE code_person = ? AND code_type = ?"),
            {mainPerson, sectionType}};
}

Money paidForSectionType(QSqlDatabase db, int mainPerson, int sectionType)
{
    return sumOf(db, sectionTypeStatement(mainPerson, sectionType));
}

} // namespace zz::CeilingSums
