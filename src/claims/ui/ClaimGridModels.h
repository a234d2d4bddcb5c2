#pragma once

#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>

#include <functional>

namespace zz {

class ClaimHeaderList;

// The header grid: the list's columns titled for the clerk; finalised
// documents drawn on a pale teal background in a blue font. Paging passes
// through to the list.
class ClaimHeaderGridModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit ClaimHeaderGridModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The columns the grid shows, in order.
    static QStringList shownFields();
};

// The row grid over the row query, whose first column (radif) shows the
// running number of the row as shown ("ردیف"); a clicked title orders the rows
// by it (ascending, then descending), the clicked title in bold. A document's
// rows are all loaded and are sorted here; a search's rows are read a page at
// a time, so the server orders them (the window asks the data module) and the
// grid only shows which title orders them. The amounts and
// remarks accept typing once in-grid entry is switched on; a typed value is
// handed to the commit function (grid row, field, text), which posts it.
class ClaimRowGridModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using Commit = std::function<bool(int sourceRow, const QString& field, const QString& text)>;

    explicit ClaimRowGridModel(QObject* parent = nullptr);

    void setCommit(Commit commit) { m_commit = std::move(commit); }
    void setInGridEntry(bool on) { m_inGridEntry = on; }
    bool inGridEntry() const { return m_inGridEntry; }
    // The order a click on the title of `column` asks for: ascending, or
    // descending when the rows are ascending by it already.
    Qt::SortOrder nextOrder(int column) const;
    // Sorts the loaded rows by the clicked grid column as the title click does.
    void clickTitle(int column);
    // The rows came from the server in the order of `column`: no sorting here,
    // the title in bold.
    void showServerOrder(int column, Qt::SortOrder order);
    // Back to the rows' own order, no title in bold.
    void clearOrder();
    int boldColumn() const { return m_boldColumn; }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The fields the grid shows, in order ("radif" is the running number).
    static QStringList shownFields();
    // The grid column of a field of the row query; -1 when there is none.
    int columnOf(const QString& field) const;
    QString fieldOf(int column) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Commit m_commit;
    bool m_inGridEntry = false;
    int m_boldColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

} // namespace zz
