/*
 * Lets a clerk enter claim documents and their rows: it builds the widgets, writes what is typed
 * into the records of the data module (m_dm) and shows those records again. Data goes round in one
 * direction: an edit signal or a focus event changes the record, the module signals changed, and
 * refresh() copies the records back into the fields while m_loading keeps the edit handlers quiet.
 * The checks and proposals of a field hang on entering and leaving it, in eventFilter, while the
 * Enter chain decides which field comes next. The module names the next field as a Focus value,
 * which focusTarget turns into a widget; from within a focus event that move is put off with a
 * zero timer. The two pop-up lists, for persons and services, take their choice when they lose the
 * focus, once for each time they were filled.
 */
#include "ClaimEntryPage.h"

#include "ClaimDateTyping.h"
#include "ClaimDropDown.h"
#include "ClaimGridModels.h"
#include "ClaimSearchPanel.h"
#include "ClaimSlotGuard.h"

#include <ClaimFieldRules.h>
#include <ClaimTexts.h>
#include <EnterChain.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace zz {

namespace {

const QColor kRowResting(135, 206, 235);    // sky blue: row fields at rest
const QColor kHeaderResting(192, 192, 192); // silver: header and search fields at rest

// Creates a widget owned by its parent, so nothing here needs deleting. The object name is read as
// Latin-1, which suits the plain ASCII names used below; hints are Persian and so come as QString.
template <typename W> W* named(QWidget* parent, const char* name, const QString& hint = {})
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    // Without a hint the tool tip is left unset, as for the grids and the pop-up lists.
    if (!hint.isEmpty())
        w->setToolTip(hint);
    return w;
}

// Base is the palette role Qt draws behind text in entry fields. The palette has to be copied,
// changed and set again, since palette() gives read-only access.
void rest(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// Sets a field's text unless the clerk is typing the same value into it.
void setShown(QLineEdit* e, const QString& text)
{
    // Text the clerk has changed in the focused field stays, even where the record holds something
    // else; setText clears the modified flag and does not emit textEdited, so showing a value is
    // not taken for typing. A handler that wants a computed value shown in a field that may hold
    // the focus must call setModified(false) on it first, as damageLeft does.
    if (e->text() != text && !(e->hasFocus() && e->isModified()))
        e->setText(text);
}

// Shows only the given fields of a grid, in the given order.
void showFields(QTableView* grid, const QStringList& fields,
                const std::function<int(const QString&)>& columnOf)
{
    QHeaderView* header = grid->horizontalHeader();
    const int count = grid->model()->columnCount();
    // Hiding all columns first means that a field missing from the list stays out of sight without
    // being named anywhere.
    for (int c = 0; c < count; ++c)
        header->setSectionHidden(c, true);
    int position = 0;
    for (const QString& field : fields) {
        const int logical = columnOf(field);
        // A field the query does not deliver is skipped without using up a position. With fields
        // A, B and C and no column for B, A lands at 0 and C at 1, leaving no gap.
        if (logical < 0)
            continue;
        header->setSectionHidden(logical, false);
        // moveSection works with visual places, not column numbers, and earlier moves have already
        // shifted the places. The present place is therefore asked for anew before the move.
        header->moveSection(header->visualIndex(logical), position++);
    }
}

QString moneyText(const Money& m)
{
    return m.toString();
}

// The person list: retired persons drawn in red; the picker's columns titled.
class PersonListModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Colours a whole row, since the column of the index plays no part: the work status is looked
    // up by field name in the source record. The row must be mapped first, because row numbers of
    // the proxy and of the query need not agree.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            const auto* list = qobject_cast<const PagedQueryModel*>(sourceModel());
            if (list &&
                list->record(mapToSource(index).row()).value(QStringLiteral("code_work_status")).toInt() ==
                    ClaimPickers::kRetired)
                return QBrush(Qt::red);
        }
        return QSortFilterProxyModel::data(index, role);
    }
    // The source model's header text is the field name of the query, which serves as the key here.
    // A field without an entry in the table is shown under its own name, as the default of value()
    // is the field itself.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Built at the first call and kept, because views ask for headers at each repaint.
        static const QHash<QString, QString> titles{
            {QStringLiteral("national_id"), QStringLiteral("کد ملی")},
            {QStringLiteral("name_person"), QStringLiteral("نام و نام خانوادگی")},
            {QStringLiteral("up_national_id"), QStringLiteral("کد ملی اصلی")},
            {QStringLiteral("name_relation"), QStringLiteral("رابطه")},
            {QStringLiteral("name_location"), QStringLiteral("محل خدمت")},
            {QStringLiteral("mobil"), QStringLiteral("موبایل")},
            {QStringLiteral("active"), QStringLiteral("وضعیت")},
            {QStringLiteral("name_company"), QStringLiteral("نام شرکت")},
        };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = QSortFilterProxyModel::headerData(section, orientation, role).toString();
            return titles.value(field, field);
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

// The order counts. build() makes the widgets and models that the later steps connect to, and the
// typing aids come after the chain, so that their event filters see an event before the chain's.
// The changed signal is connected once the widgets exist, and the closing refresh() shows what the
// module already holds without waiting for a first change.
ClaimEntryPage::ClaimEntryPage(TSup_Ins_DMF* dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TS_List"));
    build();
    m_personSource = E_Search_St_Person;
    buildChain();
    bindEdits();
    buildTypingAids();
    connect(m_dm, &TSup_Ins_DMF::changed, this, [this] { runGuarded([this] { refresh(); }); });
    refresh();
}

