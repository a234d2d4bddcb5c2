/*
 * Keeps a list of telephone calls current on screen and turns a chosen call into work in other
 * windows. New calls come in through CheckNewCalls: the database notification, the timer, ticking
 * Active and the first showing lead to it, and it compares the database with m_lastSeen. The
 * constructor builds the pages and reads the settings, the first showEvent starts listening and
 * fills the models, and closeEvent stops the listening and saves the layout. CallerIdStore
 * supplies the call statements, the paged models run them, and the session's SelectedPersonCode
 * carries the caller over to the dispatch window.
 */
#include "TCallerID_F.h"

#include <Clock.h>
#include <DataSetExport.h>
#include <Database.h>
#include <GridLayoutFile.h>
#include <ModuleRegistry.h>
#include <PagedQueryModel.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <TPerson_F.h>
#include <WindowPlacement.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zz {

namespace {

// kModule is the key of the window placement, kLayoutModule that of the grid layout file; the two
// are used separately, so their spellings need not agree.
const QString kModule = QStringLiteral("callerid");
const QString kLayoutModule = QStringLiteral("CallerID");
// The database has to notify under exactly this name, because the handler in listenForCalls
// ignores other names.
const QString kChannel = QStringLiteral("zz_callerid");
constexpr int kAddressColumn = 5;
constexpr int kDoneColumn = 4;
constexpr int kCodePersonColumn = 2;
constexpr int kIdColumn = 7;
// A call is normally noticed through the database's announcement; this check
// (one max(id) over the key) catches a lost connection's announcements.
constexpr int kSafetyNetMs = 10000;

// Titles of the call list and of the statistics.
class Titles : public QIdentityProxyModel
{
public:
    // The hash maps field names to captions; the order of its entries has no effect on the order
    // of the columns.
    Titles(QHash<QString, QString> titles, QObject* parent)
        : QIdentityProxyModel(parent), m_titles(std::move(titles))
    {
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The source header is the field name. A field that is missing from the map keeps that
        // name as its caption.
        const QVariant field = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_titles.value(field.toString(), field.toString());
        return field;
    }
    // A tooltip request is answered as a display request, so a value cut off in a narrow column
    // can be read in full, and a date has the same format in both places.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ToolTipRole)
            role = Qt::DisplayRole;
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && value.userType() == QMetaType::QDateTime)
            // Isolated left to right, so that a right-to-left grid shows the date before the time.
            return QChar(0x2066) + value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")) +
                   QChar(0x2069);
        return value;
    }

private:
    QHash<QString, QString> m_titles;
};

// Edit triggers are off, so a double-click opens no editor and is free for other use. Whole rows
// are selected, yet the double-click still reports its exact column, which ActOnCall and
// toggleSetting depend on.
QTableView* readOnlyGrid(const QString& name, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    return grid;
}

