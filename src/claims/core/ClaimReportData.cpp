/*
 * Runs the queries behind the claims print menu and leaves each result fully loaded in the
 * caller's model. The open functions compose their SQL, some of them from shared select, from and
 * sum fragments, and hand it to openModel with the bound values. The range reports append the
 * conditions of a ReportRange, so their claim rows must have the alias s that those conditions
 * use. A range with an error holds empty sql and would select all rows, so ok() has to be checked
 * before opening one.
 */
#include "ClaimReportData.h"

#include <Database.h>

namespace zz {

namespace ClaimReportData {

namespace {

void openModel(QSqlQueryModel& model, const QString& sql, const QVariantList& params = {})
{
    model.setQuery(Db::exec(sql, params));
    // QSqlQueryModel can load a large result in batches, depending on the driver; the loop reads
    // on to the end so that rowCount() is the full number of rows.
    while (model.canFetchMore())
        model.fetchMore();
}

// Has no trailing blank or FROM, so a caller can add further columns before kRowsFrom, as
// openDocumentRows does.
const QString kRowsSelect = QStringLiteral("SELECT s.num_doc, s.sdate, s.code_person, s.sub_code_person, "
                                           "pm.name_person, pd.name_person AS sub_name_person, "
                                           "pm.national_id, pd.national_id AS sub_national_id, "
                                           "s.code_service, sv.name_service, s.m_damage, s.m_price, "
                                           "s.m_repare, l.name_location");
// WHERE 1 > 0 is always true and lets conditions be appended as " AND ..." pieces. NULLIF turns a
// sub_code_person of 0 into null, so a row without a dependant joins no second person and has null
// sub names. The workplace is that of the main insured, also on a dependant's row.
const QString kRowsFrom =
    QStringLiteral(" FROM sup_ins_itm s "
                   "LEFT JOIN person pm ON pm.code_person = s.code_person "
                   "LEFT JOIN person pd ON pd.code_person = NULLIF(s.sub_code_person, 0) "
                   "LEFT JOIN sup_ins_service sv ON sv.code_service = s.code_service "
                   "LEFT JOIN service_location l ON l.code_location = pm.code_location WHERE 1 > 0");

// The trailing blank separates the list from the FROM that follows. SUM skips null amounts and is
// itself null when a group has no amount at all.
const QString kSums = QStringLiteral("COUNT(*) AS tedad, SUM(s.m_damage) AS s_m_damage, SUM(s.m_price) AS "
                                     "s_m_price, SUM(s.m_repare) AS s_m_repare ");

} // namespace

void openLetterRow(QSqlQueryModel& model, int rowId)
{
    // The left joins keep the claim row when its centre, person or workplace is not found. The
    // aliases, mian_name included, are the names the templates use, so their spelling has to stay.
    openModel(
        model,
        QStringLiteral(
            "SELECT up.name_person AS up_fullname, up.code_relation AS up_code_relation, "
            "up.national_id AS up_nano, loc.name_location AS main_name_location, c.name_center, "
            "up.code_location AS main_code_location, up.ins_num, "
            "CASE WHEN itm.sub_code_person IS NULL THEN up.name_person ELSE sub.name_person END AS "
            "mian_name, "
            "CASE WHEN itm.sub_code_person IS NULL THEN up.national_id ELSE sub.national_id END "
            "AS main_national_id, "
            "(SELECT r.name_relation FROM person_relation r WHERE r.code_relation = CASE WHEN "
            "itm.sub_code_person IS NULL THEN up.code_relation ELSE sub.code_relation END) AS main_relation, "
            "itm.* "
            "FROM sup_ins_itm itm "
            "LEFT JOIN sup_ins_center c ON c.code_center = itm.code_center "
            "LEFT JOIN person up ON up.code_person = itm.code_person "
            "LEFT JOIN person sub ON sub.code_person = itm.sub_code_person "
            "LEFT JOIN service_location loc ON loc.code_location = up.code_location "
            "WHERE itm.id_sup_ins_itm = ?"),
        {rowId});
}

void openPerson(QSqlQueryModel& model, int codePerson)
{
    // An unknown relation or workplace code gives a null name and does not drop the person.
    openModel(
        model,
        QStringLiteral("SELECT p.*, "
                       "(SELECT name_relation FROM person_relation WHERE code_relation = p.code_relation) "
                       "AS name_relaton, "
                       "(SELECT name_location FROM service_location WHERE code_location = p.code_location) "
                       "AS name_location "
                       "FROM person p WHERE p.code_person = ?"),
        {codePerson});
}

void openDocumentRows(QSqlQueryModel& model, int headerId)
{
    // name_or_sub_name is the dependant's name when sub_code_person is set, and the main insured's
    // when it is null or 0.
    openModel(model,
              kRowsSelect +
                  QStringLiteral(", CASE WHEN COALESCE(s.sub_code_person, 0) = 0 THEN pm.name_person "
                                 "ELSE pd.name_person END AS name_or_sub_name") +
                  kRowsFrom + QStringLiteral(" AND s.id_sup_ins_hdr = ? ORDER BY s.id_sup_ins_itm"),
              {headerId});
}

void openRangeRows(QSqlQueryModel& model, const ReportRange& range)
{
    // range.params must stay in the order of the placeholders in range.sql. The row id is the last
    // sort key, so rows of equal date and number keep a definite order.
    openModel(model,
              kRowsSelect + kRowsFrom + range.sql +
                  QStringLiteral(" ORDER BY s.sdate, s.num_doc, s.id_sup_ins_itm"),
              range.params);
}

void openCentreTotals(QSqlQueryModel& model, const ReportRange& range)
{
    // PostgreSQL puts nulls first in a descending sort; NULLS LAST moves centres without an
    // m_repare sum to the end.
    openModel(
        model,
        QStringLiteral("SELECT s.code_center, (SELECT name_center FROM sup_ins_center WHERE code_center = "
                       "s.code_center) AS name_center, ") +
            kSums + QStringLiteral("FROM sup_ins_itm_view s WHERE 1 > 0") + range.sql +
            QStringLiteral(" GROUP BY s.code_center ORDER BY s_m_repare DESC NULLS LAST, s.code_center"),
        range.params);
}

void openWorkplaceTotals(QSqlQueryModel& model, const ReportRange& range)
{
    // tedad_person counts all persons of the workplace, active or not and whatever the range,
    // while tedad counts the claim rows in the range.
    openModel(model,
              QStringLiteral(
                  "SELECT s.code_location, (SELECT name_location FROM service_location WHERE "
                  "code_location = s.code_location) AS name_location, "
                  "(SELECT COUNT(*) FROM person WHERE code_location = s.code_location) AS tedad_person, ") +
                  kSums + QStringLiteral("FROM sup_ins_itm_view s WHERE 1 > 0") + range.sql +
                  QStringLiteral(" GROUP BY s.code_location ORDER BY s.code_location"),
              range.params);
}

void openRegisteredPerWorkplace(QSqlQueryModel& model)
{
    // Counts heads and dependants alike; persons without a workplace are left out and do not form
    // a null group.
    openModel(model, QStringLiteral("SELECT p.code_location, COUNT(*) AS tedad, "
                                    "(SELECT name_location FROM service_location WHERE code_location = "
                                    "p.code_location) AS name_location "
                                    "FROM person p WHERE p.active = 1 AND p.code_location IS NOT NULL "
                                    "GROUP BY p.code_location ORDER BY tedad DESC, p.code_location"));
}

void openWorkplacePersons(QSqlQueryModel& model, int codeLocation)
{
    // The outer SELECT is needed because WHERE cannot refer to an alias of its own select list.
    // Dependants are found by the head's national id in up_national_id, wherever they work. A head
    // may carry his own id there, so he is excluded from his count: three active persons with that
    // id, himself included, give tadad_takafol 2.
    openModel(
        model,
        QStringLiteral("SELECT * FROM (SELECT p.code_person, p.name_person, p.fname, p.lname, p.national_id, "
                       "(SELECT COUNT(*) FROM person d WHERE d.up_national_id = p.national_id "
                       "AND d.code_person <> p.code_person AND d.active = 1) AS tadad_takafol "
                       "FROM person p WHERE p.active = 1 AND p.code_location = ?) x "
                       "WHERE x.tadad_takafol > 0 ORDER BY x.lname, x.fname, x.code_person"),
        {codeLocation});
}

void openSearchRange(QSqlQueryModel& model, int userCode)
{
    // The left join keeps the stored range even when the user has no person row.
    openModel(
        model,
        QStringLiteral("SELECT s.code_person, p.name_person, s.date_from, s.date_to "
                       "FROM log_users_search_param s LEFT JOIN person p ON p.code_person = s.code_person "
                       "WHERE s.code_person = ?"),
        {userCode});
}

} // namespace ClaimReportData

} // namespace zz
