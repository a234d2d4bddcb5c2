/*
 * Sorts a list by the clicked column and keeps its own column titles on top of the source model.
 * titleClicked() remembers the column and order, and headerData() then shows that column in bold.
 * Replaced titles live in m_titles, so the source model is not touched.
 */
#include "SortedListProxy.h"

#include <Money.h>

#include <QFont>

namespace zz {

// Clicks on columns 2, 2, 2, 0 give ascending, descending, ascending, ascending: a different
// column starts over.
Qt::SortOrder SortedListProxy::titleClicked(int column)
{
    const bool toggle = column == m_bold && m_order == Qt::AscendingOrder;
    m_order = toggle ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int previous = m_bold;
    m_bold = column;
    sort(column, m_order);
    // Both titles are announced, the old one to lose its bold font and the new one to gain it. At
    // the first click there is no old one (-1).
    if (previous >= 0)
        emit headerDataChanged(Qt::Horizontal, previous, previous);
    emit headerDataChanged(Qt::Horizontal, column, column);
    return m_order;
}

bool SortedListProxy::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QSortFilterProxyModel::setHeaderData(section, orientation, value, role);
    m_titles.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant SortedListProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && m_titles.contains(section))
            return m_titles.value(section);
        if (role == Qt::FontRole && section == m_bold) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

// Two texts that both parse as amounts compare by value: "900" comes before "1200", although as
// text "1200" would be first. Otherwise texts compare by the locale's rules.
bool SortedListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(Qt::DisplayRole);
    const QVariant b = right.data(Qt::DisplayRole);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const auto x = Money::parse(a.toString());
        const auto y = Money::parse(b.toString());
        if (x && y)
            return *x < *y;
        return a.toString().localeAwareCompare(b.toString()) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace zz
