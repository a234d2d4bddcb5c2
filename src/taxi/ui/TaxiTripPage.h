#pragma once

#include <TripStore.h>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace zz {

class EnterChain;
class PagedQueryModel;
class TripListTitles;
struct TaxiDesk;

// The "  List  " page of the dispatch window: the trip form, the trip list
// with its totals strip and the filter panel, and the trip commands.
//
// A new trip shows the driver at the head of the turn queue, but that driver
// is taken only when the trip is saved, inside the saving transaction; the
// queue and the waiting list change only with the trip's own save, so Cancel
// leaves them as they were.
class TaxiTripPage : public QWidget
{
    Q_OBJECT
public:
    TaxiTripPage(TaxiDesk& desk, QWidget* parent = nullptr);

    enum class EditState
    {
        Browse,
        Insert,
        Edit,
    };
    EditState state() const { return m_state; }
    // The trip on the form (being edited, or the current one of the list).
    TripRow formTrip() const;
    qint64 currentCode() const;
    PagedQueryModel* list() const { return m_list; }
    const TripCondition& listed() const { return m_condition; }

    // The commands.
    void SB_AddClick();
    void SB_DelClick();
    void SB_EditClick();
    void SB_SaveClick();
    void SB_CancelClick();
    void SB_Etmam_ServiceClick();
    void SB_TasviyeClick();
    void SettleAllListed();
    void DeleteAllListed();
    void SB_Search_ReportClick();
    void SB_Show_All_RecordClick();
    void BB_PersonClick();
    void BB_Send_SMSClick();
    void PrintList(int mode);
    void PrintReceipt();
    void ShowDriverSums();
    void ShowDateSums();

    // A new trip for the person last chosen elsewhere (the caller-ID monitor),
    // without the Add question.
    void addTripForSelectedPerson();

    // Opens today's trips (the window's opening).
    void openToday();
    // The base lists changed (drivers, cars, routes, kinds): their drop-downs are read again.
    void reloadLookups();

signals:
    void captionChanged(const QString& caption);
    // The trip form's "..." buttons ask for a base list's page.
    void showTablesPage(const QString& subPage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm(QWidget* form);
    void buildList();
    void buildFilters(QWidget* panel);
    void buildCommands();
    void startTrip(bool ask);
    void setState(EditState state);
    void showTrip(const TripRow& trip);
    void showCurrent();
    void setList(const PagedStatement& statement, const TripCondition& condition);
    void selectTrip(qint64 code);
    void updateCaption();
    void clearTotals();
    void showTotals(const TripCondition& condition);
    TripFilter filter() const;
    void pickCustomer();
    void customerCodeEntered();
    void syncCombo(QLineEdit* code, QComboBox* names);
    void comboPicked(QComboBox* names, QLineEdit* code);
    void applyRoute();
    void fillCarFromDriver();
    void computeShare();
    bool readAmounts(TripRow& trip) const;

    TaxiDesk& m_desk;
    EditState m_state = EditState::Browse;
    TripRow m_trip;               // the trip on the form
    qint64 m_proposedDriver = 0;  // the head of the queue shown by Add
    bool m_requeueOnSave = false; // Finish decided to return the driver to the queue
    TripCondition m_condition;
    PagedStatement m_statement;

    QLineEdit* DBE_Code_person = nullptr;
    QLineEdit* DBLCB_Name_Person = nullptr;
    QLineEdit* DBE_Code_driver = nullptr;
    QComboBox* DBLCB_Name_driver = nullptr;
    QLineEdit* DBE_Code_Machine = nullptr;
    QComboBox* DBLCB_Name_Machine = nullptr;
    QLineEdit* DBE_Code_path = nullptr;
    QComboBox* DBLCB_Name_path = nullptr;
    QLineEdit* DBE_Code_Noa_Service = nullptr;
    QComboBox* DBLCB_Name_Noa_Service = nullptr;
    QLabel* L_Noa_Service = nullptr;
    QLineEdit* DBE_Mabda = nullptr;
    QLineEdit* DBE_Maghsad = nullptr;
    QLineEdit* DBE_Saghf = nullptr;
    QLineEdit* DBE_Bed = nullptr;
    QLineEdit* DBE_Bes = nullptr;
    QLineEdit* DBE_darsad = nullptr;
    QLineEdit* DBE_Sahm = nullptr;
    QLineEdit* DBE_Modat = nullptr;
    QLineEdit* DBE_Tarikh_Out = nullptr;
    QLineEdit* DBE_Time_Out = nullptr;
    QLineEdit* DBE_Tarikh_In = nullptr;
    QLineEdit* DBE_Time_In = nullptr;
    QCheckBox* DBCB_Anjam = nullptr;
    QCheckBox* DBCB_Tasviye = nullptr;
    QCheckBox* DBCB_Rayegan = nullptr;
    QLabel* L_sharh = nullptr;
    QPlainTextEdit* DBM_sharh = nullptr;

    QLineEdit* E_Date_From = nullptr;
    QLineEdit* E_Date_To = nullptr;
    QLineEdit* E_Code_Moshtarek = nullptr;
    QLineEdit* E_Code_Ranande = nullptr;
    QLineEdit* E_Code_Masir = nullptr;
    QLineEdit* E_Code_Machine = nullptr;
    QCheckBox* CB_Tasviye = nullptr;
    QCheckBox* CB_Not_Tasviye = nullptr;
    QCheckBox* CB_Anjam = nullptr;
    QCheckBox* CB_Not_Anjam = nullptr;
    QCheckBox* CB_Rayegan = nullptr;
    QCheckBox* CB_Ghir_Rayegan = nullptr;

    QLabel* S_Saghf = nullptr;
    QLabel* S_Bed = nullptr;
    QLabel* S_Bes = nullptr;
    QLabel* s_sahm = nullptr;

    QTableView* DBG_Q_Service = nullptr;
    PagedQueryModel* m_list = nullptr;
    TripListTitles* m_titled = nullptr;
    QMenu* PM_Service = nullptr;
    EnterChain* m_placeChain = nullptr;
    EnterChain* m_moneyChain = nullptr;
};

} // namespace zz