// The hint is set twice because the placeholder vanishes once something is typed, while the
// tooltip stays.
QLineEdit* box(const QString& name, const QString& hint, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    e->setPlaceholderText(hint);
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// The pages come first, because the rest uses the models and grids they create. Listening and the
// timer wait for showEvent, so a window that is built but not shown runs no periodic check.
TCallerID_F::TCallerID_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TCallerID_F"));
    setWindowTitle(QStringLiteral("Caller ID"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);

    CB_Active = new QCheckBox(QStringLiteral("Active"), this);
    CB_Active->setObjectName(QStringLiteral("CB_Active"));
    // Ticked before the signal is connected; otherwise this line would run CheckNewCalls while the
    // tabs and models are still null.
    CB_Active->setChecked(true);
    connect(CB_Active, &QCheckBox::toggled, this, guarded([this](bool on) {
                if (on)
                    CheckNewCalls(); // catch up with what came while it was off
            }));

    PC_CallerID = new QTabWidget(this);
    PC_CallerID->setObjectName(QStringLiteral("PC_CallerID"));
    PC_CallerID->addTab(buildListPage(), QStringLiteral("  List  "));
    PC_CallerID->addTab(buildSettingPage(), QStringLiteral("  Setting"));
    PC_CallerID->addTab(buildFullListPage(), QStringLiteral("لیست  کلی"));
    PC_CallerID->addTab(buildStatisticsPage(), QStringLiteral("لیست  آمار روزانه"));
    // Connected after the tabs are added, since adding the first tab already emits currentChanged.
    connect(PC_CallerID, &QTabWidget::currentChanged, this, guarded([this] { refreshShownPage(); }));

    E_D_From = box(QStringLiteral("E_D_From"), QStringLiteral("Date From ?"), this);
    E_D_To = box(QStringLiteral("E_D_To"), QStringLiteral("Date To ?"), this);
    E_Number = box(QStringLiteral("E_Number"), QStringLiteral("Call Number ?"), this);
    E_Code_Person = box(QStringLiteral("E_Code_Person"), QStringLiteral("Code Person"), this);
    for (QLineEdit* e : {E_D_From, E_D_To})
        e->installEventFilter(this);
    auto* search = button(QStringLiteral("BB_Search"), QStringLiteral("Search"), this);
    auto* yesterday = button(QStringLiteral("BB_Yesterday"), QStringLiteral("Yesterday"), this);
    auto* exportCalls = button(QStringLiteral("BB_Export"), QStringLiteral("خروجی"), this);
    connect(search, &QPushButton::clicked, this, guarded(this, &TCallerID_F::SearchClick));
    connect(yesterday, &QPushButton::clicked, this, guarded(this, &TCallerID_F::YesterdayClick));
    connect(exportCalls, &QPushButton::clicked, this, guarded(this, &TCallerID_F::ExportCallsClick));
    for (QLineEdit* e : {E_D_From, E_D_To, E_Number, E_Code_Person})
        connect(e, &QLineEdit::returnPressed, this, guarded(this, &TCallerID_F::SearchClick));

    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{E_D_From, E_D_To, E_Number, E_Code_Person, search,
                                                      yesterday, exportCalls})
        bottom->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CB_Active, 0, Qt::AlignRight);
    layout->addWidget(PC_CallerID);
    layout->addLayout(bottom);

    // Opening: the layout file, the user's settings, today's calls.
    m_settings = CallerIdStore::readSettings(session().UserCode);
    if (!m_settings.has_value())
        Prompt::info(QStringLiteral("Table callerid_setting is empty "));
    // removeTab takes the page out of the tabs without deleting it, so TS_Setting and its grid
    // remain valid pointers.
    if (!settingsFlag(&CallerIdStore::Settings::admin))
        PC_CallerID->removeTab(PC_CallerID->indexOf(TS_Setting));
    PC_CallerID->setCurrentIndex(0);
    // Read before the list. A call written between the two queries is then listed and also noticed
    // as new, which costs one extra refresh; in the opposite order it would count as seen without
    // having been listed.
    m_lastSeen = CallerIdStore::newestCallId();
    openCalls(CallerIdStore::callsSince(QDateTime(Clock::now().date(), QTime(0, 0))));
    // The widths follow openCalls because a header ignores a width for a column it does not have
    // yet. They are only defaults, which the layout loaded next can replace.
    DBG_CallerID->setColumnWidth(6, 130); // Time: "yyyy/MM/dd HH:mm"
    DBG_CallerID->setColumnWidth(kAddressColumn, 220);
    GridLayoutFile::load(DBG_CallerID, kLayoutModule);
    // Comes after the load, so that the user's setting decides and not the visibility the layout
    // file may have restored.
    DBG_CallerID->setColumnHidden(kAddressColumn, !settingsFlag(&CallerIdStore::Settings::showAddress));

    m_safetyNet = new QTimer(this);
    m_safetyNet->setInterval(kSafetyNetMs);
    connect(m_safetyNet, &QTimer::timeout, this, guarded(this, &TCallerID_F::CheckNewCalls));
}

// Covers a window destroyed without being closed. After closeEvent m_listening is already false
// and this does nothing.
TCallerID_F::~TCallerID_F()
{
    listenForCalls(false);
}

// The Titles proxy maps rows one to one, so a row number of the grid can be used on m_calls
// directly, as openCalls and ActOnCall do. A sorting or filtering proxy here would break that.
QWidget* TCallerID_F::buildListPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_List"));
    m_calls = new PagedQueryModel(this);
    auto* titles = new Titles({{QStringLiteral("line"), QStringLiteral("Line")},
                               {QStringLiteral("number"), QStringLiteral("Number")},
                               {QStringLiteral("code_person"), QStringLiteral("Code")},
                               {QStringLiteral("name_person"), QStringLiteral("Name")},
                               {QStringLiteral("done"), QStringLiteral("Done")},
                               {QStringLiteral("address_person"), QStringLiteral("Address")},
                               {QStringLiteral("ins_time"), QStringLiteral("Time")},
                               {QStringLiteral("id"), QStringLiteral("id")}},
                              this);
    titles->setSourceModel(m_calls);
    DBG_CallerID = readOnlyGrid(QStringLiteral("DBG_CallerID"), page);
    DBG_CallerID->setModel(titles);
    DBG_CallerID->installEventFilter(this);
    connect(DBG_CallerID, &QAbstractItemView::doubleClicked, this,
            guarded([this](const QModelIndex& index) { ActOnCall(index.column()); }));
    auto* del = new QAction(QStringLiteral("Del  ..\\DBGrid\\CallerID\\CallerID.txt"), DBG_CallerID);
    del->setObjectName(QStringLiteral("N_Del_Layout"));
    connect(del, &QAction::triggered, this, guarded(this, &TCallerID_F::DeleteLayoutFile));
    DBG_CallerID->addAction(del);
    // With this policy the grid makes its context menu from its own actions, so adding the action
    // is enough.
    DBG_CallerID->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBG_CallerID);
    return page;
}

