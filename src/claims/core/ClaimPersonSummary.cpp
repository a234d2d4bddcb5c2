/*
 * Gathers the totals of a person's claims and of his family's. find reads the person and works out
 * whether he is a dependant and who heads the family; open then needs that result to choose the
 * row conditions and keys. Three builders group the same sums by document type, service and
 * section type, and each runs once for the person and once for the family. The models stay open
 * until the next open.
 */
#include "ClaimPersonSummary.h"

#include <Database.h>

#include <QSqlQuery>

namespace zz {

namespace {

// The rows of a beneficiary: a dependant's own rows, or the main person's
// rows without a dependant; the family: every row of the main person.
const QString kDependantRows = QStringLiteral(" WHERE s.sub_code_person = ?");
// COALESCE makes a missing dependant code count as 0, so both stored forms mean the main person
// himself.
const QString kOwnRows = QStringLiteral(" WHERE s.code_person = ? AND COALESCE(s.sub_code_person, 0) = 0");
const QString kFamilyRows = QStringLiteral(" WHERE s.code_person = ?");

// The shared middle of the three queries: it follows the grouping columns and ends with the FROM
// whose alias s the row conditions use. The trailing comma of each builder's text and the order of
// the pieces matter.
const QString kSums = QStringLiteral("COUNT(*) AS tedad, SUM(s.m_damage) AS s_m_damage, SUM(s.m_price) AS "
                                     "s_m_price, SUM(s.m_repare) AS s_m_repare "
                                     "FROM sup_ins_itm_view s ");

// Has no HAVING, so a document type with claims but nothing paid is still listed, unlike in the
// other two groupings.
QString byType(const QString& where)
{
    return QStringLiteral(
               "SELECT s.code_type, (SELECT t.name_type FROM sup_ins_type t WHERE t.code_type = s.code_type) "
               "AS name_type, ") +
           kSums + where + QStringLiteral(" GROUP BY s.code_type ORDER BY s.code_type");
}

// A group whose paid sum is 0 or NULL is left out. HAVING repeats the SUM because PostgreSQL
// doesn't accept an output alias there, while ORDER BY does; the code breaks ties between equal
// sums.
QString byService(const QString& where)
{
    return QStringLiteral("SELECT s.code_service, (SELECT v.name_service FROM sup_ins_service v "
                          "WHERE v.code_service = s.code_service) AS name_service, ") +
           kSums + where +
           QStringLiteral(" GROUP BY s.code_service HAVING SUM(s.m_repare) > 0 ORDER BY s_m_repare DESC, "
                          "s.code_service");
}

// Groups on code_type_service, the section type; code_type in the same view is the document type
// that byType uses.
QString bySectionType(const QString& where)
{
    return QStringLiteral("SELECT s.code_type_service, (SELECT t.name_type FROM sup_ins_service_type t "
                          "WHERE t.code_type = s.code_type_service) AS name_type, ") +
           kSums + where +
           QStringLiteral(" GROUP BY s.code_type_service HAVING SUM(s.m_repare) > 0 "
                          "ORDER BY s_m_repare DESC, s.code_type_service");
}

// A query model can read a long result in portions; fetching to the end makes its row count the
// full one.
void openModel(QSqlQueryModel& model, const QString& sql, const QVariantList& params = {})
{
    model.setQuery(Db::exec(sql, params));
    while (model.canFetchMore())
        model.fetchMore();
}

} // namespace

// A person is a dependant when his up_national_id is filled and differs from his own id. A blank
// one is replaced by his own, so the comparison is false and he heads his family; a missing own id
// makes it NULL, which reads as false too. If several persons carry the head's id, the lowest code
// is taken.
std::optional<ClaimPersonSummary::Person> ClaimPersonSummary::find(int code)
{
    // A dependant names his head by the head's national id (as the person picker reads it).
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT p.code_person, p.name_person, p.father, p.national_id, "
            "COALESCE(NULLIF(btrim(p.up_national_id), ''), p.national_id) <> p.national_id AS dependant, "
            "(SELECT min(h.code_person) FROM person h WHERE h.national_id = p.up_national_id "
            "AND h.code_person <> p.code_person) AS head "
            "FROM person p WHERE p.code_person = ?"),
        {code});
    if (!q.next())
        return std::nullopt;
    Person p;
    p.code = q.value(0).toInt();
    p.name = q.value(1).toString();
    p.father = q.value(2).toString();
    p.nationalId = q.value(3).toString();
    p.dependant = q.value(4).toBool();
    // A head that isn't found comes back as NULL and becomes 0, and open then binds 0 for the
    // family sets.
    p.head = p.dependant ? q.value(5).toInt() : p.code;
    return p;
}

QString ClaimPersonSummary::caption(const Person& person)
{
    return QStringLiteral(" گزارش سرجمع  : ") + person.name + QStringLiteral(" - ") + person.father +
           QStringLiteral(" کد ملی  ") + person.nationalId + QStringLiteral(" کد  ") +
           QString::number(person.code) + QStringLiteral("    ") +
           (person.dependant ? QStringLiteral(" تحت تکفل  ") : QStringLiteral(" سرپرست   "));
}

void ClaimPersonSummary::open(const Person& person)
{
    // Each condition has exactly one placeholder, so one bound code fits whichever is chosen. For
    // a main person code and head are equal, and his family sets hold his own rows plus those of
    // his dependants.
    const QString& own = person.dependant ? kDependantRows : kOwnRows;
    openModel(Q_SarJame_Type, byType(own), {person.code});
    openModel(Q_S_Service, byService(own), {person.code});
    openModel(Q_S_Type_Service, bySectionType(own), {person.code});
    openModel(Q_SarJame_Type_kol, byType(kFamilyRows), {person.head});
    openModel(Q_S_Service_Kol, byService(kFamilyRows), {person.head});
    openModel(Q_S_Type_Service_Kol, bySectionType(kFamilyRows), {person.head});
    // Both ceiling lists are the full tables, whoever the person is. The LEFT JOIN keeps a limit
    // whose service has no row of its own, with an empty name.
    openModel(
        Q_sup_ins_service_limit,
        QStringLiteral("SELECT l.code_service, s.name_service, l.limits_price FROM sup_ins_service_limit l "
                       "LEFT JOIN sup_ins_service s ON s.code_service = l.code_service "
                       "ORDER BY l.limits_price DESC"));
    openModel(
        Q_sup_ins_service_type_limit,
        QStringLiteral("SELECT l.code_type, t.name_type, l.limits_price FROM sup_ins_service_type_limit l "
                       "LEFT JOIN sup_ins_service_type t ON t.code_type = l.code_type "
                       "ORDER BY l.limits_price DESC"));
}

} // namespace zz
