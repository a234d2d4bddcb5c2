/*
 * Builds the search panel's fields, keeps the chosen service and centre codes, and turns them into
 * searches on the data module. A search takes one snapshot of the fields through input(), has it
 * checked and made into a condition, and uses that same condition for both the rows and the
 * totals. Typing and focus drive two small lookups: a national id typed as a person code is
 * swapped for the code, and workplace text opens a list whose current row is copied back when the
 * list loses focus. The labels are written by refresh(), which runSearch() does not call itself.
 */
#include "ClaimSearchPanel.h"

#include "ClaimChoicePanel.h"
#include "ClaimSlotGuard.h"

#include <ClaimEntryState.h>
#include <NamedWidget.h>
#include <PersianInput.h>
#include <PersonLookups.h>
#include <Prompt.h>
#include <TSup_Ins_DMF.h>

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

namespace zz {

namespace {

// The first row date a search panel proposes.
const QString kFirstSearchDate = QStringLiteral("1396/04/01");

// Makes one search field whose object name equals the member it is stored in. An empty hint leaves
// the tooltip unset, as for E_Date_F, which has only its placeholder.
QLineEdit* field(QWidget* parent, const char* name, const QString& placeholder, const QString& hint = {})
{
    auto* e = named<QLineEdit>(QLatin1String(name), parent);
    e->setPlaceholderText(placeholder);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

// Formats a total with the shared display pattern, so the three sums in the panel look alike.
QString moneyLabel(const Money& m)
{
    return m.format(Money::kDisplayPattern);
}

} // namespace

// Creates the widgets first, then lays them out, connects them and installs the event filters,
// because the later steps use the member pointers set by the earlier ones. The data module is used
// by the closing refresh(), so it must exist before the panel does.
ClaimSearchPanel::ClaimSearchPanel(TSup_Ins_DMF* dm, QWidget* overlay, QWidget* parent)
    : QFrame(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("Panel5"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);

    E_Date_F = field(this, "E_Date_F", QStringLiteral("تاریخ  نسخه از :"));
    E_Date_T = field(this, "E_Date_T", QStringLiteral(" تاریخ نسخه تا"));
    E_id_sup_ins_hdr_F =
        field(this, "E_id_sup_ins_hdr_F", QStringLiteral("تاریخ ثبت از:"), QStringLiteral("تاریخ ثبت از:"));
    E_id_sup_ins_hdr_T =
        field(this, "E_id_sup_ins_hdr_T", QStringLiteral("تاریخ ثبت تا:"), QStringLiteral("تاریخ ثبت تا :"));
    E_Num_Doc_F = field(this, "E_Num_Doc_F", QStringLiteral("سند از :"), QStringLiteral("سند از "));
    E_Num_Doc_T = field(this, "E_Num_Doc_T", QStringLiteral(" سند تا :"), QStringLiteral("سند تا"));
    E_Code_Person = field(this, "E_Code_Person", QStringLiteral("کد شخص"), QStringLiteral("کد شخص"));
    E_Search_St_Person_2 = field(this, "E_Search_St_Person_2", QStringLiteral("کد ملی/نام ونام خانوادگی"));
    E_Code_Type = field(this, "E_Code_Type", QStringLiteral("کد نوع سند"), QStringLiteral("کد نوع سند ؟"));
    E_Code_Location =
        field(this, "E_Code_Location", QStringLiteral("کد محل خدمت"), QStringLiteral(" محل خدمت"));
    // Ten characters hold a full date in the form of kFirstSearchDate: four for the year, two each
    // for month and day, and two slashes.
    for (QLineEdit* e : {E_Date_F, E_Date_T, E_id_sup_ins_hdr_F, E_id_sup_ins_hdr_T})
        e->setMaxLength(10);

    btnSrvs = named<QPushButton>(QStringLiteral("btnSrvs"), QStringLiteral("..."), this);
    lstSrvName = named<QListWidget>(QStringLiteral("lstSrvName"), this);
    btnCenter = named<QPushButton>(QStringLiteral("btnCenter"), QStringLiteral("..."), this);
    lstCenterName = named<QListWidget>(QStringLiteral("lstCenterName"), this);
    // The two lists only display the choice made in pnlCondition, so they take no focus and start
    // one line high. Mouse events of an item view arrive at its viewport, so the filter is needed
    // there as well as on the list for a double-click to be noticed.
    for (QListWidget* l : {lstSrvName, lstCenterName}) {
        l->setFixedHeight(22);
        l->setMinimumWidth(140);
        l->setFocusPolicy(Qt::NoFocus);
        l->installEventFilter(this);
        l->viewport()->installEventFilter(this);
    }
    BB_Report = named<QPushButton>(QStringLiteral("BB_Report"), QStringLiteral("جستجو"), this);
    BB_Report->setToolTip(QStringLiteral("جستجو و گزارش مديريتي"));
    btnClearSearch = named<QPushButton>(QStringLiteral("btnClearSearch"), QStringLiteral("پاک کردن"), this);
    btnClearSearch->setToolTip(QStringLiteral("پاک کردن فیلترهای جستجو"));
    BB_SarJame_Gozaresh_Person =
        named<QPushButton>(QStringLiteral("BB_SarJame_Gozaresh_Person"), QStringLiteral("..."), this);
    BB_SarJame_Gozaresh_Person->setToolTip(QStringLiteral("..."));
    CB_SarJame_Gozaresh_Person = named<QCheckBox>(QStringLiteral("CB_SarJame_Gozaresh_Person"), this);
    CB_SarJame_Gozaresh_Person->setText(QStringLiteral("مشاهده سرجمع  بعد از انتخاب شخص در ثبت"));
    CB_SarJame_Gozaresh_Person->setToolTip(QStringLiteral("مشاهده سرجمع  بعد از انتخاب شخص در ثبت"));
    DBT_s_m_damge = named<QLabel>(QStringLiteral("DBT_s_m_damge"), this);
    DBT_s_m_damge->setToolTip(QStringLiteral("خسارت"));
    DBT_s_m_price = named<QLabel>(QStringLiteral("DBT_s_m_price"), this);
    DBT_s_m_price->setToolTip(QStringLiteral("تعرفه"));
    DBT_s_m_price->hide();
    DBT_s_m_repare = named<QLabel>(QStringLiteral("DBT_s_m_repare"), this);
    DBT_s_m_repare->setToolTip(QStringLiteral("غرامت"));
    Label_Sub_Ins_Itm_Record_Count = named<QLabel>(QStringLiteral("Label_Sub_Ins_Itm_Record_Count"), this);
    Label_Sub_Ins_Itm_Record_Count->setToolTip(QStringLiteral("تعداد قلمهای سند"));
    E_Code_Service = named<QLineEdit>(QStringLiteral("E_Code_Service"), this);
    E_Code_Center = named<QLineEdit>(QStringLiteral("E_Code_Center"), this);
    E_Code_Group = named<QLineEdit>(QStringLiteral("E_Code_Group"), this);
    E_Search_NamePerson = named<QLineEdit>(QStringLiteral("E_Search_NamePerson"), this);
    // These four stay out of the layout as well, so they must be hidden or they would be drawn at
    // the panel's top left corner.
    for (QLineEdit* e : {E_Code_Service, E_Code_Center, E_Code_Group, E_Search_NamePerson})
        e->hide();

    // Row 0 takes the eight fields in columns 0 to 7, which leaves c at 8: the search button goes
    // to column 8 and the clear button to column 9. A field added to this loop moves both buttons
    // along.
    int c = 0;
    for (QWidget* w : {static_cast<QWidget*>(E_Date_F), static_cast<QWidget*>(E_Date_T),
                       static_cast<QWidget*>(E_id_sup_ins_hdr_F), static_cast<QWidget*>(E_id_sup_ins_hdr_T),
                       static_cast<QWidget*>(E_Num_Doc_F), static_cast<QWidget*>(E_Num_Doc_T),
                       static_cast<QWidget*>(E_Code_Type), static_cast<QWidget*>(E_Code_Location)})
        grid->addWidget(w, 0, c++);
    grid->addWidget(BB_Report, 0, c);
    grid->addWidget(btnClearSearch, 0, c + 1);
    // Row 1 counts its columns afresh and ends with the centre list in column 8. The spans of row
    // 2 are fixed numbers fitted to these nine columns, so inserting a widget here means checking
    // them too.
    c = 0;
    grid->addWidget(E_Search_St_Person_2, 1, c++);
    grid->addWidget(E_Code_Person, 1, c++);
    grid->addWidget(BB_SarJame_Gozaresh_Person, 1, c++);
    grid->addWidget(new QLabel(QStringLiteral("سرویس"), this), 1, c++);
    grid->addWidget(btnSrvs, 1, c++);
    grid->addWidget(lstSrvName, 1, c++);
    grid->addWidget(new QLabel(QStringLiteral("مراکز"), this), 1, c++);
    grid->addWidget(btnCenter, 1, c++);
    grid->addWidget(lstCenterName, 1, c++);
    grid->addWidget(CB_SarJame_Gozaresh_Person, 2, 0, 1, 3);
    grid->addWidget(DBT_s_m_damge, 2, 3, 1, 2);
    grid->addWidget(DBT_s_m_price, 2, 5);
    grid->addWidget(DBT_s_m_repare, 2, 6, 1, 2);
    grid->addWidget(Label_Sub_Ins_Itm_Record_Count, 2, 8);

    // The workplace list and the choice panel are drawn over the page.
    m_locations = new QSqlQueryModel(this);
    // The list is a child of the overlay, not of this panel, so it can be larger than the panel
    // and is not clipped by it. The overlay therefore owns it and must live as long as the panel
    // uses it.
    DBG_S_Name_Location = named<QTableView>(QStringLiteral("DBG_S_Name_Location"), overlay);
    DBG_S_Name_Location->setModel(m_locations);
    DBG_S_Name_Location->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_S_Name_Location->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_S_Name_Location->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_S_Name_Location->verticalHeader()->hide();
    DBG_S_Name_Location->hide();
    pnlCondition = new ClaimChoicePanel(overlay);

    connect(BB_Report, &QPushButton::clicked, this, [this] { runGuarded([this] { runSearch(); }); });
    connect(btnClearSearch, &QPushButton::clicked, this, [this] { runGuarded([this] { clear(); }); });
    connect(BB_SarJame_Gozaresh_Person, &QPushButton::clicked, this, [this] { emit summaryRequested(); });
    connect(btnSrvs, &QPushButton::clicked, this,
            [this] { runGuarded([this] { openChoice(ClaimSearch::ChoiceSource::Services); }); });
    connect(btnCenter, &QPushButton::clicked, this,
            [this] { runGuarded([this] { openChoice(ClaimSearch::ChoiceSource::Centres); }); });
    // A confirmed choice replaces the earlier one instead of adding to it. The codes go to the
    // search and the names to the list, so both must be set together or the panel would show a
    // different choice from the one it searches with.
    connect(pnlCondition, &ClaimChoicePanel::chosen, this,
            [this](ClaimSearch::ChoiceSource source, const QList<int>& ids, const QStringList& names) {
                const bool services = source == ClaimSearch::ChoiceSource::Services;
                (services ? serviceCodes : centerCodes) = ids;
                QListWidget* list = services ? lstSrvName : lstCenterName;
                list->clear();
                list->addItems(names);
            });
    // textEdited fires for the user's typing but not for setText(), so codes written by this class
    // do not start another lookup. The workplace field below relies on the same rule: copying a
    // code into it does not reopen its list.
    connect(E_Code_Person, &QLineEdit::textEdited, this,
            [this] { runGuarded([this] { personCodeEdited(); }); });
    connect(E_Code_Location, &QLineEdit::textEdited, this,
            [this] { runGuarded([this] { locationEdited(); }); });
    // These widgets need focus, double-click or key handling that their own signals do not give;
    // eventFilter() tells them apart by pointer.
    for (QWidget* w : {static_cast<QWidget*>(E_Date_F), static_cast<QWidget*>(E_Date_T),
                       static_cast<QWidget*>(E_id_sup_ins_hdr_F), static_cast<QWidget*>(E_id_sup_ins_hdr_T),
                       static_cast<QWidget*>(E_Code_Person), static_cast<QWidget*>(E_Search_St_Person_2),
                       static_cast<QWidget*>(E_Code_Location), static_cast<QWidget*>(DBG_S_Name_Location)})
        w->installEventFilter(this);
    refresh();
}

// Copies the field texts as typed, without trimming or converting them, so whoever reads the
// result must allow for surrounding blanks. The code lists are copied too, and later changes in
// the panel do not reach the returned value.
ClaimSearchInput ClaimSearchPanel::input() const
{
    ClaimSearchInput in;
    in.dateFrom = E_Date_F->text();
    in.dateTo = E_Date_T->text();
    in.regFrom = E_id_sup_ins_hdr_F->text();
    in.regTo = E_id_sup_ins_hdr_T->text();
    in.numFrom = E_Num_Doc_F->text();
    in.numTo = E_Num_Doc_T->text();
    in.codePerson = E_Code_Person->text();
    in.codeType = E_Code_Type->text();
    in.serviceCodes = serviceCodes;
    in.centerCodes = centerCodes;
    return in;
}

void ClaimSearchPanel::runSearch()
{
    const ClaimSearchInput in = input();
    const ClaimSearchCondition condition = ClaimSearch::BuildRowSearchCondition(in);
    // A refused condition shows its message and stops here, before any query, so the previous
    // results stay as they are.
    if (!condition.ok()) {
        Prompt::info(condition.error);
        return;
    }
    // A document type also starts a header search, before the row search and whatever its outcome.
    // The registration range goes along when at least one end is filled: "1396/04/01" with an
    // empty end passes both texts as typed, while two blank ends pass two empty strings.
    if (!in.codeType.trimmed().isEmpty()) {
        const bool range = !in.regFrom.trimmed().isEmpty() || !in.regTo.trimmed().isEmpty();
        m_dm->SearchHeaders(in.codeType, ClaimSearch::HeaderSearchKind::Type, range ? in.regFrom : QString(),
                            range ? in.regTo : QString());
    }
    // The totals are asked for only after the row search succeeded, and with the same condition,
    // so they describe the rows just found.
    if (m_dm->SearchClaimRows(condition))
        m_dm->SearchClaimSums(condition);
}

// The stored codes have to be emptied along with the two lists; clearing only the lists would
// leave an invisible filter in the next search. The row detail mode of the data module is restored
// as part of the same reset.
void ClaimSearchPanel::clear()
{
    for (QLineEdit* e : {E_Date_F, E_Date_T, E_Code_Service, E_Code_Person, E_Num_Doc_F, E_Num_Doc_T,
                         E_Code_Center, E_id_sup_ins_hdr_F, E_id_sup_ins_hdr_T, E_Code_Type, E_Code_Location,
                         E_Search_St_Person_2, E_Search_NamePerson, E_Code_Group})
        e->clear();
    m_dm->RestoreRowDetailMode();
    serviceCodes.clear();
    centerCodes.clear();
    lstSrvName->clear();
    lstCenterName->clear();
}

// Pulls the three sums and the row count from the data module at the moment of the call. Nothing
// in this class repeats it after construction, so the owner calls it when the data has changed.
void ClaimSearchPanel::refresh()
{
    DBT_s_m_damge->setText(moneyLabel(m_dm->sumDamage()));
    DBT_s_m_price->setText(moneyLabel(m_dm->sumPrice()));
    DBT_s_m_repare->setText(moneyLabel(m_dm->sumRepare()));
    Label_Sub_Ins_Itm_Record_Count->setText(QString::number(m_dm->documentRowCount()));
}

// Fills both person fields from a finished choice. m_filling is raised meanwhile, so that
// personCodeEdited() would return at once and not treat the code as a national id to look up.
void ClaimSearchPanel::takePerson(const QString& code, const QString& nationalId)
{
    m_filling = true;
    E_Search_St_Person_2->setText(nationalId);
    E_Code_Person->setText(code);
    m_filling = false;
}

// Lets the user type a national id where a person code belongs. Up to nine characters count as a
// code and are left alone; from the tenth on the text is looked up. For a match the person's
// description is shown first and the field then receives the code; without one the typed text
// stays.
void ClaimSearchPanel::personCodeEdited()
{
    const QString typed = PersianInput::digits(E_Code_Person->text().trimmed());
    if (m_filling || typed.size() <= 9)
        return;
    const qint64 code = FindPersonCodeByNationalId(typed);
    if (code <= 0)
        return;
    Prompt::info(DescribePersonByNationalId(typed));
    E_Code_Person->setText(QString::number(code));
}

// Reruns the workplace search for each edit and shows the matches over the page. An empty field,
// or one without focus, hides the list instead.
void ClaimSearchPanel::locationEdited()
{
    if (!E_Code_Location->hasFocus() || E_Code_Location->text().trimmed().isEmpty()) {
        DBG_S_Name_Location->hide();
        return;
    }
    ClaimSearch::searchLocations(*m_locations, E_Code_Location->text());
    // The captions are set after the query because a QSqlQueryModel accepts header data only for
    // columns it already has.
    m_locations->setHeaderData(0, Qt::Horizontal, QStringLiteral("کد"));
    m_locations->setHeaderData(1, Qt::Horizontal, QStringLiteral("نام"));
    DBG_S_Name_Location->setGeometry(0, 0, 531, 490);
    DBG_S_Name_Location->show();
    DBG_S_Name_Location->raise();
    // Making the first match current means that entering the list and leaving it again takes that
    // match without any arrow key.
    if (m_locations->rowCount() > 0)
        DBG_S_Name_Location->setCurrentIndex(m_locations->index(0, 1));
}

// Copies the code of the current row into the workplace field. The current cell may be in the name
// column, so the code is read from column 0 of its row. An empty list has no current row, and a
// null or non-numeric code reads as 0; both leave the field untouched.
void ClaimSearchPanel::locationListLeft()
{
    const QModelIndex current = DBG_S_Name_Location->currentIndex();
    if (!current.isValid())
        return;
    const int code = m_locations->record(current.row()).value(0).toInt();
    if (code != 0)
        E_Code_Location->setText(QString::number(code));
}

// Returns without a result; the choice arrives later through the chosen signal connected in the
// constructor.
void ClaimSearchPanel::openChoice(ClaimSearch::ChoiceSource source)
{
    pnlCondition->open(source);
}

// Handles focus, double-clicks and keys of the watched widgets. The work runs inside runGuarded
// because an exception must not escape into Qt's event dispatch, and the lambda reports through
// consumed, as it cannot return from this method itself.
bool ClaimSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    bool consumed = false;
    runGuarded([&] {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn) {
            // Entering an empty date proposes the first search date, or today.
            auto* e = qobject_cast<QLineEdit*>(watched);
            // Only an empty field is filled, so a date already typed survives moving the focus in
            // and out.
            if (e && e->text().isEmpty()) {
                if (e == E_Date_F || e == E_id_sup_ins_hdr_F)
                    e->setText(kFirstSearchDate);
                else if (e == E_Date_T || e == E_id_sup_ins_hdr_T)
                    e->setText(ClaimsToday());
            }
        } else if (type == QEvent::FocusOut && watched == DBG_S_Name_Location) {
            // Every way of leaving the list ends here, by key, mouse or Tab, so this is the single
            // place where the selected code is taken over.
            locationListLeft();
            DBG_S_Name_Location->hide();
        } else if (type == QEvent::MouseButtonDblClick) {
            if (watched == E_Code_Person && !E_Code_Person->text().trimmed().isEmpty())
                emit summaryRequested();
            else if (watched == E_Search_St_Person_2)
                emit personSearchRequested(E_Search_St_Person_2->text());
            else if (watched == lstSrvName || watched == lstCenterName || watched == lstSrvName->viewport() ||
                     watched == lstCenterName->viewport()) {
                QListWidget* list =
                    (watched == lstSrvName || watched == lstSrvName->viewport()) ? lstSrvName : lstCenterName;
                // Toggles between one line and an opened list: a height of 22 becomes 70, and the
                // next double-click brings it back to 22.
                list->setFixedHeight(list->height() <= 22 ? 70 : 22);
            }
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (watched == E_Code_Person && enter && !E_Code_Person->text().trimmed().isEmpty()) {
                emit summaryRequested();
                consumed = true;
            } else if (watched == E_Search_St_Person_2 && enter) {
                // Enter searches only for exactly ten characters after trimming, though the text
                // is sent untrimmed. It is swallowed for other lengths as well. A double-click has
                // no such length rule.
                if (E_Search_St_Person_2->text().trimmed().size() == 10)
                    emit personSearchRequested(E_Search_St_Person_2->text());
                consumed = true;
            } else if (watched == E_Code_Location && enter && DBG_S_Name_Location->isVisible()) {
                // Enter moves into the open list; with the list hidden the key goes on to the
                // field as usual.
                DBG_S_Name_Location->setFocus();
                consumed = true;
            } else if (watched == DBG_S_Name_Location && (enter || key->key() == Qt::Key_Escape)) {
                // Moving the focus back is all that is done here: it triggers the list's FocusOut,
                // which copies the code and hides the list.
                E_Code_Location->setFocus();
                consumed = true;
            }
        }
    });
    // Returning true keeps the key from the watched widget and from any parent that would react to
    // Enter or Escape.
    if (consumed)
        return true;
    return QFrame::eventFilter(watched, event);
}

} // namespace zz
