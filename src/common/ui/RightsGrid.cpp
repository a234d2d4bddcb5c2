/*
 * Shows a module's rights as marks in a grid and flips one on a double-click. The delegate asks
 * isFlagColumn for each cell it paints, and toggle asks it again before writing, so both share one
 * cached set of columns. A toggle follows the cell down to the SQL model, stores the inverted
 * value, reloads the data, puts the current cell back and then emits its signal.
 */
#include "RightsGrid.h"

#include "GridLayoutFile.h"

#include <Database.h>
#include <ModuleTables.h>
#include <SlotGuard.h>

#include <QAbstractProxyModel>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace zz {

RightsGrid::RightsGrid(QTableView* grid, const QString& module)
    : QObject(grid), m_grid(grid), m_module(module)
{
    ModuleTables::accessTable(module); // an unknown module fails here
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set for the whole grid, since the delegate itself decides for each cell whether its column
    // is a right.
    grid->setItemDelegate(new RightsFlagDelegate(this, grid));
    connect(grid, &QAbstractItemView::doubleClicked, this,
            guarded([this](const QModelIndex& index) { toggle(index); }));
}

// Runs for every painted cell, so the column names are looked up only when the model is another
// one, its column count differs or one of its signals has marked the set as out of date.
bool RightsGrid::isFlagColumn(int column) const
{
    const QAbstractItemModel* model = m_grid != nullptr ? m_grid->model() : nullptr;
    if (model == nullptr)
        return false;
    if (m_columnsDirty || m_columnsOf != model || m_columnCount != model->columnCount()) {
        // The signals are connected once per model. Connecting on every recomputation would pile
        // up duplicate connections.
        if (m_columnsOf != model) {
            if (m_columnsOf != nullptr)
                disconnect(m_columnsOf, nullptr, this, nullptr);
            const auto dirty = [this] { m_columnsDirty = true; };
            connect(model, &QAbstractItemModel::modelReset, this, guarded(dirty));
            connect(model, &QAbstractItemModel::columnsInserted, this, guarded(dirty));
            connect(model, &QAbstractItemModel::columnsRemoved, this, guarded(dirty));
            connect(model, &QAbstractItemModel::columnsMoved, this, guarded(dirty));
            connect(model, &QAbstractItemModel::layoutChanged, this, guarded(dirty));
        }
        m_columnsOf = model;
        m_columnCount = model->columnCount();
        m_flagColumns.clear();
        for (int c = 0; c < m_columnCount; ++c) {
            if (!ModuleTables::accessFlagColumn(m_module, GridLayoutFile::fieldName(model, c)).isEmpty())
                m_flagColumns.insert(c);
        }
        m_columnsDirty = false;
    }
    return m_flagColumns.contains(column);
}

bool RightsGrid::toggle(const QModelIndex& index)
{
    // An index of another model is refused, because its column number would be checked against the
    // wrong columns.
    if (!index.isValid() || m_grid == nullptr || index.model() != m_grid->model() ||
        !isFlagColumn(index.column()))
        return false;
    const QString column =
        ModuleTables::accessFlagColumn(m_module, GridLayoutFile::fieldName(index.model(), index.column()));

    // The cell in the SQL model behind any proxies
    QModelIndex source = index;
    // Each turn removes one proxy layer. With a sorted view, grid row 0 may be source row 7, and
    // the record must be read with the source row.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    auto* sql = qobject_cast<QSqlQueryModel*>(const_cast<QAbstractItemModel*>(source.model()));
    if (sql == nullptr)
        return false;
    const QSqlRecord record = sql->record(source.row());
    const int keyColumn = record.indexOf(QStringLiteral("code_person"));
    // Without a user code there is no row to address the write to.
    if (keyColumn < 0 || record.isNull(keyColumn))
        return false;
    bool ok = false;
    const int codePerson = record.value(keyColumn).toInt(&ok);
    if (!ok)
        return false;

    const bool value = !ModuleTables::flagValue(source.data(Qt::EditRole));
    if (!ModuleTables::setAccessFlag(m_module, codePerson, column, value))
        return false;

    // Kept as plain numbers because the refresh may reset the model, which makes the index
    // invalid.
    const int row = index.row();
    const int col = index.column();
    refresh(sql, source.row());
    // Everything is tested again since a refresh callback can run any code, even replace the
    // model, and the new result may have fewer rows.
    if (m_grid != nullptr && m_grid->model() != nullptr && row < m_grid->model()->rowCount())
        m_grid->setCurrentIndex(m_grid->model()->index(row, col));
    emit flagToggled(codePerson, column, value);
    return true;
}

void RightsGrid::refresh(QAbstractItemModel* sourceModel, int sourceRow)
{
    // A callback replaces both built-in ways of reloading.
    if (m_refresh) {
        m_refresh();
        return;
    }
    // Tested first because QSqlTableModel derives from QSqlQueryModel and would pass the later
    // cast as well.
    if (auto* table = qobject_cast<QSqlTableModel*>(sourceModel)) {
        table->selectRow(sourceRow);
        return;
    }
    auto* sql = qobject_cast<QSqlQueryModel*>(sourceModel);
    // The statement and its values are taken from the model's query before setQuery replaces it.
    const QSqlQuery current = sql->query();
    const QString statement = current.lastQuery();
    if (statement.isEmpty())
        return;
    const QVariantList values = current.boundValues();
    QSqlQuery again = Db::exec(statement, values);
    sql->setQuery(std::move(again));
    // A query model may load its rows in batches. For source row 300, fetching goes on until at
    // least 301 rows are loaded or none are left, so that the toggled row can be selected again.
    while (sql->canFetchMore() && sql->rowCount() <= sourceRow)
        sql->fetchMore();
}

// ---------------------------------------------------------------------------

RightsFlagDelegate::RightsFlagDelegate(const RightsGrid* rights, QObject* parent)
    : QStyledItemDelegate(parent), m_rights(rights)
{
}

QString RightsFlagDelegate::flagText(const QVariant& value)
{
    return ModuleTables::flagValue(value) ? QStringLiteral("+") : QString();
}

void RightsFlagDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Done after the base call, which fills the text from the display role and would overwrite the
    // mark.
    if (m_rights != nullptr && m_rights->isFlagColumn(index.column())) {
        option->text = flagText(index.data(Qt::EditRole));
        option->displayAlignment = Qt::AlignCenter;
    }
}

} // namespace zz
