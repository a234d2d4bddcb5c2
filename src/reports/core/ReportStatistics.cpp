/*
 * Fills the table tbl_Rep with one user's figures per workplace for a period and supplies the
 * statements that read them. prepare replaces the user's rows and must run before the statement
 * from rows is executed with the same dates and user. workplaces reads the person table directly
 * and does not depend on prepare. The queries on persons share one FROM and WHERE text, so they
 * cover the same people before their own filters.
 */
#include "ReportStatistics.h"

#include <Database.h>

namespace zz::ReportStatistics {

namespace {

// Contributes two marks, from and then to, both inclusive; callers must bind them at the position
// where this text is inserted. Persons without a workplace or with workplace 119 are left out.
const QString kPersonsOfPeriod = QStringLiteral(
    " FROM person P LEFT OUTER JOIN service_location L ON P.code_location = L.code_location "
    " WHERE P.code_location <> 119 AND P.code_location IS NOT NULL AND P.sdate >= ? AND P.sdate <= ? ");

// One count to store: the target column, the code_relation values it covers and a further filter.
// These texts are spliced into the SQL, so they must stay constants and never carry user input.
struct CountColumn
{
    const char* column;
    const char* relations; // constants of the program
    const char* extra;
};

const CountColumn kCounts[] = {
    {"clmn2", "4,5", " AND P.under_support_Code = 0 "},
    {"clmn3", "4,5", " AND P.under_support_Code NOT IN (0,-1) "},
    {"clm4", "1,2,3,4,5,6,7,8,10", " AND P.under_support_Code NOT IN (0,-1) "},
    {"clmn5", "0", ""},
    {"clmn6", "0,1,2,3,4,5,6,7,8,10", " AND P.under_support_Code <> 0 "},
    {"clmn7", "0,1,2,3,8", ""},
    {"clmn8", "4,5", ""},
};

struct FeeColumn
{
    const char* column;
    const char* extra;
};

const FeeColumn kFees[] = {
    {"clmn10", " AND P.Membership_Fee = 800000 "},
    {"clmn11", " AND P.Membership_Fee = 1000000 "},
    {"clmn11", ""}, // the sum of all fees
};

// Sets one column of the user's rows from a per-workplace aggregate; rows of a
// workplace without a match get null.
void updateFromAggregate(const QString& column, const QString& aggregate, const QString& extra,
                         const QString& from, const QString& to, int userCode)
{
    // The join of X and b is outer so that workplaces without a match are still updated, to null;
    // X.id = TR.id ties each joined row to the one being updated. The dates are bound first
    // because the subquery comes before the test of userID.
    Db::exec(QStringLiteral("UPDATE tbl_Rep AS TR SET ") + column +
                 QStringLiteral(" = b.clmn FROM tbl_Rep AS X LEFT OUTER JOIN ( SELECT P.code_location, ") +
                 aggregate + QStringLiteral(" AS clmn ") + kPersonsOfPeriod + extra +
                 QStringLiteral(" GROUP BY P.code_location ) AS b ON X.code_location = b.code_location "
                                " WHERE X.id = TR.id AND TR.userID = ?"),
             {from, to, userCode});
}

} // namespace

ReportStatement workplaces(const QString& from, const QString& to)
{
    return {QStringLiteral("SELECT P.code_location, L.name_location") + kPersonsOfPeriod +
                QStringLiteral(" GROUP BY P.code_location, L.name_location ORDER BY P.code_location"),
            {from, to}};
}

void prepare(const QString& from, const QString& to, int userCode)
{
    // One transaction spans the delete, the insert and all updates, so the new figures are
    // committed together.
    Transaction tx;
    Db::exec(QStringLiteral("DELETE FROM tbl_Rep WHERE userID = ?"), {userCode});
    // This insert decides which workplaces appear: those with a person of relation 1, 2, 3 or 8 in
    // the period. The later updates add no rows. from and to are bound twice, first as stored
    // values and then for the period filter.
    Db::exec(QStringLiteral("INSERT INTO tbl_Rep (Fdate, TDate, userID, code_location, name_mahal, clmn1) "
                            "SELECT ?, ?, ?, P.code_location, L.name_location, count(P.code_person) ") +
                 kPersonsOfPeriod +
                 QStringLiteral(" AND P.code_relation IN (1,2,3,8) GROUP BY P.code_location, L.name_location "
                                "ORDER BY P.code_location"),
             {from, to, userCode, from, to});
    for (const CountColumn& c : kCounts)
        updateFromAggregate(QLatin1String(c.column), QStringLiteral("count(P.code_person)"),
                            QStringLiteral(" AND P.code_relation IN (") + QLatin1String(c.relations) +
                                QStringLiteral(") ") + QLatin1String(c.extra),
                            from, to, userCode);
    // Must follow the counts it adds up. COALESCE is needed because a workplace without a match
    // holds null, and null plus a number is null: 5 and null would give null instead of 5.
    Db::exec(QStringLiteral("UPDATE tbl_Rep SET clmn9 = COALESCE(clmn1,0) + COALESCE(clmn2,0) + "
                            "COALESCE(clmn3,0) + COALESCE(clm4,0) + COALESCE(clmn5,0) + COALESCE(clmn6,0) + "
                            "COALESCE(clmn7,0) + COALESCE(clmn8,0) WHERE userID = ?"),
             {userCode});
    for (const FeeColumn& f : kFees)
        updateFromAggregate(QLatin1String(f.column), QStringLiteral("sum(P.Membership_Fee)"),
                            QLatin1String(f.extra), from, to, userCode);
    tx.commit();
}

// prepare stores its own from and to in each row, so the same dates select all rows it wrote for
// this user.
ReportStatement rows(const QString& from, const QString& to, int userCode)
{
    return {QStringLiteral("SELECT * FROM tbl_Rep WHERE fdate >= ? AND tdate <= ? AND userID = ? "
                           "ORDER BY code_location"),
            {from, to, userCode}};
}

} // namespace zz::ReportStatistics
