/*
 * Runs a taxi desk's trip screen: one trip on a form, a filter panel, commands shared by buttons,
 * menu and keys, and a paged list with a strip of totals. Picking a row in the list reads that
 * trip from TripStore into the form, and formTrip lays the boxes over the loaded row again when a
 * save needs them. m_state (Browse, Insert or Edit) decides what may run: searches, deletes and
 * settling need Browse, while saving and cancelling need an open edit. m_statement and m_condition
 * describe the list on screen, and printing, bulk commands and sums work from them rather than
 * from loaded rows, so they must change together.
 */
#include "TaxiTripPage.h"

#include "TaxiDesk.h"
#include "TripListTitles.h"

#include <EnterChain.h>
#include <ModuleRegistry.h>
#include <MoneyDelegate.h>
#include <NamedWidget.h>
#include <PagedQueryModel.h>
#include <PersianInput.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <Shell.h>
#include <SlotGuard.h>
#include <SmsQueue.h>
#include <TaxiLookups.h>
#include <TemplateFiles.h>
#include <TfrmQSearch.h>
#include <TripReports.h>
#include <TurnQueue.h>
#include <WholeNumber.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace zz {

namespace {

// Shared by the strip under the list and by sumsText, so an amount reads the same in both places.
constexpr QStringView kTotalsPattern = u"###,###,###,####,###,0";

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both have to count.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Inverse of typedCode for readable codes: 0 stands for "no code" and shows as an empty box, 12
// shows as "12".
QString codeText(qint64 code)
{
    return code == 0 ? QString() : QString::number(code);
}

// A typed code: empty is 0; nullopt for text that is not a code.
std::optional<qint64> typedCode(const QLineEdit* box)
{
    const QString t = box->text().trimmed();
    if (t.isEmpty())
        return 0;
    // The upper bound is 2147483647, so a longer run of digits counts as unreadable. Many callers
    // turn nullopt into 0 with value_or(0); SB_SaveClick is the place that tells the two apart and
    // refuses the text.
    return parseWholeNumber(t, 0, std::numeric_limits<qint32>::max());
}

// Refills a name list without losing the choice: the selected code is remembered before clear()
// and looked up again among the new rows. If that code is gone, the blank entry is selected.
void fillCombo(QComboBox* box, const QList<TaxiLookups::CodeName>& rows)
{
    const QVariant keep = box->currentData();
    box->clear();
    // The blank entry carries code 0 and sits at index 0, which is where fillCombo and syncCombo
    // fall back to when a code has no row.
    box->addItem(QString(), qint64(0));
    for (const TaxiLookups::CodeName& row : rows)
        box->addItem(row.name, row.code);
    const int i = box->findData(keep);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A box's text, "0" when it is empty.
QString orZero(const QLineEdit* box)
{
    const QString t = box->text().trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString alreadyFinishedText()
{
    return QStringLiteral(". اين سرويس قبلا") + QLatin1Char('"') + QStringLiteral(" اتمام شده است ");
}

} // namespace

// The build order matters: buildCommands appends its bar to the layout made here, which puts the
// bar between the form and the list, and buildList must have created DBG_Q_Service before it is
// added to that layout.
TaxiTripPage::TaxiTripPage(TaxiDesk& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("TS_List"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    v->addLayout(top);
    auto* form = named<QGroupBox>(QStringLiteral("GB_Service"), this);
    top->addWidget(form, 3);
    auto* filters = named<QGroupBox>(QStringLiteral("GB_Search"), this);
    top->addWidget(filters, 1);
    buildForm(form);
    buildFilters(filters);
    buildCommands();
    buildList();
    v->addWidget(DBG_Q_Service, 1);

    auto* totals = new QHBoxLayout;
    v->addLayout(totals);
    // The table holds the addresses of the label members, so the loop can both create the labels
    // and store them where showTotals and clearTotals find them. Captions are matched by position,
    // so the two arrays must keep the same order.
    const std::pair<QLabel**, const char*> strip[] = {
        {&S_Saghf, "S_Saghf"}, {&S_Bed, "S_Bed"}, {&S_Bes, "S_Bes"}, {&s_sahm, "s_sahm"}};
    const char* const captions[] = {"سرجمع  سقف :", "قابل پرداخت :", "پرداختي :", "سهم آژانس :"};
    for (int i = 0; i < 4; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(captions[i]), this));
        *strip[i].first = named<QLabel>(QLatin1String(strip[i].second), this);
        (*strip[i].first)->setMinimumWidth(120);
        // The amount beside its caption (on its right), digits left to right.
        (*strip[i].first)->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        totals->addWidget(*strip[i].first);
    }
    totals->addStretch(1);
    // Comes after buildList because in Browse it ends in showCurrent, which asks the grid for its
    // current row. The setState that follows locks the boxes until a trip is added or edited.
    reloadLookups();
    setState(EditState::Browse);
}

// Creates the boxes first and places them afterwards, since the grid rows, the code and name pairs
// and the two Enter chains all refer to them through the members.
void TaxiTripPage::buildForm(QWidget* form)
{
    auto* g = new QGridLayout(form);
    auto line = [form](const char* name, int width = 0) {
        auto* e = named<QLineEdit>(QLatin1String(name), form);
        // A width of 0 leaves the box free to grow with its column.
        if (width > 0)
            e->setMaximumWidth(width);
        return e;
    };
    auto combo = [form](const char* name) {
        auto* c = named<QComboBox>(QLatin1String(name), form);
        c->setMinimumWidth(150);
        return c;
    };
    // Makes the small "..." buttons. With NoFocus a click leaves the caret in the box being
    // filled, and with autoDefault off Enter in a dialog does not press the button, so it stays
    // free for the field chains.
    auto searchButton = [this, form](const char* name, const char* hint, const QString& page) {
        auto* b = named<QPushButton>(QLatin1String(name), QStringLiteral("..."), form);
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        if (!page.isEmpty())
            connect(b, &QPushButton::clicked, this, guarded([this, page] { emit showTablesPage(page); }));
        return b;
    };
    DBE_Code_person = line("DBE_Code_person", 90);
    DBLCB_Name_Person = line("DBLCB_Name_Person");
    // Read-only in every state: setState leaves this box out of its list, and the name comes from
    // the typed code, from pickCustomer or from the loaded trip.
    DBLCB_Name_Person->setReadOnly(true);
    DBLCB_Name_Person->setToolTip(QStringLiteral("Page Down: جستجوی مشترک"));
    DBE_Code_driver = line("DBE_Code_driver", 90);
    DBLCB_Name_driver = combo("DBLCB_Name_driver");
    DBE_Code_Machine = line("DBE_Code_Machine", 90);
    DBLCB_Name_Machine = combo("DBLCB_Name_Machine");
    DBE_Code_path = line("DBE_Code_path", 90);
    DBLCB_Name_path = combo("DBLCB_Name_path");
    DBE_Code_Noa_Service = line("DBE_Code_Noa_Service", 90);
    DBLCB_Name_Noa_Service = combo("DBLCB_Name_Noa_Service");
    DBE_Mabda = line("DBE_Mabda");
    DBE_Maghsad = line("DBE_Maghsad");
    DBE_Saghf = line("DBE_Saghf");
    DBE_Bed = line("DBE_Bed");
    DBE_Bes = line("DBE_Bes");
    DBE_darsad = line("DBE_darsad", 60);
    DBE_Sahm = line("DBE_Sahm");
    DBE_Modat = line("DBE_Modat", 60);
    DBE_Tarikh_Out = line("DBE_Tarikh_Out", 100);
    DBE_Time_Out = line("DBE_Time_Out", 60);
    DBE_Tarikh_In = line("DBE_Tarikh_In", 100);
    DBE_Time_In = line("DBE_Time_In", 60);
    DBCB_Anjam = named<QCheckBox>(QStringLiteral("DBCB_Anjam"), QStringLiteral("انجام و برگشت :"), form);
    DBCB_Tasviye = named<QCheckBox>(QStringLiteral("DBCB_Tasviye"), QStringLiteral("تسويه"), form);
    DBCB_Rayegan = named<QCheckBox>(QStringLiteral("DBCB_Rayegan"), QStringLiteral("سرويس رايگان"), form);
    DBM_sharh = named<QPlainTextEdit>(QStringLiteral("DBM_sharh"), form);
    DBM_sharh->setMaximumHeight(50);

    // Leads to the same tables page as SB_Search_Driver, but stands in the caption column in place
    // of a label.
    auto* driverButton =
        named<QPushButton>(QStringLiteral("BB_Driver_Turn"), QStringLiteral("راننده:"), form);
    driverButton->setToolTip(QStringLiteral("انتخاب راننده بر از ليست نوبت "));
    driverButton->setAutoDefault(false);
    driverButton->setFocusPolicy(Qt::NoFocus);
    connect(driverButton, &QPushButton::clicked, this,
            guarded([this] { emit showTablesPage(QStringLiteral("TS_Driver")); }));

    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("مشترك:"), form), r, 0);
    g->addWidget(DBE_Code_person, r, 1);
    g->addWidget(DBLCB_Name_Person, r, 2);
    auto* personButton = named<QPushButton>(QStringLiteral("BB_Person"), QStringLiteral("Person"), form);
    personButton->setToolTip(QStringLiteral("Person"));
    personButton->setAutoDefault(false);
    personButton->setFocusPolicy(Qt::NoFocus);
    connect(personButton, &QPushButton::clicked, this, guarded(this, &TaxiTripPage::BB_PersonClick));
    g->addWidget(personButton, r, 3);
    auto* sms = named<QPushButton>(QStringLiteral("BB_Send_SMS"), QStringLiteral("SMS"), form);
    sms->setAutoDefault(false);
    sms->setFocusPolicy(Qt::NoFocus);
    connect(sms, &QPushButton::clicked, this, guarded(this, &TaxiTripPage::BB_Send_SMSClick));
    g->addWidget(sms, r, 4);
    ++r;
    g->addWidget(driverButton, r, 0);
    g->addWidget(DBE_Code_driver, r, 1);
    g->addWidget(DBLCB_Name_driver, r, 2);
    g->addWidget(searchButton("SB_Search_Driver", "جستجوي راننده از ليست", QStringLiteral("TS_Driver")), r,
                 3);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("ماشين:"), form), r, 0);
    g->addWidget(DBE_Code_Machine, r, 1);
    g->addWidget(DBLCB_Name_Machine, r, 2);
    g->addWidget(searchButton("SB_Search_Machine", "جستجوي ماشين از ليست", QStringLiteral("TS_Machine")), r,
                 3);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("مبدا:"), form), r, 0);
    g->addWidget(DBE_Mabda, r, 1, 1, 2);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("مسير:"), form), r, 0);
    g->addWidget(DBE_Code_path, r, 1);
    g->addWidget(DBLCB_Name_path, r, 2);
    g->addWidget(searchButton("SB_Search_Path", "جستجوي مسير از ليست", QString()), r, 3);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("مقصد:"), form), r, 0);
    g->addWidget(DBE_Maghsad, r, 1, 1, 2);
    ++r;
    L_Noa_Service = new QLabel(QStringLiteral("نوع سرويس:"), form);
    g->addWidget(L_Noa_Service, r, 0);
    g->addWidget(DBE_Code_Noa_Service, r, 1);
    g->addWidget(DBLCB_Name_Noa_Service, r, 2);
    ++r;
    auto* times = new QHBoxLayout;
    // The first element is written as std::pair so that the type of the whole list can be deduced;
    // the others then convert to it.
    for (auto [caption, box] : {std::pair{"رفت", DBE_Tarikh_Out},
                                {"ساعت", DBE_Time_Out},
                                {"برگشت", DBE_Tarikh_In},
                                {"ساعت", DBE_Time_In},
                                {"مدت", DBE_Modat}}) {
        times->addWidget(new QLabel(QString::fromUtf8(caption), form));
        times->addWidget(box);
    }
    g->addLayout(times, r, 0, 1, 5);
    ++r;
    auto* money = new QHBoxLayout;
    for (auto [caption, box] : {std::pair{"سقف", DBE_Saghf},
                                {"قابل پرداخت", DBE_Bed},
                                {"پرداختي", DBE_Bes},
                                {"درصد", DBE_darsad},
                                {"سهم آژانس", DBE_Sahm}}) {
        money->addWidget(new QLabel(QString::fromUtf8(caption), form));
        money->addWidget(box);
    }
    g->addLayout(money, r, 0, 1, 5);
    ++r;
    auto* flags = new QHBoxLayout;
    flags->addWidget(DBCB_Anjam);
    flags->addWidget(DBCB_Tasviye);
    flags->addWidget(DBCB_Rayegan);
    flags->addStretch(1);
    g->addLayout(flags, r, 0, 1, 5);
    ++r;
    L_sharh = new QLabel(QStringLiteral("شرح:"), form);
    g->addWidget(L_sharh, r, 0);
    g->addWidget(DBM_sharh, r, 1, 1, 4);

    // Codes and their name lists follow each other.
    for (auto [code, names] : {std::pair{DBE_Code_driver, DBLCB_Name_driver},
                               {DBE_Code_Machine, DBLCB_Name_Machine},
                               {DBE_Code_path, DBLCB_Name_path},
                               {DBE_Code_Noa_Service, DBLCB_Name_Noa_Service}}) {
        // textEdited fires for typing but not for setText, and activated fires for a user's pick
        // but not for setCurrentIndex. That is why the two directions do not call each other in a
        // loop, and why code that sets a box itself must also call syncCombo.
        connect(code, &QLineEdit::textEdited, this, guarded([this, code, names] { syncCombo(code, names); }));
        connect(names, &QComboBox::activated, this,
                guarded([this, code, names] { comboPicked(names, code); }));
    }
    // Typing looks the name up again at each change, so a half-typed code may show another
    // customer's name or none until it is complete.
    connect(DBE_Code_person, &QLineEdit::textEdited, this, guarded(this, &TaxiTripPage::customerCodeEntered));
    // Must stay after the loop above: slots run in the order they were connected, so comboPicked
    // has already written the picked code into DBE_Code_path when applyRoute reads it.
    connect(DBLCB_Name_path, &QComboBox::activated, this, guarded(this, &TaxiTripPage::applyRoute));
    // editingFinished comes with Enter as well as with leaving the box, so the route is applied
    // either way.
    connect(DBE_Code_path, &QLineEdit::editingFinished, this, guarded(this, &TaxiTripPage::applyRoute));
    // These two boxes react to receiving focus, which QLineEdit has no signal for; eventFilter
    // fills the car from the driver and the default percent there.
    DBE_Code_Machine->installEventFilter(this);
    DBE_darsad->installEventFilter(this);

    // customer code → customer → driver code → driver → car code → car →
    // origin → route code → route → destination (Save); and the amounts:
    // ceiling → payable → paid → percent → share (Save).
    m_placeChain = new EnterChain(this);
    // The two chains are separate: Enter on the destination ends the first one in a save, without
    // passing through the amounts.
    m_placeChain
        ->add({DBE_Code_person, DBLCB_Name_Person, DBE_Code_driver, DBLCB_Name_driver, DBE_Code_Machine,
               DBLCB_Name_Machine, DBE_Mabda, DBE_Code_path, DBLCB_Name_path, DBE_Maghsad})
        .setSave([this] { SB_SaveClick(); });
    // Page Down opens the customer search here, which leaves Enter free to move on to the driver
    // code.
    m_placeChain->lookup(
        DBLCB_Name_Person, [this] { pickCustomer(); }, EnterChain::LookupKeys::PageDownOnly);
    m_moneyChain = new EnterChain(this);
    m_moneyChain->add({DBE_Saghf, DBE_Bed, DBE_Bes, DBE_darsad, DBE_Sahm}).setSave([this] {
        SB_SaveClick();
    });
    // Enter in the fare: the amount paid defaults to it.
    m_moneyChain->jump(DBE_Bed, [this]() -> QWidget* {
        // In Browse the boxes show a stored trip, so Enter must not change them. Text that is no
        // amount is left for readAmounts to report at save, and the focus moves on regardless.
        if (m_state != EditState::Browse) {
            if (const auto fare = Money::parse(DBE_Bed->text()))
                DBE_Bes->setText(fare->floor().toString());
        }
        return DBE_Bes;
    });
    // Enter in the percent: the share.
    m_moneyChain->jump(DBE_darsad, [this]() -> QWidget* {
        // If computeShare refuses the input it shows a message and leaves the old share in place;
        // the focus still goes to DBE_Sahm, where it can be typed.
        if (m_state != EditState::Browse)
            computeShare();
        return DBE_Sahm;
    });
}

