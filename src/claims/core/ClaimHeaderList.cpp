/*
 * Composes the statements behind the header grid and leaves reading and paging to the base model.
 * reload and filter each replace the whole statement and set m_filtered to match, so the last one
 * called decides what is listed. Both name the same descending key, by which the pages follow one
 * another.
 */
#include "ClaimHeaderList.h"

namespace zz {

namespace {
// The type's name by a sub-select per row, so that each page stays a backward
// scan of the primary key that stops after the page.
const QString kSelect = QStringLiteral(
    "SELECT h.id_sup_ins_hdr, h.num_sup_ins_hdr, h.sdate, h.code_type, h.code_group, h.ins_code_person, "
    "h.ins_time, h.edi_code_person, h.edi_time, h.final_edit, h.final_date, "
    "(SELECT t.name_type FROM sup_ins_type t WHERE t.code_type = h.code_type) AS name_type "
    "FROM sup_ins_hdr h");
} // namespace

ClaimHeaderList::ClaimHeaderList(QObject* parent) : PagedQueryModel(parent) {}

void ClaimHeaderList::reload(int rows, int limitTotal)
{
    PagedStatement statement;
    if (limitTotal > 0) {
        // The inner ORDER BY and LIMIT settle which documents belong to the list before paging
        // reads it; the derived table keeps them apart from the outer query.
        statement.sql = QStringLiteral("SELECT * FROM (") + kSelect +
                        QStringLiteral(" ORDER BY h.id_sup_ins_hdr DESC LIMIT ?) AS newest");
        statement.params << limitTotal;
    } else {
        statement.sql = kSelect;
    }
    statement.keyColumns = {QStringLiteral("id_sup_ins_hdr")};
    statement.descending = true;
    m_filtered = false;
    setStatement(statement);
    // Reads on until enough rows are there or the data ends; whole pages are fetched, so the list
    // can become longer than asked.
    while (rowCount() < rows && canFetchMore())
        fetchMore();
}

void ClaimHeaderList::filter(const QString& condition, const QVariantList& params)
{
    PagedStatement statement;
    // The constant condition lets the caller's text start with AND, or be empty. That text is
    // spliced in unchanged, so values belong in params.
    statement.sql = kSelect + QStringLiteral(" WHERE 1 = 1") + condition;
    statement.params = params;
    statement.keyColumns = {QStringLiteral("id_sup_ins_hdr")};
    statement.descending = true;
    m_filtered = true;
    setStatement(statement);
}

int ClaimHeaderList::rowOfId(int id) const
{
    return findRow(QStringLiteral("id_sup_ins_hdr"), id);
}

} // namespace zz
