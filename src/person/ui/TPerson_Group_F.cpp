/*
 * Runs a two-level list editor: the left grid holds groups, the right one the sub-groups of the
 * current group, and each has its own edit state. Menu commands and their shortcut keys lead to
 * add, edit, save, cancel and del, which write through PersonGroups and then reread the rows from
 * the database instead of patching the model. Groups are loaded before sub-groups, because the
 * sub-group query takes its code from the current group row. Closing by accept or reject ends in
 * done(), which drops unfinished rows and publishes the current pair in ChosenGroupCode and
 * ChosenSubGroupCode.
 */
#include "TPerson_Group_F.h"

#include <Database.h>
#include <SessionLookups.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <SlotGuard.h>

namespace zz {

// A grid that can take the text of an open cell editor before a row is saved.
class GroupGrid : public QTableView
{
public:
    using QTableView::QTableView;

    // Writes the open editor's text into the model and closes the editor; with no editor on the
    // current cell it does nothing. A shortcut can fire while the user is still typing, and until
    // this runs the model holds the old text.
    void commitOpenEditor()
    {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

namespace {

// Indexed by Level, so the order must match GroupLevel 0 and SubGroupLevel 1. The names go into
// object names such as PM_group and MN_sub_group_Add.
const char* const kLevelName[2] = {"group", "sub_group"};

// One menu entry. buildMenu() picks the action by comparing name, and a name it doesn't recognise
// falls through to reject(), so a new entry without its own branch there would close the window.
struct Command
{
    const char* text;
    const char* name;
    Qt::Key key;
};
constexpr Command kCommands[] = {
    {"Add", "Add", Qt::Key_F5},   {"Del", "Del", Qt::Key_F6},       {"Edit", "Edit", Qt::Key_F7},
    {"Save", "Save", Qt::Key_F8}, {"Cancel", "Cancel", Qt::Key_F9}, {"Exit", "Exit", Qt::Key_Escape},
};

// The name is column 1 in both models, which lets the shared code handle either level. It is the
// one column setEditable() opens for typing.
constexpr int kNameColumn = 1;

} // namespace

TPerson_Group_F::TPerson_Group_F(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPerson_Group_F"));
    setWindowTitle(QStringLiteral("Person Group & Sub Group"));
    setLayoutDirection(Qt::RightToLeft);
    resize(700, 420);

    auto* layout = new QHBoxLayout(this);
    for (int level : {GroupLevel, SubGroupLevel}) {
        auto* grid = new GroupGrid(this);
        grid->setObjectName(level == GroupLevel ? QStringLiteral("DBG_QP_group")
                                                : QStringLiteral("DBG_QP_sub_group"));
        m_model[level] = new QStandardItemModel(this);
        if (level == GroupLevel)
            m_model[level]->setHorizontalHeaderLabels(
                {QStringLiteral("code_group"), QStringLiteral("name_group")});
        else
            m_model[level]->setHorizontalHeaderLabels({QStringLiteral("code_sub_group"),
                                                       QStringLiteral("name_sub_group"),
                                                       QStringLiteral("code_group")});
        // setModel() gives the grid its selection model, so the connection made after this loop
        // and the blockers in loadGroups() and add() depend on it having run.
        grid->setModel(m_model[level]);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the grid for the next widget instead of walking through its cells.
        grid->setTabKeyNavigation(false);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        grid->installEventFilter(this);
        m_grid[level] = grid;
        layout->addWidget(grid);
        buildMenu(Level(level));
    }
    // Moving to another group ends an edit in the right grid, since the reload removes the row
    // being edited. The state goes back to Browse first, so that it never refers to a row that is
    // gone.
    connect(m_grid[GroupLevel]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.row() == previous.row())
                    return;
                m_state[SubGroupLevel] = EditState::Browse;
                setEditable(SubGroupLevel, EditState::Browse);
                loadSubGroups(0);
            }));

