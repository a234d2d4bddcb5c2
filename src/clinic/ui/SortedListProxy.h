#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

namespace zz {

// The rows of a list grid as fetched, sorted by a column title: the first
// click on a title sorts ascending, each further click on it toggles the
// order, and the sorted column's title is bold. Amounts sort by value, other
// cells as the model gives them. Column titles can be replaced (the window's
// texts), also over a model whose own titles are fixed.
class SortedListProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The title click: the order the column is sorted in now.
    Qt::SortOrder titleClicked(int column);
    int boldColumn() const { return m_bold; }

    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QHash<int, QVariant> m_titles;
    int m_bold = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

} // namespace zz
