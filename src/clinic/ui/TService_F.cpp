/*
 * Shows the service catalogue as a searchable list and a detail form, and writes changes through
 * ServiceStore. A selected row goes through listRowChanged to showService, which reads that
 * service and fills the form. BB_SaveClick goes the other way: readDetail turns the fields into a
 * ServiceRow, the store writes it, and selectInList brings it back on screen. m_current is the
 * code shown, 0 meaning none, and m_state says whether the form is being edited. The list follows
 * its selection only in Browse, so the state must be reset before the list is reloaded.
 */
#include "TService_F.h"

#include "LanguagePage.h"
#include "SortedListProxy.h"

#include <Database.h>
#include <EnterChain.h>
#include <ModuleRegistry.h>
#include <MoneyDelegate.h>
#include <NamedWidget.h>
#include <NavigatorIcons.h>
#include <PagedQueryModel.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <WholeNumber.h>
#include <WindowPlacement.h>
#include <WindowTexts.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace zz {

namespace {

const QString kModule = QStringLiteral("service");
const QString kNoPermission = QStringLiteral(" No Permission  ");
const QString kUnderConstruction = QStringLiteral("Under Construction");

// The texts of the window: code, default name, default description, the
// detail field whose hint it is and the list column whose title it is.
struct Text
{
    int code;
    const char* name;
    const char* description;
    const char* field;
    int column;
};
// The last number counts the columns of the list, where difference (7) precedes discount (8); the
// detail form has these two the other way round. A change of the list's column order has to be
// followed here, or titles land on the wrong columns.
constexpr Text kTexts[] = {
    {1151, "Code", "Code Service Field", "DBE_code_service", 0},
    {1152, "Name", "Name Service Field", "DBE_name_service", 1},
    {1153, "Price", "Price Service Field", "DBE_price", 2},
    {1154, "Person", "Person Service Field", "DBE_person", 3},
    {1155, "Insurance", "Insurance Service Field", "DBE_insurance", 4},
    {1156, "Insurance1", "Insurance1 Service Field", "DBE_insurance1", 5},
    {1157, "Insurance2", "Insurance2 Service Field", "DBE_insurance2", 6},
    {1158, "Difference", "Difference Service Field", "DBE_difference", 7},
    {1159, "Discount", "Discount Service Field", "DBE_discount", 8},
    {1160, "Expert", "Expert Service Field", "DBE_expert", 9},
    {1161, "Technician", "Technician Service Field", "DBE_technician", 10},
    {1162, "Marketer", "Marketer Service Field", "DBE_marketer", 11},
    {1163, "Debtor", "Debtor Service Field", "DBE_debtor", 12},
    {1164, "Active", "Active Service Field", "DBCB_active", 13},
};

// Columns are named here, not numbered. Code, name and active are left out because they hold no
// amounts.
const QStringList kListMoneyColumns{
    QStringLiteral("price"),      QStringLiteral("person"),     QStringLiteral("insurance"),
    QStringLiteral("insurance1"), QStringLiteral("insurance2"), QStringLiteral("difference"),
    QStringLiteral("discount"),   QStringLiteral("expert"),     QStringLiteral("technician"),
    QStringLiteral("marketer"),   QStringLiteral("debtor")};

// Both values go into one arg call, which replaces the markers in a single pass. With two chained
// calls, a typed "%2" would itself be replaced by the column name.
QString invalidAmountText(const QString& column, const QString& typed)
{
    return QStringLiteral("مبلغ «%1» در ستون %2 درست نیست").arg(typed, column);
}

} // namespace