    // The selection signal is blocked inside loadGroups(), so the sub-groups need their own call.
    // This also lets the preset sub-group code be passed on, where the signal handler would pass 0
    // and pick the first row.
    loadGroups(ChosenGroupCode);
    loadSubGroups(ChosenSubGroupCode);
    m_grid[GroupLevel]->setFocus();
}

void TPerson_Group_F::buildMenu(Level level)
{
    QMenu* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_") + QLatin1String(kLevelName[level]));
    GroupGrid* grid = m_grid[level];
    for (const Command& c : kCommands) {
        QAction* action = menu->addAction(QLatin1String(c.text));
        action->setObjectName(QStringLiteral("MN_") + QLatin1String(kLevelName[level]) + QLatin1Char('_') +
                              QLatin1String(c.name));
        action->setShortcut(QKeySequence(c.key));
        // Both grids carry actions with the same keys. This context limits each to its own grid
        // and the editor inside it, so F8 saves the level that has the focus, even while a name is
        // being typed.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(action);
        const QString name = QLatin1String(c.name);
        connect(action, &QAction::triggered, this, guarded([this, level, name] {
                    if (name == QLatin1String("Add"))
                        add(level);
                    else if (name == QLatin1String("Del"))
                        del(level);
                    else if (name == QLatin1String("Edit"))
                        edit(level);
                    else if (name == QLatin1String("Save"))
                        save(level);
                    else if (name == QLatin1String("Cancel"))
                        cancel(level);
                    else
                        reject();
                }));
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the grid would be off by the header height.
    connect(grid, &QWidget::customContextMenuRequested, this,
            guarded([menu, grid](const QPoint& pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); }));
    m_menu[level] = menu;
}

// Rereads the groups and makes the one with selectCode current, or the first row when the code is
// 0 or not found. Signals are blocked throughout, so the sub-groups are not reloaded for passing
// rows; the caller must call loadSubGroups() afterwards.
void TPerson_Group_F::loadGroups(int selectCode)
{
    QStandardItemModel* model = m_model[GroupLevel];
    const QSignalBlocker block(m_grid[GroupLevel]->selectionModel());
    model->removeRows(0, model->rowCount());
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT code_group, name_group FROM person_group ORDER BY code_group"));
    int selectRow = 0;
    while (q.next()) {
        auto* code = new QStandardItem(q.value(0).toString());
        code->setData(q.value(0).toInt(), Qt::UserRole);
        auto* name = new QStandardItem(q.value(1).toString());
        // The row count before appending is the index this row will get: with codes 1, 3 and 7 and
        // selectCode 7, two rows are present when 7 is read, so selectRow becomes 2.
        if (selectCode != 0 && code->text().compare(QString::number(selectCode), Qt::CaseInsensitive) == 0)
            selectRow = model->rowCount();
        model->appendRow({code, name});
    }
    if (model->rowCount() > 0)
        m_grid[GroupLevel]->setCurrentIndex(model->index(selectRow, kNameColumn));
}

void TPerson_Group_F::loadSubGroups(int selectCode)
{
    QStandardItemModel* model = m_model[SubGroupLevel];
    model->removeRows(0, model->rowCount());
    const int group = currentCode(GroupLevel);
    // With no groups at all there is nothing to query for, and the right grid stays empty.
    if (group == 0 && m_model[GroupLevel]->rowCount() == 0)
        return;
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT code_sub_group, name_sub_group, code_group FROM person_sub_group "
                                "WHERE code_group = ? ORDER BY code_sub_group"),
                 {group});
    int selectRow = 0;
    while (q.next()) {
        auto* code = new QStandardItem(q.value(0).toString());
        code->setData(q.value(0).toInt(), Qt::UserRole);
        if (q.value(0).toInt() == selectCode && selectCode != 0)
            selectRow = model->rowCount();
        model->appendRow(
            {code, new QStandardItem(q.value(1).toString()), new QStandardItem(q.value(2).toString())});
    }
    if (model->rowCount() > 0)
        m_grid[SubGroupLevel]->setCurrentIndex(model->index(selectRow, kNameColumn));
}

