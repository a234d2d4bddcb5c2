/*
 * Runs the act window around one draft, m_act, from which the form, the item grid and the price
 * boxes are drawn. Items and the chosen person go into the draft at once, while the date and the
 * three codes stay in their boxes until SaveAct calls formToHeader. The dirty flag marks unsaved
 * changes and m_editing opens the controls for typing; together they decide what the commands may
 * do. Code that replaces m_act also has to set the editing state and call showAct, because the
 * item model keeps a pointer to that member and must be told to reload. eventFilter carries the
 * keyboard path from the person search through the service entry line to a new item.
 */
#include "TAct_F.h"

#include "ActItemsModel.h"
#include "LanguagePage.h"
#include "TService_F.h"

#include <ActInvoice.h>
#include <Database.h>
#include <EnterChain.h>
#include <ModuleRegistry.h>
#include <MoneyDelegate.h>
#include <NamedWidget.h>
#include <PagedQueryModel.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <TemplateFiles.h>
#include <WholeNumber.h>
#include <WindowPlacement.h>
#include <WindowTexts.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zz {

namespace {

const QString kModule = QStringLiteral("act");
// The pause after the last keystroke before the person search queries the database; another letter
// within it starts the wait anew.
constexpr int kPersonSearchDelayMs = 150;
// The row limit of both pickers (persons and services), given to their statements and used as the
// page size of their models.
constexpr int kSearchRows = 50;

// One text of the window. ApplyActTexts picks the target from column first, then from the prefix
// of place: column 3 titles the fourth grid column, "TS_List" gets a tab caption, "DBE_sdate" gets
// a hint.
struct Text
{
    int code;
    const char* name;
    const char* description;
    const char* place; // a control (hint), a page (caption), or empty for a grid title
    int column;        // item grid column, -1 for none
};
// The columns of 1160 to 1167 repeat ActItemsModel::Column, from 0 (RowId) to 7 (Description), so
// a change to that enum has to be followed here.
constexpr Text kTexts[] = {
    {1131, "Detail", "Detail Tabsheet Name", "TS_Detail", -1},
    {1132, "List", "List Tabsheet Name", "TS_List", -1},
    {1133, "Tables", "Tables Tabsheet Name", "TS_Tables", -1},
    {1134, "Setting", "Setting Tabsheet Name", "TS_Setting", -1},
    {1135, "Language", "Language Tabsheet Name", "TS_Language", -1},
    {1151, "Number Activity", "Number Num_Avcthdr acthdr Field", "DBE_num_acthdr", -1},
    {1152, "Date Activity", "Date sdate acthdr Field", "DBE_sdate", -1},
    {1153, "Name Person", "Name Person acthdr Field", "DBE_name_person", -1},
    {1154, "Code Insurance ", "Code Insurance acthdr Field", "DBE_code_insur", -1},
    {1155, "Name Insurance ", "Name Insurance acthdr Field", "DBLCB_name_insurance", -1},
    {1156, "Code Expert", "Code Expert acthdr Field", "DBE_code_expert", -1},
    {1157, "Name Expert", "Name Expert acthdr Field", "DBLCB_name_expert", -1},
    {1158, "Code Section", "Code Section acthdr Field", "DBE_code_section", -1},
    {1159, "Name Section", "Name Section acthdr Field", "DBLCB_name_section", -1},
    {1160, "Row_id ", "Row_id  actitm Field", "", 0},
    {1161, "Code", "Code Service  actitm Field", "", 1},
    {1162, "Name", "Name Service  actitm Field", "", 2},
    {1163, "Q In", "Q in Service  actitm Field", "", 3},
    {1164, "Q Out", "Q Out  actitm Field", "", 4},
    {1165, "Cost", "Cost actitm Field", "", 5},
    {1166, "Price", "Price actitm Field", "", 6},
    {1167, "Description", "Description actitm Field", "", 7},
};

// The order is bound to the member pointers in showPricePanel, which walks both lists in step;
// adding or moving a name in one list alone would show amounts under the wrong label. It differs
// from the order of ServiceRow::kMoneyColumns. The names also form the boxes' object names and the
// keys of m_priceFields.
const char* const kPriceFields[] = {"price",      "person",   "insurance",  "insurance1",
                                    "insurance2", "expert",   "technician", "marketer",
                                    "difference", "discount", "debtor"};

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both have to count.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Gives 0 when the text is no whole number from 0 to the largest 32-bit integer, so an empty box
// and an unreadable one both mean "no code".
int codeIn(const QLineEdit* edit)
{
    return int(parseWholeNumber(edit->text(), 0, std::numeric_limits<qint32>::max()).value_or(0));
}

// A code box and its list: typing a code shows its name, picking a name shows its code.
void pairCodeAndList(QObject* owner, QLineEdit* code, QComboBox* list)
{
    // A code the list does not hold gives index -1, which clears the name beside it. textEdited
    // and activated come from the user only, so setting one control from the other does not echo
    // back, and filling the form by code triggers neither handler.
    QObject::connect(code, &QLineEdit::textEdited, owner, guarded([code, list] {
                         const int i = list->findData(codeIn(code));
                         list->setCurrentIndex(i);
                     }));
    QObject::connect(list, &QComboBox::activated, owner, guarded([code, list](int i) {
                         code->setText(i < 0 ? QString() : list->itemData(i).toString());
                     }));
}

// Expects the code in the first selected column and the name in the second. The code is stored as
// an int so that findData, called with an int, matches it.
void fillList(QComboBox* list, const QString& sql)
{
    list->clear();
    QSqlQuery q = Db::exec(sql);
    while (q.next())
        list->addItem(q.value(1).toString(), q.value(0).toInt());
    // A filled combo box selects its first entry by itself; without this line the form would name
    // an insurer or section nobody chose.
    list->setCurrentIndex(-1);
}

// Code 0 stands for "none" and is shown as an empty box, which codeIn reads back as 0. A code
// without an entry in the list keeps its number but shows no name.
void showCode(QLineEdit* code, QComboBox* list, int value)
{
    code->setText(value == 0 ? QString() : QString::number(value));
    list->setCurrentIndex(list->findData(value));
}

// Shared by askToKeepChanges and closeEvent, so both ask in the same words.
QString unsavedQuestion()
{
    return QStringLiteral("تغییرات این صورتحساب ذخیره نشده است. ذخیره شود؟");
}

} // namespace

