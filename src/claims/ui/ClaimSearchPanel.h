#pragma once

#include <ClaimSearch.h>

#include <QFrame>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace zz {

class ClaimChoicePanel;
class TSup_Ins_DMF;

// The search panel of the claims window (Panel5): row-date, registration-date
// and number ranges, the person, the document type, the workplace with its
// search list, the chosen services and centres, the row search (BB_Report) with
// its totals, and the clearing of every search field. It reads the fields into a
// ClaimSearchInput and hands the search to the data module.
class ClaimSearchPanel : public QFrame
{
    Q_OBJECT

public:
    // `overlay`: the page the workplace list and the choice panel are drawn over.
    ClaimSearchPanel(TSup_Ins_DMF* dm, QWidget* overlay, QWidget* parent = nullptr);

    ClaimSearchInput input() const;
    // BB_Report: the row search with its totals.
    void runSearch();
    // btnClearSearch: every search field, the chosen services and centres.
    void clear();
    // The totals and the row count shown.
    void refresh();
    // The person choice of the panel's person search (code, national id).
    void takePerson(const QString& code, const QString& nationalId);

    QLineEdit* E_Date_F = nullptr;
    QLineEdit* E_Date_T = nullptr;
    QLineEdit* E_id_sup_ins_hdr_F = nullptr;
    QLineEdit* E_id_sup_ins_hdr_T = nullptr;
    QLineEdit* E_Num_Doc_F = nullptr;
    QLineEdit* E_Num_Doc_T = nullptr;
    QLineEdit* E_Code_Person = nullptr;
    QLineEdit* E_Search_St_Person_2 = nullptr;
    QLineEdit* E_Code_Type = nullptr;
    QLineEdit* E_Code_Location = nullptr;
    QTableView* DBG_S_Name_Location = nullptr;
    QPushButton* btnSrvs = nullptr;
    QListWidget* lstSrvName = nullptr;
    QPushButton* btnCenter = nullptr;
    QListWidget* lstCenterName = nullptr;
    QPushButton* BB_Report = nullptr;
    QPushButton* btnClearSearch = nullptr;
    QPushButton* BB_SarJame_Gozaresh_Person = nullptr;
    QCheckBox* CB_SarJame_Gozaresh_Person = nullptr;
    QLabel* DBT_s_m_damge = nullptr;
    QLabel* DBT_s_m_price = nullptr;
    QLabel* DBT_s_m_repare = nullptr;
    QLabel* Label_Sub_Ins_Itm_Record_Count = nullptr;
    // Hidden, never filled; only cleared.
    QLineEdit* E_Code_Service = nullptr;
    QLineEdit* E_Code_Center = nullptr;
    QLineEdit* E_Code_Group = nullptr;
    QLineEdit* E_Search_NamePerson = nullptr;
    ClaimChoicePanel* pnlCondition = nullptr;

    // SearchServiceCodes, SearchCenterCodes.
    QList<int> serviceCodes;
    QList<int> centerCodes;

signals:
    // Enter or double-click in the person code, BB_SarJame_Gozaresh_Person.
    void summaryRequested();
    // Enter with 10 characters, or double-click, in E_Search_St_Person_2.
    void personSearchRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void personCodeEdited();
    void locationEdited();
    void locationListLeft();
    void openChoice(ClaimSearch::ChoiceSource source);

    TSup_Ins_DMF* m_dm;
    QSqlQueryModel* m_locations = nullptr; // Q_Search_Location
    bool m_filling = false;
};

} // namespace zz
