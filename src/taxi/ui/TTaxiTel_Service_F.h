#pragma once

#include "TaxiDesk.h"

#include <QWidget>

class QTabWidget;
class QTableView;

namespace zz {

class BaseListModel;
class TaxiSettingPage;
class TaxiTablesPage;
class TaxiTripPage;

// The dispatch window ("سرويسها"): the trips ("  List  "), the base lists
// (" Tables "), and for administrators the settings ("  Setting  ") and the
// users' rights ("  Access  ").
class TTaxiTel_Service_F : public QWidget
{
    Q_OBJECT
public:
    explicit TTaxiTel_Service_F(QWidget* parent = nullptr);

    TaxiTripPage* trips() const { return m_trips; }
    TaxiTablesPage* tables() const { return m_tables; }
    TaxiSettingPage* settings() const { return m_setting; }
    const TaxiDesk& desk() const { return m_desk; }

public slots:
    // The caller-ID monitor's hand-over: a new trip for SessionState.SelectedPersonCode.
    void AddTripForSelectedPerson();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void open();
    void buildAccessPage(QWidget* page);

    TaxiDesk m_desk;
    QTabWidget* PC_Service = nullptr;
    TaxiTripPage* m_trips = nullptr;
    TaxiTablesPage* m_tables = nullptr;
    TaxiSettingPage* m_setting = nullptr;
    QWidget* TS_Access = nullptr;
    QTableView* DBG_Access = nullptr;
    BaseListModel* m_access = nullptr;
};

// Registers TTaxiTel_Service_F (a child window) with the module registry.
void RegisterTaxiWindows();

} // namespace zz