TAct_F::TAct_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAct_F"));
    setWindowTitle(QStringLiteral("Act"));
    setLayoutDirection(Qt::RightToLeft);
    // The window deletes itself once a close is accepted, and the draft goes with it; closeEvent
    // is therefore the last chance to save.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 640);

    auto* v = new QVBoxLayout(this);
    PC_Act = named<QTabWidget>(QStringLiteral("PC_Act"), this);
    v->addWidget(PC_Act);
    TS_Detail = named<QWidget>(QStringLiteral("TS_Detail"));
    TS_List = named<QWidget>(QStringLiteral("TS_List"));
    PC_Act->addTab(TS_Detail, QStringLiteral("Detail"));
    PC_Act->addTab(TS_List, QStringLiteral("List"));
    PC_Act->addTab(named<QWidget>(QStringLiteral("TS_Tables")), QStringLiteral("Tables"));
    PC_Act->addTab(named<QWidget>(QStringLiteral("TS_Setting")), QStringLiteral("Setting"));
    m_language = new LanguagePage(kModule, QStringLiteral("DBG_act_language"), QStringLiteral("BB_"),
                                  QStringLiteral("_language"), 1);
    m_language->setObjectName(QStringLiteral("TS_Language"));
    PC_Act->addTab(m_language, QStringLiteral("Language"));

    // The order counts: the detail page creates the grid and boxes that ApplyActTexts and
    // fillLookups use, and the list page creates m_acts, which gets its statement below.
    buildDetailPage(TS_Detail);
    buildListPage(TS_List);
    buildMenu();
    ApplyActTexts();
    fillLookups();

    PC_Act->setCurrentWidget(TS_Detail);
    // The window opens on the first act of the list. With an empty list the default draft (id 0)
    // is shown, and EditAct and PrintAct refuse to work on it.
    m_acts->setStatement(ActStore::list());
    if (m_acts->rowCount() > 0)
        openAct(m_acts->record(0).value(QStringLiteral("id_acthdr")).toLongLong());
    else
        showAct();
    setEditing(false);
}