// Fills the page from top to bottom: the entry panel, the row grid, the search panel. The pop-up
// lists and the amount preview are children of the page but in no layout, so they float above the
// rest. Models, lookup lists, colours, signals and event filters follow after the widgets they
// need.
void ClaimEntryPage::build()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);

    Panel4 = named<QFrame>(this, "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto* panelRows = new QVBoxLayout(Panel4);
    panelRows->setContentsMargins(4, 4, 4, 4);
    auto* panel = new QHBoxLayout;
    panelRows->addLayout(panel);
    DBG_sup_ins_hdr = named<QTableView>(Panel4, "DBG_sup_ins_hdr");
    DBG_sup_ins_hdr->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_sup_ins_hdr->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_sup_ins_hdr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_sup_ins_hdr->setMinimumWidth(300);
    DBG_sup_ins_hdr->verticalHeader()->hide();
    panel->addWidget(DBG_sup_ins_hdr);

    auto* fields = new QGridLayout;
    panel->addLayout(fields, 1);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, Panel4);
        return l;
    };
    // Header line
    DBLCB_name_type = named<QComboBox>(Panel4, "DBLCB_name_type", QStringLiteral("نوع سند "));
    DBE_code_group =
        named<QLineEdit>(Panel4, "DBE_code_group", QStringLiteral("اسناد گروهی =1  اسناد طرف قرارداد=2"));
    // Lets through none to three ASCII digits. An empty field is valid too; bindEdits stores it as
    // a null group, not as 0.
    DBE_code_group->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), DBE_code_group));
    DBE_num_sup_ins_hdr = named<QLineEdit>(Panel4, "DBE_num_sup_ins_hdr", QStringLiteral("شماره "));
    // The number is normally proposed by the module (numberEntered); a double click on the field
    // lifts the read-only state in eventFilter.
    DBE_num_sup_ins_hdr->setReadOnly(true);
    DBE_sdate_hdr = named<QLineEdit>(Panel4, "DBE_sdate_hdr", QStringLiteral("تاریخ ثبت "));
    DBE_sdate_hdr->setReadOnly(true);
    E_id_sup_ins_hdr = named<QLineEdit>(Panel4, "E_id_sup_ins_hdr");
    int r = 0;
    fields->addWidget(label(QStringLiteral("نوع سند")), r, 0);
    fields->addWidget(DBLCB_name_type, r, 1);
    fields->addWidget(label(QStringLiteral("گروه")), r, 2);
    fields->addWidget(DBE_code_group, r, 3);
    fields->addWidget(label(QStringLiteral("شماره")), r, 4);
    fields->addWidget(DBE_num_sup_ins_hdr, r, 5);
    fields->addWidget(label(QStringLiteral("تاریخ")), r, 6);
    fields->addWidget(DBE_sdate_hdr, r, 7);
    fields->addWidget(E_id_sup_ins_hdr, r, 8);
    ++r;
    // Dates and person
    DBE_TarkhisDate = named<QLineEdit>(Panel4, "DBE_TarkhisDate", QStringLiteral("تاریخ ترخیص"));
    DBE_sdate = named<QLineEdit>(Panel4, "DBE_sdate", QStringLiteral("تاریخ سند یا بستری"));
    E_Search_St_Person =
        named<QLineEdit>(Panel4, "E_Search_St_Person", QStringLiteral("کد ملی بیمه شده اصلی"));
    // Ten characters is also the length at which Enter starts the person search without waiting
    // for the timer, see buildChain.
    E_Search_St_Person->setMaxLength(10);
    DBE_name_person = named<QLineEdit>(Panel4, "DBE_name_person", QStringLiteral("نام بیمه شده اصلی"));
    DBE_name_person->setReadOnly(true);
    DBE_sub_name_person = named<QLineEdit>(Panel4, "DBE_sub_name_person", QStringLiteral("نام تحت تکفل"));
    DBE_sub_name_person->setReadOnly(true);
    fields->addWidget(label(QStringLiteral("ترخیص")), r, 0);
    fields->addWidget(DBE_TarkhisDate, r, 1);
    fields->addWidget(label(QStringLiteral("تاریخ نسخه")), r, 2);
    fields->addWidget(DBE_sdate, r, 3);
    fields->addWidget(label(QStringLiteral("کد ملی")), r, 4);
    fields->addWidget(E_Search_St_Person, r, 5);
    fields->addWidget(DBE_name_person, r, 6);
    fields->addWidget(DBE_sub_name_person, r, 7);
    ++r;
    // Section type and service
    DBE_code_type = named<QLineEdit>(Panel4, "DBE_code_type", QStringLiteral("کد نوع بخش سرویس"));
    DBLCB_name_type_service =
        named<QComboBox>(Panel4, "DBLCB_name_type_service", QStringLiteral("نوع بخش سرویس"));
    DBLCB_name_type_service->setMaxVisibleItems(25);
    E_Search_St_Service =
        named<QLineEdit>(Panel4, "E_Search_St_Service", QStringLiteral("کد خدمت یا سرویس "));
    DBLCB_name_service = named<QLineEdit>(Panel4, "DBLCB_name_service", QStringLiteral("نام  سرویس یا خدمت"));
    DBLCB_name_service->setReadOnly(true);
    fields->addWidget(label(QStringLiteral("نوع بخش")), r, 0);
    fields->addWidget(DBE_code_type, r, 1);
    fields->addWidget(DBLCB_name_type_service, r, 2, 1, 2);
    fields->addWidget(label(QStringLiteral("سرویس")), r, 4);
    fields->addWidget(E_Search_St_Service, r, 5);
    fields->addWidget(DBLCB_name_service, r, 6, 1, 2);
    ++r;
    // Amounts
    DBE_m_damage = named<QLineEdit>(Panel4, "DBE_m_damage", QStringLiteral("مبلغ خسارت"));
    DBE_m_price = named<QLineEdit>(Panel4, "DBE_m_price", QStringLiteral("مبلغ تعرفه"));
    DBE_m_repare = named<QLineEdit>(Panel4, "DBE_m_repare", QStringLiteral("مبلغ غرامت و یا پرداخت"));
    E_Darsad_Repare = named<QLineEdit>(Panel4, "E_Darsad_Repare", QStringLiteral("درصد کسر برای غرامت"));
    for (QLineEdit* e : {DBE_m_damage, DBE_m_price, DBE_m_repare, E_Darsad_Repare})
        e->setAlignment(Qt::AlignLeft);
    fields->addWidget(label(QStringLiteral("خسارت")), r, 0);
    fields->addWidget(DBE_m_damage, r, 1);
    fields->addWidget(label(QStringLiteral("تعرفه")), r, 2);
    fields->addWidget(DBE_m_price, r, 3);
    fields->addWidget(label(QStringLiteral("غرامت")), r, 4);
    fields->addWidget(DBE_m_repare, r, 5);
    fields->addWidget(label(QStringLiteral("درصد کسر")), r, 6);
    fields->addWidget(E_Darsad_Repare, r, 7);
    ++r;
    // Centre, remarks, letter
    DBE_name_location = named<QLineEdit>(Panel4, "DBE_name_location", QStringLiteral("توضیحات"));
    DBE_name_location->setMaxLength(30);
    DBE_code_center = named<QLineEdit>(Panel4, "DBE_code_center", QStringLiteral("کد مرکز"));
    DBLCB_name_center = named<QComboBox>(Panel4, "DBLCB_name_center", QStringLiteral("نام مرکز"));
    DBLCB_name_center->setMaxVisibleItems(25);
    // Thousands of centres: the box is sized by a fixed length, not by
    // measuring every name when it is first shown.
    DBLCB_name_center->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DBLCB_name_center->setMinimumContentsLength(18);
    DBE_num_let = named<QLineEdit>(Panel4, "DBE_num_let", QStringLiteral("شماره نامه"));
    DBE_num_let->setMaxLength(20);
    fields->addWidget(label(QStringLiteral("شرایط")), r, 0);
    fields->addWidget(DBE_name_location, r, 1);
    fields->addWidget(label(QStringLiteral("مرکز")), r, 2);
    fields->addWidget(DBE_code_center, r, 3);
    fields->addWidget(DBLCB_name_center, r, 4, 1, 2);
    fields->addWidget(label(QStringLiteral("شماره نامه")), r, 6);
    fields->addWidget(DBE_num_let, r, 7);
    ++r;
    DBM_description = named<QPlainTextEdit>(Panel4, "DBM_description", QStringLiteral("توضیحات"));
    DBM_description->setMaximumHeight(46);
    DBE_num_doc = named<QLineEdit>(Panel4, "DBE_num_doc", QStringLiteral("شماره سند"));
    // Stays hidden and serves as a store: refresh() and numberEntered() put a number in it, and
    // centreListKey() reads it for a row that has no document number of its own.
    DBE_num_doc->hide();
    fields->addWidget(label(QStringLiteral("توضیحات")), r, 0);
    fields->addWidget(DBM_description, r, 1, 1, 5);
    L_Person_Information = named<QLabel>(Panel4, "L_Person_Information");
    L_Person_Information->setText(QStringLiteral("----"));
    fields->addWidget(L_Person_Information, r, 6, 1, 2);
    ++r;
    // Buttons
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text, const QString& hint) {
        auto* b = named<QPushButton>(Panel4, name, hint);
        b->setText(text);
        // A click on a button leaves the focus where it was. So pressing one does not count as
        // leaving a field, and the checks that run on focus-out are not set off by it.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    BB_Add_Sanad = button("BB_Add_Sanad", QStringLiteral("سند جدید"), QStringLiteral("اضافه سند Alt+F5"));
    BB_Del_sanad = button("BB_Del_sanad", QStringLiteral("حذف سند"), QStringLiteral("حدف سند Alt+F6"));
    BB_Del_sanad->hide();
    BtnHdrEdit = button("BtnHdrEdit", QStringLiteral("ویرایش سند"), QStringLiteral("ویرایش سند "));
    BB_Add = button("BB_Add", QStringLiteral("قلم جدید"), QStringLiteral("اضافه قلم سند F5"));
    BB_Del = button("BB_Del", QStringLiteral("حذف قلم"), QStringLiteral("حدف قلم سند F6"));
    BB_Edit = button("BB_Edit", QStringLiteral("ویرایش قلم"), QStringLiteral("ویرایش  قلم  سند F7"));
    BB_Save = button("BB_Save", QStringLiteral("ذخیره"), QStringLiteral("ذخیره قلم سند F8"));
    BB_Cancel = button("BB_Cancel", QStringLiteral("انصراف"), QStringLiteral("Cancel F9"));
    BitBtn1 = button("BitBtn1", QStringLiteral("پاک کردن"), QStringLiteral("پاک کردن فیلترهای جستجو"));
    BB_List_Person_Service =
        button("BB_List_Person_Service", QStringLiteral("لیست شخص"), QStringLiteral("لیست شخص    4142    "));
    L_Sums = named<QLabel>(Panel4, "L_Sums");
    buttons->addStretch();
    panelRows->addLayout(buttons);
    top->addWidget(Panel4);

    DBG_Sup_Ins_itm = named<QTableView>(this, "DBG_Sup_Ins_itm");
    DBG_Sup_Ins_itm->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Sup_Ins_itm->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Sup_Ins_itm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Sup_Ins_itm->verticalHeader()->hide();
    top->addWidget(DBG_Sup_Ins_itm, 1);

    // The panel is built before the event filters are installed below, because its person field is
    // in that list. The pointers that follow are the panel's own widgets under the page's names,
    // not copies.
    searchPanel = new ClaimSearchPanel(m_dm, this, this);
    Panel5 = searchPanel;
    E_Search_St_Person_2 = searchPanel->E_Search_St_Person_2;
    E_Code_Person = searchPanel->E_Code_Person;
    CB_SarJame_Gozaresh_Person = searchPanel->CB_SarJame_Gozaresh_Person;
    Label_Sub_Ins_Itm_Record_Count = searchPanel->Label_Sub_Ins_Itm_Record_Count;
    // Places the sums after the last button and before the stretch. Ten buttons and the stretch
    // make a count of 11, so the label goes in at index 10 and the stretch moves to 11.
    buttons->insertWidget(buttons->count() - 1, L_Sums);
    top->addWidget(Panel5);
    connect(searchPanel, &ClaimSearchPanel::personSearchRequested, this,
            [this] { runGuarded([this] { runPanelPersonSearch(); }); });
    connect(searchPanel, &ClaimSearchPanel::summaryRequested, this,
            [this] { emit summaryRequested(E_Code_Person->text()); });

    // Pop-up lists over the row grid, and the amount preview.
    DBG_Person = named<QTableView>(this, "DBG_Person");
    // Fixed place in page coordinates, over the row grid. Being outside the layout, the list does
    // not push other widgets aside, and it has to be raised when shown.
    DBG_Person->setGeometry(120, 51, 953, 256);
    DBG_Person->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Person->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Person->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Person->hide();
    DBG_service_search = named<QTableView>(this, "DBG_service_search");
    DBG_service_search->setGeometry(37, 75, 953, 360);
    DBG_service_search->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_service_search->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_service_search->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_service_search->horizontalHeader()->hide();
    DBG_service_search->hide();
    // Never shown: it holds the letters typed in the service list, which serviceTypeAhead builds
    // up and runServiceSearch clears.
    E_Service_Filter = named<QLineEdit>(this, "E_Service_Filter");
    E_Service_Filter->hide();
    ME_Mablagh = named<QLineEdit>(this, "ME_Mablagh");
    ME_Mablagh->setReadOnly(true);
    // The preview must not take the focus. updatePreview hides it whenever the amount field lacks
    // the focus, and taking the focus would also run that field's leaving checks.
    ME_Mablagh->setFocusPolicy(Qt::NoFocus);
    ME_Mablagh->setLayoutDirection(Qt::LeftToRight);
    ME_Mablagh->hide();

    // Models
    headerGridModel = new ClaimHeaderGridModel(this);
    headerGridModel->setSourceModel(&m_dm->Q_Sup_Ins_hdr);
    DBG_sup_ins_hdr->setModel(headerGridModel);
    rowGridModel = new ClaimRowGridModel(this);
    rowGridModel->setSourceModel(&m_dm->Q_Sup_Ins_itm);
    // The row passed on by the grid model is used as a row of the query. The answer is given
    // before the value has been posted, see commitGridValue.
    rowGridModel->setCommit([this](int row, const QString& field, const QString& text) {
        return commitGridValue(row, field, text);
    });
    DBG_Sup_Ins_itm->setModel(rowGridModel);
    personListModel = new PersonListModel(this);
    personListModel->setSourceModel(&m_dm->Q_Person);
    DBG_Person->setModel(personListModel);
    serviceListModel = new QSortFilterProxyModel(this);
    serviceListModel->setSourceModel(&m_dm->Q_service_search);
    // Type-ahead looks in the second column, the same one in which runServiceSearch and
    // serviceTypeAhead place the highlight.
    serviceListModel->setFilterKeyColumn(1);
    serviceListModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    DBG_service_search->setModel(serviceListModel);

    // Lookup lists
    for (int i = 0; i < m_dm->Q_sup_ins_type.rowCount(); ++i) {
        // The queries must deliver the code first and the name second: the name becomes the item's
        // text and the code its data. All later lookups go through findData on that code. The
        // three lists are filled here once; refresh() picks from them but does not load them
        // again.
        const QSqlRecord t = m_dm->Q_sup_ins_type.record(i);
        DBLCB_name_type->addItem(t.value(1).toString(), t.value(0));
    }
    // Adding the first item to an empty box selects it. Setting -1 takes that back, so that no
    // document type looks chosen before one is.
    DBLCB_name_type->setCurrentIndex(-1);
    for (int i = 0; i < m_dm->Q_sup_ins_service_type.rowCount(); ++i) {
        const QSqlRecord t = m_dm->Q_sup_ins_service_type.record(i);
        DBLCB_name_type_service->addItem(t.value(1).toString(), t.value(0));
    }
    for (int i = 0; i < m_dm->Q_sup_ins_center.rowCount(); ++i) {
        const QSqlRecord t = m_dm->Q_sup_ins_center.record(i);
        DBLCB_name_center->addItem(t.value(1).toString(), t.value(0));
    }

    // Resting colours
    for (QWidget* w : {static_cast<QWidget*>(DBLCB_name_type), static_cast<QWidget*>(DBE_code_group),
                       static_cast<QWidget*>(DBE_num_sup_ins_hdr), static_cast<QWidget*>(DBE_sdate_hdr),
                       static_cast<QWidget*>(E_Search_St_Person), static_cast<QWidget*>(E_Search_St_Service),
                       static_cast<QWidget*>(E_Darsad_Repare), static_cast<QWidget*>(E_id_sup_ins_hdr)})
        rest(w, kHeaderResting);
    for (QWidget* w : {static_cast<QWidget*>(DBE_TarkhisDate), static_cast<QWidget*>(DBE_sdate),
                       static_cast<QWidget*>(DBE_code_type), static_cast<QWidget*>(DBLCB_name_type_service),
                       static_cast<QWidget*>(DBLCB_name_service), static_cast<QWidget*>(DBE_m_damage),
                       static_cast<QWidget*>(DBE_m_price), static_cast<QWidget*>(DBE_m_repare),
                       static_cast<QWidget*>(DBE_name_location), static_cast<QWidget*>(DBE_code_center),
                       static_cast<QWidget*>(DBLCB_name_center), static_cast<QWidget*>(DBE_num_let),
                       static_cast<QWidget*>(DBM_description)})
        rest(w, kRowResting);

    // start() on a running timer begins the wait again, so a search runs when typing pauses and
    // not at each digit. Keys at 0, 80 and 160 ms lead to one search, at 280 ms.
    m_personDebounce = new QTimer(this);
    m_personDebounce->setSingleShot(true);
    m_personDebounce->setInterval(120);
    connect(m_personDebounce, &QTimer::timeout, this, [this] { runGuarded([this] { runPersonSearch(); }); });

    // Buttons
    connect(BB_Add_Sanad, &QPushButton::clicked, this, [this] { addDocument(); });
    connect(BB_Del_sanad, &QPushButton::clicked, this, [this] { deleteDocument(); });
    connect(BtnHdrEdit, &QPushButton::clicked, this, [this] { editDocument(); });
    connect(BB_Add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(BB_Del, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(BB_Edit, &QPushButton::clicked, this, [this] { editRow(); });
    connect(BB_Save, &QPushButton::clicked, this, [this] { saveRow(); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { cancelRow(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { clearHeaderSearch(); });

    // Grids
    connect(DBG_sup_ins_hdr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A selection made by refresh() or selectHeaderRow() arrives here as well;
                // m_loading tells it from one made by the clerk.
                if (m_loading || !current.isValid())
                    return;
                runGuarded([&] {
                    // The grid's row number is handed over unmapped, here and in selectHeaderRow,
                    // so the header model has to keep the order of its query. If the module
                    // declines the change, the highlight goes back to the document it still holds.
                    if (current.row() != m_dm->headerRow() && !m_dm->SelectHeader(current.row()))
                        selectHeaderRow(m_dm->headerRow());
                });
            });
    connect(DBG_Sup_Ins_itm->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_loading || !current.isValid())
                    return;
                runGuarded([&] {
                    // The row grid can be sorted, so its row must be mapped. If the query's row 5
                    // is shown at the top, current.row() is 0 while the module has to be told 5.
                    const int source = rowGridModel->mapToSource(current).row();
                    if (source != m_dm->currentRow())
                        m_dm->SelectRow(source);
                });
            });
    DBG_Sup_Ins_itm->horizontalHeader()->setSectionsClickable(true);
    connect(DBG_Sup_Ins_itm->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { rowTitleClicked(column); }); });
    // A new search, or a document's rows after a search, come in their own
    // order: no title is bold for them. A document's rows sorted here stay so.
    connect(&m_dm->Q_Sup_Ins_itm, &QAbstractItemModel::modelReset, this, [this] {
        // Ordering on the server resets the query as well; the flag set in rowTitleClicked keeps
        // the mark of the chosen title through that reset. Otherwise the mark goes in search mode,
        // or when no column is sorted here.
        if (!m_orderingOnServer && (m_dm->searchMode() || rowGridModel->sortColumn() < 0))
            rowGridModel->clearOrder();
    });
    connect(DBG_Sup_Ins_itm, &QTableView::doubleClicked, this,
            [this] { runGuarded([this] { rowGridDoubleClicked(); }); });
    // Hiding the list takes the focus from it, and the focus-out then runs personListLeft, which
    // takes the highlighted person. Nothing more is needed here; the service list below works the
    // same way through serviceListLeft.
    connect(DBG_Person, &QTableView::doubleClicked, this, [this] { DBG_Person->hide(); });
    connect(DBG_service_search, &QTableView::doubleClicked, this, [this] { DBG_service_search->hide(); });

    // The widgets whose events eventFilter handles. A widget tested there but absent here, or from
    // the two calls at the end of buildChain, would get no handling at all. Qt asks the filter
    // installed last first, so for these the chain, set up later, sees a key before the page does.
    for (QWidget* w : {static_cast<QWidget*>(DBE_num_sup_ins_hdr), static_cast<QWidget*>(DBE_sdate),
                       static_cast<QWidget*>(DBE_TarkhisDate), static_cast<QWidget*>(DBE_sdate_hdr),
                       static_cast<QWidget*>(E_Search_St_Person), static_cast<QWidget*>(DBE_m_damage),
                       static_cast<QWidget*>(DBE_m_price), static_cast<QWidget*>(DBE_m_repare),
                       static_cast<QWidget*>(DBE_num_let), static_cast<QWidget*>(E_Search_St_Service),
                       static_cast<QWidget*>(DBLCB_name_type_service), static_cast<QWidget*>(DBG_Person),
                       static_cast<QWidget*>(DBG_service_search), static_cast<QWidget*>(DBG_sup_ins_hdr),
                       static_cast<QWidget*>(DBG_Sup_Ins_itm), static_cast<QWidget*>(E_id_sup_ins_hdr),
                       static_cast<QWidget*>(DBE_code_group), static_cast<QWidget*>(E_Search_St_Person_2)})
        w->installEventFilter(this);

    // The header search menu of the small search field.
    PM_SI_2 = new QMenu(this);
    PM_SI_2->setObjectName(QStringLiteral("PM_SI_2"));
    const std::pair<const char*, ClaimSearch::HeaderSearchKind> kinds[] = {
        {"جستجوی کد لیست اسناد", ClaimSearch::HeaderSearchKind::Id},
        {"جستجوی شماره اسناد", ClaimSearch::HeaderSearchKind::Number},
        {"جستجوی کد پرسنلی اسناد", ClaimSearch::HeaderSearchKind::Creator},
        {"جستجوی نوع سند", ClaimSearch::HeaderSearchKind::Type},
    };
    // The texts are plain byte strings in UTF-8 and are decoded as such. The kind is captured by
    // value, since the loop variable is gone by the time an entry is chosen.
    for (const auto& [text, kind] : kinds) {
        QAction* a = PM_SI_2->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, kind] { searchHeaders(kind); });
    }
    E_id_sup_ins_hdr->setPlaceholderText(QStringLiteral("جستجو؟"));
    // Replaces the field's usual editing menu. Entering this field clears it, but a focus change
    // caused by a popup is passed over in eventFilter, so the typed text is still there when a
    // menu entry starts the search.
    E_id_sup_ins_hdr->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(E_id_sup_ins_hdr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PM_SI_2->popup(E_id_sup_ins_hdr->mapToGlobal(at)); });
}