// Only builds the grid. Its rows come from loadSettingGrid, which the first showEvent calls for
// admins only.
QWidget* TCallerID_F::buildSettingPage()
{
    TS_Setting = new QWidget(this);
    TS_Setting->setObjectName(QStringLiteral("TS_Setting"));
    m_settingRows = new QSqlQueryModel(this);
    DBG_callerid_setting = readOnlyGrid(QStringLiteral("DBG_callerid_setting"), TS_Setting);
    DBG_callerid_setting->setModel(m_settingRows);
    connect(DBG_callerid_setting, &QAbstractItemView::doubleClicked, this,
            guarded([this](const QModelIndex& index) { toggleSetting(index); }));
    auto* layout = new QVBoxLayout(TS_Setting);
    layout->addWidget(DBG_callerid_setting);
    return TS_Setting;
}

QWidget* TCallerID_F::buildFullListPage()
{
    TS_FullList = new QWidget(this);
    TS_FullList->setObjectName(QStringLiteral("TS_FullList"));
    m_full = new PagedQueryModel(this);
    DBGrid1 = readOnlyGrid(QStringLiteral("DBGrid1"), TS_FullList);
    DBGrid1->setModel(m_full);
    edtTblName = new QLineEdit(QStringLiteral("v_Full_CallerID"), TS_FullList);
    edtTblName->setObjectName(QStringLiteral("edtTblName"));
    edtTblName->setLayoutDirection(Qt::LeftToRight);
    // The name counts even while the box is hidden: ShowDataClick reads the table from it.
    edtTblName->hide();
    lblSetting = new QLabel(QStringLiteral("..."), TS_FullList);
    lblSetting->setObjectName(QStringLiteral("lblSetting"));
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
    lblSetting->installEventFilter(this);
    auto* exportFull = button(QStringLiteral("btnExportFull"), QStringLiteral("خروجی"), TS_FullList);
    auto* show = button(QStringLiteral("btnShowData"), QStringLiteral(" نمایش اطلاعات"), TS_FullList);
    connect(exportFull, &QPushButton::clicked, this, guarded(this, &TCallerID_F::ExportFullListClick));
    connect(show, &QPushButton::clicked, this, guarded(this, &TCallerID_F::ShowDataClick));
    auto* strip = new QHBoxLayout;
    strip->addWidget(lblSetting);
    strip->addWidget(edtTblName);
    strip->addStretch();
    strip->addWidget(show);
    strip->addWidget(exportFull);
    auto* layout = new QVBoxLayout(TS_FullList);
    layout->addWidget(DBGrid1);
    layout->addLayout(strip);
    return TS_FullList;
}

QWidget* TCallerID_F::buildStatisticsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Amar"));
    // refreshShownPage recognises the page by this pointer and not by its tab index, which shifts:
    // statistics is tab 3 with the Setting tab present and tab 2 once it is removed.
    TS_Amar = page;
    m_statistics = new PagedQueryModel(this);
    auto* titles = new Titles({{QStringLiteral("copersiandate"), QStringLiteral("تاریخ تماس")},
                               {QStringLiteral("co_date"), QStringLiteral("تعداد تماس")}},
                              this);
    titles->setSourceModel(m_statistics);
    dbgAmar = readOnlyGrid(QStringLiteral("dbgAmar"), page);
    dbgAmar->setModel(titles);
    auto* exportStatistics = button(QStringLiteral("btnExportAmar"), QStringLiteral("خروجی"), page);
    connect(exportStatistics, &QPushButton::clicked, this,
            guarded(this, &TCallerID_F::ExportStatisticsClick));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dbgAmar);
    layout->addWidget(exportStatistics, 0, Qt::AlignLeft);
    return page;
}