void TAct_F::buildDetailPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* head = new QGridLayout;
    v->addLayout(head);
    auto label = [page](const char* text) { return new QLabel(QString::fromUtf8(text), page); };
    DBE_num_acthdr = named<QLineEdit>(QStringLiteral("DBE_num_acthdr"), page);
    // The person is not typed here either: the box below is read-only in every state, and its text
    // changes through pickPerson or a newly shown draft.
    DBE_num_acthdr->setReadOnly(true); // given at the first Save
    DBE_sdate = named<QLineEdit>(QStringLiteral("DBE_sdate"), page);
    // The mask fixes the layout of four, two and two digits with slashes; whether the date exists
    // is checked in formToHeader.
    DBE_sdate->setInputMask(QStringLiteral("9999/99/99"));
    DBE_name_person = named<QLineEdit>(QStringLiteral("DBE_name_person"), page);
    DBE_name_person->setReadOnly(true);
    E_Search_Person = named<QLineEdit>(QStringLiteral("E_Search_Person"), page);
    E_Search_Person->hide();
    DBE_code_insur = named<QLineEdit>(QStringLiteral("DBE_code_insur"), page);
    DBLCB_name_insurance = named<QComboBox>(QStringLiteral("DBLCB_name_insurance"), page);
    DBE_code_section = named<QLineEdit>(QStringLiteral("DBE_code_section"), page);
    DBLCB_name_section = named<QComboBox>(QStringLiteral("DBLCB_name_section"), page);
    DBE_code_expert = named<QLineEdit>(QStringLiteral("DBE_code_expert"), page);
    DBLCB_name_expert = named<QComboBox>(QStringLiteral("DBLCB_name_expert"), page);
    head->addWidget(label("شماره"), 0, 0);
    head->addWidget(DBE_num_acthdr, 0, 1);
    head->addWidget(label("تاریخ"), 0, 2);
    head->addWidget(DBE_sdate, 0, 3);
    head->addWidget(label("بیمار"), 0, 4);
    head->addWidget(DBE_name_person, 0, 5, 1, 3);
    // Shares the grid cell of DBE_name_person. startPersonSearch and hidePersonSearch swap the
    // two, so one of them has to be hidden whenever the other is shown.
    head->addWidget(E_Search_Person, 0, 5, 1, 3);
    head->addWidget(label("بیمه"), 1, 0);
    head->addWidget(DBE_code_insur, 1, 1);
    head->addWidget(DBLCB_name_insurance, 1, 2, 1, 2);
    head->addWidget(label("بخش"), 1, 4);
    head->addWidget(DBE_code_section, 1, 5);
    head->addWidget(DBLCB_name_section, 1, 6, 1, 2);
    head->addWidget(label("کارشناس"), 2, 0);
    head->addWidget(DBE_code_expert, 2, 1);
    head->addWidget(DBLCB_name_expert, 2, 2, 1, 2);
    pairCodeAndList(this, DBE_code_insur, DBLCB_name_insurance);
    pairCodeAndList(this, DBE_code_section, DBLCB_name_section);
    pairCodeAndList(this, DBE_code_expert, DBLCB_name_expert);
    // A header field typed in is a change to save (or to be asked about on closing).
    for (QLineEdit* e : {DBE_sdate, DBE_code_insur, DBE_code_section, DBE_code_expert})
        connect(e, &QLineEdit::textEdited, this, guarded([this] { m_act.dirty = true; }));
    // Needed beside the connections above: picking a name sets the code box with setText, which
    // does not emit textEdited, so the pick has to mark the draft itself.
    for (QComboBox* c : {DBLCB_name_insurance, DBLCB_name_section, DBLCB_name_expert})
        connect(c, &QComboBox::activated, this, guarded([this] { m_act.dirty = true; }));

    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    struct Command
    {
        const char* name;
        const char* caption;
        const char* hint;
        void (TAct_F::*run)();
    };
    // Save has no pointer here because SaveAct returns bool and does not fit the void member
    // pointer; the loop below connects it through a lambda that drops the result.
    const Command commands[] = {
        {"BB_Add", "Add", "Add F5", &TAct_F::NewAct},
        {"BB_Del", "Del", "Del F6", &TAct_F::DeleteAct},
        {"BB_Edit", "Edit", "Edit F7", &TAct_F::EditAct},
        {"BB_Save", "Save", "Save F8", nullptr},
        {"BB_Print", "Print", "Print Alt+P", &TAct_F::PrintAct},
        {"BB_Remove_Detail", "Del Detail", "Del Detail", &TAct_F::RemoveItem},
    };
    for (const Command& c : commands) {
        auto* b = named<QPushButton>(QLatin1String(c.name), QLatin1String(c.caption), page);
        b->setToolTip(QLatin1String(c.hint));
        b->setAutoDefault(false);
        if (c.run)
            connect(b, &QPushButton::clicked, this, guarded(this, c.run));
        else
            connect(b, &QPushButton::clicked, this, guarded([this] { SaveAct(); }));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    DBG_actitm = named<QTableView>(QStringLiteral("DBG_actitm"), page);
    // The model works on m_act through this pointer for the life of the window. Assigning a new
    // draft to m_act keeps the address valid but changes the rows, hence the reload calls after
    // it.
    m_items = new ActItemsModel(&m_act, this);
    DBG_actitm->setModel(m_items);
    DBG_actitm->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_actitm->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_actitm->horizontalHeader()->setSectionResizeMode(ActItemsModel::NameService, QHeaderView::Stretch);
    DBG_actitm->setColumnHidden(ActItemsModel::Qin, true);
    connect(m_items, &ActItemsModel::itemsChanged, this, guarded([this] { showTotals(); }));
    connect(m_items, &ActItemsModel::refused, this, [](const QString& text) {
        // Shown after the grid's editor has closed.
        QTimer::singleShot(0, guarded([text] { Prompt::error(text); }));
    });
    // The selection model exists only once setModel has run, and another setModel would replace it
    // and leave this connection on the old one.
    connect(DBG_actitm->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { showPricePanel(); }));
    v->addWidget(DBG_actitm, 1);

    // Runs after the grid is in the layout, so the entry line lands beneath it, and before the
    // Enter chain is built, which needs E_Code_Service.
    buildEntryLine(page, v);

    auto* bottom = new QHBoxLayout;
    v->addLayout(bottom);
    bottom->addWidget(label("جمع بدهکار"));
    DBE_debtor_acthdr = named<QLineEdit>(QStringLiteral("DBE_debtor_acthdr"), page);
    DBE_debtor_acthdr->setReadOnly(true);
    DBE_debtor_acthdr->setAlignment(Qt::AlignLeft);
    DBE_debtor_acthdr->setToolTip(QStringLiteral("برای دیدن سهم ها دوبار کلیک کنید"));
    // The filter turns a double click on the total into showing or hiding Panel_Price.
    DBE_debtor_acthdr->installEventFilter(this);
    bottom->addWidget(DBE_debtor_acthdr);
    bottom->addStretch(1);

    Panel_Price = named<QWidget>(QStringLiteral("Panel_Price"), page);
    auto* grid = new QGridLayout(Panel_Price);
    int i = 0;
    // Four label and box pairs to a row. For "expert", i is 5: row 5 / 4 = 1, label in column (5 %
    // 4) * 2 = 2, box in column 3.
    for (const char* field : kPriceFields) {
        auto* e = named<QLineEdit>(QStringLiteral("DBE_") + QLatin1String(field), Panel_Price);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignLeft);
        grid->addWidget(new QLabel(QLatin1String(field), Panel_Price), i / 4, (i % 4) * 2);
        grid->addWidget(e, i / 4, (i % 4) * 2 + 1);
        m_priceFields.insert(QLatin1String(field), e);
        ++i;
    }
    Panel_Price->hide();
    v->addWidget(Panel_Price);

    // Like DBG_Search_Service, this list is in no layout: it floats over the page, and its search
    // method places and raises it at each run.
    DBG_Person_Search = named<QTableView>(QStringLiteral("DBG_Person_Search"), page);
    m_persons = new PagedQueryModel(this);
    m_persons->setPageRows(kSearchRows);
    // The titles of the person list.
    m_persons->setColumnTitles({{QStringLiteral("code_person"), QStringLiteral("کد رایانه ای")},
                                {QStringLiteral("name_person"), QStringLiteral("نام و نام خانوادگی")},
                                {QStringLiteral("father"), QStringLiteral("نام پدر")},
                                {QStringLiteral("mobil"), QStringLiteral("تلفن همراه")},
                                {QStringLiteral("tel"), QStringLiteral("تلفن")},
                                {QStringLiteral("national_id"), QStringLiteral("کد ملی")}});
    DBG_Person_Search->setModel(m_persons);
    DBG_Person_Search->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Person_Search->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Person_Search->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Person_Search->installEventFilter(this);
    DBG_Person_Search->hide();
    connect(DBG_Person_Search, &QTableView::doubleClicked, this, guarded([this] { pickPerson(); }));

    m_personTimer = new QTimer(this);
    // Each edit restarts the single-shot timer, so a quickly typed name causes one query instead
    // of one per letter.
    m_personTimer->setSingleShot(true);
    m_personTimer->setInterval(kPersonSearchDelayMs);
    connect(m_personTimer, &QTimer::timeout, this, guarded([this] { runPersonSearch(); }));
    connect(E_Search_Person, &QLineEdit::textEdited, this, guarded([this] { m_personTimer->start(); }));
    E_Search_Person->installEventFilter(this);
    DBE_name_person->installEventFilter(this);

    // num → date → person → insurer code → insurer list → section code → section list →
    // expert code → expert list → service code.
    m_chain = new EnterChain(this);
    m_chain->add({DBE_sdate, DBE_name_person, DBE_code_insur, DBLCB_name_insurance, DBE_code_section,
                  DBLCB_name_section, DBE_code_expert, DBLCB_name_expert, E_Code_Service});
}

