#pragma once

#include "ClaimRecords.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>

namespace zz {

// The claim documents as the header grid lists them: newest first, read a
// page at a time (the next page when the grid scrolls to the end), so a
// table of millions of documents is never loaded whole. Pages follow the key
// (id_sup_ins_hdr below the last one read), so each page is one index range.
// Each row carries the header's columns and the document type's name.
class ClaimHeaderList : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 200;

    explicit ClaimHeaderList(QObject* parent = nullptr);

    // Back to the newest page; at least `rows` rows are read (to keep a
    // scrolled list as long as it was). limitTotal > 0 caps the whole list.
    void reload(int rows = kPageSize, int limitTotal = 0);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    QSqlRecord record(int row) const;
    ClaimHeader header(int row) const { return ClaimHeader::fromRecord(record(row)); }
    // The row of a document key among the rows read; -1 when not read.
    int rowOfId(int id) const;
    // The column of a field name; -1 when there is none.
    int fieldIndex(const QString& name) const;

private:
    void readPage(int rows);

    QSqlRecord m_fields;
    QList<QSqlRecord> m_rows;
    bool m_atEnd = true;
    int m_limitTotal = 0;
};

} // namespace zz