// Lays out six text boxes, six check boxes and two buttons from tables of member addresses.
// Nothing is searched while typing: a search starts from the button or from Enter, which
// eventFilter handles.
void TaxiTripPage::buildFilters(QWidget* panel)
{
    auto* g = new QGridLayout(panel);
    const std::tuple<QLineEdit**, const char*, const char*> boxes[] = {
        {&E_Date_From, "E_Date_From", "تاريخ گزارشگيري از :؟"},
        {&E_Date_To, "E_Date_To", "تا تاريخ"},
        {&E_Code_Moshtarek, "E_Code_Moshtarek", "كد مشترك ؟"},
        {&E_Code_Ranande, "E_Code_Ranande", "كد راننده ؟"},
        {&E_Code_Masir, "E_Code_Masir", "كد مسير ؟"},
        {&E_Code_Machine, "E_Code_Machine", "كد ماشين ؟"}};
    int r = 0;
    for (const auto& [box, name, hint] : boxes) {
        *box = named<QLineEdit>(QLatin1String(name), panel);
        (*box)->setToolTip(QString::fromUtf8(hint));
        (*box)->setPlaceholderText(QString::fromUtf8(hint));
        (*box)->installEventFilter(this);
        // The boxes take rows 0 to 5, so r is 6 when the check boxes start.
        g->addWidget(*box, r++, 0, 1, 2);
    }
    const std::tuple<QCheckBox**, const char*, const char*> checks[] = {
        {&CB_Tasviye, "CB_Tasviye", "تسويه شده"}, {&CB_Not_Tasviye, "CB_Not_Tasviye", "تسويه نشده"},
        {&CB_Anjam, "CB_Anjam", "انجام شده"},     {&CB_Not_Anjam, "CB_Not_Anjam", "انجام نشده"},
        {&CB_Rayegan, "CB_Rayegan", "رايگان"},    {&CB_Ghir_Rayegan, "CB_Ghir_Rayegan", "غير رايگان"}};
    int i = 0;
    for (const auto& [box, name, caption] : checks) {
        *box = named<QCheckBox>(QLatin1String(name), QString::fromUtf8(caption), panel);
        // Two check boxes share a row, which puts a choice beside its opposite. With r at 6,
        // CB_Not_Anjam has i = 3 and lands in row 7, column 1.
        g->addWidget(*box, r + i / 2, i % 2);
        ++i;
    }
    // Six check boxes fill three rows, so the buttons go to row 9. More check boxes need a larger
    // step here.
    r += 3;
    auto* search = named<QPushButton>(QStringLiteral("SB_Search_Report"), QStringLiteral("جستجو"), panel);
    search->setToolTip(QStringLiteral("جستجو و گزارش "));
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, guarded(this, &TaxiTripPage::SB_Search_ReportClick));
    auto* all = named<QPushButton>(QStringLiteral("SB_Show_All_Record"), QStringLiteral("همه"), panel);
    all->setToolTip(QStringLiteral("نمايش همه موارد  وارد شده"));
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, guarded(this, &TaxiTripPage::SB_Show_All_RecordClick));
    g->addWidget(search, r, 0);
    g->addWidget(all, r, 1);
}

