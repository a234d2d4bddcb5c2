#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace zz {

class UserAccounts;

// "Users": the accounts of the program, for administrators. Add, delete, edit,
// save and cancel work on the current row (the grid edits only a row put in
// edit or a new row); "Password" sets the current account's password. Below
// the accounts, one rights grid per module shows the current account's rights
// row: a double-click on a right inverts it and stores it at once.
class TUsers_F : public QDialog
{
    Q_OBJECT
public:
    explicit TUsers_F(QWidget* parent = nullptr);

    UserAccounts* accounts() const { return m_accounts; }

    // Handlers of the buttons (tests call them too).
    void BB_AddClick();
    void BB_DelClick();
    void BB_EditClick();
    void BB_SaveClick();
    void BB_CancelClick();
    void BB_PasswordClick();
    // Adds the current account's missing rights row to the module of the
    // rights page on show.
    void BB_Add_AccessClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    void selectCurrentRow();
    void commitGridEditor();
    void showRights();
    void updateRightsButton();

    UserAccounts* m_accounts = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_password = nullptr;
    QWidget* m_navigator = nullptr;
    QTabWidget* m_rightsPages = nullptr;
    QPushButton* m_addAccess = nullptr;
    struct RightsPage
    {
        QString table;
        QTableView* grid = nullptr;
        QSqlQueryModel* model = nullptr;
    };
    QList<RightsPage> m_rights;
};

// Opens the users window for an administrator; anyone else gets " No Permission  ".
void ShowUsersWindow(QWidget* parent);

} // namespace zz