TService_F::TService_F(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TService_F"));
    setWindowTitle(QStringLiteral("Service"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 560);

    auto* v = new QVBoxLayout(this);
    PC_Service = named<QTabWidget>(QStringLiteral("PC_Service"), this);
    v->addWidget(PC_Service);
    TS_List = named<QWidget>(QStringLiteral("TS_List"));
    TS_Detail = named<QWidget>(QStringLiteral("TS_Detail"));
    PC_Service->addTab(TS_List, QStringLiteral("List"));
    PC_Service->addTab(TS_Detail, QStringLiteral("Detail"));
    PC_Service->addTab(named<QWidget>(QStringLiteral("TS_Setting")), QStringLiteral("Setting"));
    buildListPage(TS_List);
    buildDetailPage(TS_Detail);

    m_language = new LanguagePage(kModule, QStringLiteral("DBG_service_language"), QStringLiteral("BB_"),
                                  QStringLiteral("_language"));
    m_language->setObjectName(QStringLiteral("TS_Language"));
    PC_Service->addTab(m_language, QStringLiteral("Language"));

    // 2. The user's rights row, made empty (no right) on first use.
    const int user = session().UserCode;
    AddAccessRow(QStringLiteral("service_access"), user);
    // Only administrators see the rights, so nobody grants himself one.
    if (session().IsAdmin || HasRight(QStringLiteral("ab_admin"), QStringLiteral("service_access"), user)) {
        auto* access = named<QWidget>(QStringLiteral("TS_Access"));
        auto* av = new QVBoxLayout(access);
        auto* grid = named<QTableView>(QStringLiteral("DBG_service_access"), access);
        auto* rights = new QSqlTableModel(this, Db::adoc());
        rights->setTable(QStringLiteral("service_access"));
        rights->setSort(0, Qt::AscendingOrder);
        // Changes made in this model wait for an explicit submit, and the view opens no editor of
        // its own because its edit triggers are off.
        rights->setEditStrategy(QSqlTableModel::OnManualSubmit);
        rights->select();
        grid->setModel(rights);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        new RightsGrid(grid, kModule);
        av->addWidget(grid);
        PC_Service->addTab(access, QStringLiteral("Access"));
    }

    // The pages must exist by now: applyTexts refers to the detail fields by object name and to
    // DBG_Service directly. The state is set to Browse before the first row is selected, because
    // listRowChanged ignores selections in the other states.
    buildMenu();
    applyTexts();
    setState(EditState::Browse);
    PC_Service->setCurrentWidget(TS_List);
    // Loaded last, so that selecting the first row finds the form complete and fills it.
    m_list->setStatement(ServiceStore::openingList());
    if (m_sorted->rowCount() > 0)
        DBG_Service->setCurrentIndex(m_sorted->index(0, 1));
}

void TService_F::buildListPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    E_Search_Service = named<QLineEdit>(QStringLiteral("E_Search_Service"), page);
    v->addWidget(E_Search_Service);
    DBG_Service = named<QTableView>(QStringLiteral("DBG_Service"), page);
    m_list = new PagedQueryModel(this);
    m_sorted = new SortedListProxy(this);
    // The view sees the list through this proxy. Rows taken from the view are proxy rows, and rows
    // of m_list need mapFromSource before they are used on the view.
    m_sorted->setSourceModel(m_list);
    DBG_Service->setModel(m_sorted);
    DBG_Service->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Service->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Service->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without clickable sections the header emits no sectionClicked, and the sorting connected
    // below would not run.
    DBG_Service->horizontalHeader()->setSectionsClickable(true);
    DBG_Service->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    MoneyDelegate::install(DBG_Service, kListMoneyColumns);
    v->addWidget(DBG_Service);
    // textChanged also fires when code sets the text, so setting or clearing the box from code
    // runs a new search as well.
    connect(E_Search_Service, &QLineEdit::textChanged, this, guarded([this] { E_Search_ServiceChange(); }));
    connect(DBG_Service->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(this, &TService_F::DBG_ServiceTitleClick));
    // Has to follow setModel, which gives the view a new selection model.
    connect(DBG_Service->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { listRowChanged(); }));
    connect(DBG_Service, &QTableView::doubleClicked, this,
            guarded([this] { PC_Service->setCurrentWidget(TS_Detail); }));
}

