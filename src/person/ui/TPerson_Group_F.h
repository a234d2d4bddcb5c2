#pragma once

#include <PersonGroups.h>

#include <QDialog>

class QStandardItemModel;
class QTableView;
class QMenu;

namespace zz {

class GroupGrid;

// The person group window: groups on the left grid, the sub-groups of the
// current group on the right one. Each grid's popup menu adds (F5), deletes
// (F6, at once), edits (F7), saves (F8) and cancels (F9) a row, or closes the
// window (Escape). Enter in the group grid moves to the sub-group grid, Enter
// there closes the window. Closing sets ChosenGroupCode and ChosenSubGroupCode
// to the current pair; an opener's preset pair is shown current on opening.
class TPerson_Group_F : public QDialog
{
    Q_OBJECT
public:
    explicit TPerson_Group_F(QWidget* parent = nullptr);

    enum class EditState
    {
        Browse,
        Insert,
        Edit,
    };
    EditState groupState() const { return m_state[0]; }
    EditState subGroupState() const { return m_state[1]; }

    int currentGroupCode() const;
    int currentSubGroupCode() const;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Level
    {
        GroupLevel = 0,
        SubGroupLevel = 1,
    };
    void buildMenu(Level level);
    void loadGroups(int selectCode);
    void loadSubGroups(int selectCode);
    int currentCode(Level level) const;
    void setEditable(Level level, EditState state);

    void add(Level level);
    void del(Level level);
    void edit(Level level);
    void save(Level level);
    void cancel(Level level);

    GroupGrid* m_grid[2] = {nullptr, nullptr};
    QStandardItemModel* m_model[2] = {nullptr, nullptr};
    QMenu* m_menu[2] = {nullptr, nullptr};
    EditState m_state[2] = {EditState::Browse, EditState::Browse};
    int m_keep[2] = {0, 0};
    bool m_changed = false;
};

// Creates the group window, shows it modally over the active window and frees it.
// Callers read ChosenGroupCode and ChosenSubGroupCode afterwards.
void OpenPersonGroupWindow();

} // namespace zz