// Gives 0 when there is no current row and also for a row just added, because add() stores no
// UserRole value in its code cell. Callers read 0 as having no stored row to work on.
int TPerson_Group_F::currentCode(Level level) const
{
    const QModelIndex current = m_grid[level]->currentIndex();
    if (!current.isValid())
        return 0;
    return m_model[level]->index(current.row(), 0).data(Qt::UserRole).toInt();
}

int TPerson_Group_F::currentGroupCode() const
{
    return currentCode(GroupLevel);
}

int TPerson_Group_F::currentSubGroupCode() const
{
    return currentCode(SubGroupLevel);
}

// Opens just the name cell of the current row, so the row must be made current before this call.
// Browse locks every cell again and turns the edit triggers off.
void TPerson_Group_F::setEditable(Level level, EditState state)
{
    m_state[level] = state;
    QStandardItemModel* model = m_model[level];
    const int editRow = m_grid[level]->currentIndex().row();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (QStandardItem* item = model->item(row, column))
                item->setEditable(state != EditState::Browse && row == editRow && column == kNameColumn);
    m_grid[level]->setEditTriggers(state == EditState::Browse ? QAbstractItemView::NoEditTriggers
                                                              : QAbstractItemView::AllEditTriggers);
}

void TPerson_Group_F::add(Level level)
{
    if (m_state[level] != EditState::Browse)
        return;
    // A sub-group needs a stored group to belong to; 0 also covers a group that is itself still
    // being added.
    if (level == SubGroupLevel && currentCode(GroupLevel) == 0)
        return;
    // Remembered so that cancel() can return to this row; the added row has no code to find it by.
    m_keep[level] = currentCode(level);
    QStandardItemModel* model = m_model[level];
    QList<QStandardItem*> row{new QStandardItem, new QStandardItem};
    if (level == SubGroupLevel)
        row << new QStandardItem(QString::number(currentCode(GroupLevel)));
    model->appendRow(row);
    const QModelIndex name = model->index(model->rowCount() - 1, kNameColumn);
    {
        // Without the blocker, moving to the new group row would run the row handler and empty the
        // right grid before the group exists.
        const QSignalBlocker block(m_grid[level]->selectionModel());
        m_grid[level]->setCurrentIndex(name);
    }
    setEditable(level, EditState::Insert);
    m_grid[level]->setFocus();
    // The view refuses to open an editor on a locked cell, so this has to follow setEditable().
    m_grid[level]->edit(name);
}

void TPerson_Group_F::edit(Level level)
{
    if (m_state[level] != EditState::Browse || currentCode(level) == 0)
        return;
    const QModelIndex name = m_model[level]->index(m_grid[level]->currentIndex().row(), kNameColumn);
    m_grid[level]->setCurrentIndex(name);
    setEditable(level, EditState::Edit);
    m_grid[level]->setFocus();
    m_grid[level]->edit(name);
}

// Takes the typed text first, then reads code and state before setEditable() resets the state to
// Browse. For an insert the code read is 0 and is replaced by the one PersonGroups returns, which
// lets the reload make the new row current.
void TPerson_Group_F::save(Level level)
{
    if (m_state[level] == EditState::Browse)
        return;
    m_grid[level]->commitOpenEditor();
    const int row = m_grid[level]->currentIndex().row();
    const QString name = m_model[level]->index(row, kNameColumn).data().toString();
    int code = currentCode(level);
    const EditState state = m_state[level];
    setEditable(level, EditState::Browse);
    m_changed = true;
    if (level == GroupLevel) {
        if (state == EditState::Insert)
            code = PersonGroups::addGroup(name);
        else
            PersonGroups::renameGroup(code, name);
        loadGroups(code);
        loadSubGroups(0);
    } else {
        if (state == EditState::Insert)
            code = PersonGroups::addSubGroup(currentCode(GroupLevel), name);
        else
            PersonGroups::renameSubGroup(code, name);
        loadSubGroups(code);
    }
}