// One table yields the menu entry, the shortcut and, where a button name is given, the button.
// They share one handler, so a check inside the handler covers every way of starting the command.
void TaxiTripPage::buildCommands()
{
    auto* bar = new QHBoxLayout;
    // The cast relies on the constructor having installed a QVBoxLayout on this page.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
    PM_Service = named<QMenu>(QStringLiteral("PM_Service"), this);
    struct Command
    {
        const char* button; // nullptr: menu only
        const char* hint;
        const char* item;
        const char* itemName;
        // Being plain member pointers, the handlers must take no arguments and return nothing.
        void (TaxiTripPage::*run)();
        QKeySequence key;
    };
    const Command commands[] = {
        {"SB_Add", "اضافه كردن  مورد  (F5)", "اضافه", "N_Add", &TaxiTripPage::SB_AddClick, Qt::Key_F5},
        {"SB_Del", "حذف مورد   (F6)", "حذف", "N_Del", &TaxiTripPage::SB_DelClick, Qt::Key_F6},
        {"SB_Edit", "ويرايش  (F7)", "ويرايش", "N_Edit", &TaxiTripPage::SB_EditClick, Qt::Key_F7},
        {"SB_Save", "ذخيره  (F8)", "ذخيره", "N_Save", &TaxiTripPage::SB_SaveClick, Qt::Key_F8},
        {"SB_Cancel", "لغو (F9)", "لغو", "N_Cancel", &TaxiTripPage::SB_CancelClick, Qt::Key_F9},
        {"SB_Etmam_Service", "اتمام و تاييد سرويس (F10)", "اتمام سرويس", "N_Etmam",
         &TaxiTripPage::SB_Etmam_ServiceClick, Qt::Key_F10},
        {"SB_Tasviye", "تسويه با آژانس  (F2)", "تسويه", "N_Tasviye", &TaxiTripPage::SB_TasviyeClick,
         Qt::Key_F2},
        {nullptr, nullptr, "تسويه همه ركوردها", "N_Tasviye_All", &TaxiTripPage::SettleAllListed,
         QKeySequence(Qt::CTRL | Qt::Key_F2)},
        {nullptr, nullptr, "حذف كلي همه سرويسها در محدوده تاريخ", "N_Del_All", &TaxiTripPage::DeleteAllListed,
         QKeySequence()},
        {"SB_Print", "چاپ ليست  (Alt+P)", "قبض", "N_Ghabz", &TaxiTripPage::PrintReceipt,
         QKeySequence(Qt::ALT | Qt::Key_P)},
        {nullptr, nullptr, "چاپ قبض پيك", "N_Ghabz_Peyk", &TaxiTripPage::PrintReceipt,
         QKeySequence(Qt::CTRL | Qt::Key_P)},
        {nullptr, nullptr, "چاپ سرجمع كاركرد به تفكيك رانندگان", "N_Sum_Driver",
         &TaxiTripPage::ShowDriverSums, QKeySequence()},
        {nullptr, nullptr, "چاپ سرجمع كاركرد به تفكيك تاريخ", "N_Sum_Date", &TaxiTripPage::ShowDateSums,
         QKeySequence()},
    };
    for (const Command& c : commands) {
        QAction* a = PM_Service->addAction(QString::fromUtf8(c.item));
        a->setObjectName(QLatin1String(c.itemName));
        // An empty QKeySequence gives the entry no shortcut, as with the bulk delete, which is
        // reached through the menu.
        a->setShortcut(c.key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With WidgetWithChildrenShortcut a key works while the focus is in a widget owning the
        // action or in one of its children. Adding the action to the page makes the keys work from
        // the form and the filters too.
        addAction(a);
        connect(a, &QAction::triggered, this, guarded(this, c.run));
        if (c.button) {
            auto* b = named<QPushButton>(QLatin1String(c.button), QString::fromUtf8(c.item), this);
            b->setToolTip(QString::fromUtf8(c.hint));
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, guarded(this, c.run));
            bar->addWidget(b);
        }
    }
    auto* printReport = named<QPushButton>(QStringLiteral("SB_Print_List"), QStringLiteral("گزارش"), this);
    printReport->setToolTip(QStringLiteral("چاپ گزارش"));
    printReport->setAutoDefault(false);
    printReport->setFocusPolicy(Qt::NoFocus);
    connect(printReport, &QPushButton::clicked, this, guarded([this] { PrintList(kReportPreview); }));
    bar->addWidget(printReport);
    bar->addStretch(1);

    QMenu* print = PM_Service->addMenu(QStringLiteral("چاپ لیست"));
    QMenu* list = print->addMenu(QStringLiteral("taxitel_service_1"));
    // The last value is the mode handed to PrintList. The 0 of "Target" is no report mode:
    // PrintList opens the template's folder for it, so the two report constants must differ from
    // 0.
    const std::tuple<const char*, const char*, int> prints[] = {{"Show", "N_Print_Show", kReportPreview},
                                                                {"Design", "N_Print_Design", kReportDesign},
                                                                {"Target", "N_Print_Target", 0}};
    for (const auto& [caption, name, mode] : prints) {
        QAction* a = list->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        // The init capture copies the value into the lambda; C++17 does not let a lambda capture a
        // structured binding by its plain name.
        connect(a, &QAction::triggered, this, guarded([this, mode = mode] { PrintList(mode); }));
    }

    QMenu* move = PM_Service->addMenu(QStringLiteral("حرکت"));
    // The last value tells the handler what to do: 0 goes to the first row, 2 to the last, and 1
    // or -1 is added to the current row.
    const std::tuple<const char*, QKeySequence, int> moves[] = {
        {"اولين", QKeySequence(Qt::CTRL | Qt::Key_Home), 0},
        {"بعدي", QKeySequence(Qt::CTRL | Qt::Key_Up), 1},
        {"قبلي", QKeySequence(Qt::CTRL | Qt::Key_Down), -1},
        {"آخرين", QKeySequence(Qt::CTRL | Qt::Key_End), 2}};
    for (const auto& [caption, key, step] : moves) {
        QAction* a = move->addAction(QString::fromUtf8(caption));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, guarded([this, step = step] {
                    if (m_state != EditState::Browse || m_list->rowCount() == 0)
                        return;
                    // With no current row this is -1, so step 1 gives row 0, and step -1 gives -2,
                    // which the clamp below lifts to 0.
                    int row = DBG_Q_Service->currentIndex().row();
                    if (step == 0)
                        row = 0;
                    else if (step == 2) {
                        // The list loads in pages, so the last loaded row need not be the last
                        // trip; the rest is fetched before rowCount is taken.
                        m_list->fetchAll();
                        row = m_list->rowCount() - 1;
                    } else {
                        // On the last loaded row the next page is fetched first. With 50 rows
                        // loaded and row 49 current, 50 >= 50 asks for more, and the step can then
                        // reach row 50.
                        if (step == 1 && row + 1 >= m_list->rowCount() && m_list->canFetchMore())
                            m_list->fetchMore();
                        // The upper bound is at least 0 because an empty list has already
                        // returned; std::clamp is undefined when the bounds are reversed.
                        row = std::clamp(row + step, 0, m_list->rowCount() - 1);
                    }
                    // The index has to come from m_titled, the model the view holds. Changing the
                    // row also loads the trip and updates the caption through currentRowChanged.
                    DBG_Q_Service->setCurrentIndex(m_titled->index(row, 0));
                }));
    }
}