// The flag is passed as a pointer to a bool member, so the test for missing settings stands in one
// place. Callers can ask without checking m_settings first.
bool TCallerID_F::settingsFlag(bool CallerIdStore::Settings::*flag) const
{
    return m_settings.has_value() && (*m_settings).*flag;
}

// The widget whose position is stored and which is closed: the MDI frame if there is one, else the
// window itself. The parent is looked up at each call, because it can change after construction.
QWidget* TCallerID_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

// Asking for the present state does nothing, so closeEvent and the destructor may both switch it
// off. With the database closed the call returns before it needs the driver.
void TCallerID_F::listenForCalls(bool on)
{
    if (on == m_listening || !Db::isOpen())
        return;
    QSqlDriver* driver = Db::adoc().driver();
    if (on) {
        // Holds the driver's answer, not the wish: if the subscription is refused it stays false,
        // and the timer still finds new calls.
        m_listening = driver->subscribeToNotification(kChannel);
        // The driver is that of the shared connection and can report other channels too, hence the
        // test of the name.
        connect(driver, &QSqlDriver::notification, this, guarded([this](const QString& name) {
                    if (name == kChannel)
                        CheckNewCalls();
                }));
    } else {
        driver->unsubscribeFromNotification(kChannel);
        // The slot is a lambda and cannot be named here; the null slot removes each connection
        // from this signal to this window.
        disconnect(driver, &QSqlDriver::notification, this, nullptr);
        m_listening = false;
    }
}

// Qt sends a show event each time the window is shown again after hiding, so m_placedOnce limits
// the placing, listening and loading to the first one.
void TCallerID_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placedOnce)
        return;
    m_placedOnce = true;
    WindowPlacement::restore(placed(), kModule, ModuleTables::MissingRow::Skip);
    listenForCalls(true);
    m_safetyNet->start();
    ShowDataClick();
    // Replaces the constructor's list, which began at midnight today.
    openCalls(CallerIdStore::newestCalls(100));
    m_statistics->setStatement(CallerIdStore::dailyStatistics());
    if (settingsFlag(&CallerIdStore::Settings::admin))
        loadSettingGrid();
    // A call that came between opening and showing.
    CheckNewCalls();
}

// Makes the first row current, so that Enter has a call to act on at once. An empty result has no
// row to choose, and ActOnCall returns on an invalid index.
void TCallerID_F::openCalls(const PagedStatement& statement)
{
    m_calls->setStatement(statement);
    if (m_calls->rowCount() > 0)
        DBG_CallerID->setCurrentIndex(DBG_CallerID->model()->index(0, 0));
}

// Runs the statement the call list already has, so a list chosen by a search is read again and not
// exchanged for another. The selection moves to the first row.
void TCallerID_F::refreshAll()
{
    m_calls->refresh();
    if (m_calls->rowCount() > 0)
        DBG_CallerID->setCurrentIndex(DBG_CallerID->model()->index(0, 0));
    // The full list and the statistics read the whole record: they are read
    // again when their page is shown, so that a new call is shown at once.
    m_fullStale = m_statisticsStale = true;
    refreshShownPage();
}

// Reads at most one page, the visible one. If a call comes while List is shown, both flags are set
// and nothing more is read; opening the full list then clears and reads that page only, and the
// statistics stay stale until their own tab is opened.
void TCallerID_F::refreshShownPage()
{
    QWidget* page = PC_CallerID->currentWidget();
    if (page == TS_FullList && m_fullStale) {
        m_fullStale = false;
        // There is no statement yet if ShowDataClick ended with a message before setting one.
        if (m_full->hasStatement())
            m_full->refresh();
    } else if (page == TS_Amar && m_statisticsStale) {
        m_statisticsStale = false;
        m_statistics->refresh();
    }
}

// With Active off this returns without moving m_lastSeen, so ticking the box later still finds
// what came meanwhile.
void TCallerID_F::CheckNewCalls()
{
    if (!CB_Active->isChecked())
        return;
    const std::optional<CallerIdStore::NewCall> call = CallerIdStore::newestCallAfter(m_lastSeen);
    if (!call)
        return;
    // Moved on before the refresh, so that a refresh that throws does not make the next check
    // report the same call again.
    m_lastSeen = call->id;
    refreshAll();
    // The new caller is the selected person; a caller nobody knows clears the
    // selection, so that a trip added next is not the previous caller's.
    if (settingsFlag(&CallerIdStore::Settings::newCallSelectPerson))
        session().SelectedPersonCode = call->codePerson;
}

