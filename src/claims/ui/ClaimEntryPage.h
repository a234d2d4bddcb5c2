#pragma once

#include <TSup_Ins_DMF.h>

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace zz {

class ClaimDropDown;
class ClaimHeaderGridModel;
class ClaimRowGridModel;
class ClaimSearchPanel;
class EnterChain;

// The page "لیست اسناد" of the claims window: the entry panel with the header
// and row fields, the header and row grids, the person and service pickers
// and the amount preview. It shows the data module's buffers and routes keys
// and clicks to its operations; it never writes SQL.
class ClaimEntryPage : public QWidget
{
    Q_OBJECT

public:
    explicit ClaimEntryPage(TSup_Ins_DMF* dm, QWidget* parent = nullptr);

    // The commands of the buttons and the popup menu.
    void addDocument();
    void deleteDocument();
    void editDocument();
    void addRow();
    void deleteRow();
    void editRow();
    void saveRow();
    void cancelRow();
    void deleteZeroRows();
    void finalise();
    void unfinalise();
    void last100();
    // btnClearSearch; BitBtn1 (the header search); the header search of PM_SI_2.
    void clearSearch();
    void clearHeaderSearch();
    void searchHeaders(ClaimSearch::HeaderSearchKind kind);

    // Shows the data module's current state in the fields, grids and labels.
    void refresh();

signals:
    void captionChanged(const QString& caption);
    // The per-person summary of a person code text (E_Code_Person).
    void summaryRequested(const QString& personCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildChain();
    void bindEdits();
    // The date fields' typing help and the lists that drop down by themselves.
    void buildTypingAids();
    // The caption with the caret position of a date field being typed.
    void showCaret(int position);
    void focusTarget(TSup_Ins_DMF::Focus focus);
    QWidget* widgetFor(TSup_Ins_DMF::Focus focus) const;
    void selectHeaderRow(int row);
    // Only the grids' own columns, in their order (after a data set's columns appear).
    void layoutGrids();

    // Enter chain steps
    QWidget* afterDocumentType();
    QWidget* afterHeaderDate();
    QWidget* afterNumber();
    QWidget* afterSectionTypeList();
    QWidget* afterIndemnity();
    void centreListKey(int key);

    // Field events
    void numberEntered();
    void rowDateLeft();
    void tarkhisDateLeft();
    bool personSearchEntered();
    void damageLeft();
    void indemnityLeft();
    void letterNumberEntered();
    void serviceSearchEntered();
    void sectionTypeLeft();
    void updatePreview(QLineEdit* field);

    // Pickers
    void runPersonSearch();
    void runPanelPersonSearch();
    void showPersonList(bool activeOnly);
    void personListLeft();
    void runServiceSearch();
    void serviceListLeft();
    void serviceTypeAhead(const QString& typed, bool backspace);

    // Row grid
    void rowGridEnter();
    bool commitGridValue(int sourceRow, const QString& field, const QString& text);
    void postGridValue(int sourceRow, const QString& field, const QString& text);
    void rowGridDoubleClicked();
    // A title of the row grid clicked: a document's rows sort here, a search's
    // rows are ordered again on the server.
    void rowTitleClicked(int column);

    bool rowEditing() const { return m_dm->rowIsEditing(); }
    bool headerEditing() const { return m_dm->headerState() != TSup_Ins_DMF::State::Browsing; }

    TSup_Ins_DMF* m_dm;
    bool m_loading = false;
    bool m_orderingOnServer = false;
    bool m_personPending = false;
    bool m_servicePending = false;
    EnterChain* m_chain = nullptr;
    int m_headerGridColumns = 0;
    int m_rowGridColumns = 0;
    QTimer* m_personDebounce = nullptr;
    QLineEdit* m_personSource = nullptr; // the field whose search the person list shows

public:
    // Controls, named as the users' guide names them (objectName the same).
    QFrame* Panel4 = nullptr;
    QFrame* Panel5 = nullptr;
    ClaimSearchPanel* searchPanel = nullptr;
    QTableView* DBG_sup_ins_hdr = nullptr;
    QTableView* DBG_Sup_Ins_itm = nullptr;
    QTableView* DBG_Person = nullptr;
    QTableView* DBG_service_search = nullptr;
    QComboBox* DBLCB_name_type = nullptr;
    QLineEdit* DBE_code_group = nullptr;
    QLineEdit* DBE_num_sup_ins_hdr = nullptr;
    QLineEdit* DBE_sdate_hdr = nullptr;
    QLineEdit* DBE_TarkhisDate = nullptr;
    QLineEdit* DBE_sdate = nullptr;
    QLineEdit* E_Search_St_Person = nullptr;
    QLineEdit* DBE_name_person = nullptr;
    QLineEdit* DBE_sub_name_person = nullptr;
    QLineEdit* DBE_code_type = nullptr;
    QComboBox* DBLCB_name_type_service = nullptr;
    QLineEdit* E_Search_St_Service = nullptr;
    QLineEdit* DBLCB_name_service = nullptr;
    QLineEdit* DBE_m_damage = nullptr;
    QLineEdit* DBE_m_price = nullptr;
    QLineEdit* DBE_m_repare = nullptr;
    QLineEdit* E_Darsad_Repare = nullptr;
    QLineEdit* DBE_name_location = nullptr;
    QLineEdit* DBE_code_center = nullptr;
    QComboBox* DBLCB_name_center = nullptr;
    QLineEdit* DBE_num_let = nullptr;
    QPlainTextEdit* DBM_description = nullptr;
    QLineEdit* DBE_num_doc = nullptr;
    QLineEdit* E_id_sup_ins_hdr = nullptr;
    QLineEdit* ME_Mablagh = nullptr;
    QLineEdit* E_Service_Filter = nullptr; // the service list's type-ahead text (hidden)
    QLineEdit* E_Search_St_Person_2 = nullptr;
    QLineEdit* E_Code_Person = nullptr;
    QCheckBox* CB_SarJame_Gozaresh_Person = nullptr;
    QLabel* L_Person_Information = nullptr;
    QLabel* Label_Sub_Ins_Itm_Record_Count = nullptr;
    QLabel* L_Sums = nullptr;
    QPushButton* BB_Add_Sanad = nullptr;
    QPushButton* BB_Del_sanad = nullptr;
    QPushButton* BtnHdrEdit = nullptr;
    QPushButton* BB_Add = nullptr;
    QPushButton* BB_Del = nullptr;
    QPushButton* BB_Edit = nullptr;
    QPushButton* BB_Save = nullptr;
    QPushButton* BB_Cancel = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BB_List_Person_Service = nullptr;
    QMenu* PM_SI_2 = nullptr; // header search menu of E_id_sup_ins_hdr

    ClaimDropDown* typeDropDown = nullptr;        // DBLCB_name_type
    ClaimDropDown* sectionTypeDropDown = nullptr; // DBLCB_name_type_service

    ClaimHeaderGridModel* headerGridModel = nullptr;
    ClaimRowGridModel* rowGridModel = nullptr;
    QSortFilterProxyModel* personListModel = nullptr;
    QSortFilterProxyModel* serviceListModel = nullptr;
};

} // namespace zz