// Builds the row in which an item is entered by code, name or barcode with a quantity. The keys of
// these boxes are handled in eventFilter, and all three ways in end at lookUp and then
// quantityEntered.
void TAct_F::buildEntryLine(QWidget* page, QLayout* into)
{
    auto* line = named<QWidget>(QStringLiteral("Panel_Entry"), page);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    E_Code_Service = named<QLineEdit>(QStringLiteral("E_Code_Service"), line);
    E_Code_Service->setPlaceholderText(QStringLiteral("کد خدمت"));
    E_Name_Service = named<QLineEdit>(QStringLiteral("E_Name_Service"), line);
    E_Name_Service->setPlaceholderText(QStringLiteral("نام خدمت"));
    E_BarCode_Service = named<QLineEdit>(QStringLiteral("E_BarCode_Service"), line);
    E_BarCode_Service->setPlaceholderText(QStringLiteral("بارکد"));
    E_Q_in_out = named<QLineEdit>(QStringLiteral("E_Q_in_out"), line);
    E_Q_in_out->setPlaceholderText(QStringLiteral("تعداد"));
    auto* select = named<QPushButton>(QStringLiteral("BB_Select_Service"), QStringLiteral("..."), line);
    select->setAutoDefault(false);
    h->addWidget(E_Code_Service);
    h->addWidget(E_Name_Service, 2);
    h->addWidget(E_BarCode_Service);
    h->addWidget(E_Q_in_out);
    h->addWidget(select);
    into->addWidget(line);
    for (QLineEdit* e : {E_Code_Service, E_Name_Service, E_BarCode_Service, E_Q_in_out})
        e->installEventFilter(this);
    // A code typed anew is looked up again before an item is added.
    connect(E_Code_Service, &QLineEdit::textEdited, this, guarded([this] { m_lookedUp = ServiceRow(); }));
    // Searches at every edit, without the delay the person search has. lookUp fills this box with
    // setText, which does not emit textEdited, so a found service does not open the list again.
    connect(E_Name_Service, &QLineEdit::textEdited, this, guarded([this] { searchServices(); }));
    // Refilling the lists clears their selection, so fillLookups also writes the header of the
    // draft to the form again.
    connect(select, &QPushButton::clicked, this, guarded([this] {
                ShowServiceWindow();
                fillLookups();
            }));

    // A child of the page and not of the entry line, so that it can lie over the item grid;
    // searchServices converts the coordinates to match.
    DBG_Search_Service = named<QTableView>(QStringLiteral("DBG_Search_Service"), page);
    m_services = new PagedQueryModel(this);
    m_services->setPageRows(kSearchRows);
    DBG_Search_Service->setModel(m_services);
    DBG_Search_Service->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Search_Service->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Search_Service->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Search_Service->installEventFilter(this);
    DBG_Search_Service->hide();
    connect(DBG_Search_Service, &QTableView::doubleClicked, this, guarded([this] { pickService(); }));
}

void TAct_F::buildListPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    DBG__acthdr = named<QTableView>(QStringLiteral("DBG__acthdr"), page);
    m_acts = new PagedQueryModel(this);
    DBG__acthdr->setModel(m_acts);
    DBG__acthdr->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG__acthdr->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG__acthdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shows these two columns of the act list through the money delegate; they are found by column
    // name and not by position.
    MoneyDelegate::install(DBG__acthdr, {QStringLiteral("creditor"), QStringLiteral("debtor")});
    v->addWidget(DBG__acthdr);
    connect(DBG__acthdr, &QTableView::doubleClicked, this, guarded([this](const QModelIndex& index) {
                const qint64 id = m_acts->record(index.row()).value(QStringLiteral("id_acthdr")).toLongLong();
                // Opening another act replaces the draft, so unsaved changes are asked about
                // first. When the user wants to save and the save is refused, the draft and the
                // current page stay as they are.
                if (id == m_act.header.id || askToKeepChanges()) {
                    openAct(id);
                    PC_Act->setCurrentWidget(TS_Detail);
                }
            }));
}