// On the full list page the button, and Enter in a box, mean that page's own filter. On the other
// pages only E_D_From is read: a date lists that one day, an empty box lists from the year 1
// onwards.
void TCallerID_F::SearchClick()
{
    if (PC_CallerID->currentWidget() == TS_FullList) {
        ShowDataClick();
        return;
    }
    // Otherwise the next new call would refresh the list and move the selection to the first row
    // while the result is being read.
    CB_Active->setChecked(false);
    const QString from = E_D_From->text().trimmed();
    if (from.isEmpty()) {
        openCalls(CallerIdStore::callsSince(QDateTime(QDate(1, 1, 1), QTime(0, 0))));
        return;
    }
    // Converted before openCalls, so a date that cannot be read leaves the present list standing.
    const std::optional<QDate> day = CallerIdStore::gregorianOf(from);
    if (!day) {
        Prompt::info(QStringLiteral("تاریخ «%1» درست نیست.").arg(from));
        E_D_From->setFocus();
        return;
    }
    openCalls(CallerIdStore::callsOfDay(*day));
}

// Only a lower bound is given, so today's calls are listed too: at 10:00 on 15 March the list
// starts at 14 March 00:00.
void TCallerID_F::YesterdayClick()
{
    CB_Active->setChecked(false);
    openCalls(CallerIdStore::callsSince(QDateTime(Clock::now().date().addDays(-1), QTime(0, 0))));
}

void TCallerID_F::ShowDataClick()
{
    if (edtTblName->text().trimmed().isEmpty()) {
        Prompt::info(QStringLiteral("نام جدول مشخص نشده است"));
        return;
    }
    CallerIdStore::FullListFilter filter;
    filter.table = edtTblName->text();
    filter.codePerson = E_Code_Person->text();
    filter.number = E_Number->text();
    filter.fromDate = E_D_From->text();
    filter.toDate = E_D_To->text();
    // The store checks the filter and builds the statement. On an error m_full keeps its old
    // statement, so the grid goes on showing the previous rows.
    const CallerIdStore::FullListStatement full = CallerIdStore::fullList(filter);
    if (!full.error.isEmpty()) {
        Prompt::info(full.error);
        return;
    }
    m_full->setStatement(full.statement);
}

// Hands over m_calls and not the Titles proxy in front of it, so the proxy's captions and date
// text play no part in the export.
void TCallerID_F::ExportCallsClick()
{
    ExportToModuleFolder(QStringLiteral("CallerID"), QStringLiteral("CallerID_"), m_calls);
}

void TCallerID_F::ExportFullListClick()
{
    ExportToModuleFolder(QStringLiteral("CallerID"), QStringLiteral("CallerID_Full_"), m_full);
}

void TCallerID_F::ExportStatisticsClick()
{
    ExportToModuleFolder(QStringLiteral("CallerID"), QStringLiteral("CallerID_Amar_"), m_statistics);
}

void TCallerID_F::ActOnCall(int column)
{
    const QModelIndex current = DBG_CallerID->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // The id and the person code are read before anything is refreshed, because a refresh may put
    // another call in this row. A null person code becomes 0, which stands for nobody below.
    const qint64 id = m_calls->valueAt(row, kIdColumn).toLongLong();
    const qint64 code = m_calls->valueAt(row, kCodePersonColumn).toLongLong();
    // Enter passes -1 and so never changes Done. A value of 0 or null is set to done, another
    // number is set back. The row is then chosen again by its number, since the refresh may lose
    // the selection.
    if (column == kDoneColumn) {
        CallerIdStore::setDone(id, m_calls->valueAt(row, kDoneColumn).toInt() == 0);
        m_calls->refresh();
        DBG_CallerID->setCurrentIndex(DBG_CallerID->model()->index(row, column));
    }
    if (settingsFlag(&CallerIdStore::Settings::enterNewService)) {
        // The trip is for this caller, or for nobody yet: never the previous one.
        session().SelectedPersonCode = code;
        if (QWidget* dispatch = ShowModuleWindow(QLatin1String(kDispatchWindow))) {
            // The slot is called by its name, so this window needs no header of the dispatch
            // window; a renamed slot would fail only at run time. SelectedPersonCode has to be set
            // before, as it tells the slot whose trip to add.
            QMetaObject::invokeMethod(dispatch, kDispatchAddSlot);
            dispatch->raise();
        }
    }
    // Both settings may be on; the person window is then opened after the dispatch window. A call
    // with code 0 has no record to open.
    if (settingsFlag(&CallerIdStore::Settings::enterSearchPerson) && code != 0) {
        session().SelectedPersonCode = code;
        if (auto* person = qobject_cast<TPerson_F*>(ShowModuleWindow(QStringLiteral("TPerson_F")))) {
            person->SearchByCode(QString::number(code));
            if (auto* pages = person->findChild<QTabWidget*>())
                if (auto* detail = person->findChild<QWidget*>(QStringLiteral("TS_Detail")))
                    pages->setCurrentWidget(detail);
        }
    }
}

