/*
 * Shows the items of an act draft as a table and writes accepted edits straight back into that
 * draft. The model holds only a pointer to the ActDraft, so the draft must outlive it, and code
 * that adds, removes or replaces items has to call reload() afterwards. setData() checks a typed
 * value first, then changes the item, marks the item and the draft, and emits the signals the
 * window uses to refresh its totals.
 */
#include "ActItemsModel.h"

#include <PersianInput.h>

namespace zz {

namespace {
constexpr QStringView kItemPattern = u"###,###,###,###,###,0";
}

// The titles follow the order of the Column enum, since headerData() uses the section number as
// the index. They are defaults that setHeaderData() can replace.
ActItemsModel::ActItemsModel(ActDraft* draft, QObject* parent)
    : QAbstractTableModel(parent),
      m_draft(draft), m_titles{QStringLiteral("Row_id "), QStringLiteral("Code"),
                               QStringLiteral("Name"),    QStringLiteral("Q In"),
                               QStringLiteral("Q Out"),   QStringLiteral("Cost"),
                               QStringLiteral("Price"),   QStringLiteral("Description")}
{
}

void ActItemsModel::setEditable(bool editable)
{
    m_editable = editable;
    // flags() depends on m_editable, so the views are told to look at the cells again. With no
    // rows the last row would be -1, hence the guard.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// A reset also drops the view's current cell, so a caller that wants a row selected must select it
// again afterwards.
void ActItemsModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ActItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_draft->items.size());
}

int ActItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ActItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ActItem& item = m_draft->items.at(index.row());
    // Answered before the role filter below, which returns nothing for roles other than display
    // and edit.
    if (role == Qt::TextAlignmentRole && index.column() >= Qout && index.column() <= Price)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case RowId:
        // Row id 0 means none was given and shows as an empty cell.
        return item.rowId == 0 ? QVariant() : QVariant(item.rowId);
    case CodeService:
        return item.codeService;
    case NameService:
        return item.nameService;
    case Qin:
        return {};
    case Qout:
        return item.qout.toString();
    case Cost:
        // The editor starts from the plain text, without the display pattern, because setData()
        // parses what comes back.
        return edit ? item.cost.toString() : item.cost.format(kItemPattern);
    case Price:
        return item.price.format(kItemPattern);
    case Description:
        return item.description;
    }
    return {};
}

QVariant ActItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ActItemsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Both roles are accepted because Qt's default role for setting a title is EditRole, while
    // headerData() answers for DisplayRole.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ActItemsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Price is not typed in; it follows from the quantity or the cost.
    if (m_editable && (index.column() == Qout || index.column() == Cost || index.column() == Description))
        f |= Qt::ItemIsEditable;
    return f;
}

// Each case validates before it touches the item, so a refused value leaves the draft as it was
// and unmarked.
bool ActItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    ActItem& item = m_draft->items[index.row()];
    const QString typed = value.toString();
    switch (index.column()) {
    case Qout: {
        const auto quantity = ParseQuantity(typed);
        if (!quantity) {
            emit refused(QStringLiteral("مقدار «%1» درست نیست: عددی بزرگتر از صفر بنویسید").arg(typed));
            return false;
        }
        // The service is read again at each quantity change, and the edit is refused when its
        // record is gone.
        const auto service = ServiceStore::read(item.codeService);
        if (!service) {
            emit refused(kServiceNoRecord);
            return false;
        }
        FillItemShares(item, *service, *quantity);
        break;
    }
    case Cost: {
        const auto cost = Money::parse(typed);
        // A cost of 0 is accepted; only unreadable and negative amounts are refused.
        if (!cost || cost->isNegative()) {
            emit refused(QStringLiteral("مبلغ «%1» درست نیست").arg(typed));
            return false;
        }
        ApplyItemCost(item, *cost);
        break;
    }
    case Description:
        item.description = PersianInput::letters(typed);
        break;
    default:
        return false;
    }
    item.changed = true;
    m_draft->dirty = true;
    // One typed cell can change others, such as the price, so the whole row is announced. The
    // parameter hides the index() method, hence this->.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit itemsChanged();
    return true;
}

} // namespace zz