void TaxiTripPage::buildList()
{
    DBG_Q_Service = named<QTableView>(QStringLiteral("DBG_Q_Service"), this);
    m_list = new PagedQueryModel(this);
    m_titled = new TripListTitles(this);
    // The page passes row numbers between m_titled and m_list without mapping them, for instance
    // in currentCode and selectTrip. The titles model must therefore keep the rows of its source
    // in the same order.
    m_titled->setSourceModel(m_list);
    DBG_Q_Service->setModel(m_titled);
    DBG_Q_Service->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Q_Service->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Q_Service->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Q_Service->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    DBG_Q_Service->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column numbers of the statement's result; they have to be changed along with the columns
    // that the trip list selects.
    MoneyDelegate::install(DBG_Q_Service, QList<int>{8, 9, 10, 11});
    connect(DBG_Q_Service, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& pos) {
                PM_Service->popup(DBG_Q_Service->viewport()->mapToGlobal(pos));
            }));
    // Must follow setModel, which gives the view a new selection model; a connection made to an
    // earlier one would not see the row changes.
    connect(DBG_Q_Service->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] {
                showCurrent();
                updateCaption();
            }));
    // A reset can bring a different set of columns, so the surplus ones are hidden again each
    // time. They stay in the model, where code can still read them. As this is connected after
    // setModel, the view has handled the reset before the columns are hidden.
    connect(m_titled, &QAbstractItemModel::modelReset, this, guarded([this] {
                for (int c = TripListTitles::kShownColumns; c < m_titled->columnCount(); ++c)
                    DBG_Q_Service->setColumnHidden(c, true);
            }));
}

// May run while a trip is being edited: fillCombo keeps the choices by code, and the typed boxes
// are not touched.
void TaxiTripPage::reloadLookups()
{
    fillCombo(DBLCB_Name_driver, TaxiLookups::drivers(m_desk.settings));
    fillCombo(DBLCB_Name_Machine, TaxiLookups::cars());
    fillCombo(DBLCB_Name_path, TaxiLookups::routes());
    fillCombo(DBLCB_Name_Noa_Service, TaxiLookups::kinds());
    // Hiding affects the display alone. showTrip still fills the hidden boxes and formTrip still
    // reads them, so saving a trip keeps its stored kind and description.
    const bool kinds = m_desk.settings.showKindService;
    L_Noa_Service->setVisible(kinds);
    DBE_Code_Noa_Service->setVisible(kinds);
    DBLCB_Name_Noa_Service->setVisible(kinds);
    L_sharh->setVisible(m_desk.settings.showSharh);
    DBM_sharh->setVisible(m_desk.settings.showSharh);
    // In Browse the trip is read again, so its names follow the new lists. During an edit this
    // would overwrite what was typed.
    if (m_state == EditState::Browse)
        showCurrent();
}

// ---- the list ------------------------------------------------------------------

void TaxiTripPage::openToday()
{
    setList(TripStore::list(TripStore::day(TripDateNow())), TripStore::day(TripDateNow()));
    // No sums are read for the day's list; the strip is filled by a search.
    clearTotals();
    DBG_Q_Service->setFocus();
}

// Replaces the list and records what it shows. Both arguments must describe the same trips:
// PrintList runs the statement, while settling, deleting and summing use the condition, so a
// mismatch would make a bulk command hit trips that are not on screen.
void TaxiTripPage::setList(const PagedStatement& statement, const TripCondition& condition)
{
    m_statement = statement;
    m_condition = condition;
    m_list->setStatement(statement);
    // Selecting row 0 loads its trip through currentRowChanged. An empty list sends no such
    // signal, so showCurrent is called directly to empty the form.
    if (m_list->rowCount() > 0)
        DBG_Q_Service->setCurrentIndex(m_titled->index(0, 0));
    else
        showCurrent();
    updateCaption();
}

void TaxiTripPage::selectTrip(qint64 code)
{
    // Loads further pages until the code turns up, so a trip far down the list can be selected. A
    // saved trip may fall outside the listed condition, for example with another date; the form
    // then follows whatever row is current.
    const int row = m_list->loadUntil(QStringLiteral("code_service"), code);
    if (row >= 0)
        DBG_Q_Service->setCurrentIndex(m_titled->index(row, 0));
    else
        showCurrent();
}

// Relies on the trip code being in column 0 of the statement. 0 means no current row, and the
// commands take it as nothing to work on.
qint64 TaxiTripPage::currentCode() const
{
    const QModelIndex current = DBG_Q_Service->currentIndex();
    return current.isValid() ? m_list->valueAt(current.row(), 0).toLongLong() : 0;
}

void TaxiTripPage::updateCaption()
{
    const QModelIndex current = DBG_Q_Service->currentIndex();
    // Qt rows count from 0 and the caption from 1, so the top row shows as 1 and 0 means that no
    // row is current.
    emit captionChanged(QStringLiteral(" تعداد سرويسها  :") + QString::number(m_list->totalRows()) +
                        QStringLiteral(" ركورد شماره : ") +
                        QString::number(current.isValid() ? current.row() + 1 : 0));
}

