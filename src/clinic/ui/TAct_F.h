#pragma once

#include <ActStore.h>

#include <QHash>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace zz {

class ActItemsModel;
class EnterChain;
class LanguagePage;
class PagedQueryModel;

// The act (service invoice) window: a header with the person, insurer,
// section and expert, the items priced from the service catalogue, and the
// act list. The act is edited in memory and written by Save in one
// transaction (ActStore::save); closing with unsaved changes asks.
class TAct_F : public QWidget
{
    Q_OBJECT
public:
    explicit TAct_F(QWidget* parent = nullptr);

    bool editing() const { return m_editing; }
    const ActDraft& act() const { return m_act; }

    void NewAct();
    void EditAct();
    bool SaveAct();
    void DeleteAct();
    void PrintAct();
    void RemoveItem();
    // Runs the pending person search now (the box searches a moment after typing stops).
    void runPersonSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDetailPage(QWidget* page);
    void buildEntryLine(QWidget* page, QLayout* into);
    void buildListPage(QWidget* page);
    void buildMenu();
    void ApplyActTexts();
    void fillLookups();
    void showAct();
    void headerToForm();
    bool formToHeader();
    void showTotals();
    void showPricePanel();
    void setEditing(bool on);
    void openAct(qint64 id);
    bool askToKeepChanges();
    QWidget* placed();

    void startPersonSearch();
    void pickPerson();
    void hidePersonSearch();
    void serviceCodeEntered();
    void searchServices();
    void pickService();
    void quantityEntered();
    bool lookUp(const QString& codeText);

    QTabWidget* PC_Act = nullptr;
    QWidget* TS_Detail = nullptr;
    QWidget* TS_List = nullptr;
    QLineEdit* DBE_num_acthdr = nullptr;
    QLineEdit* DBE_sdate = nullptr;
    QLineEdit* DBE_name_person = nullptr;
    QLineEdit* E_Search_Person = nullptr;
    QTableView* DBG_Person_Search = nullptr;
    QLineEdit* DBE_code_insur = nullptr;
    QComboBox* DBLCB_name_insurance = nullptr;
    QLineEdit* DBE_code_section = nullptr;
    QComboBox* DBLCB_name_section = nullptr;
    QLineEdit* DBE_code_expert = nullptr;
    QComboBox* DBLCB_name_expert = nullptr;
    QTableView* DBG_actitm = nullptr;
    QLineEdit* E_Code_Service = nullptr;
    QLineEdit* E_Name_Service = nullptr;
    QTableView* DBG_Search_Service = nullptr;
    QLineEdit* E_BarCode_Service = nullptr;
    QLineEdit* E_Q_in_out = nullptr;
    QLineEdit* DBE_debtor_acthdr = nullptr;
    QWidget* Panel_Price = nullptr;
    QHash<QString, QLineEdit*> m_priceFields;
    QTableView* DBG__acthdr = nullptr;
    PagedQueryModel* m_acts = nullptr;
    PagedQueryModel* m_persons = nullptr;
    PagedQueryModel* m_services = nullptr;
    ActItemsModel* m_items = nullptr;
    LanguagePage* m_language = nullptr;
    EnterChain* m_chain = nullptr;
    QTimer* m_personTimer = nullptr;

    ActDraft m_act;
    bool m_editing = false;
    ServiceRow m_lookedUp; // the service of the code box after its lookup (code 0: none)
    bool m_placed = false;
};

// Registers TAct_F (a child window) with the module registry.
void RegisterActWindow();

} // namespace zz
