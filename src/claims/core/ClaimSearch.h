#pragma once

#include <Money.h>
#include <PagedQueryModel.h>

#include <QList>
#include <QPair>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>

#include <optional>

namespace zz {

// What the search panel of the claims window holds: texts as typed (trimmed
// and read here), and the services and centres chosen in their lists.
struct ClaimSearchInput
{
    QString dateFrom, dateTo; // E_Date_F, E_Date_T (sdate)
    QString regFrom, regTo;   // E_id_sup_ins_hdr_F, E_id_sup_ins_hdr_T (Itm_RegDate)
    QString numFrom, numTo;   // E_Num_Doc_F, E_Num_Doc_T (num_doc)
    QString codePerson;       // E_Code_Person (main person or dependant)
    QString codeType;         // E_Code_Type (document type, through the header search)
    QList<int> serviceCodes;  // SearchServiceCodes
    QList<int> centerCodes;   // SearchCenterCodes
};

// A row condition: " AND ..." pieces over sup_ins_itm (alias s) with '?' for
// its bound values. Typed values are never part of the text.
struct ClaimSearchCondition
{
    QString sql;
    QVariantList params;
    // A typed value that cannot be searched (a letter in a number field): the
    // message naming it; the condition is then not to be run.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The totals of a row search, with the row count (one statement).
struct ClaimSearchSums
{
    qint64 rows = 0;
    Money damage, price, repare;
};

namespace ClaimSearch {

// " تعداد موارد  : " + n, the caption after a row search.
QString countCaption(qint64 rows);

// The condition of the search panel, in the order users know: row dates, registration
// dates, document numbers, person, centres, services, document type. A date pair
// with one side blank compares that side with an empty text (so only a "from" date
// finds nothing); a blank side of the number pair leaves that side open.
// The type piece names the documents of the header search for that type (within the
// registration range when one is given) by a sub-select: no document, no row.
ClaimSearchCondition BuildRowSearchCondition(const ClaimSearchInput& in);

// What the header search (PM_SI_2) looks for.
enum class HeaderSearchKind
{
    Id,      // id_sup_ins_hdr
    Number,  // num_sup_ins_hdr
    Type,    // code_type
    Creator, // ins_code_person
    Group,   // code_group
};
// The header condition (" AND ..." over sup_ins_hdr h); the value must be a whole
// number (else error), the dates compare the header's sdate when given.
ClaimSearchCondition headerCondition(HeaderSearchKind kind, const QString& value, const QString& from = {},
                                     const QString& to = {});

// The rows of a condition with the grid's display columns, in row-date order
// (keyset on sdate, id_sup_ins_itm: served by sup_ins_itm_sdate_idx page after page).
PagedStatement rowStatement(const ClaimSearchCondition& condition);
// The same rows ordered by one of their columns (the row's code breaks ties),
// descending when asked: the whole search in that order, read a page at a time.
// A name that is not a plain column name keeps the row-date order.
PagedStatement rowStatement(const ClaimSearchCondition& condition, const QString& orderColumn,
                            bool descending);
// One pass over the condition's rows: count and the three sums.
QString sumsSql(const ClaimSearchCondition& condition);
ClaimSearchSums sums(const ClaimSearchCondition& condition);

// The multi-choice lists of the search panel: their rows (id, name) whose name
// contains `filter` (all when blank): active services, or every centre by code.
enum class ChoiceSource
{
    Services,
    Centres,
};
QList<QPair<int, QString>> choiceRows(ChoiceSource source, const QString& filter = {});

// The workplace search of the panel: name contains the text, or the code equals it
// when it is a whole number; by name.
void searchLocations(QSqlQueryModel& model, const QString& text);

} // namespace ClaimSearch

} // namespace zz
