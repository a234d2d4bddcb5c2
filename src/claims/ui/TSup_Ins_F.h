#pragma once

#include <StoredProcedure.h>

#include <QWidget>

class QMenu;
class QTabWidget;
class QTableView;

namespace zz {

class ClaimEntryPage;
class ClaimPrintMenu;
class TSup_Ins_DMF;

// The claims window: the entry page (TS_List), two empty pages, and the
// rights page (TS_Access) for administrators; the popup menu PM_SI with the
// document and row commands and their shortcuts. It creates the claims data
// module and frees it when it closes.
class TSup_Ins_F : public QWidget
{
    Q_OBJECT

public:
    explicit TSup_Ins_F(QWidget* parent = nullptr);
    ~TSup_Ins_F() override;

    TSup_Ins_DMF* dataModule() const { return m_dm; }
    ClaimEntryPage* entryPage() const { return m_entry; }

    QTabWidget* PC_Sup_Ins = nullptr;
    QWidget* TB_Setting = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TS_Access = nullptr;
    QTableView* DBG_sup_ins_access = nullptr;
    QMenu* PM_SI = nullptr;
    ClaimPrintMenu* printMenu = nullptr; // the print and summary menus

    // Alt+G: the group finalisation dialog, for users with ab_set_final.
    void openGroupFinal();
    // The per-person summary of a person code text (E_Code_Person): blank gives
    // " لطفا کد شخص را مشخص نمایید " and the field is focused. The family is
    // read from the person himself.
    void ShowPersonSummary(const QString& personCode);
    // BB_List_Person_Service: operation 4142 for the current row, then its list.
    void showPersonServiceList();

    StoredProcedure ADOSP_4142_List_Person_Service;

private:
    void buildMenu();

    TSup_Ins_DMF* m_dm = nullptr;
    ClaimEntryPage* m_entry = nullptr;
};

// Registers the claims window with the module registry (a child window of
// the main window, opened by its button and by action 1160).
void RegisterClaimWindows();

} // namespace zz