void TService_F::buildDetailPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    v->addLayout(form);
    // Makes a named field with its label in one step. It captures locals by reference, so it may
    // be used only within this method; the move lambda below outlives the method and captures just
    // this, by value.
    auto edit = [&](const QString& name, const QString& label) {
        auto* e = named<QLineEdit>(name, page);
        form->addRow(label, e);
        return e;
    };
    DBE_code_service = edit(QStringLiteral("DBE_code_service"), QStringLiteral("کد"));
    DBE_name_service = edit(QStringLiteral("DBE_name_service"), QStringLiteral("نام خدمت"));
    DBCB_active = named<QCheckBox>(QStringLiteral("DBCB_active"), QStringLiteral("Active"), page);
    form->addRow(QString(), DBCB_active);
    // The labels are matched to ServiceRow::kMoneyColumns by position: the sixth column, discount,
    // gets the sixth label. The loop runs over kMoneyColumns, so a new column there needs a label
    // here at the same place, or the loop reads past the end of this array.
    const char* const labels[] = {"قیمت",  "سهم شخص", "بیمه",   "بیمه ۱",   "بیمه ۲", "تخفیف",
                                  "تفاوت", "کارشناس", "تکنسین", "بازاریاب", "بدهکار"};
    for (std::size_t i = 0; i < ServiceRow::kMoneyColumns.size(); ++i) {
        const QString column = QLatin1String(ServiceRow::kMoneyColumns[i]);
        QLineEdit* e = edit(QStringLiteral("DBE_") + column, QString::fromUtf8(labels[i]));
        e->setAlignment(Qt::AlignLeft);
        // Keyed by column name. showRow, readDetail and the Enter chain find the amount fields
        // here, so none of them depends on a separate member for each field.
        m_money.insert(column, e);
    }
    DBE_code_communi = edit(QStringLiteral("DBE_code_communi"), QStringLiteral("کد دوم"));
    DBE_barcode = edit(QStringLiteral("DBE_barcode"), QStringLiteral("بارکد"));
    DBE_row_id = edit(QStringLiteral("DBE_row_id"), QStringLiteral("ردیف"));

    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    auto* prior = named<QPushButton>(QStringLiteral("DBN_Prior"), page);
    prior->setIcon(navigatorIcon(prior, NavigatorStep::Prior));
    auto* next = named<QPushButton>(QStringLiteral("DBN_Next"), page);
    next->setIcon(navigatorIcon(next, NavigatorStep::Next));
    // Moves the list's current row, and the form follows through listRowChanged. Steps count rows
    // as the list shows them, sorted or not. With no current row the row is -1, so Next gives 0,
    // the first row, while Prior gives -2 and is ignored. Editing blocks it, as the form would
    // lose its input.
    auto move = [this](int step) {
        if (m_state != EditState::Browse)
            return;
        const int row = DBG_Service->currentIndex().row() + step;
        if (row >= 0 && row < m_sorted->rowCount())
            DBG_Service->setCurrentIndex(m_sorted->index(row, 1));
    };
    connect(prior, &QPushButton::clicked, this, guarded([move] { move(-1); }));
    connect(next, &QPushButton::clicked, this, guarded([move] { move(1); }));
    buttons->addWidget(prior);
    buttons->addWidget(next);
    struct Command
    {
        const char* name;
        const char* hint;
        void (TService_F::*run)();
    };
    const Command commands[] = {{"BB_Add", "Add F5", &TService_F::BB_AddClick},
                                {"BB_Del", "Del F6", &TService_F::BB_DelClick},
                                {"BB_Edit", "Edit F7", &TService_F::BB_EditClick},
                                {"BB_Save", "Save F8", &TService_F::BB_SaveClick},
                                {"BB_Cancel", "Cancel F9", &TService_F::BB_CancelClick}};
    for (const Command& c : commands) {
        auto* b =
            named<QPushButton>(QLatin1String(c.name), QString::fromLatin1(c.hint).section(u' ', 0, 0), page);
        b->setToolTip(QLatin1String(c.hint));
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field
        // would then press one of them. Enter belongs to the chain set up below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(this, c.run));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    v->addStretch(1);

    // code → name → price → person → insurance → insurance1 → insurance2 →
    // discount → difference → expert → technician → marketer → debtor →
    // code_communi, where Enter saves. The barcode has no step.
    m_chain = new EnterChain(this);
    m_chain->add({DBE_code_service, DBE_name_service});
    for (const char* column : ServiceRow::kMoneyColumns)
        m_chain->add(m_money.value(QLatin1String(column)));
    m_chain->add(DBE_code_communi).setSave([this] { BB_SaveClick(); });
    m_chain->watch(DBE_barcode).watch(DBE_row_id);
}