// toggleSetting relies on this query: code_person must stay the first column, and the ORDER BY
// puts a row back in the same place after a reload. The LEFT JOIN keeps settings whose person does
// not exist.
void TCallerID_F::loadSettingGrid()
{
    m_settingRows->setQuery(Db::exec(QStringLiteral(
        "SELECT s.code_person, p.name_person, s.ab_admin, s.On_Enter_New_Service, s.On_Enter_Search_Person, "
        "s.On_New_Call_Select_Person, s.Show_Address_Tel FROM callerid_setting s "
        "LEFT JOIN person p ON p.code_person = s.code_person ORDER BY s.code_person")));
}

void TCallerID_F::toggleSetting(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const int code = m_settingRows->record(index.row()).value(0).toInt();
    // The field name under the click tells the store which flag to switch. If the store refuses
    // it, nothing is reloaded.
    const QString column = m_settingRows->record().fieldName(index.column());
    if (!CallerIdStore::toggleFlag(code, column))
        return;
    loadSettingGrid();
    DBG_callerid_setting->setCurrentIndex(m_settingRows->index(index.row(), index.column()));
    // A change to the user's own row takes effect at once for what asks settingsFlag later. The
    // Setting tab and the address column were decided in the constructor and stay as they are
    // until the window is opened again.
    if (code == session().UserCode)
        m_settings = CallerIdStore::readSettings(code);
}

void TCallerID_F::DeleteLayoutFile()
{
    // On success m_layoutDeleted keeps closeEvent from saving the grid and so writing the deleted
    // file again.
    if (!GridLayoutFile::deleteWithMessage(kLayoutModule, GridLayoutFile::Restart::Form))
        return;
    // The grid opens with its design layout next time; only this window closes.
    m_layoutDeleted = true;
    // Closed from the event loop, after the menu action's handler has returned.
    QTimer::singleShot(0, this, [this] { placed()->close(); });
}

bool TCallerID_F::eventFilter(QObject* watched, QEvent* event)
{
    // An empty date box is filled with today when it gets the focus; typed text is left alone. The
    // event is not consumed, so the box still receives its focus.
    if ((watched == E_D_From || watched == E_D_To) && event->type() == QEvent::FocusIn) {
        auto* edit = static_cast<QLineEdit*>(watched);
        if (edit->text().isEmpty())
            edit->setText(session().TodayDate);
    } else if (watched == lblSetting && event->type() == QEvent::MouseButtonRelease) {
        edtTblName->setVisible(!edtTblName->isVisible());
        return true;
    } else if (watched == DBG_CallerID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // guarded wraps slots, not event filters, so exceptions are caught here: Qt does not
            // support letting them pass through its event delivery.
            try {
                ActOnCall(-1);
            } catch (const std::exception& e) {
                Prompt::error(QString::fromUtf8(e.what()));
            }
            // Consumed, so that the grid does not handle Enter as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Listening and the timer stop first, because the prompt below runs its own event loop and a check
// could otherwise start during closing.
void TCallerID_F::closeEvent(QCloseEvent* event)
{
    listenForCalls(false);
    m_safetyNet->stop();
    // The settings are read afresh here. If there are none, the message is shown and the window
    // position is not stored, but the grid layout still is.
    if (!CallerIdStore::readSettings(session().UserCode))
        Prompt::info(QStringLiteral("Table callerid_setting is empty "));
    else
        WindowPlacement::store(placed(), kModule, ModuleTables::MissingRow::Skip);
    if (!m_layoutDeleted)
        GridLayoutFile::save(DBG_CallerID, kLayoutModule);
    QWidget::closeEvent(event);
}

void RegisterCallerIdWindow()
{
    // The name must match what other windows ask for when they open this one. The lambda creates
    // the window when it is called, not at registration.
    ModuleRegistry::add({QStringLiteral("TCallerID_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TCallerID_F(parent); },
                         {},
                         false});
}

} // namespace zz