void TAct_F::buildMenu()
{
    auto* menu = named<QMenu>(QStringLiteral("PM_Short_Cut"), QStringLiteral("Shurt Cut..."), this);
    struct Item
    {
        const char* text;
        QKeySequence key;
        std::function<void()> run;
    };
    const Item items[] = {{"Add", QKeySequence(Qt::Key_F5), [this] { NewAct(); }},
                          {"Del", QKeySequence(Qt::Key_F6), [this] { DeleteAct(); }},
                          {"Edit", QKeySequence(Qt::Key_F7), [this] { EditAct(); }},
                          {"Save", QKeySequence(Qt::Key_F8), [this] { SaveAct(); }},
                          {"Print", QKeySequence(Qt::ALT | Qt::Key_P), [this] { PrintAct(); }}};
    for (const Item& item : items) {
        QAction* a = menu->addAction(QLatin1String(item.text));
        a->setObjectName(QStringLiteral("MN_") + QLatin1String(item.text));
        a->setShortcut(item.key);
        // Limits each key to the time the focus is in this window or one of its children, so F5 in
        // one child window does not clash with the same key in another.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // An action that sits only in a popup menu does not react to its key under this shortcut
        // context; adding it to the window makes the shortcuts work while the menu is closed.
        addAction(a);
        connect(a, &QAction::triggered, this, guarded(item.run));
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            guarded([this, menu](const QPoint& pos) { menu->popup(mapToGlobal(pos)); }));
}

// Collects the targets and default texts first and applies them in one go at the end. The pages
// must exist by then: most controls are found by object name, so renaming one means changing its
// place in kTexts too.
void TAct_F::ApplyActTexts()
{
    WindowTexts texts(this, kModule);
    texts.setCodeActivity(kActTextsActivity);
    texts.caption(WindowTexts::kCaptionCode, this)
        .setDefault(WindowTexts::kCaptionCode, QStringLiteral("Act"), QStringLiteral("Form Act Caption"));
    for (const Text& t : kTexts) {
        // The column test has to come first, since grid titles carry an empty place and would
        // otherwise fall through to the hint branch with no control name.
        if (t.column >= 0)
            texts.gridTitle(t.code, DBG_actitm, t.column);
        else if (QLatin1String(t.place).startsWith(QLatin1String("TS_")))
            texts.caption(t.code, QLatin1String(t.place));
        else
            texts.hint(t.code, QLatin1String(t.place));
        // The search box takes the place of the name box while a person is searched, so it gets
        // the same hint.
        if (t.code == 1153)
            texts.hint(t.code, E_Search_Person);
        texts.setDefault(t.code, QLatin1String(t.name), QLatin1String(t.description));
    }
    texts.apply(WindowTexts::AppendMissing);
}

// Fills the insurer, section and expert lists, at the start and again after the service window was
// open. The experts come from the session's shared model, with the code in column 0 and the name
// in column 1.
void TAct_F::fillLookups()
{
    fillList(DBLCB_name_insurance,
             QStringLiteral("SELECT code_insurance, name_insurance FROM insurance WHERE "
                            "active <> 0 ORDER BY name_insurance"));
    fillList(DBLCB_name_section,
             QStringLiteral("SELECT code_section, name_section FROM service_section ORDER BY code_section"));
    DBLCB_name_expert->clear();
    QSqlQueryModel& experts = SessionLookups::instance().expertNames();
    for (int r = 0; r < experts.rowCount(); ++r)
        DBLCB_name_expert->addItem(experts.index(r, 1).data().toString(), experts.index(r, 0).data().toInt());
    DBLCB_name_expert->setCurrentIndex(-1);
    // The refill left the lists without a selection; this sets the codes and names from
    // m_act.header again.
    headerToForm();
}

// Writes to the boxes by code, which emits neither textEdited nor activated, so showing an act
// does not mark it as changed.
void TAct_F::headerToForm()
{
    const ActHeader& h = m_act.header;
    DBE_num_acthdr->setText(h.number == 0 ? QString() : QString::number(h.number));
    DBE_sdate->setText(h.sdate);
    DBE_name_person->setText(h.namePerson);
    showCode(DBE_code_insur, DBLCB_name_insurance, h.codeInsur);
    showCode(DBE_code_section, DBLCB_name_section, h.codeSection);
    showCode(DBE_code_expert, DBLCB_name_expert, h.codeExpert);
}

// The way back from the form to the draft, called by SaveAct. The date is checked before anything
// is written, so a refused date leaves the header untouched, puts the focus on the date box and
// returns false.
bool TAct_F::formToHeader()
{
    ActHeader& h = m_act.header;
    // Digits are normalised first, so a date typed with Persian digits is checked and stored in
    // one form.
    const QString date = PersianInput::digits(DBE_sdate->text());
    if (!isValidPersianDate(date)) {
        Prompt::error(QStringLiteral("تاریخ «%1» درست نیست").arg(DBE_sdate->text()));
        DBE_sdate->setFocus();
        return false;
    }
    // Writes and marks the draft only when the value differs: a code typed over with the same
    // number adds no change of its own.
    auto changed = [this](auto& field, auto value) {
        if (field != value) {
            field = value;
            m_act.dirty = true;
        }
    };
    changed(h.sdate, date);
    changed(h.codeInsur, codeIn(DBE_code_insur));
    changed(h.codeSection, codeIn(DBE_code_section));
    changed(h.codeExpert, codeIn(DBE_code_expert));
    return true;
}

// Redraws everything from m_act: header boxes, item rows, total and price boxes. It reads the
// draft only, so a form edit not yet taken over by formToHeader is overwritten.
void TAct_F::showAct()
{
    headerToForm();
    m_items->reload();
    showTotals();
}

void TAct_F::showTotals()
{
    DBE_debtor_acthdr->setText(m_act.debtorTotal().format());
    showPricePanel();
}

// Shows the amounts of the current item, or empties the boxes when there is none. The row is
// checked against the draft because the grid may have no current row (-1) and the items can be
// replaced or removed between calls.
void TAct_F::showPricePanel()
{
    const int row = DBG_actitm->currentIndex().row();
    const ActItem* item = row >= 0 && row < m_act.items.size() ? &m_act.items.at(row) : nullptr;
    const Money ActItem::*fields[] = {&ActItem::price,      &ActItem::person,     &ActItem::insurance,
                                      &ActItem::insurance1, &ActItem::insurance2, &ActItem::expert,
                                      &ActItem::technician, &ActItem::marketer,   &ActItem::difference,
                                      &ActItem::discount,   &ActItem::debtor};
    int i = 0;
    // The counter advances only while an item is shown; name and member pointer then move
    // together, "price" with the first and "debtor" with the eleventh.
    for (const char* field : kPriceFields)
        m_priceFields.value(QLatin1String(field))->setText(item ? (item->*fields[i++]).format() : QString());
}