void TaxiTripPage::clearTotals()
{
    for (QLabel* l : {S_Saghf, S_Bed, S_Bes, s_sahm})
        l->clear();
}

// The store sums over the condition, so trips on pages not yet loaded are counted as well.
void TaxiTripPage::showTotals(const TripCondition& condition)
{
    const TripTotals t = TripStore::totals(condition);
    S_Saghf->setText(t.saghf.format(kTotalsPattern));
    S_Bed->setText(t.bed.format(kTotalsPattern));
    S_Bes->setText(t.bes.format(kTotalsPattern));
    s_sahm->setText(t.sahm.format(kTotalsPattern));
}

// Hands over the texts as typed. TripStore::condition checks them and reports a bad date or code
// in its error field.
TripFilter TaxiTripPage::filter() const
{
    TripFilter f;
    f.dateFrom = E_Date_From->text();
    f.dateTo = E_Date_To->text();
    f.customer = E_Code_Moshtarek->text();
    f.driver = E_Code_Ranande->text();
    f.path = E_Code_Masir->text();
    f.machine = E_Code_Machine->text();
    f.settled = CB_Tasviye->isChecked();
    f.notSettled = CB_Not_Tasviye->isChecked();
    f.done = CB_Anjam->isChecked();
    f.notDone = CB_Not_Anjam->isChecked();
    f.free = CB_Rayegan->isChecked();
    f.notFree = CB_Ghir_Rayegan->isChecked();
    return f;
}

void TaxiTripPage::SB_Search_ReportClick()
{
    if (m_state != EditState::Browse)
        return;
    const TripCondition c = TripStore::condition(filter());
    if (!c.error.isEmpty()) {
        // Nothing is listed for a filter that is no date or code.
        m_list->clear();
        // The remembered condition is replaced by one that matches nothing. Otherwise Settle all
        // or Delete all would still act on the previous list while the grid stands empty.
        m_condition = TripCondition{};
        m_condition.where = QStringLiteral(" AND false");
        // Kept in step with the condition, so that printing after a refused filter does not bring
        // back the earlier trips.
        m_statement = TripStore::list(m_condition);
        clearTotals();
        showCurrent();
        Prompt::error(c.error);
        return;
    }
    setList(TripStore::list(c), c);
    // Comes after setList, whose own caption it replaces until the row changes again.
    emit captionChanged(QStringLiteral(" تعداد موارد :  ") + QString::number(m_list->totalRows()));
    showTotals(c);
}

void TaxiTripPage::SB_Show_All_RecordClick()
{
    if (m_state != EditState::Browse)
        return;
    const TripCondition all = TripStore::everything();
    // Uses another statement than the search does, one in entry order, with a condition that
    // covers the whole store for the bulk commands.
    setList(TripStore::listInEntryOrder(all), all);
    emit captionChanged(QStringLiteral(" كل  سرويسهاي موجود در برنامه بترتيب ورود  :  ") +
                        QString::number(m_list->totalRows()));
}

// ---- the form --------------------------------------------------------------------

void TaxiTripPage::setState(EditState state)
{
    // The state is stored before the widgets are switched. Line edits become read-only, so their
    // text can still be selected and copied; combo boxes and check boxes have no such mode and are
    // disabled instead.
    m_state = state;
    const bool editing = state != EditState::Browse;
    for (QLineEdit* e :
         {DBE_Code_person, DBE_Code_driver, DBE_Code_Machine, DBE_Code_path, DBE_Code_Noa_Service, DBE_Mabda,
          DBE_Maghsad, DBE_Saghf, DBE_Bed, DBE_Bes, DBE_darsad, DBE_Sahm, DBE_Modat, DBE_Tarikh_Out,
          DBE_Time_Out, DBE_Tarikh_In, DBE_Time_In})
        e->setReadOnly(!editing);
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBLCB_Name_driver, DBLCB_Name_Machine, DBLCB_Name_path,
                                         DBLCB_Name_Noa_Service, DBCB_Anjam, DBCB_Tasviye, DBCB_Rayegan})
        w->setEnabled(editing);
    DBM_sharh->setReadOnly(!editing);
    // While a trip is open the grid is disabled, so a click cannot move the current row away from
    // the trip on the form.
    DBG_Q_Service->setEnabled(!editing);
    // A wish to requeue the driver ends with the edit. SB_SaveClick therefore copies the flag into
    // its options before it returns to Browse.
    if (!editing)
        m_requeueOnSave = false;
}

void TaxiTripPage::showTrip(const TripRow& t)
{
    // Kept as the base for formTrip: the trip's code and other values without a box of their own
    // survive from here to the save.
    m_trip = t;
    DBE_Code_person->setText(codeText(t.codePerson));
    DBLCB_Name_Person->setText(t.codePerson == 0 ? QString() : PersonNames::name(t.codePerson));
    DBE_Code_driver->setText(codeText(t.codeDriver));
    // setText does not send textEdited, so each name list has to be brought in line by hand after
    // its code.
    syncCombo(DBE_Code_driver, DBLCB_Name_driver);
    DBE_Code_Machine->setText(codeText(t.codeMachine));
    syncCombo(DBE_Code_Machine, DBLCB_Name_Machine);
    DBE_Code_path->setText(codeText(t.codePath));
    syncCombo(DBE_Code_path, DBLCB_Name_path);
    DBE_Code_Noa_Service->setText(codeText(t.codeKindService));
    syncCombo(DBE_Code_Noa_Service, DBLCB_Name_Noa_Service);
    DBE_Mabda->setText(t.mabda);
    DBE_Maghsad->setText(t.maghsad);
    DBE_Saghf->setText(t.saghf.toString());
    DBE_Bed->setText(t.bed.toString());
    DBE_Bes->setText(t.bes.toString());
    DBE_darsad->setText(QString::number(t.darsad));
    DBE_Sahm->setText(t.sahm.toString());
    DBE_Modat->setText(QString::number(t.modat));
    DBE_Tarikh_Out->setText(t.tarikhOut);
    DBE_Time_Out->setText(t.timeOut);
    DBE_Tarikh_In->setText(t.tarikhIn);
    DBE_Time_In->setText(t.timeIn);
    DBCB_Anjam->setChecked(t.anjam);
    DBCB_Tasviye->setChecked(t.tasviye);
    DBCB_Rayegan->setChecked(t.rayegan);
    DBM_sharh->setPlainText(t.sharh);
}

// Loads the current row's trip afresh from the store. It does nothing during an edit, which lets
// refreshes and row signals call it without harm to typed text. With no row, or a trip deleted
// meanwhile, the form is emptied.
void TaxiTripPage::showCurrent()
{
    if (m_state != EditState::Browse)
        return;
    const qint64 code = currentCode();
    const std::optional<TripRow> trip = code == 0 ? std::nullopt : TripStore::read(code);
    showTrip(trip.value_or(TripRow{}));
}

// Reads the three amounts, the percent and the duration into t. The first bad box is reported and
// focused, and t may then be half filled, so the caller has to drop it on false.
bool TaxiTripPage::readAmounts(TripRow& t) const
{
    const std::tuple<QLineEdit*, Money*, const char*> amounts[] = {
        {DBE_Saghf, &t.saghf, "سقف"}, {DBE_Bed, &t.bed, "قابل پرداخت"}, {DBE_Bes, &t.bes, "پرداختي"}};
    for (const auto& [box, value, caption] : amounts) {
        const QString text = box->text().trimmed();
        // An empty box means an amount of zero, while text that cannot be parsed stops the save.
        const auto m = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
        if (!m) {
            Prompt::error(QStringLiteral("مبلغ «%1» در %2 درست نیست").arg(text, QString::fromUtf8(caption)));
            box->setFocus();
            return false;
        }
        *value = *m;
    }
    const auto percent = parseWholeNumber(orZero(DBE_darsad));
    if (!percent || !IsValidPercent(*percent)) {
        // Unreadable text has no number to show, so -1 stands in for it in the message.
        Prompt::error(TripStore::badPercentText(percent.value_or(-1)));
        DBE_darsad->setFocus();
        return false;
    }
    t.darsad = *percent;
    const auto modat = parseWholeNumber(orZero(DBE_Modat), 0, std::numeric_limits<qint32>::max());
    if (!modat) {
        Prompt::error(QStringLiteral("مدت «%1» درست نیست").arg(DBE_Modat->text()));
        DBE_Modat->setFocus();
        return false;
    }
    t.modat = *modat;
    return true;
}