// Sets the order in which Enter walks through the fields: one run for the document, one for its
// row. Jumps replace the plain next step. Those that depend on the document type or on an open
// list are functions, so they judge the state at the moment of the key press and not at
// construction.
void ClaimEntryPage::buildChain()
{
    m_chain = new EnterChain(this);
    m_chain->add({DBLCB_name_type, DBE_code_group, DBE_num_sup_ins_hdr});
    m_chain->add({DBE_TarkhisDate, DBE_sdate, E_Search_St_Person, DBE_code_type, DBLCB_name_type_service,
                  E_Search_St_Service, DBLCB_name_service, DBE_m_damage, DBE_m_price, DBE_m_repare,
                  DBE_name_location, DBE_code_center, DBLCB_name_center, DBE_num_let, DBM_description});
    m_chain->setSave([this] { saveRow(); });
    m_chain->jump(DBLCB_name_type, [this] { return afterDocumentType(); });
    m_chain->jump(DBE_code_group, DBE_num_sup_ins_hdr);
    m_chain->jump(DBE_sdate_hdr, [this] { return afterHeaderDate(); });
    m_chain->jump(DBE_num_sup_ins_hdr, [this] { return afterNumber(); });
    // Enter leads into the person list when it is open.
    m_chain->jump(E_Search_St_Person, [this]() -> QWidget* {
        if (DBG_Person->isVisible())
            return DBG_Person;
        // A clerk may press Enter within the 120 ms the timer still waits. With all ten characters
        // typed the search is run at once, so that the list can already be entered by this same
        // key press; a shorter text is left to the timer.
        if (E_Search_St_Person->text().trimmed().size() == 10)
            runGuarded([this] { runPersonSearch(); });
        return DBG_Person->isVisible() ? DBG_Person : nullptr;
    });
    m_chain->jump(DBLCB_name_type_service, [this] { return afterSectionTypeList(); });
    m_chain->jump(E_Search_St_Service, [this]() -> QWidget* {
        if (DBG_service_search->isVisible())
            return DBG_service_search;
        // Text put in by the program, such as the codes set by afterDocumentType or
        // sectionTypeLeft, does not emit textEdited and so has started no search. Enter starts it
        // here.
        runGuarded([this] { runServiceSearch(); });
        return nullptr;
    });
    m_chain->jump(DBLCB_name_service, DBE_m_damage);
    m_chain->jump(DBE_m_repare, [this] { return afterIndemnity(); });
    m_chain->watch(E_Darsad_Repare);
    m_chain->watch(DBE_sdate_hdr);
    // The centre list handles its keys itself (below); the event filter
    // installed after the chain's runs first.
    DBLCB_name_center->installEventFilter(this);
    // The filter is already installed on this field. Installing it again makes Qt treat it as the
    // newest, which puts the page ahead of the chain here too.
    DBE_num_sup_ins_hdr->installEventFilter(this);
}

