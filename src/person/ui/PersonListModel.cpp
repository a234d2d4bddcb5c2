/*
 * Puts two proxies between the person data set and the grid. RowNumbers sits directly on the data
 * set and appends the number column; PersonListModel sits on top of it, sorts the rows and adds
 * titles and bold fonts. Columns therefore keep the same numbers through both layers, while row
 * numbers agree only between the data set and RowNumbers. dataSetRow and gridRow translate between
 * the two row orders and are needed wherever a grid row meets a data set row.
 */
#include "PersonListModel.h"

#include <QFont>
#include <QIdentityProxyModel>

namespace zz {

// ---- the list model -------------------------------------------------------------------

// Adds the "radif" column after the data set's columns (the grid shows it
// first): the row's number in the loaded list (1-based), which stays with the
// row when it is sorted. Being last, it leaves the data set's column numbers
// as they are, and the layout file knows it by its own name.
class PersonListModel::RowNumbers : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Equals the data set's column count: with 12 fields they are columns 0 to 11 and radif is 12.
    // It follows by itself when a model with another field count is set.
    int radifColumn() const { return sourceModel() ? sourceModel()->columnCount() : 0; }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount() + 1;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        // The number column has no counterpart in the data set, so it maps to nothing; data() and
        // flags() answer for it before the base class would try to map it.
        if (!proxy.isValid() || !sourceModel() || proxy.column() == radifColumn())
            return {};
        return sourceModel()->index(proxy.row(), proxy.column());
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override
    {
        if (!source.isValid())
            return {};
        return createIndex(source.row(), source.column());
    }
    QVariant data(const QModelIndex& idx, int role) const override
    {
        if (idx.isValid() && idx.column() == radifColumn()) {
            // The number is an int, so sorting by this column compares numerically and brings back
            // the loaded order.
            if (role == Qt::DisplayRole)
                return idx.row() + 1;
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return {};
        }
        return QIdentityProxyModel::data(idx, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section == radifColumn()) {
            // UserRole is answered as well, so the column's own name can still be read when a
            // title has been set for DisplayRole.
            if (role == Qt::DisplayRole || role == Qt::UserRole)
                return QStringLiteral("radif");
            return {};
        }
        if (orientation == Qt::Horizontal && sourceModel())
            return sourceModel()->headerData(section, orientation, role);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& idx) const override
    {
        if (idx.isValid() && idx.column() == radifColumn())
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return QIdentityProxyModel::flags(idx);
    }
};

PersonListModel::PersonListModel(QObject* parent)
    : QSortFilterProxyModel(parent), m_rowNumbers(new RowNumbers(this))
{
    setSourceModel(m_rowNumbers);
    setDynamicSortFilter(true);
    setSortRole(Qt::DisplayRole);
}

void PersonListModel::setPersonModel(QAbstractItemModel* model)
{
    m_rowNumbers->setSourceModel(model);
}

void PersonListModel::setBoldColumns(const QSet<int>& gridColumns)
{
    m_boldColumns = gridColumns;
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::FontRole && m_boldColumns.contains(index.column())) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QSortFilterProxyModel::data(index, role);
}

int PersonListModel::dataSetRow(int gridRow) const
{
    // Column 0 only serves to build an index; a grid row out of range gives an invalid one and so
    // -1.
    const QModelIndex source = mapToSource(index(gridRow, 0));
    return source.isValid() ? source.row() : -1;
}

int PersonListModel::gridRow(int dataSetRow) const
{
    if (dataSetRow < 0 || dataSetRow >= m_rowNumbers->rowCount())
        return -1;
    const QModelIndex grid = mapFromSource(m_rowNumbers->index(dataSetRow, 0));
    return grid.isValid() ? grid.row() : -1;
}

bool PersonListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // Titles are kept by logical column number, so they stay with their column when the user moves
    // it.
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_titles.contains(section))
        return m_titles.value(section);
    // sortColumn() is -1 until the first sort, so no title is bold before that.
    if (orientation == Qt::Horizontal && role == Qt::FontRole && section == sortColumn()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

} // namespace zz
