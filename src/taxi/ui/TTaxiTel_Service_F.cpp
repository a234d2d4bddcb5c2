/*
 * Assembles one window from four tabs over a shared desk of settings and rights. The constructor
 * reads the desk, builds the pages, links their signals and ends with open(), which loads the data
 * and then hides two tabs from users without the admin right. Signals of one page that concern
 * another pass through this window. The rights grid is built and run here directly, and its
 * changes stay in the model until they are saved.
 */
#include "TTaxiTel_Service_F.h"

#include "BaseListModel.h"
#include "TaxiSettingPage.h"
#include "TaxiTablesPage.h"
#include "TaxiTripPage.h"

#include <ModuleRegistry.h>
#include <NamedWidget.h>
#include <Prompt.h>
#include <RightsGrid.h>
#include <SessionState.h>
#include <SlotGuard.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

TTaxiTel_Service_F::TTaxiTel_Service_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTaxiTel_Service_F"));
    setWindowTitle(QStringLiteral("سرويسها"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing destroys the window and its child pages, so closeEvent() is the last moment at which
    // unsaved work can be kept.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 700);

    m_desk.settings = TaxiSettings::read();
    m_desk.rights = TaxiRights::read(session().UserCode);

    auto* v = new QVBoxLayout(this);
    PC_Service = named<QTabWidget>(QStringLiteral("PC_Service"), this);
    v->addWidget(PC_Service);
    // The tables and setting pages keep a reference to m_desk, so settings read again by the one
    // are at once what the other sees.
    m_trips = new TaxiTripPage(m_desk, this);
    m_tables = new TaxiTablesPage(m_desk, this);
    m_setting = new TaxiSettingPage(m_desk, this);
    TS_Access = named<QWidget>(QStringLiteral("TS_Access"));
    buildAccessPage(TS_Access);
    PC_Service->addTab(m_trips, QStringLiteral("  List  "));
    PC_Service->addTab(m_tables, QStringLiteral(" Tables "));
    PC_Service->addTab(m_setting, QStringLiteral("  Setting  "));
    PC_Service->addTab(TS_Access, QStringLiteral("  Access  "));

    connect(m_trips, &TaxiTripPage::captionChanged, this, [this](const QString& c) { setWindowTitle(c); });
    connect(m_trips, &TaxiTripPage::showTablesPage, this, guarded([this](const QString& page) {
                PC_Service->setCurrentWidget(m_tables);
                m_tables->showList(page);
            }));
    // Both a changed base list and stored settings can alter what the trip page offers for choice,
    // hence the same reload for both.
    connect(m_tables, &TaxiTablesPage::lookupsChanged, this, guarded([this] { m_trips->reloadLookups(); }));
    connect(m_setting, &TaxiSettingPage::settingsStored, this, guarded([this] { m_trips->reloadLookups(); }));
    open();
}

void TTaxiTel_Service_F::buildAccessPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    DBG_Access = named<QTableView>(QStringLiteral("DBG_Access"), page);
    m_access = new BaseListModel(QStringLiteral("taxitel_access"), QStringLiteral("code_person"), this);
    m_access->setSort(0, Qt::AscendingOrder);
    // Users are named from the user-name list (the users' person group).
    m_access->setNames(
        [this](qint64 code) { return TaxiNames::nameIn(TaxiNames::users(m_desk.settings), code); });
    DBG_Access->setModel(m_access);
    // Without triggers the view opens an editor only when edit() is called, as Add and Edit do.
    DBG_Access->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Access->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* rights = new RightsGrid(DBG_Access, QStringLiteral("taxitel"));
    DBG_Access->setItemDelegate(new RightsFlagDelegate(rights, DBG_Access));
    v->addWidget(DBG_Access, 1);
    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    // The button's text is the first word of its hint: "Add F5" gives "Add", and the whole hint
    // becomes the tooltip.
    auto button = [this, page, buttons](const char* name, const char* hint, std::function<void()> run) {
        auto* b =
            named<QPushButton>(QLatin1String(name), QString::fromLatin1(hint).section(u' ', 0, 0), page);
        b->setToolTip(QLatin1String(hint));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(std::move(run)));
        buttons->addWidget(b);
    };
    button("BB_Add_Access", "Add F5", [this] {
        // The new row goes to the end and exists only in the model until Save; after the insert
        // its number is rowCount() - 1.
        m_access->insertRow(m_access->rowCount());
        const QModelIndex cell = m_access->index(m_access->rowCount() - 1, 0);
        DBG_Access->setCurrentIndex(cell);
        DBG_Access->edit(cell);
    });
    button("BB_Del_Access", "Del F6", [this] {
        const QModelIndex current = DBG_Access->currentIndex();
        if (!current.isValid())
            return;
        // The removal is only marked in the model; submitAll() sends it together with any other
        // pending change of the grid. If that fails, revertAll() drops them all, so the error text
        // is taken first.
        m_access->removeRow(current.row());
        if (!m_access->submitAll()) {
            const QString error = m_access->lastError().text();
            m_access->revertAll();
            Prompt::error(error);
        }
    });
    button("BB_Edit_Access", "Edit F7", [this] { DBG_Access->edit(DBG_Access->currentIndex()); });
    button("BB_Save_Access", "Save F8", [this] {
        // After a failure the changes stay pending, so the row can be corrected and saved again.
        if (!m_access->submitAll())
            Prompt::error(m_access->lastError().text());
    });
    button("BB_Cancel_Access", "Cancel F9", [this] { m_access->revertAll(); });
    buttons->addStretch(1);
}

void TTaxiTel_Service_F::open()
{
    PC_Service->setCurrentWidget(m_trips);
    m_setting->load();
    m_tables->openLists();
    m_trips->reloadLookups();
    m_trips->openToday();
    m_access->select();
    if (!m_desk.rights.found)
        Prompt::info(kTaxiAccessEmpty);
    // The admin flag alone decides on the tabs, whatever the notice above said. They are hidden
    // rather than removed, so the pages stay in place and loaded.
    if (!m_desk.rights.admin) {
        PC_Service->setTabVisible(PC_Service->indexOf(TS_Access), false);
        PC_Service->setTabVisible(PC_Service->indexOf(m_setting), false);
    }
}

void TTaxiTel_Service_F::AddTripForSelectedPerson()
{
    // The window's own buttons run through guarded(); this slot is called from outside without it
    // and therefore reports exceptions itself.
    try {
        PC_Service->setCurrentWidget(m_trips);
        m_trips->addTripForSelectedPerson();
    } catch (const std::exception& e) {
        showHandlerError(e);
    }
}

void TTaxiTel_Service_F::closeEvent(QCloseEvent* event)
{
    // The trip and the lists are asked about separately, and a "no" to either keeps the window
    // open. With an unsaved trip and a changed rights grid, two questions appear.
    if (m_trips->state() != TaxiTripPage::EditState::Browse &&
        !Prompt::ask(QStringLiteral("این سرویس ذخیره نشده است. بدون ذخیره بسته شود؟"))) {
        event->ignore();
        return;
    }
    if ((m_tables->hasPendingEdits() || m_setting->isEditing() || m_access->isDirty()) &&
        !Prompt::ask(QStringLiteral("تغییرات فهرستها ذخیره نشده است. بدون ذخیره بسته شود؟"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void RegisterTaxiWindows()
{
    // The registry gets a factory, not a window: the pages are built and the database is read only
    // when it is called.
    ModuleRegistry::add({QStringLiteral("TTaxiTel_Service_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TTaxiTel_Service_F(parent); },
                         {},
                         false});
}

} // namespace zz