// Writes typed text into the open record at once, so a save does not depend on a field having been
// left. Line edits are bound through textEdited and lists through activated; both report the
// clerk's input and not values set by the program. The handlers do nothing while the record is not
// being inserted or edited.
void ClaimEntryPage::bindEdits()
{
    // Binds a field to one text member of the row. The record is fetched from the module at each
    // edit rather than held in the closure, so the binding follows whichever record is current.
    auto rowText = [this](QLineEdit* e, QString ClaimRow::*member) {
        connect(e, &QLineEdit::textEdited, this, [this, member](const QString& t) {
            if (!m_loading && rowEditing())
                m_dm->row().*member = t;
        });
    };
    rowText(DBE_TarkhisDate, &ClaimRow::tarkhisDate);
    rowText(DBE_sdate, &ClaimRow::sdate);
    rowText(DBE_name_location, &ClaimRow::nameLocation);
    rowText(DBE_num_let, &ClaimRow::numLet);
    auto rowMoney = [this](QLineEdit* e, Money ClaimRow::*member) {
        connect(e, &QLineEdit::textEdited, this, [this, e, member](const QString& t) {
            // Comes before the editing test, so the preview follows the text in either case.
            updatePreview(e);
            if (m_loading || !rowEditing())
                return;
            // While the text cannot be read as an amount, the record keeps the last one that
            // could. Field and record may differ then, which is why saveRow and damageLeft parse
            // the text again before going on.
            if (const auto m = ClaimFieldRules::parseAmount(t))
                m_dm->row().*member = *m;
        });
    };
    rowMoney(DBE_m_damage, &ClaimRow::damage);
    rowMoney(DBE_m_price, &ClaimRow::price);
    rowMoney(DBE_m_repare, &ClaimRow::repare);
    connect(DBM_description, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike the line edits, this editor also signals when the program sets its text. Without
        // the m_loading test, refresh() would write the shown text straight back into the row.
        if (!m_loading && rowEditing())
            m_dm->row().description = DBM_description->toPlainText();
    });
    // Code field and list show the same value, and whichever the clerk changes sets the other.
    // Neither setText nor setCurrentIndex emits the signals bound here, so the two do not call
    // each other in a loop.
    connect(DBE_code_type, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_loading || !rowEditing())
            return;
        // Documents of type 3 keep section type 501.
        if (m_dm->header().type() == 3 && t.trimmed() != QLatin1String("501")) {
            // The field is corrected at the first differing keystroke: deleting the last digit of
            // 501 gives 50, and 501 is put back at once.
            DBE_code_type->setText(QStringLiteral("501"));
            m_dm->row().codeType = 501;
            return;
        }
        // Text that is not a number counts as 0. A code missing from the list makes findData
        // return -1, which leaves the list without a choice while the typed code stays in the row.
        m_dm->row().codeType = t.trimmed().toInt();
        const int i = DBLCB_name_type_service->findData(m_dm->row().codeType);
        DBLCB_name_type_service->setCurrentIndex(i);
    });
    connect(DBLCB_name_type_service, &QComboBox::activated, this, [this](int i) {
        if (m_loading || !rowEditing() || i < 0)
            return;
        if (m_dm->header().type() == 3) {
            // Documents of type 3 keep section type 501.
            DBLCB_name_type_service->setCurrentIndex(DBLCB_name_type_service->findData(m_dm->row().codeType));
            return;
        }
        m_dm->row().codeType = DBLCB_name_type_service->itemData(i).toInt();
        DBE_code_type->setText(QString::number(m_dm->row().codeType));
    });
    connect(DBE_code_center, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_loading || !rowEditing())
            return;
        // Works as the section type does: 0 for text that is no number, and an empty list for a
        // centre code it does not contain.
        m_dm->row().codeCenter = t.trimmed().toInt();
        DBLCB_name_center->setCurrentIndex(DBLCB_name_center->findData(m_dm->row().codeCenter));
    });
    connect(DBLCB_name_center, &QComboBox::activated, this, [this](int i) {
        if (m_loading || !rowEditing() || i < 0)
            return;
        m_dm->row().codeCenter = DBLCB_name_center->itemData(i).toInt();
        DBE_code_center->setText(QString::number(m_dm->row().codeCenter));
    });
    connect(DBLCB_name_type, &QComboBox::activated, this, [this](int i) {
        if (m_loading || !headerEditing() || i < 0)
            return;
        m_dm->header().codeType = DBLCB_name_type->itemData(i).toInt();
        m_dm->header().nameType = DBLCB_name_type->itemText(i);
    });
    connect(DBE_code_group, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_loading || !headerEditing())
            return;
        // Empty and 0 are different groups: documents of types 3 and 4 are given group 0, while an
        // empty field is stored as null. Only the ok flag tells them apart, as toInt returns 0 for
        // both.
        bool ok = false;
        const int g = t.trimmed().toInt(&ok);
        m_dm->header().codeGroup = ok ? QVariant(g) : QVariant();
    });
    connect(DBE_num_sup_ins_hdr, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_loading || !headerEditing())
            return;
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        // The number is handed over through the module's own method instead of being set in the
        // header. Empty or unreadable text is passed as null.
        m_dm->setTypedNumber(ok ? QVariant(n) : QVariant());
    });
    // Only the person search waits for a pause in typing; the service search below runs at each
    // edit.
    connect(E_Search_St_Person, &QLineEdit::textEdited, this, [this] { m_personDebounce->start(); });
    connect(E_Search_St_Service, &QLineEdit::textEdited, this,
            [this] { runGuarded([this] { runServiceSearch(); }); });
}

// Adds date typing and self-opening lists. The conditions are functions asked at the time of use,
// so the same objects serve for browsing, inserting and editing. When a list has taken an item,
// ClaimDropDown sends it a Return key; that goes through the chain's filter, and so ends up in
// afterDocumentType or afterSectionTypeList.
void ClaimEntryPage::buildTypingAids()
{
    const auto header = [this] { return headerEditing(); };
    const auto row = [this] { return rowEditing(); };
    const auto caret = [this](int position) { showCaret(position); };
    new ClaimDateTyping(DBE_sdate_hdr, header, caret);
    new ClaimDateTyping(DBE_TarkhisDate, row, caret);
    new ClaimDateTyping(DBE_sdate, row, caret);
    typeDropDown = new ClaimDropDown(DBLCB_name_type, header);
    sectionTypeDropDown = new ClaimDropDown(DBLCB_name_type_service, row);
}

// Appends the caret position to the caption, with the fixed window caption standing in while the
// module has none. The number goes away again when a date field is left, or at the next refresh().
void ClaimEntryPage::showCaret(int position)
{
    const QString caption = m_dm->caption().isEmpty() ? ClaimTexts::kWindowCaption : m_dm->caption();
    emit captionChanged(caption + QStringLiteral("   ") + QString::number(position));
}

// ---- showing the data module -------------------------------------------------------------

void ClaimEntryPage::refresh()
{
    // Copies the module's records into the widgets and never the other way. It can run at any
    // time, also in the middle of typing, because setShown spares the text being typed.
    searchPanel->refresh();
    m_loading = true;
    const ClaimHeader& h = m_dm->header();
    const ClaimRow& row = m_dm->row();
    // The type is optional, so the test asks whether there is one, not whether it is non-zero;
    // types -1 and -2 pass it as well. Without a type the list shows no choice.
    DBLCB_name_type->setCurrentIndex(h.type() ? DBLCB_name_type->findData(*h.type()) : -1);
    setShown(DBE_code_group, h.codeGroup.isNull() ? QString() : h.codeGroup.toString());
    setShown(DBE_num_sup_ins_hdr, h.number.isNull() ? QString() : h.number.toString());
    setShown(DBE_sdate_hdr, h.sdate);
    const bool headerOpen = headerEditing();
    DBLCB_name_type->setEnabled(headerOpen);
    DBE_code_group->setReadOnly(!headerOpen);

    const bool rowOpen = rowEditing();
    // A row being entered counts even while its id is still 0. With neither an id nor an open row,
    // the codes and amounts are left blank instead of showing zeros that belong to no row.
    const bool hasRow = rowOpen || row.id != 0;
    setShown(DBE_TarkhisDate, row.tarkhisDate);
    setShown(DBE_sdate, row.sdate);
    setShown(DBE_num_doc, row.numDoc.isNull() ? QString() : row.numDoc.toString());
    setShown(DBE_code_type, hasRow ? QString::number(row.codeType) : QString());
    DBLCB_name_type_service->setCurrentIndex(DBLCB_name_type_service->findData(row.codeType));
    setShown(DBE_m_damage, hasRow ? moneyText(row.damage) : QString());
    setShown(DBE_m_price, hasRow ? moneyText(row.price) : QString());
    setShown(DBE_m_repare, hasRow ? moneyText(row.repare) : QString());
    setShown(DBE_name_location, row.nameLocation);
    setShown(DBE_code_center, hasRow ? QString::number(row.codeCenter) : QString());
    DBLCB_name_center->setCurrentIndex(DBLCB_name_center->findData(row.codeCenter));
    setShown(DBE_num_let, row.numLet);
    // Setting the text would put the cursor back at the start and drop the undo history, so it is
    // done just when the text differs.
    if (DBM_description->toPlainText() != row.description)
        DBM_description->setPlainText(row.description);
    // Names of the row's persons and service, from the row query or the register.
    QString name, subName, service;
    const int rowIndex = m_dm->currentRow();
    // A stored row has its names in the query. An open row may hold codes the query has not seen
    // yet, so its names are looked up by code instead. With no row selected and none open, all
    // three stay empty.
    if (rowIndex >= 0 && !rowOpen) {
        const QSqlRecord rec = m_dm->Q_Sup_Ins_itm.record(rowIndex);
        name = rec.value(QStringLiteral("name_person")).toString();
        subName = rec.value(QStringLiteral("sub_name_person")).toString();
        service = rec.value(QStringLiteral("name_service")).toString();
    } else if (rowOpen) {
        name = PersonNames::name(row.codePerson);
        // A code of 0 means that the row has no dependant, and the name is left empty.
        subName = row.subCodePerson ? PersonNames::name(row.subCodePerson) : QString();
        service = TSup_Ins_DMF::ServiceName(row.codeService);
    }
    setShown(DBE_name_person, name);
    setShown(DBE_sub_name_person, subName);
    setShown(DBLCB_name_service, service);
    // The cast to QLineEdit is not checked at run time, so this list may hold line edits and
    // nothing else. A combo box or a text editor added here would be undefined behaviour; the
    // description, a text editor, is handled on its own below.
    for (QWidget* w : {static_cast<QWidget*>(DBE_TarkhisDate), static_cast<QWidget*>(DBE_sdate),
                       static_cast<QWidget*>(DBE_code_type), static_cast<QWidget*>(DBE_m_damage),
                       static_cast<QWidget*>(DBE_m_price), static_cast<QWidget*>(DBE_m_repare),
                       static_cast<QWidget*>(DBE_name_location), static_cast<QWidget*>(DBE_code_center),
                       static_cast<QWidget*>(DBE_num_let)})
        static_cast<QLineEdit*>(w)->setReadOnly(!rowOpen);
    DBM_description->setReadOnly(!rowOpen);

    L_Person_Information->setText(m_dm->personInformation().isEmpty() ? QStringLiteral("----")
                                                                      : m_dm->personInformation());
    Label_Sub_Ins_Itm_Record_Count->setText(QString::number(m_dm->documentRowCount()));
    L_Sums->setText(QStringLiteral("خسارت: %1   غرامت: %2")
                        .arg(m_dm->sumDamage().format(u"###,###,###,###,###,0"),
                             m_dm->sumRepare().format(u"###,###,###,###,###,0")));
    // Comes after the fields but before the selection, so that the columns are in place when a
    // cell is made current.
    layoutGrids();
    selectHeaderRow(m_dm->headerRow());
    if (m_dm->currentRow() >= 0) {
        // The module counts rows as the query does, while the grid may be sorted. The highlight
        // moves to where the row is now shown and keeps the clerk's column; with no current cell
        // the column is -1 and becomes 0.
        const QModelIndex source = m_dm->Q_Sup_Ins_itm.index(m_dm->currentRow(), 0);
        const QModelIndex shown = rowGridModel->mapFromSource(source);
        if (shown.isValid() && DBG_Sup_Ins_itm->currentIndex().row() != shown.row())
            DBG_Sup_Ins_itm->setCurrentIndex(
                shown.siblingAtColumn(std::max(DBG_Sup_Ins_itm->currentIndex().column(), 0)));
    }
    emit captionChanged(m_dm->caption());
    // Set to false outright and not put back to its former value. A caller that has raised the
    // flag itself must therefore not count on it after refresh(); personListLeft lowers it before
    // the call.
    m_loading = false;
}