// The one switch between reading and editing: it keeps m_editing, the item model, the grid's edit
// triggers and the header controls in step. The service entry line stays enabled in both states,
// which is why quantityEntered checks m_editing itself.
void TAct_F::setEditing(bool on)
{
    m_editing = on;
    m_items->setEditable(on);
    DBG_actitm->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    for (QLineEdit* e : {DBE_sdate, DBE_code_insur, DBE_code_section, DBE_code_expert})
        e->setReadOnly(!on);
    for (QComboBox* c : {DBLCB_name_insurance, DBLCB_name_section, DBLCB_name_expert})
        c->setEnabled(on);
}

// Replaces the draft without asking, so the caller has to deal with unsaved changes first. When
// the store returns no act, an empty draft with id 0 is shown.
void TAct_F::openAct(qint64 id)
{
    const auto read = ActStore::read(id);
    m_act = read ? *read : ActDraft();
    setEditing(false);
    showAct();
}

// True means the caller may replace the draft: nothing was changed, the save went through, or the
// user gave the changes up. False means a wanted save was refused, and the caller must leave the
// draft alone.
bool TAct_F::askToKeepChanges()
{
    if (!m_act.dirty)
        return true;
    if (Prompt::ask(unsavedQuestion()))
        return SaveAct();
    // Clears only the flag; the changed values stay in m_act until the caller puts another draft
    // in its place.
    m_act.dirty = false;
    return true;
}

void TAct_F::NewAct()
{
    if (!askToKeepChanges())
        return;
    m_act = ActStore::newAct(session().TodayDate);
    PC_Act->setCurrentWidget(TS_Detail);
    // Editing has to be on before the focus goes to the person box: eventFilter opens the person
    // search on FocusIn only while m_editing is set.
    setEditing(true);
    showAct();
    DBE_name_person->setFocus();
}

// Needs a stored act (id not 0) that is not being edited yet. The form already shows the draft, so
// no redraw is needed.
void TAct_F::EditAct()
{
    if (m_editing || m_act.header.id == 0)
        return;
    PC_Act->setCurrentWidget(TS_Detail);
    setEditing(true);
}

// Returns true when the act is stored or there was nothing to save because it was not being
// edited, and false when the date or the store refused it. After a refusal the window stays in
// editing with the draft kept, so the user can correct it and save again.
bool TAct_F::SaveAct()
{
    if (!m_editing)
        return true;
    if (!formToHeader())
        return false;
    // Read before the save, since the draft is handed to the store and an id of 0 is what tells a
    // new act. It decides below whether the list is started afresh or just refreshed.
    const bool isNew = m_act.header.id == 0;
    ActStore::SaveResult saved = ActStore::save(m_act);
    if (!saved.ok) {
        Prompt::error(saved.message);
        return false;
    }
    setEditing(false);
    showAct();
    if (isNew)
        m_acts->setStatement(ActStore::list());
    else
        m_acts->refresh();
    return true;
}

// An act that was never stored is dropped from memory after a question; a stored one is removed
// from the database and the first act of the list is shown next. On an empty, unedited draft the
// command does nothing.
void TAct_F::DeleteAct()
{
    if (m_act.header.id == 0) {
        // An act not saved yet: nothing is stored, its draft is dropped.
        if (m_editing && Prompt::ask(QStringLiteral("این صورتحساب ذخیره نشده است. کنار گذاشته شود؟"))) {
            m_act = ActDraft();
            setEditing(false);
            showAct();
        }
        return;
    }
    // Number and row count are those of the draft on screen, so items added or removed since the
    // last save are reflected in the count.
    if (!Prompt::ask(QStringLiteral("صورتحساب شماره %1 با %2 ردیف حذف شود؟")
                         .arg(m_act.header.number)
                         .arg(m_act.items.size())))
        return;
    ActStore::remove(m_act.header.id);
    // The list is fetched again before its first row is read, otherwise record(0) could still be
    // the act just removed.
    m_acts->setStatement(ActStore::list());
    if (m_acts->rowCount() > 0)
        openAct(m_acts->record(0).value(QStringLiteral("id_acthdr")).toLongLong());
    else
        openAct(0);
}

void TAct_F::PrintAct()
{
    // Prints from the draft in memory, so it must hold no unsaved changes; otherwise the paper
    // could differ from the stored act.
    if (m_act.dirty || m_act.header.id == 0) {
        Prompt::info(QStringLiteral("صورتحساب را پیش از چاپ ذخیره کنید"));
        return;
    }
    // The header holds codes only; the names for the invoice are taken from the lists as they are
    // shown.
    const ActInvoice::Names names{DBLCB_name_insurance->currentText(), DBLCB_name_section->currentText(),
                                  DBLCB_name_expert->currentText()};
    RunReportFileQuietly(TemplateFiles::path(QLatin1String(ActInvoice::kTemplateModule),
                                             QLatin1String(ActInvoice::kTemplateName)),
                         kReportPreview, ActInvoice::data(m_act, names));
}

void TAct_F::RemoveItem()
{
    const int row = DBG_actitm->currentIndex().row();
    if (!m_editing || row < 0 || row >= m_act.items.size())
        return;
    // A stored item leaves its id in removedItems, so the deletion is passed on with the next
    // save. An item with id 0 was added since and just disappears from the draft.
    const ActItem removed = m_act.items.takeAt(row);
    if (removed.id != 0)
        m_act.removedItems << removed.id;
    m_act.dirty = true;
    m_items->reload();
    showTotals();
}

