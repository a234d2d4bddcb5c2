#include "ClaimHeaderList.h"

#include <Database.h>

#include <QSqlQuery>

namespace zz {

namespace {
// The type's name by a sub-select per row, so that the plan stays a backward
// scan of the primary key that stops after one page.
const QString kSelect = QStringLiteral(
    "SELECT h.id_sup_ins_hdr, h.num_sup_ins_hdr, h.sdate, h.code_type, h.code_group, h.ins_code_person, "
    "h.ins_time, h.edi_code_person, h.edi_time, h.final_edit, h.final_date, "
    "(SELECT t.name_type FROM sup_ins_type t WHERE t.code_type = h.code_type) AS name_type "
    "FROM sup_ins_hdr h ");
} // namespace

ClaimHeaderList::ClaimHeaderList(QObject* parent) : QAbstractTableModel(parent) {}

void ClaimHeaderList::reload(int rows, int limitTotal)
{
    beginResetModel();
    m_rows.clear();
    m_limitTotal = limitTotal;
    m_atEnd = false;
    readPage(std::max(rows, 1));
    endResetModel();
}

void ClaimHeaderList::readPage(int rows)
{
    if (m_limitTotal > 0)
        rows = std::min<qsizetype>(rows, m_limitTotal - m_rows.size());
    if (rows <= 0) {
        m_atEnd = true;
        return;
    }
    // The primary key's index serves both forms: the newest rows, and the
    // rows below the last key read.
    QSqlQuery q = m_rows.isEmpty()
                      ? Db::exec(kSelect + QStringLiteral("ORDER BY h.id_sup_ins_hdr DESC LIMIT ?"), {rows})
                      : Db::exec(kSelect + QStringLiteral("WHERE h.id_sup_ins_hdr < ? "
                                                          "ORDER BY h.id_sup_ins_hdr DESC LIMIT ?"),
                                 {m_rows.last().value(0).toInt(), rows});
    m_fields = q.record();
    int read = 0;
    while (q.next()) {
        m_rows.append(q.record());
        ++read;
    }
    if (read < rows || (m_limitTotal > 0 && m_rows.size() >= m_limitTotal))
        m_atEnd = true;
}

int ClaimHeaderList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ClaimHeaderList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant ClaimHeaderList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row()).value(index.column());
    return {};
}

QVariant ClaimHeaderList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_fields.count())
        return m_fields.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ClaimHeaderList::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void ClaimHeaderList::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    const int before = int(m_rows.size());
    QList<QSqlRecord> kept = m_rows;
    readPage(kPageSize);
    const int added = int(m_rows.size()) - before;
    if (added <= 0)
        return;
    // Announce the rows that readPage appended.
    QList<QSqlRecord> fresh = m_rows.mid(before);
    m_rows = kept;
    beginInsertRows({}, before, before + added - 1);
    m_rows += fresh;
    endInsertRows();
}

QSqlRecord ClaimHeaderList::record(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return m_fields;
    return m_rows.at(row);
}

int ClaimHeaderList::rowOfId(int id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value(0).toInt() == id)
            return i;
    return -1;
}

int ClaimHeaderList::fieldIndex(const QString& name) const
{
    return m_fields.indexOf(name);
}

} // namespace zz