// Hides and orders the grids' columns once a query has delivered some, and again when their number
// changes. The remembered count spares this work at the many other calls of refresh(). Before the
// first result the count may be 0, and the layout waits.
void ClaimEntryPage::layoutGrids()
{
    const int headerColumns = headerGridModel->columnCount();
    if (headerColumns > 0 && headerColumns != m_headerGridColumns) {
        m_headerGridColumns = headerColumns;
        showFields(DBG_sup_ins_hdr, ClaimHeaderGridModel::shownFields(),
                   [this](const QString& f) { return m_dm->Q_Sup_Ins_hdr.fieldIndex(f); });
    }
    const int rowColumns = rowGridModel->columnCount();
    if (rowColumns > 0 && rowColumns != m_rowGridColumns) {
        m_rowGridColumns = rowColumns;
        showFields(DBG_Sup_Ins_itm, ClaimRowGridModel::shownFields(),
                   [this](const QString& f) { return rowGridModel->columnOf(f); });
    }
}

// Moves the highlight without the module taking it for a choice by the clerk. The flag is put back
// to what it was, because refresh() calls this in the middle of its own loading and still needs it
// raised afterwards.
void ClaimEntryPage::selectHeaderRow(int row)
{
    const bool was = m_loading;
    m_loading = true;
    if (row >= 0 && DBG_sup_ins_hdr->currentIndex().row() != row)
        DBG_sup_ins_hdr->setCurrentIndex(headerGridModel->index(row, 0));
    m_loading = was;
}

// Turns the module's idea of the next field into a widget, so that the module needs no knowledge
// of the page. A new Focus value needs a case here; without one the result is null, and
// focusTarget then leaves the focus alone.
QWidget* ClaimEntryPage::widgetFor(TSup_Ins_DMF::Focus focus) const
{
    using Focus = TSup_Ins_DMF::Focus;
    switch (focus) {
    case Focus::None:
        return nullptr;
    case Focus::TypeList:
        return DBLCB_name_type;
    case Focus::GroupField:
        return DBE_code_group;
    case Focus::NumberField:
        return DBE_num_sup_ins_hdr;
    case Focus::HeaderDate:
        return DBE_sdate_hdr;
    case Focus::TarkhisDate:
        return DBE_TarkhisDate;
    case Focus::RowDate:
        return DBE_sdate;
    case Focus::RowGridDamage:
        return DBG_Sup_Ins_itm;
    case Focus::ServiceSearch:
        return E_Search_St_Service;
    case Focus::SectionType:
        return DBE_code_type;
    case Focus::Damage:
        return DBE_m_damage;
    case Focus::LetterNumber:
        return DBE_num_let;
    }
    return nullptr;
}

// Focus::None has no widget, so the focus stays where it is.
void ClaimEntryPage::focusTarget(TSup_Ins_DMF::Focus focus)
{
    QWidget* w = widgetFor(focus);
    if (!w)
        return;
    // For the grid the damage cell is made current before the focus arrives. Without a current row
    // the query's first row is used, found in the grid by mapping, since it need not be at the
    // top.
    if (focus == TSup_Ins_DMF::Focus::RowGridDamage) {
        const int column = rowGridModel->columnOf(QStringLiteral("m_damage"));
        const QModelIndex source = m_dm->Q_Sup_Ins_itm.index(std::max(m_dm->currentRow(), 0), 0);
        const QModelIndex shown = rowGridModel->mapFromSource(source);
        if (shown.isValid())
            DBG_Sup_Ins_itm->setCurrentIndex(shown.siblingAtColumn(column));
    }
    // The reason matters: ClaimDropDown opens its list on any reason but popup, window change and
    // mouse. So a document type list reached this way drops down by itself.
    w->setFocus(Qt::OtherFocusReason);
}

// ---- commands -------------------------------------------------------------------------------

void ClaimEntryPage::addDocument()
{
    runGuarded([this] {
        // A service code left over from the previous document must not be taken along into the new
        // one.
        E_Search_St_Service->clear();
        if (m_dm->AddClaimDocument()) {
            // The type list is disabled until refresh() sees the header open, and Qt gives no
            // focus to a disabled widget. So the fields are brought up to date first and the focus
            // set after that.
            refresh();
            focusTarget(m_dm->focusField());
        }
    });
}

void ClaimEntryPage::deleteDocument()
{
    runGuarded([this] { m_dm->DeleteClaimDocument(); });
}

void ClaimEntryPage::editDocument()
{
    runGuarded([this] {
        if (m_dm->EditClaimHeader())
            focusTarget(m_dm->focusField());
    });
}

void ClaimEntryPage::addRow()
{
    runGuarded([this] {
        if (m_dm->AddClaimRow(DBE_num_sup_ins_hdr->text()))
            focusTarget(m_dm->focusField());
    });
}

void ClaimEntryPage::deleteRow()
{
    runGuarded([this] { m_dm->DeleteClaimRow(); });
}

void ClaimEntryPage::editRow()
{
    runGuarded([this] {
        if (m_dm->EditClaimRow())
            focusTarget(m_dm->focusField());
    });
}

// One command saves whatever is open, and the document comes first: while its header is open the
// row is not touched, and a second call is needed for the row. It serves the save button as well
// as the end of the Enter chain.
void ClaimEntryPage::saveRow()
{
    runGuarded([this] {
        if (m_dm->headerState() != TSup_Ins_DMF::State::Browsing) {
            m_dm->PostClaimHeader(DBE_num_sup_ins_hdr->text());
            focusTarget(m_dm->focusField());
            return;
        }
        // Amounts typed but not readable are reported, never saved as 0.
        for (QLineEdit* e : {DBE_m_damage, DBE_m_price, DBE_m_repare}) {
            // The texts are checked here because the record would not show the trouble: bindEdits
            // keeps the last readable amount in it. The first field that fails gets the focus and
            // nothing is saved.
            if (rowEditing() && !ClaimFieldRules::parseAmount(e->text())) {
                Prompt::info(ClaimTexts::kNotAnAmount + e->text());
                e->setFocus();
                return;
            }
        }
        if (m_dm->SaveClaimRow())
            DBG_Sup_Ins_itm->setFocus();
    });
}

void ClaimEntryPage::cancelRow()
{
    // Gives up the header when it is open and then the row in any case, so one press ends both.
    runGuarded([this] {
        if (m_dm->headerState() != TSup_Ins_DMF::State::Browsing)
            m_dm->CancelClaimHeader();
        m_dm->CancelClaimRow();
    });
}

void ClaimEntryPage::deleteZeroRows()
{
    runGuarded([this] {
        // With no stored document the id is 0 and the question is not even asked, since the test
        // stops at its first half.
        if (m_dm->header().id == 0 || !Prompt::ask(ClaimTexts::kAskDeleteZeroRows))
            return;
        m_dm->DeleteZeroIndemnityRows(m_dm->header().id);
    });
}

void ClaimEntryPage::finalise()
{
    runGuarded([this] { m_dm->FinaliseCurrentDocument(); });
}

void ClaimEntryPage::unfinalise()
{
    runGuarded([this] { m_dm->UnfinaliseCurrentDocument(); });
}

void ClaimEntryPage::last100()
{
    runGuarded([this] { m_dm->ShowLast100Documents(); });
}

void ClaimEntryPage::clearSearch()
{
    runGuarded([this] { searchPanel->clear(); });
}

void ClaimEntryPage::clearHeaderSearch()
{
    runGuarded([this] {
        E_id_sup_ins_hdr->clear();
        m_dm->SearchHeaders(QString(), ClaimSearch::HeaderSearchKind::Id);
    });
}

void ClaimEntryPage::searchHeaders(ClaimSearch::HeaderSearchKind kind)
{
    runGuarded([&] { m_dm->SearchHeaders(E_id_sup_ins_hdr->text(), kind); });
}

// ---- the Enter chain's steps ------------------------------------------------------------

