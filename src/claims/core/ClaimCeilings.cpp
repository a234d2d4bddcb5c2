#include "ClaimCeilings.h"

#include "CeilingSums.h"

#include <Database.h>

namespace zz::ClaimCeilings {

namespace {

// The first key of the two-key advisory lock that claim families use.
constexpr int kFamilyLockSpace = 20141;

std::optional<Money> limitOf(QSqlDatabase db, const QString& sql, int key)
{
    QSqlQuery q = Db::exec(db, sql, {key});
    if (!q.next())
        return std::nullopt;
    return Money::fromField(q.value(0));
}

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

Check checkService(QSqlDatabase db, int service, int beneficiary, bool dependant,
                   const std::optional<StoredRow>& edited)
{
    const auto limit = serviceLimit(db, service);
    if (!limit)
        return {};
    Money used = CeilingSums::paidForService(db, beneficiary, service, dependant);
    if (edited && edited->codeService == service &&
        (dependant ? edited->subCodePerson == beneficiary
                   : edited->codePerson == beneficiary && edited->subCodePerson == 0))
        used -= edited->repare;
    return decide(limit, used);
}

Check checkSectionType(QSqlDatabase db, int sectionType, int mainPerson,
                       const std::optional<StoredRow>& edited)
{
    const auto limit = sectionTypeLimit(db, sectionType);
    if (!limit)
        return {};
    Money used = CeilingSums::paidForSectionType(db, mainPerson, sectionType);
    if (edited && edited->codePerson == mainPerson && edited->codeType == sectionType)
        used -= edited->repare;
    return decide(limit, used);
}

void lockFamily(QSqlDatabase db, int mainPerson)
{
    Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kFamilyLockSpace, mainPerson});
}

} // namespace zz::ClaimCeilings
