/*
 * Shows the store's rows in an in-memory model and lets one row at a time be added or edited.
 * reload() fills the model and returns the grid to Browse; add() and editRow() leave Browse, and
 * save() or cancel() come back to it through reload(). The store's callbacks do the writing, after
 * which the rows are read again and changed() is emitted. Each row's key travels in the UserRole
 * data of its first cell, so it needs no column of its own.
 */
#include "RecordGrid.h"

#include <Database.h>
#include <ModuleTables.h>
#include <Prompt.h>
#include <SlotGuard.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTimer>

namespace zz {

namespace {
struct Command
{
    // Serves as menu text, as part of the action's object name and as the value the trigger
    // handler compares, so a change here must be matched there.
    const char* text;
    // Qt::Key_unknown marks a command that is reached from the menu without a shortcut.
    Qt::Key key;
};
constexpr Command kCommands[] = {
    {"Add", Qt::Key_F5},    {"Del", Qt::Key_F6},         {"Edit", Qt::Key_F7},          {"Save", Qt::Key_F8},
    {"Cancel", Qt::Key_F9}, {"Active", Qt::Key_unknown}, {"DeActive", Qt::Key_unknown},
};
// Columns with this field name are posted as 0 or 1 and are skipped when add() picks the first
// cell to edit.
const QString kActive = QStringLiteral("active");
} // namespace

RecordGrid::RecordGrid(const QString& objectName, const QList<Column>& columns, Store store, QWidget* parent)
    : QTableView(parent), m_columns(columns), m_store(std::move(store))
{
    setObjectName(objectName);
    m_model = new QStandardItemModel(0, int(m_columns.size()), this);
    for (int c = 0; c < m_columns.size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, m_columns[c].title);
    // The selection model used further down exists only once a model is set.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_") + objectName);
    for (const Command& c : kCommands) {
        QAction* action = menu->addAction(QLatin1String(c.text));
        const QString name = QLatin1String(c.text);
        action->setObjectName(QStringLiteral("MN_") + objectName + QLatin1Char('_') + name);
        if (c.key != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(c.key));
            // The keys act only while the grid or a child such as an open cell editor has the
            // focus, so several grids in one window can share F5 to F9.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        // The last branch takes every name not listed above it, and anything but "Active"
        // deactivates. A new entry in kCommands needs its own branch here.
        connect(action, &QAction::triggered, this, guarded([this, name] {
                    if (name == QLatin1String("Add"))
                        add();
                    else if (name == QLatin1String("Del"))
                        del();
                    else if (name == QLatin1String("Edit"))
                        editRow();
                    else if (name == QLatin1String("Save"))
                        save();
                    else if (name == QLatin1String("Cancel"))
                        cancel();
                    else
                        setActiveWithQuestion(name == QLatin1String("Active"));
                }));
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            guarded([this, menu](const QPoint& pos) { menu->popup(viewport()->mapToGlobal(pos)); }));
    // As in a data-aware grid, a row being added or edited is posted when the
    // grid leaves it (once the model has settled).
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex& current, const QModelIndex& previous) {
                // Moving between cells of the edited row does not count as leaving it; only a
                // change of row does.
                if (m_state != State::Browse && previous.row() == m_editRow && current.row() != m_editRow)
                    QTimer::singleShot(0, this, guarded([this] {
                                           if (m_state != State::Browse && !save())
                                               setCurrentIndex(m_model->index(m_editRow, 0));
                                       }));
            }));
    connect(this, &QAbstractItemView::doubleClicked, this, guarded([this] {
                // While a row is being edited, a double-click belongs to the cell editor and must
                // not flip the flag.
                if (m_state == State::Browse)
                    toggleActive();
            }));
}

int RecordGrid::fieldColumn(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void RecordGrid::reload(qint64 currentKey)
{
    m_model->removeRows(0, m_model->rowCount());
    QSqlQuery q = Db::exec(m_store.readSql);
    // Stays 0, the first row, when no row has the wanted key.
    int currentRow = 0;
    while (q.next()) {
        QList<QStandardItem*> items;
        for (const Column& column : m_columns) {
            const QVariant value = q.record().value(column.field.toLower());
            items << new QStandardItem(value.isNull() ? QString() : value.toString());
        }
        const qint64 key = q.record().value(m_store.keyField.toLower()).toLongLong();
        items.first()->setData(key, Qt::UserRole);
        // The row is not appended yet, so the count is the index it will get: 2 for the third row.
        if (key == currentKey)
            currentRow = m_model->rowCount();
        m_model->appendRow(items);
    }
    // Browse comes before the new current row is set; otherwise the row-change handler could take
    // the move for leaving an edited row.
    setEditable(State::Browse);
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(currentRow, 0));
}

// Gives 0 when there is no current row, and also for a row that add() has appended, since it has
// no key yet.
qint64 RecordGrid::currentKey() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return 0;
    return m_model->index(current.row(), 0).data(Qt::UserRole).toLongLong();
}