QWidget* ClaimEntryPage::afterDocumentType()
{
    // Outside editing Enter just moves on, and the type's presets are left alone.
    if (!headerEditing())
        return DBE_code_group;
    const int i = DBLCB_name_type->currentIndex();
    // Enter on an item that was already shown emits no activated signal, so the choice is written
    // to the header here as well.
    if (i >= 0) {
        m_dm->header().codeType = DBLCB_name_type->itemData(i).toInt();
        m_dm->header().nameType = DBLCB_name_type->itemText(i);
    }
    const auto type = m_dm->header().type();
    QString group;
    QWidget* next = DBE_num_sup_ins_hdr;
    // The type presets group and service. Type -1 gives group 2 and service text 0501101 and leads
    // to the number; type 2 presets nothing and leads to the group field, for the clerk to fill
    // in. With any other type, or with none, the focus stays on the list.
    if (type == -1) {
        group = QStringLiteral("2");
        E_Search_St_Service->setText(QStringLiteral("0501101"));
    } else if (type == -2) {
        group = QStringLiteral("2");
        E_Search_St_Service->setText(QStringLiteral("0501099"));
    } else if (type == 1) {
        group = QStringLiteral("1");
    } else if (type == 2) {
        next = DBE_code_group;
    } else if (type == 3 || type == 4) {
        group = QStringLiteral("0");
    } else {
        return DBLCB_name_type;
    }
    // Setting the text does not emit textEdited, so the group has to be carried into the header by
    // hand below. For type 2 the preset is empty, and what already stands in the field is read
    // instead.
    if (!group.isEmpty())
        DBE_code_group->setText(group);
    bool ok = false;
    const int g = DBE_code_group->text().trimmed().toInt(&ok);
    m_dm->header().codeGroup = ok ? QVariant(g) : QVariant();
    return next;
}

// Types 3 and 4 have the fixed group 0 and skip the group field. A header without a type is
// unequal to both and so goes to the group field. The text is set in either state, the record only
// while the header is open.
QWidget* ClaimEntryPage::afterHeaderDate()
{
    const auto type = m_dm->header().type();
    if (type != 3 && type != 4)
        return DBE_code_group;
    DBE_code_group->setText(QStringLiteral("0"));
    if (headerEditing())
        m_dm->header().codeGroup = 0;
    return DBE_num_sup_ins_hdr;
}

// Enter on the number posts the document. An empty field posts nothing and names no next field;
// otherwise the module decides where to go, after success as well as after a refusal.
QWidget* ClaimEntryPage::afterNumber()
{
    if (DBE_num_sup_ins_hdr->text().trimmed().isEmpty())
        return nullptr;
    runGuarded([this] { m_dm->PostClaimHeader(DBE_num_sup_ins_hdr->text()); });
    return widgetFor(m_dm->focusField());
}

// The tests must stay in this order. Type 2 while inserting goes to the centre, to start a package
// of rows; the same type while editing falls through to the second test and goes to the damage, as
// 2 is above 1. Types 1, -1 and -2, or no type, go to the service search.
QWidget* ClaimEntryPage::afterSectionTypeList()
{
    const auto type = m_dm->header().type();
    if (type == 2 && m_dm->rowState() == TSup_Ins_DMF::State::Inserting)
        return DBE_code_center;
    if (type && *type > 1)
        return DBE_m_damage;
    return E_Search_St_Service;
}

// A header without a type compares unequal to both values and so leads to the remarks field.
QWidget* ClaimEntryPage::afterIndemnity()
{
    const auto type = m_dm->header().type();
    if (type == -1 || type == -2)
        return DBE_code_center;
    return DBE_name_location;
}

// Gets the keys pressed without a modifier in the centre list, which eventFilter then consumes.
// All lead on to the letter number, except Enter while a row of a type 2 document is being
// inserted: that starts a package, moves on, or proposes a service, depending on what the row
// already holds.
void ClaimEntryPage::centreListKey(int key)
{
    const auto type = m_dm->header().type();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && type == 2 && m_dm->rowState() == TSup_Ins_DMF::State::Inserting) {
        ClaimRow& row = m_dm->row();
        if (row.codeCenter != 0) {
            // The copy must be made before CancelClaimRow: row is a reference to the module's own
            // record, which the cancel gives up. The half-entered row then lives on only as the
            // pattern for the package.
            ClaimRow pattern = row;
            if (pattern.sdate.isEmpty())
                pattern.sdate = DBE_sdate->text();
            // An empty discharge date takes the text of the row date. With 1402/05/10 in DBE_sdate
            // and nothing in DBE_TarkhisDate, the pattern carries 1402/05/10 in both.
            if (pattern.tarkhisDate.isEmpty())
                pattern.tarkhisDate = DBE_sdate->text();
            if (pattern.numDoc.isNull())
                pattern.numDoc = DBE_num_doc->text().toInt();
            m_dm->CancelClaimRow();
            if (m_dm->InsertServicePackageRows(pattern)) {
                // The new rows still need their amounts, so the grid is switched to in-place entry
                // and the focus goes where the module says.
                rowGridModel->setInGridEntry(true);
                DBG_Sup_Ins_itm->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                                 QAbstractItemView::DoubleClicked |
                                                 QAbstractItemView::EditKeyPressed);
                focusTarget(m_dm->focusField());
            }
            return;
        }
        // Reached when no centre is chosen: a row that already has its service needs no search and
        // goes on to the letter number.
        if (row.codeService != 0) {
            DBE_num_let->setFocus();
            return;
        }
        // Builds a service code from the section type: 501 gives 0501021.
        E_Search_St_Service->setText(QStringLiteral("0") + QString::number(row.codeType) +
                                     QStringLiteral("021"));
        // The focus must come first, because runServiceSearch hides the list and stops when the
        // search field does not have it. The search has to be started by hand, as setText does not
        // count as typing.
        E_Search_St_Service->setFocus();
        runServiceSearch();
        return;
    }
    DBE_num_let->setFocus();
}

// ---- field events ---------------------------------------------------------------------------

void ClaimEntryPage::numberEntered()
{
    // Entering the number field proposes a number, but just while the header is open; when
    // browsing, nothing changes.
    if (!headerEditing())
        return;
    if (m_dm->ProposeDocumentNumber()) {
        DBE_num_doc->setText(m_dm->header().number.toString());
        refresh();
        return;
    }
    // The proposal was declined. The move to the field the module names waits for the event loop,
    // because the focus is still on its way into this field. The target is read when the timer
    // fires.
    refresh();
    if (m_dm->focusField() != TSup_Ins_DMF::Focus::None)
        QTimer::singleShot(0, this, [this] { focusTarget(m_dm->focusField()); });
}

void ClaimEntryPage::rowDateLeft()
{
    // Checks the row date as the field is left. A date after today is removed from the field and
    // from the record, as clear() does not emit textEdited, and the clerk is brought back once the
    // focus change is over. A date outside the accepted range is reported but kept.
    const QString text = DBE_sdate->text();
    if (ClaimFieldRules::isFutureDate(text, ClaimsToday())) {
        Prompt::info(ClaimTexts::kFutureDate);
        DBE_sdate->clear();
        if (rowEditing())
            m_dm->row().sdate.clear();
        QTimer::singleShot(0, DBE_sdate, [this] { DBE_sdate->setFocus(); });
    }
    // The field is read anew and not taken from text, since a future date has just been cleared
    // from it.
    if (rowEditing() && ClaimFieldRules::isOutsideAcceptedRange(DBE_sdate->text()))
        Prompt::info(ClaimTexts::kDateOutOfRange);
}

void ClaimEntryPage::tarkhisDateLeft()
{
    // Noted in the shared entry state whether or not a row is open, and before the check, so a
    // refused date does not prevent it.
    claimEntryState().CurrentHeaderId = m_dm->header().id;
    if (ClaimFieldRules::isFutureDate(DBE_TarkhisDate->text(), ClaimsToday())) {
        Prompt::info(ClaimTexts::kFutureDate);
        DBE_TarkhisDate->clear();
        if (rowEditing())
            m_dm->row().tarkhisDate.clear();
        QTimer::singleShot(0, DBE_TarkhisDate, [this] { DBE_TarkhisDate->setFocus(); });
    }
}

bool ClaimEntryPage::personSearchEntered()
{
    // Without an open row there is nothing to check, and browsing through the field stays silent.
    if (!rowEditing())
        return true;
    const ClaimEntryState& s = claimEntryState();
    // The person comes after the date in the chain, so the date is checked against the
    // registration window on entering here. If it lies outside, the clerk is told the limits and
    // sent back to the date.
    if (ClaimFieldRules::isOutsideRegistrationWindow(m_dm->row().sdate, s.RowDateFrom, s.RowDateTo)) {
        Prompt::info(ClaimFieldRules::registrationWindowText(s.RowDateFrom, s.RowDateTo));
        QTimer::singleShot(0, DBE_sdate, [this] { DBE_sdate->setFocus(); });
        return false;
    }
    return true;
}

void ClaimEntryPage::damageLeft()
{
    // The preview goes before any test, so it does not stay behind when the amount is refused or
    // no row is open.
    ME_Mablagh->hide();
    if (!rowEditing())
        return;
    const auto damage = ClaimFieldRules::parseAmount(DBE_m_damage->text());
    if (!damage) {
        Prompt::info(ClaimTexts::kNotAnAmount + DBE_m_damage->text());
        return;
    }
    m_dm->row().damage = *damage;
    // The module works out the other amounts from the damage and the percentage text, so the
    // damage has to be in the row first.
    m_dm->ApplyDamage(E_Darsad_Repare->text());
    // By now the focus may already be in the next amount field, and setShown spares a field that
    // is both focused and modified. Clearing the flags lets refresh() show the computed amounts
    // even there.
    DBE_m_price->setModified(false);
    DBE_m_repare->setModified(false);
    refresh();
}

void ClaimEntryPage::indemnityLeft()
{
    ME_Mablagh->hide();
    // The module gets both texts as typed, not the amounts already in the row. The modified flag
    // is then cleared for the same reason as in damageLeft, so the value it settles on appears in
    // the field.
    m_dm->LeaveIndemnity(DBE_m_repare->text(), DBE_m_damage->text());
    DBE_m_repare->setModified(false);
    refresh();
}

void ClaimEntryPage::letterNumberEntered()
{
    // Follows the pattern of numberEntered: an accepted proposal is shown, a refusal sends the
    // focus to the field the module names, after the present change of focus.
    if (m_dm->ProposeLetterNumber()) {
        refresh();
        return;
    }
    if (m_dm->focusField() != TSup_Ins_DMF::Focus::None)
        QTimer::singleShot(0, this, [this] { focusTarget(m_dm->focusField()); });
}