// Starts from the loaded trip and overlays the boxes. Unreadable codes become 0 here without a
// message, and the amounts, percent and duration keep their loaded values until readAmounts
// replaces them; a save needs both of those checks as well.
TripRow TaxiTripPage::formTrip() const
{
    TripRow t = m_trip;
    const std::pair<QLineEdit*, qint64*> codes[] = {{DBE_Code_person, &t.codePerson},
                                                    {DBE_Code_driver, &t.codeDriver},
                                                    {DBE_Code_Machine, &t.codeMachine},
                                                    {DBE_Code_path, &t.codePath},
                                                    {DBE_Code_Noa_Service, &t.codeKindService}};
    for (const auto& [box, value] : codes)
        *value = typedCode(box).value_or(0);
    t.mabda = DBE_Mabda->text().trimmed();
    t.maghsad = DBE_Maghsad->text().trimmed();
    // Dates and times go through PersianInput::digits before they reach the store; the free texts
    // above are just trimmed.
    t.tarikhOut = PersianInput::digits(DBE_Tarikh_Out->text().trimmed());
    t.timeOut = PersianInput::digits(DBE_Time_Out->text().trimmed());
    t.tarikhIn = PersianInput::digits(DBE_Tarikh_In->text().trimmed());
    t.timeIn = PersianInput::digits(DBE_Time_In->text().trimmed());
    t.anjam = DBCB_Anjam->isChecked();
    t.tasviye = DBCB_Tasviye->isChecked();
    t.rayegan = DBCB_Rayegan->isChecked();
    t.sharh = DBM_sharh->toPlainText().trimmed();
    return t;
}

void TaxiTripPage::syncCombo(QLineEdit* code, QComboBox* names)
{
    // A code without a row, or one half typed, selects the blank entry and leaves the typed text
    // alone. If 1 exists and 12 does not, typing 12 shows the name of 1 and then a blank.
    const int i = names->findData(typedCode(code).value_or(0));
    names->setCurrentIndex(i < 0 ? 0 : i);
}

void TaxiTripPage::comboPicked(QComboBox* names, QLineEdit* code)
{
    if (m_state == EditState::Browse)
        return;
    // The blank entry carries 0, which codeText turns into an empty box, so picking it clears the
    // code.
    code->setText(codeText(names->currentData().toLongLong()));
}

// Called by typing and also directly by BB_PersonClick, because a code set by the program sends no
// textEdited.
void TaxiTripPage::customerCodeEntered()
{
    const qint64 code = typedCode(DBE_Code_person).value_or(0);
    DBLCB_Name_Person->setText(code == 0 ? QString() : PersonNames::name(code));
}

void TaxiTripPage::pickCustomer()
{
    if (m_state == EditState::Browse)
        return;
    const QuickSearchResult r = QuickSearchPick(QStringLiteral("name_person"), QStringLiteral("code_person"),
                                                QStringLiteral("person"));
    // A search closed without a choice leaves the customer as it was.
    if (!r.picked())
        return;
    DBE_Code_person->setText(r.ID.trimmed());
    DBLCB_Name_Person->setText(r.Name.trimmed());
}

// Leaving the route of a new trip: destination, fare, ceiling and duration from the route.
void TaxiTripPage::applyRoute()
{
    // Restricted to new trips, because running this for a stored one would replace its amounts
    // with the route's present ones whenever the focus left the route box.
    if (m_state != EditState::Insert)
        return;
    const qint64 code = typedCode(DBE_Code_path).value_or(0);
    if (code == 0)
        return;
    syncCombo(DBE_Code_path, DBLCB_Name_path);
    // An unknown route leaves the boxes untouched, so values typed by hand stay. A known one
    // overwrites all four.
    const auto route = TaxiLookups::route(code);
    if (!route)
        return;
    DBE_Maghsad->setText(route->destination);
    DBE_Bed->setText(route->fare.floor().toString());
    DBE_Saghf->setText(route->ceiling.floor().toString());
    DBE_Modat->setText(QString::number(route->minutes));
}

// Runs when the focus enters the car code. It applies to new trips and only if the desk's settings
// ask for it, and it replaces a car already typed if the driver has one on record.
void TaxiTripPage::fillCarFromDriver()
{
    if (m_state != EditState::Insert || !m_desk.settings.selectMachineDriver)
        return;
    const qint64 driver = typedCode(DBE_Code_driver).value_or(0);
    if (driver <= 0)
        return;
    // A result of 0 means that no car is known for the driver, and the box keeps its content.
    if (const qint64 car = TripStore::carOfDriver(driver)) {
        DBE_Code_Machine->setText(QString::number(car));
        syncCombo(DBE_Code_Machine, DBLCB_Name_Machine);
    }
}

// Works from the boxes and not from m_trip, so it takes a fare just typed. Empty boxes count as 0,
// and the result is written to the form without being stored.
void TaxiTripPage::computeShare()
{
    const auto fare = Money::parse(orZero(DBE_Bed));
    const auto percent = parseWholeNumber(orZero(DBE_darsad));
    if (!fare || !percent || !IsValidPercent(*percent)) {
        Prompt::error(TripStore::badPercentText(percent.value_or(-1)));
        return;
    }
    DBE_Sahm->setText(AgencyShare(*fare, *percent).toString());
}