void TService_F::buildMenu()
{
    // The menu holds the same five commands as the buttons and calls the same methods, so state
    // and rights are checked in the methods and not here.
    m_menu = named<QMenu>(QStringLiteral("PM_Short_Cut"), QStringLiteral("Short Cut"), this);
    struct Item
    {
        const char* text;
        Qt::Key key;
        void (TService_F::*run)();
    };
    const Item items[] = {{"Add", Qt::Key_F5, &TService_F::BB_AddClick},
                          {"Del", Qt::Key_F6, &TService_F::BB_DelClick},
                          {"Edit", Qt::Key_F7, &TService_F::BB_EditClick},
                          {"Save", Qt::Key_F8, &TService_F::BB_SaveClick},
                          {"Cancel", Qt::Key_F9, &TService_F::BB_CancelClick}};
    for (const Item& item : items) {
        QAction* a = m_menu->addAction(QLatin1String(item.text));
        a->setObjectName(QStringLiteral("MN_") + QLatin1String(item.text));
        a->setShortcut(QKeySequence(item.key));
        a->setShortcutContext(Qt::WindowShortcut);
        // Also added to the dialog, so the shortcut works while the menu is closed; an action that
        // belongs to the menu alone would not be tied to this window.
        addAction(a);
        connect(a, &QAction::triggered, this, guarded(this, item.run));
    }
    QMenu* import = m_menu->addMenu(QStringLiteral("Import"));
    QMenu* exportMenu = m_menu->addMenu(QStringLiteral("Export"));
    connect(import->addAction(QStringLiteral("Service From Access/Excel")), &QAction::triggered, this,
            guarded([] { Prompt::info(kUnderConstruction); }));
    connect(exportMenu->addAction(QStringLiteral("Serviece To Access/Excel")), &QAction::triggered, this,
            guarded([] { Prompt::info(kUnderConstruction); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            guarded([this](const QPoint& pos) { m_menu->popup(mapToGlobal(pos)); }));
}

// Each code in kTexts serves two places: the detail field and the title of the matching list
// column. Defaults have to be set before apply, which is asked to append the texts that are
// missing. The window's caption has its own code outside the table.
void TService_F::applyTexts()
{
    WindowTexts texts(this, kModule);
    texts.caption(WindowTexts::kCaptionCode, this)
        .setDefault(WindowTexts::kCaptionCode, QStringLiteral("Service"),
                    QStringLiteral("Form Service Caption"));
    for (const Text& t : kTexts) {
        // The check box has a visible text of its own, so it gets the text as caption, where the
        // line edits get a hint.
        if (qstrcmp(t.field, "DBCB_active") == 0)
            texts.caption(t.code, QLatin1String(t.field));
        else
            texts.hint(t.code, QLatin1String(t.field));
        texts.gridTitle(t.code, DBG_Service, t.column)
            .setDefault(t.code, QLatin1String(t.name), QLatin1String(t.description));
    }
    texts.apply(WindowTexts::AppendMissing);
}

// Tells the user about a missing right itself, so callers simply return on false. The right is
// asked for on each call and not kept in the window.
bool TService_F::allowed(const char* right)
{
    if (HasRight(QLatin1String(right), QStringLiteral("service_access"), session().UserCode))
        return true;
    Prompt::info(kNoPermission);
    return false;
}

// Sets m_state and makes the form and the list agree with it. Disabling list and search box keeps
// m_current on the service being edited.
void TService_F::setState(EditState state)
{
    m_state = state;
    const bool editing = state != EditState::Browse;
    // Covers each line edit of the page, including ones added later. The code field is among them,
    // so its own rule has to be applied after this loop.
    for (QLineEdit* e : TS_Detail->findChildren<QLineEdit*>())
        e->setReadOnly(!editing);
    // A saved service keeps its code: acts and claims name it.
    DBE_code_service->setReadOnly(state != EditState::Insert);
    // A check box has no read-only mode, so it is disabled instead.
    DBCB_active->setEnabled(editing);
    E_Search_Service->setEnabled(!editing);
    DBG_Service->setEnabled(!editing);
}

// Fills the form from a row. A code of 0 is shown as an empty field, and so is a null row id,
// while a row id of 0 appears as "0"; readDetail keeps the same distinction on the way back.
void TService_F::showRow(const ServiceRow& row)
{
    DBE_code_service->setText(row.code == 0 ? QString() : QString::number(row.code));
    DBE_name_service->setText(row.name);
    DBCB_active->setChecked(row.active);
    for (std::size_t i = 0; i < ServiceRow::kMoneyColumns.size(); ++i)
        m_money.value(QLatin1String(ServiceRow::kMoneyColumns[i]))->setText(row.money[i].toString());
    DBE_code_communi->setText(row.codeCommuni);
    DBE_barcode->setText(row.barcode);
    DBE_row_id->setText(row.rowId.isNull() ? QString() : row.rowId.toString());
}

// Makes code the current service and shows it as read from the store, not from the list row. With
// 0 the form is emptied, and BB_EditClick and BB_DelClick then find nothing to work on.
void TService_F::showService(qint64 code)
{
    m_current = code;
    if (code == 0) {
        showRow(ServiceRow());
        return;
    }
    if (const auto row = ServiceStore::read(code))
        showRow(*row);
}

void TService_F::listRowChanged()
{
    if (m_state != EditState::Browse)
        return;
    const QModelIndex current = DBG_Service->currentIndex();
    // The code is read from column 0 through the proxy, because the current row counts sorted
    // rows; the same number in m_list may be another service.
    showService(current.isValid() ? m_sorted->index(current.row(), 0).data().toLongLong() : 0);
}

// Makes a service current in list and form. A search can leave it out of the list; it is then
// shown in the form alone and the list's selection stays as it is.
void TService_F::selectInList(qint64 code)
{
    const int sourceRow = m_list->loadUntil(QStringLiteral("code_service"), code);
    if (sourceRow < 0) {
        showService(code);
        return;
    }
    // loadUntil counts rows of m_list, while the view counts rows of the sorted proxy, so the
    // index has to be mapped.
    const QModelIndex index = m_sorted->mapFromSource(m_list->index(sourceRow, 1));
    DBG_Service->setCurrentIndex(index);
    // Needed as well as the selection: if that row is already current, no signal comes and the
    // form would keep the text as typed and not as stored.
    showService(code);
}

// Turns the form into a ServiceRow. It stops at the first field it cannot read, names it in a
// message and moves the focus there. The row may be partly filled when it returns false, so
// callers must not use it then.
bool TService_F::readDetail(ServiceRow* row)
{
    if (m_state == EditState::Insert) {
        // A code runs from 1 to the largest 32-bit value, 2147483647, so 0 and 2147483648 lie
        // outside the range.
        const auto code = parseWholeNumber(DBE_code_service->text(), 1, std::numeric_limits<qint32>::max());
        if (!code) {
            Prompt::error(QStringLiteral("کد خدمت باید عددی مثبت باشد"));
            DBE_code_service->setFocus();
            return false;
        }
        row->code = *code;
    } else {
        // The code comes from m_current and not from the field, so an update is aimed at the
        // service that was opened.
        row->code = m_current;
    }
    row->name = DBE_name_service->text();
    row->active = DBCB_active->isChecked();
    for (std::size_t i = 0; i < ServiceRow::kMoneyColumns.size(); ++i) {
        const QString column = QLatin1String(ServiceRow::kMoneyColumns[i]);
        QLineEdit* e = m_money.value(column);
        const QString typed = e->text().trimmed();
        // An empty amount counts as a default Money and is no error; other text has to parse. The
        // explicit optional gives both branches of the conditional the same type.
        const auto value = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
        if (!value) {
            Prompt::error(invalidAmountText(column, typed));
            e->setFocus();
            return false;
        }
        row->money[i] = *value;
    }
    row->codeCommuni = DBE_code_communi->text();
    row->barcode = DBE_barcode->text();
    const QString rowId = DBE_row_id->text().trimmed();
    // A null value stands for an empty field and differs from 0, which is a row id like others.
    row->rowId = QVariant();
    if (!rowId.isEmpty()) {
        const auto number =
            parseWholeNumber(rowId, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        if (!number) {
            Prompt::error(QStringLiteral("ردیف باید عدد باشد"));
            DBE_row_id->setFocus();
            return false;
        }
        // The range check above keeps the number within 32 bits, so this conversion loses nothing.
        row->rowId = int(*number);
    }
    return true;
}

// Opens the form on an empty, active service with a proposed code. m_current stays on the service
// shown before, and cancelling leads back to the list's current row. The state is set before the
// focus moves, so the code field can be typed in when the clerk gets there.
void TService_F::BB_AddClick()
{
    if (m_state != EditState::Browse)
        return;
    if (!allowed("ab_add"))
        return;
    PC_Service->setCurrentWidget(TS_Detail);
    ServiceRow row;
    // Remembered so that BB_SaveClick can tell whether the clerk changed the code.
    m_proposedCode = ServiceStore::proposedCode();
    row.code = m_proposedCode;
    row.active = true;
    showRow(row);
    setState(EditState::Insert);
    DBE_code_service->setFocus();
}

// Opens the current service for editing, with the focus on the price since the code is locked. The
// right is asked before the state, so a user without it gets the message even where the command
// would do nothing.
void TService_F::BB_EditClick()
{
    if (!allowed("ab_edit"))
        return;
    if (m_state != EditState::Browse || m_current == 0)
        return;
    PC_Service->setCurrentWidget(TS_Detail);
    setState(EditState::Edit);
    m_money.value(QStringLiteral("price"))->setFocus();
}

void TService_F::BB_DelClick()
{
    if (!allowed("ab_del"))
        return;
    if (m_state != EditState::Browse || m_current == 0)
        return;
    if (!Prompt::ask(QStringLiteral("Delete Person Record ? ")))
        return;
    // An empty text means the service was deleted; otherwise it holds the reason for the refusal,
    // and list and form stay as they are.
    const QString refused = ServiceStore::remove(m_current);
    if (!refused.isEmpty()) {
        Prompt::error(refused);
        return;
    }
    // Read before the refresh, so that the row moving up into the gap is selected. When the last
    // of five rows, row 4, is deleted, four remain and row 3 is selected.
    const int row = DBG_Service->currentIndex().row();
    m_list->refresh();
    if (m_sorted->rowCount() > 0)
        DBG_Service->setCurrentIndex(m_sorted->index(qMin(row, m_sorted->rowCount() - 1), 1));
    else
        showService(0);
    // The same row number can now belong to another service without a change signal, so the form
    // is refreshed directly.
    listRowChanged();
}

// Runs from the button, the menu, F8 and Enter in the last field of the chain. The row is checked
// by readDetail first, and the form stays open when either that or the store refuses it.
void TService_F::BB_SaveClick()
{
    if (m_state == EditState::Browse)
        return;
    ServiceRow row;
    if (!readDetail(&row))
        return;
    // With 120 proposed, leaving 120 passes false and lets the store take a new number, while
    // typing 500 passes true and keeps 500.
    const bool inserting = m_state == EditState::Insert;
    // The proposed code is taken afresh when saving; a code the clerk typed is kept.
    const ServiceStore::SaveResult saved =
        inserting ? ServiceStore::insert(row, row.code != m_proposedCode) : ServiceStore::update(row);
    if (!saved.ok) {
        Prompt::error(saved.message);
        return; // the row stays being edited
    }
    // The state goes back to Browse before the refresh, so listRowChanged follows the new
    // selection again.
    setState(EditState::Browse);
    m_list->refresh();
    // Uses the code the store returned, which for a proposed code may differ from the one in the
    // form.
    selectInList(saved.code);
}

// Drops the typed values by reading the service from the store again. listRowChanged does nothing
// outside Browse, so the state has to change first.
void TService_F::BB_CancelClick()
{
    if (m_state == EditState::Browse)
        return;
    setState(EditState::Browse);
    listRowChanged();
    if (m_state == EditState::Browse && m_current != 0)
        showService(m_current);
}

// Runs on each change of the search text and replaces the list. Selecting the first match fills
// the form through listRowChanged; with no match the form is emptied, so that it does not go on
// showing a service outside the list.
void TService_F::E_Search_ServiceChange()
{
    m_list->setStatement(ServiceStore::search(E_Search_Service->text()));
    if (m_sorted->rowCount() > 0)
        DBG_Service->setCurrentIndex(m_sorted->index(0, 1));
    else
        showService(0);
}

// From here on the order on screen can differ from that of m_list, which is why the other methods
// take rows through m_sorted.
void TService_F::DBG_ServiceTitleClick(int column)
{
    m_sorted->titleClicked(column);
}

void TService_F::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come more than once; restoring again would undo a move or resize made by the
    // user since the first.
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::restore(this, kModule);
    }
}

void TService_F::reject()
{
    // Escape and the close button come here (QDialog::closeEvent rejects): a
    // pending edit is dropped only when the clerk says so.
    if (m_state != EditState::Browse) {
        if (!Prompt::ask(QStringLiteral("تغییرات این خدمت ذخیره نشده است. بدون ذخیره بسته شود؟")))
            return;
        // Brings the form back to Browse before the dialog closes. Returning above, without the
        // base call, is what keeps the dialog open when the clerk says no.
        BB_CancelClick();
    }
    // Stored while the window is still on screen, before the base call hides it.
    WindowPlacement::store(this, kModule);
    QDialog::reject();
}

// The window lives on the stack and exec returns once it is closed. TService_F must therefore not
// get WA_DeleteOnClose, which would delete an object that was not made with new.
void ShowServiceWindow()
{
    TService_F window(QApplication::activeWindow());
    window.exec();
}

void RegisterServiceWindow()
{
    ModuleRegistry::add({QStringLiteral("TService_F"),
                         WindowKind::Modal,
                         [](QWidget* parent) -> QWidget* { return new TService_F(parent); },
                         {},
                         false});
}

} // namespace zz