void ClaimEntryPage::serviceSearchEntered()
{
    // A service is searched within a section type, so without one the clerk is sent to that list.
    // The focus given by the timer makes the list drop down by itself, as a row is open.
    if (rowEditing() && m_dm->row().codeType < 1) {
        Prompt::info(ClaimTexts::kChooseSectionType);
        QTimer::singleShot(0, DBLCB_name_type_service, [this] { DBLCB_name_type_service->setFocus(); });
        return;
    }
    // Selects the last three of seven characters: in 0501100 that is 100, so typing replaces it
    // and keeps 0501. It has to wait for the event loop, because the field's own handling of the
    // focus comes after this filter and may set a selection of its own.
    if (rowEditing())
        QTimer::singleShot(0, E_Search_St_Service, [this] { E_Search_St_Service->setSelection(4, 3); });
}

void ClaimEntryPage::sectionTypeLeft()
{
    // Proposes the start of a service code from the section type, 501 giving 0501100. This is done
    // for new rows alone; when an existing row is edited the search text stays as it is.
    if (m_dm->rowState() == TSup_Ins_DMF::State::Inserting && m_dm->row().codeType != 0)
        E_Search_St_Service->setText(QStringLiteral("0") + QString::number(m_dm->row().codeType) +
                                     QStringLiteral("100"));
}

void ClaimEntryPage::updatePreview(QLineEdit* field)
{
    // Shows the amount being typed in a small field above it, grouped by a mask. Three characters
    // or fewer need no grouping, so the preview is hidden then, as it is when the field has lost
    // the focus.
    const QString text = field->text().trimmed();
    if (!field->hasFocus() || text.size() <= 3) {
        ME_Mablagh->hide();
        return;
    }
    QString mask = ClaimFieldRules::previewMask(int(text.size()));
    // In a Qt input mask a semicolon introduces the blank character. One at the very end with
    // nothing after it is cut off.
    if (mask.endsWith(QLatin1Char(';')))
        mask.chop(1);
    // The mask depends on the length of the text and is set before it, because setText fits the
    // characters into the mask in force.
    ME_Mablagh->setInputMask(mask);
    ME_Mablagh->setText(text);
    // The field sits in the panel and the preview in the page, so the position is converted. A
    // field at (400, 120) of the page gets its preview at (375, 100), at least 160 wide.
    const QPoint at = field->mapTo(this, QPoint(0, 0));
    ME_Mablagh->setGeometry(at.x() - 25, at.y() - 20, std::max(field->width(), 160), field->height());
    ME_Mablagh->show();
    ME_Mablagh->raise();
}

// ---- pickers --------------------------------------------------------------------------------

void ClaimEntryPage::runPersonSearch()
{
    // The source is noted first: personListLeft needs it to know whether the choice is meant for
    // the row or for the search panel.
    m_personSource = E_Search_St_Person;
    // The timer may fire after the clerk has moved on. A list opening then would cover the grid
    // for a field no longer in use.
    if (!E_Search_St_Person->hasFocus()) {
        DBG_Person->hide();
        return;
    }
    showPersonList(true);
}

void ClaimEntryPage::runPanelPersonSearch()
{
    // The panel's search asks for all persons, not just active ones, and starts on request, so it
    // needs no focus test.
    m_personSource = E_Search_St_Person_2;
    showPersonList(false);
}

void ClaimEntryPage::showPersonList(bool activeOnly)
{
    if (!m_dm->SearchPersons(m_personSource->text(), activeOnly)) {
        DBG_Person->hide();
        return;
    }
    const QStringList shown{QStringLiteral("national_id"),    QStringLiteral("name_person"),
                            QStringLiteral("up_national_id"), QStringLiteral("name_relation"),
                            QStringLiteral("name_location"),  QStringLiteral("mobil"),
                            QStringLiteral("active"),         QStringLiteral("name_company")};
    // Columns are hidden by name and not by number, so the order of fields in the query does not
    // matter.
    const QSqlRecord rec = m_dm->Q_Person.record();
    for (int c = 0; c < rec.count(); ++c)
        DBG_Person->setColumnHidden(c, !shown.contains(rec.fieldName(c)));
    DBG_Person->show();
    DBG_Person->raise();
    // The first row is highlighted at once, so entering the list and leaving it again takes that
    // person without a further key. With no match there is no highlight to set.
    if (personListModel->rowCount() > 0)
        DBG_Person->setCurrentIndex(personListModel->index(0, rec.indexOf(QStringLiteral("name_person"))));
    // Marks a choice as due. personListLeft takes one person for each filling of the list and
    // ignores later focus-outs.
    m_personPending = true;
}

void ClaimEntryPage::personListLeft()
{
    if (!m_personPending)
        return;
    // Lowered before the list is hidden, since hiding can change the focus and bring the control
    // here again. The second call then finds nothing to do.
    m_personPending = false;
    DBG_Person->hide();
    const QModelIndex current = DBG_Person->currentIndex();
    if (!current.isValid())
        return;
    // The highlighted row belongs to the proxy model, so it is mapped before the record is read
    // from the query.
    const QSqlRecord person = m_dm->Q_Person.record(personListModel->mapToSource(current).row());
    if (m_personSource == E_Search_St_Person_2 && !rowEditing()) {
        // A search-panel choice while no row is entered only fills the panel's person.
        searchPanel->takePerson(person.value(QStringLiteral("code_person")).toString(),
                                person.value(QStringLiteral("national_id")).toString());
        return;
    }
    // The module checks the person and puts them in the row. With any other outcome than Taken,
    // the fields are left as they are.
    const ClaimPickers::PersonChoice choice = m_dm->TakePerson(person);
    if (choice.outcome != ClaimPickers::PersonChoice::Outcome::Taken)
        return;
    m_loading = true;
    // The row's search field shows the national id of the main insured person, while the panel
    // receives the chosen person's own. For a dependant the two differ.
    E_Search_St_Person->setText(person.value(QStringLiteral("up_national_id")).toString());
    searchPanel->takePerson(person.value(QStringLiteral("code_person")).toString(),
                            person.value(QStringLiteral("national_id")).toString());
    m_loading = false;
    refresh();
    if (rowEditing() && CB_SarJame_Gozaresh_Person->isChecked())
        emit summaryRequested(E_Code_Person->text());
    // The focus is still leaving the list, so the move to the next field waits until that is done.
    if (m_dm->focusField() != TSup_Ins_DMF::Focus::None)
        QTimer::singleShot(0, this, [this] { focusTarget(m_dm->focusField()); });
}

void ClaimEntryPage::runServiceSearch()
{
    // A new search starts without the letters typed into the previous list; otherwise the old
    // filter could hide all of its results.
    E_Service_Filter->clear();
    serviceListModel->setFilterFixedString(QString());
    // Also covers a field emptied by the clerk, for which the list closes instead of showing all
    // services.
    if (!E_Search_St_Service->hasFocus() || E_Search_St_Service->text().trimmed().isEmpty()) {
        DBG_service_search->hide();
        return;
    }
    // Whether the row's beneficiary is retired is passed along with the text, so the person should
    // be settled before the service is searched.
    const bool retired = TSup_Ins_DMF::IsRetired(m_dm->row().beneficiary());
    m_dm->SearchServices(E_Search_St_Service->text(), retired);
    DBG_service_search->show();
    DBG_service_search->raise();
    if (serviceListModel->rowCount() > 0)
        DBG_service_search->setCurrentIndex(serviceListModel->index(0, 1));
    m_servicePending = true;
}

void ClaimEntryPage::serviceListLeft()
{
    if (!m_servicePending)
        return;
    // Lowered before the hide for the same reason as in personListLeft.
    m_servicePending = false;
    DBG_service_search->hide();
    const QModelIndex current = DBG_service_search->currentIndex();
    if (!current.isValid())
        return;
    // Type-ahead leaves gaps, so the row must be mapped. If the filter keeps the query's rows 4
    // and 9 and the second is highlighted, current.row() is 1 and the record to read is 9.
    const int code = m_dm->Q_service_search.record(serviceListModel->mapToSource(current).row())
                         .value(QStringLiteral("code_service"))
                         .toInt();
    if (m_dm->TakeService(code)) {
        refresh();
        // Enter in the list has just set the focus to the damage field, and that very change
        // brought the control here. The module's own target is set after it has finished, and so
        // has the last word.
        QTimer::singleShot(0, this, [this] { focusTarget(m_dm->focusField()); });
    }
}

// Narrows the open service list by the letters typed in it. After "a" and "b" the filter is "ab",
// and Backspace makes it "a" again; on an empty filter Backspace changes nothing. No new query is
// run.
void ClaimEntryPage::serviceTypeAhead(const QString& typed, bool backspace)
{
    QString filter = E_Service_Filter->text();
    if (backspace)
        filter.chop(1);
    else
        filter += typed;
    E_Service_Filter->setText(filter);
    serviceListModel->setFilterFixedString(filter);
    // The row highlighted before may have been filtered out, so the highlight returns to the top.
    // When nothing matches there is no current row, and leaving the list takes no service.
    if (serviceListModel->rowCount() > 0)
        DBG_service_search->setCurrentIndex(serviceListModel->index(0, 1));
}

// ---- row grid -------------------------------------------------------------------------------

void ClaimEntryPage::rowGridEnter()
{
    // The first Enter switches the grid from browsing to in-place entry. The edit triggers have to
    // be changed along with the model's state, as build() turned them all off.
    if (!rowGridModel->inGridEntry()) {
        rowGridModel->setInGridEntry(true);
        DBG_Sup_Ins_itm->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed);
    }
    QModelIndex current = DBG_Sup_Ins_itm->currentIndex();
    if (!current.isValid())
        return;
    const QString field = rowGridModel->fieldOf(current.column());
    // Enter opens an amount. From any other column it goes to the damage cell of the same row; on
    // damage or indemnity it stays there.
    if (field != QLatin1String("m_damage") && field != QLatin1String("m_repare"))
        current = current.siblingAtColumn(rowGridModel->columnOf(QStringLiteral("m_damage")));
    DBG_Sup_Ins_itm->setCurrentIndex(current);
    DBG_Sup_Ins_itm->edit(current);
}

// Answers the grid model at once and does the work later. True therefore means that the value was
// accepted for posting; a refusal is reported by postGridValue. Field and text are captured by
// value, because the references passed in are no longer valid when the timer fires.
bool ClaimEntryPage::commitGridValue(int sourceRow, const QString& field, const QString& text)
{
    // The grid is inside setData here: the post (which reads the rows again)
    // runs once the editor has closed.
    QTimer::singleShot(0, this, [this, sourceRow, field, text] {
        runGuarded([&] { postGridValue(sourceRow, field, text); });
    });
    return true;
}