int RecordGrid::rows() const
{
    return m_model->rowCount();
}

QString RecordGrid::cellText(int row, const QString& field) const
{
    const int column = fieldColumn(field);
    return column < 0 ? QString() : m_model->index(row, column).data().toString();
}

// Reads the edited row, not the current one, because the user may already have moved on when the
// row is posted. Valid only outside Browse, where m_editRow is set.
QVariantMap RecordGrid::currentValues() const
{
    QVariantMap values;
    const int row = m_editRow;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].editable)
            continue;
        const QString text = m_model->index(row, c).data().toString().trimmed();
        if (m_columns[c].field == kActive)
            values.insert(kActive, text == QLatin1String("1") ? 1 : 0);
        else
            values.insert(m_columns[c].field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    return values;
}

// Takes the row to edit from the current index, so the caller must make that row current first.
// Only the editable cells of that row are opened; all others stay locked.
void RecordGrid::setEditable(State state)
{
    m_state = state;
    m_editRow = state == State::Browse ? -1 : currentIndex().row();
    const int editRow = m_editRow;
    for (int row = 0; row < m_model->rowCount(); ++row)
        for (int c = 0; c < m_columns.size(); ++c)
            if (QStandardItem* item = m_model->item(row, c))
                item->setEditable(state != State::Browse && row == editRow && m_columns[c].editable);
    setEditTriggers(state == State::Browse ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::AllEditTriggers);
}

// Moves text still sitting in an open editor into the model, since currentValues() reads only the
// model.
void RecordGrid::commitOpenEditor()
{
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void RecordGrid::add()
{
    if (m_state != State::Browse)
        return;
    // cancel() uses this key to return to the row the user was on.
    m_keyBeforeAdd = currentKey();
    QList<QStandardItem*> items;
    for (const Column& column : m_columns) {
        const QVariant value = m_store.defaults.value(column.field);
        items << new QStandardItem(value.isNull() ? QString() : value.toString());
    }
    m_model->appendRow(items);
    const int firstEditable = [this] {
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].editable && m_columns[c].field != kActive)
                return c;
        return 0;
    }();
    // The order counts: the new row becomes current while the state is still Browse, setEditable()
    // then unlocks it, and only an unlocked cell can be opened by edit().
    setCurrentIndex(m_model->index(m_model->rowCount() - 1, firstEditable));
    setEditable(State::Insert);
    setFocus();
    edit(currentIndex());
}

void RecordGrid::del()
{
    if (m_state != State::Browse || rows() == 0)
        return;
    const int row = currentIndex().row();
    m_store.remove(currentKey());
    reload();
    // Keeps the selection in place, or moves it up when the last row went: deleting row 4 of 0 to
    // 4 leaves four rows, and qMin(4, 3) selects row 3.
    if (rows() > 0)
        setCurrentIndex(m_model->index(qMin(row, rows() - 1), 0));
    emit changed();
}

void RecordGrid::editRow()
{
    if (m_state != State::Browse || rows() == 0)
        return;
    setEditable(State::Edit);
    setFocus();
}

// Returns true in Browse, where nothing is waiting to be posted. After a refusal the state and the
// typed values stay, so the user can correct them.
bool RecordGrid::save()
{
    if (m_state == State::Browse)
        return true;
    commitOpenEditor();
    const QVariantMap values = currentValues();
    if (m_store.check) {
        const QString refusal = m_store.check(values);
        if (!refusal.isEmpty()) {
            Prompt::info(refusal);
            return false;
        }
    }
    qint64 key = m_model->index(m_editRow, 0).data(Qt::UserRole).toLongLong();
    // A new row gets its key from insert(), and reload() needs that key to find the row again.
    if (m_state == State::Insert)
        key = m_store.insert(values);
    else
        m_store.update(key, values);
    reload(key);
    emit changed();
    return true;
}

void RecordGrid::cancel()
{
    if (m_state == State::Browse)
        return;
    // This closes the editor; the text it writes to the model is dropped by the reload that
    // follows.
    commitOpenEditor();
    reload(m_state == State::Insert ? m_keyBeforeAdd
                                    : m_model->index(m_editRow, 0).data(Qt::UserRole).toLongLong());
}

void RecordGrid::setActiveWithQuestion(bool active)
{
    if (m_state != State::Browse || rows() == 0)
        return;
    if (!Prompt::ask(active ? m_store.activeQuestion : m_store.deactiveQuestion))
        return;
    const qint64 key = currentKey();
    m_store.setActive(key, active);
    reload(key);
    emit changed();
}

void RecordGrid::toggleActive()
{
    if (rows() == 0)
        return;
    const qint64 key = currentKey();
    // Any text other than "1", including an empty cell, counts as inactive and is switched on.
    // Unlike the menu commands, this asks no question.
    const bool active = cellText(currentIndex().row(), kActive) == QLatin1String("1");
    m_store.setActive(key, !active);
    reload(key);
    emit changed();
}

} // namespace zz
