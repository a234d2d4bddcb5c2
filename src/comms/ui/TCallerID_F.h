#pragma once

#include <CallerIdStore.h>

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class QTimer;

namespace zz {

class PagedQueryModel;

// "Caller ID": the calls the recorder writes, noticed as they come (the
// database announces each new call: LISTEN zz_callerid), with the full call
// record, the daily statistics and the users' settings. Enter or a
// double-click on a call acts on it by the user's settings: a new taxi trip
// for the caller, or the caller's person record.
class TCallerID_F : public QWidget
{
    Q_OBJECT
public:
    explicit TCallerID_F(QWidget* parent = nullptr);
    ~TCallerID_F() override;

    // The highest call id the window has noticed.
    qint64 LastSeenCallId() const { return m_lastSeen; }

    // Looks for calls newer than the last seen one and refreshes the lists
    // when there are (the notification and the safety-net timer call it).
    void CheckNewCalls();
    void SearchClick();
    void YesterdayClick();
    void ShowDataClick(); // " نمایش اطلاعات"
    void ExportCallsClick();
    void ExportFullListClick();
    void ExportStatisticsClick();
    // Enter or a double-click on the current call (column: the clicked one, -1 for Enter).
    void ActOnCall(int column);
    void DeleteLayoutFile();

    // The name of the dispatch window that a call starts a trip in, and the
    // slot it offers for that ("add a trip for the selected person").
    static constexpr const char* kDispatchWindow = "TTaxiTel_Service_F";
    static constexpr const char* kDispatchAddSlot = "AddTripForSelectedPerson";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildListPage();
    QWidget* buildSettingPage();
    QWidget* buildFullListPage();
    QWidget* buildStatisticsPage();
    QWidget* placed();
    void openCalls(const PagedStatement& statement);
    void refreshAll();
    void refreshShownPage();
    void loadSettingGrid();
    void toggleSetting(const QModelIndex& index);
    bool settingsFlag(bool CallerIdStore::Settings::*flag) const;
    void listenForCalls(bool on);

    std::optional<CallerIdStore::Settings> m_settings;
    qint64 m_lastSeen = 0;
    bool m_placedOnce = false;
    bool m_layoutDeleted = false;
    bool m_listening = false;
    bool m_fullStale = false;
    bool m_statisticsStale = false;

    QTabWidget* PC_CallerID = nullptr;
    QCheckBox* CB_Active = nullptr;
    QTableView* DBG_CallerID = nullptr;
    QTableView* DBG_callerid_setting = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* dbgAmar = nullptr;
    QLineEdit* edtTblName = nullptr;
    QLabel* lblSetting = nullptr;
    QLineEdit* E_D_From = nullptr;
    QLineEdit* E_D_To = nullptr;
    QLineEdit* E_Number = nullptr;
    QLineEdit* E_Code_Person = nullptr;
    QWidget* TS_FullList = nullptr;
    QWidget* TS_Setting = nullptr;
    QWidget* TS_Amar = nullptr;
    PagedQueryModel* m_calls = nullptr;
    PagedQueryModel* m_full = nullptr;
    PagedQueryModel* m_statistics = nullptr;
    QSqlQueryModel* m_settingRows = nullptr;
    QTimer* m_safetyNet = nullptr;
};

void RegisterCallerIdWindow();

} // namespace zz
