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
// running number of the row as shown ("ردیف"); client-side sorting by a clicked title
// (ascending, then descending), the clicked title in bold. The amounts and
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
    // Sorts by the clicked grid column as the title click does.
    void clickTitle(int column);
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
};

} // namespace zz