void TAct_F::startPersonSearch()
{
    DBE_name_person->hide();
    E_Search_Person->clear();
    E_Search_Person->show();
    E_Search_Person->setFocus();
}

// Called by the timer and directly by Enter. Stopping the timer first keeps a search started with
// Enter from running a second time when the pending wait ends.
void TAct_F::runPersonSearch()
{
    m_personTimer->stop();
    const QString t = E_Search_Person->text().trimmed();
    // The focus may have moved on before the timer fired; without the check the list would pop up
    // over a field the user is already typing in.
    if (t.isEmpty() || !E_Search_Person->hasFocus()) {
        DBG_Person_Search->hide();
        return;
    }
    m_persons->setStatement(ActStore::personSearch(t, kSearchRows));
    DBG_Person_Search->resizeColumnsToContents();
    // Box and list are both children of the detail page, so their coordinates can be used
    // together. With a box bottom of 40 on a page 900 wide, the list starts at (5, 65) and is 890
    // wide.
    const QRect box = E_Search_Person->geometry();
    DBG_Person_Search->setGeometry(5, box.bottom() + 25, TS_Detail->width() - 10, TS_Detail->height() - 100);
    DBG_Person_Search->show();
    DBG_Person_Search->raise();
    // Makes the first hit current, so Enter in the list picks it without an arrow key.
    if (m_persons->rowCount() > 0)
        DBG_Person_Search->setCurrentIndex(m_persons->index(0, 1));
}

// Stops a pending search as well as swapping the boxes back, so the timer has nothing left to run
// after the search was closed.
void TAct_F::hidePersonSearch()
{
    m_personTimer->stop();
    DBG_Person_Search->hide();
    E_Search_Person->hide();
    DBE_name_person->show();
}

// Takes the current row of the person list into the draft; with no current row, or outside
// editing, it only closes the search. The focus goes on to the insurer code because giving it to
// the name box would start the search again.
void TAct_F::pickPerson()
{
    const QModelIndex current = DBG_Person_Search->currentIndex();
    const qint64 code =
        current.isValid() ? m_persons->record(current.row()).value(QStringLiteral("code_person")).toLongLong()
                          : 0;
    hidePersonSearch();
    if (code != 0 && m_editing) {
        m_act.header.codePerson = code;
        m_act.header.namePerson =
            m_persons->record(current.row()).value(QStringLiteral("name_person")).toString().trimmed();
        m_act.dirty = true;
        DBE_name_person->setText(m_act.header.namePerson);
    }
    DBE_code_insur->setFocus();
}

// Finds the service and prepares the entry line for its quantity. On failure m_lookedUp is
// emptied, so an earlier service cannot be added by mistake, and SelectServiceByCode has already
// shown the message. On success the code box holds the plain number of the service.
bool TAct_F::lookUp(const QString& codeText)
{
    const ServiceLookup found = SelectServiceByCode(codeText, 1);
    if (found.code == 0) {
        m_lookedUp = ServiceRow();
        return false;
    }
    m_lookedUp = found.row;
    E_Code_Service->setText(QString::number(found.code));
    E_Name_Service->setText(found.row.name);
    E_BarCode_Service->clear();
    // The quantity is preset to 1 and selected: Enter adds one unit, and typing a digit replaces
    // the 1 instead of extending it.
    E_Q_in_out->setText(QStringLiteral("1"));
    E_Q_in_out->setFocus();
    E_Q_in_out->selectAll();
    return true;
}

// An empty code box sends the user on to the search by name, and no "No Record" message appears.
void TAct_F::serviceCodeEntered()
{
    if (E_Code_Service->text().trimmed().isEmpty()) {
        E_Name_Service->setFocus();
        return;
    }
    lookUp(E_Code_Service->text());
}

void TAct_F::searchServices()
{
    const QString t = E_Name_Service->text().trimmed();
    if (t.isEmpty() || !E_Name_Service->hasFocus()) {
        DBG_Search_Service->hide();
        return;
    }
    m_services->setStatement(ServiceStore::pickerSearch(t, kSearchRows));
    // Leaves the first two columns visible. The hidden ones stay in the model, so pickService can
    // still read the record by field name.
    for (int c = 2; c < m_services->columnCount(); ++c)
        DBG_Search_Service->setColumnHidden(c, true);
    const QRect grid = DBG_actitm->geometry();
    const QWidget* line = E_Name_Service->parentWidget();
    // The name box is placed relative to the entry line and the list relative to the page, so the
    // two x values are added. With a line at x 9, 900 wide, and the box at 100, the list starts at
    // 109 and is 800 wide, ending at 909 with the line.
    const int left = line->x() + E_Name_Service->x();
    // The minimums of 200 and 120 keep the list usable when little room is left: a grid 100 high
    // would leave 70, so 120 is used.
    DBG_Search_Service->setGeometry(left, grid.top() + 30, qMax(200, line->width() - E_Name_Service->x()),
                                    qMax(120, grid.height() - 30));
    DBG_Search_Service->show();
    DBG_Search_Service->raise();
    if (m_services->rowCount() > 0)
        DBG_Search_Service->setCurrentIndex(m_services->index(0, 1));
}

// Goes through lookUp with the code of the row, so a service picked by name is read and shown just
// like one whose code was typed.
void TAct_F::pickService()
{
    const QModelIndex current = DBG_Search_Service->currentIndex();
    DBG_Search_Service->hide();
    const qint64 code =
        current.isValid()
            ? m_services->record(current.row()).value(QStringLiteral("code_service")).toLongLong()
            : 0;
    if (code != 0)
        lookUp(QString::number(code));
    else
        E_Name_Service->setFocus();
}