// The editor is closed by committing it, but the text reaches only the model and disappears when
// the rows are reread from the database.
void TPerson_Group_F::cancel(Level level)
{
    if (m_state[level] == EditState::Browse)
        return;
    m_grid[level]->commitOpenEditor();
    // After an added row, the row that was current before it.
    const int keep = m_state[level] == EditState::Insert ? m_keep[level] : currentCode(level);
    setEditable(level, EditState::Browse);
    if (level == GroupLevel) {
        loadGroups(keep);
        loadSubGroups(0);
    } else {
        loadSubGroups(keep);
    }
}

void TPerson_Group_F::del(Level level)
{
    if (m_state[level] != EditState::Browse)
        return;
    const int code = currentCode(level);
    if (code == 0)
        return;
    const int row = m_grid[level]->currentIndex().row();
    m_changed = true;
    if (level == GroupLevel) {
        PersonGroups::deleteGroup(code);
        loadGroups(0);
        // The row that moved up becomes current, or the new last row: deleting index 4 of five
        // rows leaves four, and qMin(4, 3) gives 3.
        if (m_model[GroupLevel]->rowCount() > 0)
            m_grid[GroupLevel]->setCurrentIndex(
                m_model[GroupLevel]->index(qMin(row, m_model[GroupLevel]->rowCount() - 1), kNameColumn));
        // Needed even after the row change above, because when index 0 stays current no signal is
        // sent and the deleted group's sub-groups would remain listed.
        loadSubGroups(0);
    } else {
        PersonGroups::deleteSubGroup(code);
        loadSubGroups(0);
        if (m_model[SubGroupLevel]->rowCount() > 0)
            m_grid[SubGroupLevel]->setCurrentIndex(m_model[SubGroupLevel]->index(
                qMin(row, m_model[SubGroupLevel]->rowCount() - 1), kNameColumn));
    }
}

// Enter is taken over only in Browse; during an insert or edit it passes on to normal handling.
bool TPerson_Group_F::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_grid[GroupLevel] && m_state[GroupLevel] == EditState::Browse) {
            m_grid[SubGroupLevel]->setFocus();
            return true;
        }
        if (enter && watched == m_grid[SubGroupLevel] && m_state[SubGroupLevel] == EditState::Browse) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPerson_Group_F::done(int result)
{
    // A row being added or edited is dropped, as when its data set closes.
    for (Level level : {GroupLevel, SubGroupLevel})
        if (m_state[level] != EditState::Browse)
            cancel(level);
    // Read after the cancels, since an unsaved row would give 0. The codes are set for Escape as
    // well as for Enter.
    ChosenGroupCode = currentCode(GroupLevel);
    ChosenSubGroupCode = currentCode(SubGroupLevel);
    // The drop-downs of other windows show the groups as they are now.
    SessionLookups& lookups = SessionLookups::instance();
    // m_changed is set by save and delete, not by cancel, so merely choosing a pair causes no
    // refresh. Lookups whose group list has no columns are left alone.
    if (m_changed && lookups.QP_group.columnCount() > 0)
        lookups.refresh();
    QDialog::done(result);
}

void OpenPersonGroupWindow()
{
    TPerson_Group_F window(QApplication::activeWindow());
    // Centres the dialog on its parent: for a parent centred at (960, 540), a 700 by 420 dialog
    // has its own centre at (349, 209) and moves to (611, 331). With no active window the position
    // is left to the system.
    if (QWidget* over = window.parentWidget())
        window.move(over->window()->geometry().center() - window.rect().center());
    window.exec();
}

} // namespace zz
