#pragma once

#include "ClaimRecords.h"

#include <PagedQueryModel.h>

namespace zz {

// The claim documents as the header grid lists them: newest first, read a
// page at a time by the shared paged model (keyset on id_sup_ins_hdr, the
// next page when the grid scrolls to its end), so a table of millions of
// documents is never loaded whole. Each row carries the header's columns and
// the document type's name.
class ClaimHeaderList : public PagedQueryModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = PagedQueryModel::kDefaultPageRows;

    explicit ClaimHeaderList(QObject* parent = nullptr);

    // Back to the newest documents; at least `rows` rows are read (to keep a
    // scrolled list as long as it was). limitTotal > 0 lists only that many
    // newest documents.
    void reload(int rows = kPageSize, int limitTotal = 0);
    // Only the documents of a condition (" AND ..." over sup_ins_hdr h with
    // bound values), newest first; the list stays filtered until reload().
    void filter(const QString& condition, const QVariantList& params);
    bool filtered() const { return m_filtered; }

    using PagedQueryModel::record;
    ClaimHeader header(int row) const { return ClaimHeader::fromRecord(record(row)); }
    // The row of a document key among the rows read; -1 when not read.
    int rowOfId(int id) const;
    // The column of a field name; -1 when there is none.
    int fieldIndex(const QString& name) const { return record().indexOf(name); }

private:
    bool m_filtered = false;
};

} // namespace zz
