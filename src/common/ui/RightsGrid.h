#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemModel;
class QTableView;

namespace zz {

// The grid of a module's rights table (`<module>_access`, one row per user):
// yes/no columns are shown as "+" (blank for no or null), and a double-click on
// a yes/no cell inverts that right of that user and stores it at once. Other
// columns do nothing on a double-click, and the grid never opens an editor.
//
// The grid's model is a QSqlQueryModel or QSqlTableModel over the rights table
// (possibly behind proxy models) with the code_person column:
//
//     auto* rights = new RightsGrid(DBG_person_access, "person");
//
// After a right is stored the grid shows the row again from the database: a
// QSqlTableModel re-reads that row, a QSqlQueryModel runs its statement again
// with the same values. A window whose model needs another way sets setRefresh.
class RightsGrid : public QObject
{
    Q_OBJECT
public:
    // The module names the rights table ("person", "sup_ins", "service",
    // "taxitel"); an unknown module throws ModuleTables::UnknownModuleTable.
    RightsGrid(QTableView* grid, const QString& module);

    void setRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

    // True when the grid's column shows one of the module's rights.
    bool isFlagColumn(int column) const;

    // Inverts the right at the cell (an index of the grid's model) and stores it;
    // null counts as no, so it becomes yes. False for a cell that is not a
    // right, or when the user's row no longer exists.
    bool toggle(const QModelIndex& index);

signals:
    void flagToggled(int codePerson, const QString& column, bool value);

private:
    void refresh(QAbstractItemModel* sourceModel, int sourceRow);

    QPointer<QTableView> m_grid;
    QString m_module;
    std::function<void()> m_refresh;
    // The flag columns of the grid's model, recomputed when its columns change
    mutable QPointer<const QAbstractItemModel> m_columnsOf;
    mutable int m_columnCount = -1;
    mutable bool m_columnsDirty = true;
    mutable QSet<int> m_flagColumns;
};

// Shows the rights columns of a RightsGrid as "+" or blank, centred.
class RightsFlagDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    RightsFlagDelegate(const RightsGrid* rights, QObject* parent);

    // "+" for yes, blank for no and null.
    static QString flagText(const QVariant& value);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPointer<const RightsGrid> m_rights;
};

} // namespace zz
