/*
 * Compares what was already paid with the stored limit and reports what is left. Both checks take
 * the same path: limitAndPaid reads limit and sum in one statement, the edited row's stored amount
 * is taken off the sum, and decide fills the Check. The answer holds against parallel posts only
 * when the caller took lockFamily earlier in the same transaction.
 */
#include "ClaimCeilings.h"

#include "CeilingSums.h"

#include <Database.h>

namespace zz::ClaimCeilings {

namespace {

// nullopt means that no limit row exists, which differs from a stored limit of 0: the latter is a
// ceiling that leaves nothing.
std::optional<Money> limitOf(QSqlDatabase db, const QString& sql, int key)
{
    QSqlQuery q = Db::exec(db, sql, {key});
    if (!q.next())
        return std::nullopt;
    return Money::fromField(q.value(0));
}

// With a limit of 100, 80 used leaves 20; 100 used leaves 0 and is not yet over; 120 used sets
// over and leaves 0 instead of -20.
Check decide(const std::optional<Money>& limit, Money used)
{
    Check c;
    if (!limit)
        return c;
    c.applies = true;
    c.limit = *limit;
    c.used = used;
    if (c.limit >= c.used) {
        c.remaining = c.limit - c.used;
    } else {
        c.over = true;
        c.remaining = Money();
    }
    return c;
}

} // namespace

std::optional<Money> serviceLimit(QSqlDatabase db, int service)
{
    return limitOf(
        db, QStringLiteral("SELECT limits_price FROM sup_ins_service_limit WHERE code_service = ?"), service);
}

std::optional<Money> sectionTypeLimit(QSqlDatabase db, int sectionType)
{
    return limitOf(db,
                   QStringLiteral("SELECT limits_price FROM sup_ins_service_type_limit WHERE code_type = ?"),
                   sectionType);
}

// The limit and what was paid, in one round trip: no row when there is no limit.
std::optional<std::pair<Money, Money>> limitAndPaid(QSqlDatabase db, const QString& limitTable,
                                                    const char* keyColumn, int key,
                                                    const CeilingSums::Statement& paid)
{
    // The sum's placeholders come first in the finished text, as the sub-select stands in the
    // select list, so the limit's key goes last.
    QVariantList params = paid.params;
    params << key;
    // Table and column names can't be bound and are spliced in as text, so they have to be
    // constants of the program and not user input.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT limits_price, (%1) FROM %2 WHERE %3 = ?")
                               .arg(paid.sql, limitTable, QLatin1String(keyColumn)),
                           params);
    if (!q.next())
        return std::nullopt;
    return std::make_pair(Money::fromField(q.value(0)), Money::fromField(q.value(1)));
}

Check checkService(QSqlDatabase db, int service, int beneficiary, bool dependant,
                   const std::optional<StoredRow>& edited)
{
    const auto found = limitAndPaid(db, QStringLiteral("sup_ins_service_limit"), "code_service", service,
                                    CeilingSums::serviceStatement(beneficiary, service, dependant));
    if (!found)
        return {};
    Money used = found->second;
    // This condition repeats the WHERE of serviceStatement, and the two must change together. A
    // row that was not in the sum must not be taken off: with 500 paid and a stored 120 in this
    // service, used is 380, but it stays 500 if the stored row belongs to another service.
    if (edited && edited->codeService == service &&
        (dependant ? edited->subCodePerson == beneficiary
                   : edited->codePerson == beneficiary && edited->subCodePerson == 0))
        used -= edited->repare;
    return decide(found->first, used);
}

Check checkSectionType(QSqlDatabase db, int sectionType, int mainPerson,
                       const std::optional<StoredRow>& edited)
{
    const auto found = limitAndPaid(db, QStringLiteral("sup_ins_service_type_limit"), "code_type",
                                    sectionType, CeilingSums::sectionTypeStatement(mainPerson, sectionType));
    if (!found)
        return {};
    Money used = found->second;
    // Matches on the main insured alone, as the family sum does, so an edited dependant's row is
    // taken off as well.
    if (edited && edited->codePerson == mainPerson && edited->codeType == sectionType)
        used -= edited->repare;
    return decide(found->first, used);
}

// Needs an open transaction: outside one the lock would end with this very statement and protect
// nothing. Posts of other families use another second key and don't wait.
void lockFamily(QSqlDatabase db, int mainPerson)
{
    Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kFamilyLockSpace, mainPerson});
}

} // namespace zz::ClaimCeilings