// Adds the item of the entry line to the draft; nothing reaches the database before SaveAct. A
// wrong quantity is refused before the service is looked up, and whenever no item is added the
// typed text stays in the boxes.
void TAct_F::quantityEntered()
{
    // Items are added to an act being edited only.
    if (!m_editing)
        return;
    const QString codeText = E_Code_Service->text().trimmed();
    if (codeText.isEmpty() || E_Q_in_out->text().trimmed().isEmpty())
        return;
    const auto quantity = ParseQuantity(E_Q_in_out->text());
    if (!quantity) {
        Prompt::error(
            QStringLiteral("مقدار «%1» درست نیست: عددی بزرگتر از صفر بنویسید").arg(E_Q_in_out->text()));
        E_Q_in_out->setFocus();
        E_Q_in_out->selectAll();
        return;
    }
    // The service of the code now in the box, looked up again when it was typed after the last lookup.
    if (m_lookedUp.code == 0 || QString::number(m_lookedUp.code) != PersianInput::digits(codeText)) {
        // lookUp overwrites the quantity box with 1. For a typed 3 the item uses the 3 parsed
        // above, and the box gets its text back.
        const QString quantityText = E_Q_in_out->text();
        if (!lookUp(codeText))
            return;
        E_Q_in_out->setText(quantityText);
    }
    ActItem item;
    // Fills the item from the catalogue row for this quantity, so its shares follow the service as
    // it was last looked up.
    FillItemShares(item, m_lookedUp, *quantity);
    item.rowId = m_act.nextRowId();
    m_act.items << item;
    m_act.dirty = true;
    // The model has to know the new row before an index for it can be made. Selecting the last row
    // then brings the added item into view, and showTotals fills the price boxes from it.
    m_items->reload();
    DBG_actitm->setCurrentIndex(m_items->index(int(m_act.items.size()) - 1, ActItemsModel::NameService));
    showTotals();
    // Emptying the boxes together with m_lookedUp makes the next item start from a new lookup, and
    // the focus returns to the code for rapid entry.
    for (QLineEdit* e : {E_Code_Service, E_Name_Service, E_BarCode_Service, E_Q_in_out})
        e->clear();
    m_lookedUp = ServiceRow();
    E_Code_Service->setFocus();
}

// Handles the keys and the double click of the watched controls. Returning true consumes the
// event; whatever is not handled here falls through to the base class and the control.
bool TAct_F::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == DBE_name_person && m_editing) {
        // Deferred to the next turn of the event loop because startPersonSearch hides the very box
        // that is receiving the focus; the focus change has to finish first.
        QTimer::singleShot(0, this, guarded([this] { startPersonSearch(); }));
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBE_debtor_acthdr) {
        Panel_Price->setVisible(!Panel_Price->isVisible());
        return true;
    }
    // Beyond this test the event is a key press, which the cast below relies on.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = isEnter(key);
    if (watched == E_Search_Person) {
        if (enter) {
            runPersonSearch();
            // With hits, Enter moves into the list, where a second Enter picks. Without hits, or
            // with an empty box, the search closes and the insurer code is next, leaving the
            // person unchanged.
            if (DBG_Person_Search->isVisible() && m_persons->rowCount() > 0) {
                DBG_Person_Search->setFocus();
            } else {
                hidePersonSearch();
                DBE_code_insur->setFocus();
            }
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hidePersonSearch();
            DBE_code_insur->setFocus();
            return true;
        }
    } else if (watched == DBG_Person_Search && (enter || key->key() == Qt::Key_Escape)) {
        if (enter)
            pickPerson();
        else
            hidePersonSearch();
        return true;
    } else if (watched == E_Code_Service && enter) {
        serviceCodeEntered();
        return true;
    } else if (watched == E_Name_Service && enter) {
        if (DBG_Search_Service->isVisible())
            DBG_Search_Service->setFocus();
        // Consumed even when no list is open, so Enter in the name box does nothing else.
        return true;
    } else if (watched == DBG_Search_Service && (enter || key->key() == Qt::Key_Escape)) {
        if (enter) {
            pickService();
        } else {
            DBG_Search_Service->hide();
            E_Name_Service->setFocus();
        }
        return true;
    } else if (watched == E_BarCode_Service && enter) {
        // A scanned barcode: the one service that carries it.
        const qint64 code = ServiceStore::codeOfBarcode(E_BarCode_Service->text());
        // 0 means that no service, or more than one, has the barcode; both cases show the same
        // message and leave the entry line as it is.
        if (code == 0)
            Prompt::info(kServiceNoRecord);
        else
            lookUp(QString::number(code));
        return true;
    } else if (watched == E_Q_in_out && enter) {
        quantityEntered();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Inside an MDI area the position and size belong to the surrounding subwindow and not to this
// widget. Restore and store both go through here, so they work on the same window.
QWidget* TAct_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TAct_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restored at the first show, when the window has been put into its subwindow; the constructor
    // would be too early for placed(). The flag keeps a later hide and show from undoing where the
    // user has moved it.
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::restore(placed(), kModule);
    }
}

// Three outcomes for a changed act: saved and closed, a refused save that keeps the window open,
// or closed without the changes. The placement is stored only when the window really closes.
void TAct_F::closeEvent(QCloseEvent* event)
{
    if (m_act.dirty) {
        if (Prompt::ask(unsavedQuestion())) {
            if (!SaveAct()) {
                event->ignore(); // a refused save keeps the window open
                return;
            }
        }
    }
    WindowPlacement::store(placed(), kModule);
    QWidget::closeEvent(event);
}

// The factory makes a new window at each call, and WA_DeleteOnClose disposes of it again when it
// is closed.
void RegisterActWindow()
{
    ModuleRegistry::add({QStringLiteral("TAct_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TAct_F(parent); },
                         {},
                         false});
}

} // namespace zz