bool TaxiTripPage::eventFilter(QObject* watched, QEvent* event)
{
    // The focus steps fill boxes but let the event go on, since the widget still needs it to show
    // its caret.
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBE_Code_Machine)
            fillCarFromDriver();
        // An empty, unreadable or zero percent is replaced by the desk's default. With a default
        // of 20, "0" becomes "20" and "15" stays.
        if (watched == DBE_darsad && m_state != EditState::Browse &&
            parseWholeNumber(DBE_darsad->text()).value_or(0) == 0)
            DBE_darsad->setText(QString::number(m_desk.settings.darsad));
        // Entering an empty date filter offers today's date; a date already there is kept.
        if ((watched == E_Date_From || watched == E_Date_To) &&
            static_cast<QLineEdit*>(watched)->text().isEmpty())
            static_cast<QLineEdit*>(watched)->setText(TripDateNow());
    }
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        QLineEdit* const boxes[] = {E_Date_From,    E_Date_To,    E_Code_Moshtarek,
                                    E_Code_Ranande, E_Code_Masir, E_Code_Machine};
        for (int i = 0; i < 6; ++i) {
            if (watched != boxes[i])
                continue;
            // Qt does not support exceptions leaving an event handler, and this call does not pass
            // through guarded(), so errors of the search are shown here.
            try {
                // Enter in an empty box moves to the next, and in a filled one it searches. The
                // last box searches even when empty; because i == 5 is tested first, boxes[i + 1]
                // stays inside the array.
                if (i == 5 || !boxes[i]->text().trimmed().isEmpty())
                    SB_Search_ReportClick();
                else
                    boxes[i + 1]->setFocus();
            } catch (const std::exception& e) {
                showHandlerError(e);
            }
            // The key is used up, so it does not travel on to the parent widgets and start
            // something else.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- commands --------------------------------------------------------------------

void TaxiTripPage::SB_AddClick()
{
    startTrip(true);
}

void TaxiTripPage::addTripForSelectedPerson()
{
    // Tells the user why nothing happens; startTrip would return without a word while another trip
    // is open.
    if (m_state != EditState::Browse) {
        Prompt::info(QStringLiteral("سرویسی در حال ثبت است: نخست آن را ذخیره یا لغو کنید"));
        return;
    }
    startTrip(false);
}

// Opens a blank trip on the form and stores nothing, so cancelling has nothing to undo. With ask
// false the question is skipped, but the right to add is still required.
void TaxiTripPage::startTrip(bool ask)
{
    if (m_state != EditState::Browse)
        return;
    if (!m_desk.rights.add) {
        Prompt::info(QStringLiteral(" شما مجوز اضافه كردن نداريد "));
        return;
    }
    if (ask && !Prompt::ask(QStringLiteral("  سرويس جديد ايجاد شود ؟ ")))
        return;
    // A fresh row has code 0, which is how SB_Etmam_ServiceClick later recognises a trip that is
    // not stored yet.
    TripRow t;
    t.codePerson = session().SelectedPersonCode;
    // Shown only: the head driver is taken when the trip is saved.
    m_proposedDriver = m_desk.settings.selectDriverFromTurnAfterInsert ? TurnQueue::headDriver() : 0;
    // The proposal is also kept in m_proposedDriver. At save, a driver equal to it counts as taken
    // from the queue, and a different one as chosen by hand.
    t.codeDriver = m_proposedDriver;
    t.tarikhOut = TripDateNow();
    t.timeOut = TripTimeNow();
    setState(EditState::Insert);
    showTrip(t);
    DBE_Code_person->setFocus();
}

void TaxiTripPage::SB_EditClick()
{
    // The form already holds the current trip from showCurrent, so editing just unlocks it.
    if (m_state != EditState::Browse || !m_desk.rights.edit || currentCode() == 0)
        return;
    if (!Prompt::ask(QStringLiteral("  سرويس ويرايش شود ؟ ")))
        return;
    setState(EditState::Edit);
    DBE_Code_person->setFocus();
}

void TaxiTripPage::SB_CancelClick()
{
    if (m_state == EditState::Browse)
        return;
    if (!Prompt::ask(QStringLiteral("  آيا تغييرات فوق لغو گردد ؟ ")))
        return;
    // Browse must come first, since showCurrent does nothing during an edit. It then reads the
    // stored trip again and so discards the typed changes.
    setState(EditState::Browse);
    showCurrent();
}

void TaxiTripPage::SB_DelClick()
{
    if (m_state != EditState::Browse)
        return;
    if (!m_desk.rights.del) {
        Prompt::info(QStringLiteral(" شما مجوز حذف نداريد "));
        return;
    }
    if (!Prompt::ask(QStringLiteral("  سرويس حذف شود ؟ ")))
        return;
    const qint64 code = currentCode();
    if (code == 0)
        return;
    // The row is noted before the trip goes, as the refresh may lose the current index.
    const int row = DBG_Q_Service->currentIndex().row();
    TripStore::remove(code);
    m_list->refresh();
    // The selection stays at the same height, or moves to the new last row. With 10 rows and row 9
    // deleted, 9 remain and qMin(9, 8) selects row 8.
    if (m_list->rowCount() > 0)
        DBG_Q_Service->setCurrentIndex(m_titled->index(qMin(row, m_list->rowCount() - 1), 0));
    // Called outright because an emptied list sends no row change that would clear the form.
    showCurrent();
    updateCaption();
}

// Checks the form, asks the queue questions, stores the trip, then reports and reselects it. Each
// refusal before the store call leaves the edit open with the typed text intact.
void TaxiTripPage::SB_SaveClick()
{
    if (m_state == EditState::Browse)
        return;
    if (!Prompt::ask(QStringLiteral("  سرويس ذخيره شود ؟ ")))
        return;
    TripRow t = formTrip();
    // formTrip has already turned unreadable codes into 0, so the boxes are tested again here;
    // otherwise a mistyped driver would be saved as no driver.
    for (QLineEdit* box :
         {DBE_Code_person, DBE_Code_driver, DBE_Code_Machine, DBE_Code_path, DBE_Code_Noa_Service})
        if (!typedCode(box)) {
            Prompt::error(TripStore::badCodeText(box->text().trimmed()));
            box->setFocus();
            return;
        }
    if (!readAmounts(t))
        return;

    // The questions come before the saving transaction.
    const bool isNew = m_state == EditState::Insert;
    TripSaveOptions o;
    // True when a new trip still carries the driver proposed from the queue. If the operator typed
    // another driver, or the queue was empty when the trip was opened, the second branch below
    // applies.
    const bool fromQueue = isNew && m_desk.settings.selectDriverFromTurnAfterInsert &&
                           m_proposedDriver != 0 && t.codeDriver == m_proposedDriver;
    const bool ask = m_desk.settings.alarmTurnDelAdd;
    const QString leaveQueue = QStringLiteral("  آيا راننده از ليست نوبت خارج شود ؟ ");
    if (isNew && m_desk.settings.deleteTurnAfterService) {
        if (fromQueue) {
            // The head is taken at Save even when the queue is empty now: the
            // driver shown may have been sent meanwhile and must not go twice.
            o.takeHeadDriver = !ask || TurnQueue::drivers() == 0 || Prompt::ask(leaveQueue);
            // Taking the head and removing the driver go together: a "no" to the question keeps
            // the proposed driver on the trip and leaves the queue alone.
            o.removeDriverFromQueue = o.takeHeadDriver;
        } else if (t.codeDriver > 0 && TurnQueue::hasDriver(t.codeDriver)) {
            // A driver chosen by hand is asked about only if he stands in the queue.
            o.removeDriverFromQueue = !ask || Prompt::ask(leaveQueue);
        }
    }
    o.removeCustomerFromWaiting = m_desk.settings.selectEntezar;
    // Set by SB_Etmam_ServiceClick, and read here while the edit is still open, because
    // setState(Browse) clears it.
    o.requeueDriver = m_requeueOnSave;

    const TripSaveResult r = TripStore::save(t, o);
    if (!r.ok) {
        Prompt::error(r.message);
        return; // the trip stays on the form
    }
    // Reached after a successful save. From here on showCurrent works again, which the reselection
    // at the end depends on.
    setState(EditState::Browse);
    if (r.queueWasEmpty)
        Prompt::info(QStringLiteral("لیست نوبت خالی است: سرویس بدون راننده ثبت شد"));
    else if (o.takeHeadDriver && r.driver != m_proposedDriver)
        Prompt::info(QStringLiteral("راننده %1 را اپراتور دیگری فرستاد: راننده این سرویس %2 است")
                         .arg(m_proposedDriver)
                         .arg(r.driver));
    if (o.removeCustomerFromWaiting) {
        if (r.customerRemoved)
            Prompt::info(QStringLiteral("  مشترك فوق از ليست انتضار حذف شد  "));
        // The next waiting customer becomes the session's selected person, so the next new trip
        // opens with that customer. A 0 clears the selection when nobody waits.
        session().SelectedPersonCode = r.nextWaiting;
        if (r.nextWaiting == 0)
            Prompt::info(QStringLiteral("  ليست انتظار هم اكنون خالي است "));
    }
    m_list->refresh();
    // A new trip gets its code during the save, so the result's code is used for finding it in the
    // refreshed list.
    selectTrip(r.code);
    updateCaption();
}

// Marks the trip on the form as finished without storing it; the return date, the time and the
// requeue wish take effect with SB_SaveClick. It works on a listed trip and on one being edited,
// and needs both a customer and a driver.
void TaxiTripPage::SB_Etmam_ServiceClick()
{
    const TripRow t = formTrip();
    if (t.codePerson == 0 || t.codeDriver == 0)
        return;
    if (!Prompt::ask(QStringLiteral(" آيا اتمام سرويس مورد تاييد است ؟  ")))
        return;
    if (DBCB_Anjam->isChecked()) {
        Prompt::info(alreadyFinishedText());
        return;
    }
    // A listed trip is opened for editing first, so that the values set below can be saved or
    // cancelled.
    if (m_state == EditState::Browse)
        setState(EditState::Edit);
    DBE_Tarikh_In->setText(TripDateNow());
    DBE_Time_In->setText(TripTimeNow());
    DBCB_Anjam->setChecked(true);
    // The driver goes back to the queue with the trip's save (a trip still
    // being added is not put back); Cancel leaves the queue as it was.
    if (m_desk.settings.addNobatAfterEtmam && t.code != 0 && !TurnQueue::hasDriver(t.codeDriver))
        m_requeueOnSave = !m_desk.settings.alarmTurnDelAdd ||
                          Prompt::ask(QStringLiteral(" آيا راننده به ليست نوبت اضافه شود ؟ "));
    // From the fare, Enter copies it to the amount paid and goes on through the money chain to the
    // save.
    DBE_Bed->setFocus();
}

void TaxiTripPage::SB_TasviyeClick()
{
    const qint64 code = currentCode();
    if (m_state != EditState::Browse || code == 0)
        return;
    if (!Prompt::ask(QStringLiteral(" آيا سهم آژانس اين سرويس تسويه شده است ؟ ")))
        return;
    // False means that the trip was settled before, perhaps from another desk; the list is
    // refreshed in both cases to show the stored state.
    if (!TripStore::settle(code))
        Prompt::info(QStringLiteral("این سرویس پیش از این تسویه شده است"));
    m_list->refresh();
    selectTrip(code);
}

void TaxiTripPage::SettleAllListed()
{
    if (m_state != EditState::Browse)
        return;
    if (!m_desk.rights.admin) {
        Prompt::info(QStringLiteral(" No Permission  "));
        return;
    }
    // Counted by the store from the list's condition, so the question names the unsettled trips on
    // pages not loaded too.
    const qint64 n = TripStore::unsettled(m_condition);
    if (!Prompt::ask(QStringLiteral("  آيا سهم آژانس كليه اين سرويسها تسويه شده است ؟ ") +
                     QStringLiteral("(%1 سرویس تسویه نشده)").arg(n)))
        return;
    if (n == 0)
        return;
    // The number reported at the end is the one returned here, which can differ from the count in
    // the question if trips changed while it was open.
    const qint64 settled = TripStore::settleAll(m_condition);
    // Taken before the refresh, which may drop the current row; the same trip is then selected
    // again by its code.
    const qint64 code = currentCode();
    m_list->refresh();
    selectTrip(code);
    Prompt::info(QStringLiteral("%1 سرویس تسویه شد").arg(settled));
}

void TaxiTripPage::DeleteAllListed()
{
    if (m_state != EditState::Browse)
        return;
    // Needs the admin right on top of the right to delete, unlike SB_DelClick, since it removes
    // every trip matching the list's condition.
    if (!m_desk.rights.del || !m_desk.rights.admin) {
        Prompt::info(QStringLiteral(" شما مجوز حذف نداريد "));
        return;
    }
    const qint64 n = TripStore::count(m_condition);
    if (!Prompt::ask(QStringLiteral("  آيا كليه سرويسها حذف شوند ؟ ") + QStringLiteral("(%1 سرویس)").arg(n)))
        return;
    if (n == 0)
        return;
    const qint64 removed = TripStore::removeAll(m_condition);
    m_list->refresh();
    // Empties the form, which would otherwise go on showing a deleted trip.
    showCurrent();
    updateCaption();
    Prompt::info(QStringLiteral("%1 سرویس حذف شد").arg(removed));
}

void TaxiTripPage::BB_PersonClick()
{
    ShowModuleWindow(QStringLiteral("TPerson_F"));
    if (m_state == EditState::Browse)
        return;
    // During an edit the session's selected person becomes the trip's customer. A code of 0
    // empties the box and the name.
    const qint64 code = session().SelectedPersonCode;
    DBE_Code_person->setText(codeText(code));
    customerCodeEntered();
    DBLCB_Name_Person->setFocus();
}

void TaxiTripPage::BB_Send_SMSClick()
{
    if (!Prompt::ask(QStringLiteral(" ارسال پیامک انجام شود ؟ ")))
        return;
    // Taken from the form, so it also works for a trip not yet saved. An empty or unreadable code
    // gives 0 and ends here with a message.
    const qint64 customer = formTrip().codePerson;
    if (customer == 0) {
        Prompt::info(QStringLiteral("مشترک این سرویس معلوم نیست: پیامکی فرستاده نشد"));
        return;
    }
    const QString message = QStringLiteral(" Your Service ") + TripDateNow() + QLatin1Char(' ') +
                            TripTimeNow() + QLatin1Char(' ') + session().OrgTitle;
    const QString result = QueueTripSms(QString::number(customer), message);
    // Success stays silent. The other results are told apart below: an empty one means that
    // messages are switched off, kSmsNoMobile a customer without a mobile number, and the rest is
    // shown as the error text itself.
    if (result == kSmsQueued)
        return;
    if (result.isEmpty())
        Prompt::info(
            QStringLiteral("پیامک سرویسها در تنظیمات (taxitel_config) خاموش است: پیامکی فرستاده نشد"));
    else if (result == kSmsNoMobile)
        Prompt::error(QStringLiteral("مشترک %1 شماره همراه ندارد: پیامکی فرستاده نشد").arg(customer));
    else
        Prompt::error(QStringLiteral("پیامک در صف ارسال قرار نگرفت: ") + result);
}

void TaxiTripPage::PrintList(int mode)
{
    const QString path = TemplateFiles::path(QLatin1String(TripReports::kTemplateModule),
                                             QLatin1String(TripReports::kListTemplate));
    // Opening the folder comes before the check for the template, so it does not depend on the
    // file being installed.
    if (mode == 0) {
        Shell::openFolder(QFileInfo(path).absolutePath());
        return;
    }
    if (!TemplateFiles::ensureInstalled(path)) {
        Prompt::info(QStringLiteral("File  ") + path + QStringLiteral("  Not Exit !"));
        return;
    }
    // The report gets the list's statement, not the rows in the grid, so it is not limited to the
    // pages loaded so far.
    RunReportFileQuietly(path, mode, TripReports::listData(m_statement));
}

void TaxiTripPage::PrintReceipt()
{
    const qint64 code = currentCode();
    if (m_state != EditState::Browse || code == 0)
        return;
    // Read from the store again, and allowed in Browse only, so a receipt shows saved values and
    // not those of an open edit.
    const std::optional<TripRow> trip = TripStore::read(code);
    if (!trip)
        return;
    const QString path = TemplateFiles::path(QLatin1String(TripReports::kTemplateModule),
                                             QLatin1String(TripReports::kReceiptTemplate));
    if (!TemplateFiles::ensureInstalled(path)) {
        Prompt::info(QStringLiteral("File  ") + path + QStringLiteral("  Not Exit !"));
        return;
    }
    RunReportFileQuietly(path, kReportPreview, TripReports::receiptData(*trip, TripReports::namesOf(*trip)));
}

namespace {

// Builds one line for each driver or date under the title. With no sums the text is just the
// title.
QString sumsText(const QString& title, const QList<TripStore::TripSums>& sums)
{
    QString text = title + QLatin1Char('\n');
    for (const TripStore::TripSums& s : sums)
        text += QStringLiteral("%1: %2 سرویس، سقف %3، قابل پرداخت %4، پرداختی %5، سهم آژانس %6\n")
                    .arg(s.key.trimmed())
                    .arg(s.trips)
                    .arg(s.totals.saghf.format(kTotalsPattern), s.totals.bed.format(kTotalsPattern),
                         s.totals.bes.format(kTotalsPattern), s.totals.sahm.format(kTotalsPattern));
    return text;
}

} // namespace

void TaxiTripPage::ShowDriverSums()
{
    // Searches first, so the sums follow the filters on screen and not an earlier list. During an
    // edit the search returns at once, and the sums then use the condition already in force.
    SB_Search_ReportClick();
    // Without a statement in the list nothing is shown, so no second message follows a refused
    // filter.
    if (m_list->hasStatement())
        Prompt::info(
            sumsText(QStringLiteral("سرجمع كاركرد به تفكيك رانندگان"), TripStore::sumsByDriver(m_condition)));
}

void TaxiTripPage::ShowDateSums()
{
    // Same path as the driver sums, grouped by date: the search refreshes m_condition before
    // sumsByDate reads it.
    SB_Search_ReportClick();
    if (m_list->hasStatement())
        Prompt::info(
            sumsText(QStringLiteral("سرجمع كاركرد به تفكيك تاريخ"), TripStore::sumsByDate(m_condition)));
}

} // namespace zz