void ClaimEntryPage::postGridValue(int sourceRow, const QString& field, const QString& text)
{
    // Opens the row as the record being edited. If the module declines, the typed value is dropped
    // without further steps.
    if (!m_dm->BeginGridEdit(sourceRow))
        return;
    ClaimRow& row = m_dm->row();
    // Kept as a plain number because row is a reference to the module's record, and saving reads
    // the rows again.
    const int rowId = row.id;
    if (field == QLatin1String("m_damage") || field == QLatin1String("m_repare")) {
        const auto m = ClaimFieldRules::parseAmount(text);
        if (!m) {
            // The edit is closed before the message appears, so no row stays open while the clerk
            // reads it.
            m_dm->CancelClaimRow();
            Prompt::info(ClaimTexts::kNotAnAmount + text);
            return;
        }
        if (field == QLatin1String("m_damage")) {
            row.damage = *m;
            // As in the entry panel, a new damage also settles the amounts that depend on it,
            // using the same percentage field. A typed indemnity is stored as it is.
            m_dm->ApplyDamage(E_Darsad_Repare->text());
        } else {
            row.repare = *m;
        }
    } else if (field == QLatin1String("num_let")) {
        row.numLet = text;
    } else {
        // Takes in any field not named above. A further column made editable in the grid needs its
        // own branch, or its text would land in the remarks.
        row.nameLocation = text;
    }
    // Where Enter leads after the post: from the damage to the indemnity of
    // the same row, from the indemnity to the next row's damage.
    const int idColumn = rowGridModel->columnOf(QStringLiteral("id_sup_ins_itm"));
    // The next cell is worked out before the save, while the grid still has its present order, and
    // remembered by row id, because the positions may differ afterwards.
    QString nextField;
    int nextRowId = 0;
    if (field == QLatin1String("m_damage")) {
        nextField = QStringLiteral("m_repare");
        nextRowId = rowId;
    } else if (field == QLatin1String("m_repare")) {
        nextField = QStringLiteral("m_damage");
        // With rows 11, 12 and 13 shown, leaving the indemnity of 11 gives next = 1 and so id 12.
        // On the last row next equals the row count, the id stays 0, and Enter goes no further.
        const int next = DBG_Sup_Ins_itm->currentIndex().row() + 1;
        if (next < rowGridModel->rowCount())
            nextRowId = rowGridModel->index(next, idColumn).data().toInt();
    }
    if (!m_dm->SaveClaimRow())
        return;
    // After the letter number or the remarks no field follows, so the focus is left alone.
    if (nextField.isEmpty() || nextRowId == 0)
        return;
    // The rows have been read again, so the wanted one is looked up by its id. If it is no longer
    // among them, no cell is opened.
    for (int i = 0; i < rowGridModel->rowCount(); ++i) {
        if (rowGridModel->index(i, idColumn).data().toInt() != nextRowId)
            continue;
        const QModelIndex target = rowGridModel->index(i, rowGridModel->columnOf(nextField));
        DBG_Sup_Ins_itm->setFocus();
        DBG_Sup_Ins_itm->setCurrentIndex(target);
        // The closed editor leaves the grid's editing state when control
        // returns to the event loop; the next cell opens after that.
        QTimer::singleShot(0, DBG_Sup_Ins_itm, [this, target] {
            // The clerk may have gone to another cell in the meantime; the editor opens only if
            // the target is still the current one.
            if (DBG_Sup_Ins_itm->currentIndex() == target)
                DBG_Sup_Ins_itm->edit(target);
        });
        return;
    }
}

// A document's rows are sorted here in the grid model, whereas the results of a search are ordered
// by the module, which runs the query again.
void ClaimEntryPage::rowTitleClicked(int column)
{
    if (!m_dm->searchMode()) {
        rowGridModel->clickTitle(column);
        return;
    }
    // In search mode the first column has no order of its own, and its title does nothing.
    if (column <= 0)
        return;
    const Qt::SortOrder order = rowGridModel->nextOrder(column);
    bool ordered = false;
    {
        // Raised for the length of the call, in which the query is reset; the handler connected in
        // build() would otherwise clear the title mark. The rollback lowers it again however the
        // block is left.
        const QScopedValueRollback<bool> onServer(m_orderingOnServer, true);
        ordered = m_dm->SortSearchRows(rowGridModel->fieldOf(column), order == Qt::DescendingOrder);
    }
    // The title is marked after success alone, so that it does not announce an order the rows do
    // not have.
    if (ordered)
        rowGridModel->showServerOrder(column, order);
}

void ClaimEntryPage::rowGridDoubleClicked()
{
    // During in-grid entry a double click opens the cell's editor, so it must not ask for a
    // summary as well.
    if (m_dm->currentRow() < 0 || rowGridModel->inGridEntry())
        return;
    const ClaimRow& row = m_dm->row();
    session().SelectedPersonCode = row.codePerson;
    claimEntryState().RowIsDependant = row.subCodePerson != 0;
    // The summary is for the person who had the treatment: with codePerson 70 and subCodePerson 81
    // it is 81, with subCodePerson 0 it is 70. The session keeps the main person, 70, in both
    // cases.
    E_Code_Person->setText(QString::number(row.subCodePerson != 0 ? row.subCodePerson : row.codePerson));
    emit summaryRequested(E_Code_Person->text());
}

// ---- events ---------------------------------------------------------------------------------

bool ClaimEntryPage::eventFilter(QObject* watched, QEvent* event)
{
    bool consumed = false;
    // A return inside this function ends the handling here and not the filter: the event still
    // goes on to the widget unless consumed has been set.
    runGuarded([&] {
        const QEvent::Type type = event->type();
        // A popup (an open list, a context menu) taking the focus for a while
        // is neither leaving nor entering a field.
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return;
        // The filter runs before the widget handles its own focus event, and nothing is consumed
        // here, so the widget still gets it. That is why the handlers use timers for selecting
        // text or moving the focus.
        if (type == QEvent::FocusIn) {
            if (watched == DBE_num_sup_ins_hdr)
                numberEntered();
            else if (watched == E_Search_St_Person)
                personSearchEntered();
            else if (watched == DBE_num_let)
                letterNumberEntered();
            else if (watched == E_Search_St_Service)
                serviceSearchEntered();
            else if (watched == DBG_sup_ins_hdr)
                m_dm->RestoreRowDetailMode();
            else if (watched == DBG_Sup_Ins_itm)
                m_dm->setRowGridHasFocus(true);
            else if (watched == E_id_sup_ins_hdr)
                E_id_sup_ins_hdr->clear();
        } else if (type == QEvent::FocusOut) {
            // Stands apart from the tests below, so that a date field has its caption restored and
            // its check run as well.
            if (watched == DBE_sdate || watched == DBE_TarkhisDate || watched == DBE_sdate_hdr)
                emit captionChanged(m_dm->caption()); // the caret position goes
            // Qt has already moved the focus when this event arrives. That is how the person field
            // can tell that the clerk went into the list, which must then stay open, from going
            // elsewhere, which closes it.
            if (watched == DBE_sdate)
                rowDateLeft();
            else if (watched == DBE_TarkhisDate)
                tarkhisDateLeft();
            else if (watched == DBE_m_damage)
                damageLeft();
            else if (watched == DBE_m_repare)
                indemnityLeft();
            else if (watched == DBE_m_price)
                ME_Mablagh->hide();
            else if (watched == DBLCB_name_type_service)
                sectionTypeLeft();
            else if ((watched == E_Search_St_Person || watched == E_Search_St_Person_2) &&
                     !DBG_Person->hasFocus())
                DBG_Person->hide();
            else if (watched == DBG_Person)
                personListLeft();
            else if (watched == DBG_service_search)
                serviceListLeft();
            else if (watched == DBG_Sup_Ins_itm)
                m_dm->setRowGridHasFocus(false);
        } else if (type == QEvent::MouseButtonDblClick && watched == DBE_num_sup_ins_hdr) {
            DBE_num_sup_ins_hdr->setReadOnly(false);
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (watched == DBLCB_name_center && key->modifiers() == Qt::NoModifier) {
                centreListKey(key->key());
                consumed = true;
            } else if (watched == DBG_Person && (enter || key->key() == Qt::Key_Escape)) {
                // Moving the focus back is what makes the choice: the list's focus-out runs
                // personListLeft. Escape takes the same way as Enter, so it takes the highlighted
                // person too.
                m_personSource->setFocus();
                consumed = true;
            } else if (watched == DBG_service_search) {
                if (enter || key->key() == Qt::Key_Escape) {
                    // As with the persons, leaving the list takes the highlighted service, through
                    // serviceListLeft. Enter and Escape are tested before the typed characters
                    // because they carry a key text of their own.
                    DBE_m_damage->setFocus();
                    consumed = true;
                } else if (key->key() == Qt::Key_Backspace) {
                    serviceTypeAhead(QString(), true);
                    consumed = true;
                } else if (!key->text().isEmpty()) {
                    // Persian and Arabic letters, spaces, Latin letters and ASCII digits narrow
                    // the list. Other keys are not consumed, so the arrows, which have no text,
                    // still move the highlight.
                    const QChar c = key->text().at(0);
                    const char16_t u = c.unicode();
                    if ((u >= 0x0627 && u <= 0x06CC) || u == 0x0622 || u == 0x0624 || c == QLatin1Char(' ') ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
                        serviceTypeAhead(QString(c), false);
                        consumed = true;
                    }
                }
            } else if (watched == DBG_Sup_Ins_itm && enter) {
                rowGridEnter();
                consumed = true;
            } else if (watched == DBE_code_group && !enter && key->key() != Qt::Key_Backspace &&
                       !key->text().isEmpty() && !key->text().at(0).isDigit()) {
                // Swallows typed characters that are no digits. isDigit also accepts Persian
                // digits, but the field's validator then keeps those out.
                consumed = true;
            } else if (watched == DBE_sdate_hdr && !enter && headerEditing() && !key->text().isEmpty()) {
                // Any other key in the date of a document sets the group to 0.
                DBE_code_group->setText(QStringLiteral("0"));
                m_dm->header().codeGroup = 0;
                DBE_num_sup_ins_hdr->setFocus();
                consumed = true;
            }
        } else if (type == QEvent::KeyRelease) {
            // The release of the key that led into an amount field arrives in that field, so the
            // preview appears for an amount already standing there, before anything is typed.
            if (watched == DBE_m_damage || watched == DBE_m_price || watched == DBE_m_repare)
                updatePreview(static_cast<QLineEdit*>(watched));
        }
    });
    // Returning true ends the event here: neither the widget nor a filter installed before this
    // one gets to see it.
    if (consumed)
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace zz
