#pragma once

#include <ServiceStore.h>

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QMenu;

namespace zz {

class EnterChain;
class LanguagePage;
class PagedQueryModel;
class SortedListProxy;

// The service catalogue window: the list with its search, the detail page
// with the F5-F9 commands, the Language page and, for administrators, the
// Access page. Opened modally (ShowServiceWindow).
class TService_F : public QDialog
{
    Q_OBJECT
public:
    explicit TService_F(QWidget* parent = nullptr);

    enum class EditState
    {
        Browse,
        Insert,
        Edit,
    };
    EditState state() const { return m_state; }
    // The code of the service shown on the detail page (0: none).
    qint64 currentCode() const { return m_current; }

    void BB_AddClick();
    void BB_DelClick();
    void BB_EditClick();
    void BB_SaveClick();
    void BB_CancelClick();
    void E_Search_ServiceChange();
    void DBG_ServiceTitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildListPage(QWidget* page);
    void buildDetailPage(QWidget* page);
    void buildMenu();
    void applyTexts();
    void setState(EditState state);
    void showService(qint64 code);
    void showRow(const ServiceRow& row);
    bool readDetail(ServiceRow* row);
    void selectInList(qint64 code);
    void listRowChanged();
    bool allowed(const char* right);

    QTabWidget* PC_Service = nullptr;
    QWidget* TS_List = nullptr;
    QWidget* TS_Detail = nullptr;
    QLineEdit* E_Search_Service = nullptr;
    QTableView* DBG_Service = nullptr;
    QLineEdit* DBE_code_service = nullptr;
    QLineEdit* DBE_name_service = nullptr;
    QCheckBox* DBCB_active = nullptr;
    QHash<QString, QLineEdit*> m_money; // by column
    QLineEdit* DBE_code_communi = nullptr;
    QLineEdit* DBE_barcode = nullptr;
    QLineEdit* DBE_row_id = nullptr;
    LanguagePage* m_language = nullptr;
    PagedQueryModel* m_list = nullptr;
    SortedListProxy* m_sorted = nullptr;
    EnterChain* m_chain = nullptr;
    QMenu* m_menu = nullptr;
    EditState m_state = EditState::Browse;
    qint64 m_current = 0;
    qint64 m_proposedCode = 0;
    bool m_placed = false;
};

// Creates the service window, shows it modally over the active window and frees it.
void ShowServiceWindow();

// Registers TService_F (modal) with the module registry.
void RegisterServiceWindow();

} // namespace zz
