#include "TPerson_F.h"

#include <AppPaths.h>
#include <Attendance.h>
#include <ContactsExport.h>
#include <DataSetExport.h>
#include <Database.h>
#include <EnterChain.h>
#include <FileDialogs.h>
#include <GridLayoutFile.h>
#include <HouseholdChanges.h>
#include <HouseholdWindows.h>
#include <Mastdata.h>
#include <PersonGroups.h>
#include <PersonHousehold.h>
#include <PersonImage.h>
#include <PersonNames.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_FDM.h>
#include <TPerson_Group_F.h>
#include <TPerson_Image_F.h>
#include <TSMS_Send_F.h>
#include <WindowPlacement.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

namespace zz {

namespace {

// Rows of a search list read at once; scrolling to the end of a cut list
// reads the next page. The row count says when a list was cut.
constexpr qint64 kSearchRows = 200;
// Rows of the all, active and inactive lists read at once.
constexpr qint64 kListRows = 500;

// The navigator's jumps to the ends of the list.
constexpr int kFirstRow = std::numeric_limits<int>::min();
constexpr int kLastRow = std::numeric_limits<int>::max();

const QString kNoPermission = QStringLiteral(" No Permission  ");
const QString kStandardTitle = QStringLiteral("نمایش 100 نفر آخر لیست ");

struct EditField
{
    const char* name;
    const char* column;
    const char* hint;
    int maxLength;
};

// The detail page's boxes, in the order they are laid out.
const EditField kEditFields[] = {
    {"DBE_code_person", "code_person", "کد شخص", 0},
    {"DBE_fname", "fname", "First Name", 50},
    {"DBE_lname", "lname", "Last Name", 50},
    {"DBE_father", "father", "Father Name", 50},
    {"DBE_name_person", "name_person", "Nickname", 100},
    {"DBE_national_id", "national_id", "National ID", 10},
    {"DBE_mobil", "mobil", "Mobil", 50},
    {"DBE_tel", "tel", "Tel", 50},
    {"DBE_fax", "fax", "Fax", 50},
    {"DBE_birthdate", "birthdate", "Birth Date", 10},
    {"DBE_marriagedate", "marriagedate", "Marriage Date", 10},
    {"DBE_up_code_person", "up_code_person", "کد سرپرست", 0},
    {"DBE_up_national_id", "up_national_id", "کد ملی سرپرست", 10},
    {"DBE_ins_num", "ins_num", "شماره بیمه", 20},
    {"DBE_acc_num", "acc_num", "شماره حساب", 20},
    {"DBE_code_location", "code_location", "کد محل خدمت", 0},
    {"DBE_email", "email", "Email", 50},
    {"DBE_web", "web", "Web", 50},
    {"DBE_economical_id", "economical_id", "Economical ID", 15},
    {"DBE_sdate", "sdate", "Start Date", 10},
    {"DBE_edate", "edate", "End Date", 10},
    {"DBE_country", "country", "کد حقوقی", 50},
    {"DBE_province", "province", "Province", 50},
    {"DBE_city", "city", "City", 50},
    {"DBE_address1", "address1", "Address 1", 200},
    {"DBE_postal_code1", "postal_code1", "Postal Code 1", 10},
    {"DBE_address2", "address2", "Address 2", 200},
    {"DBE_postal_code2", "postal_code2", "Postal Code 2", 10},
};

struct ListField
{
    const char* name;
    const char* column;     // the person column holding the key
    const char* keyColumn;  // key column of the list's data set
    const char* nameColumn; // shown column of the list's data set
    const char* hint;
};

// Default columns of the list grid: caption, column, width (0: default).
struct GridColumn
{
    const char* caption;
    const char* column;
    int width;
    bool bold;
};
const GridColumn kGridColumns[] = {
    {"کد رایانه ای", "code_person", 100, true},
    {"نام و نام خانوادگی", "name_person", 150, false},
    {"کد ملی", "national_id", 100, false},
    {"کد ملی سرپرست", "up_national_id", 110, false},
    {"ارتباط", "name_relation", 100, false},
    {"نام محل", "name_location", 150, false},
    {"تلفن همراه", "mobil", 100, true},
    {"تاریخ تولد", "birthdate", 100, false},
    {"کد محل", "code_location", 100, false},
    {"کد وضعیت استخدامی", "code_work_status", 130, false},
    {"وضعیت استخدامی", "name_work_status", 110, false},
    {"کد شرکت", "code_company", 100, false},
    {"شرکت", "name_company", 100, false},
    {"وضعیت", "active", 100, false},
    {"دلیل وضعیت", "name_activetype", 0, false},
    {"شماره حساب", "acc_num", 100, false},
};

bool hasAdminRight()
{
    return session().IsAdmin ||
           HasRight(QStringLiteral("ab_admin"), QStringLiteral("person_access"), session().UserCode);
}

bool hasRight(const char* right)
{
    return HasRight(QLatin1String(right), QStringLiteral("person_access"), session().UserCode);
}

void fillList(QComboBox* box, QSqlQueryModel& model, const QString& keyColumn, const QString& nameColumn)
{
    box->clear();
    while (model.canFetchMore())
        model.fetchMore();
    const QSqlRecord rec = model.record();
    const int key = rec.indexOf(keyColumn);
    const int name = rec.indexOf(nameColumn);
    if (key < 0 || name < 0)
        return;
    for (int r = 0; r < model.rowCount(); ++r)
        box->addItem(model.index(r, name).data().toString(), model.index(r, key).data());
}

} // namespace

// ---- the list model -------------------------------------------------------------------

// Adds the "radif" column after the data set's columns (the grid shows it
// first): the row's number in the loaded list (1-based), which stays with the
// row when it is sorted. Being last, it leaves the data set's column numbers
// as they are, and the layout file knows it by its own name.
class PersonListModel::RowNumbers : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    int radifColumn() const { return sourceModel() ? sourceModel()->columnCount() : 0; }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount() + 1;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        if (!proxy.isValid() || !sourceModel() || proxy.column() == radifColumn())
            return {};
        return sourceModel()->index(proxy.row(), proxy.column());
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override
    {
        if (!source.isValid())
            return {};
        return createIndex(source.row(), source.column());
    }
    QVariant data(const QModelIndex& idx, int role) const override
    {
        if (idx.isValid() && idx.column() == radifColumn()) {
            if (role == Qt::DisplayRole)
                return idx.row() + 1;
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return {};
        }
        return QIdentityProxyModel::data(idx, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section == radifColumn()) {
            if (role == Qt::DisplayRole || role == Qt::UserRole)
                return QStringLiteral("radif");
            return {};
        }
        if (orientation == Qt::Horizontal && sourceModel())
            return sourceModel()->headerData(section, orientation, role);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& idx) const override
    {
        if (idx.isValid() && idx.column() == radifColumn())
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return QIdentityProxyModel::flags(idx);
    }
};

PersonListModel::PersonListModel(QObject* parent)
    : QSortFilterProxyModel(parent), m_rowNumbers(new RowNumbers(this))
{
    setSourceModel(m_rowNumbers);
    setDynamicSortFilter(true);
    setSortRole(Qt::DisplayRole);
}

void PersonListModel::setPersonModel(QAbstractItemModel* model)
{
    m_rowNumbers->setSourceModel(model);
}

void PersonListModel::setBoldColumns(const QSet<int>& gridColumns)
{
    m_boldColumns = gridColumns;
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::FontRole && m_boldColumns.contains(index.column())) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QSortFilterProxyModel::data(index, role);
}

int PersonListModel::dataSetRow(int gridRow) const
{
    const QModelIndex source = mapToSource(index(gridRow, 0));
    return source.isValid() ? source.row() : -1;
}

bool PersonListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_titles.contains(section))
        return m_titles.value(section);
    if (orientation == Qt::Horizontal && role == Qt::FontRole && section == sortColumn()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

// ---- the window ----------------------------------------------------------------------------

TPerson_F::TPerson_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPerson_F"));
    setWindowTitle(QStringLiteral("Person"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 620);

    // 1. The data module; 2. the claim registration window.
    m_dm = new TPerson_FDM(this);
    if (!SessionLookups::instance().QP_sex.query().isActive())
        SessionLookups::instance().openCodeTables();
    m_dm->Open();
    // The data module keeps the last good registration window; the clerk is
    // told when the setting table does not hold exactly one row.
    if (!m_dm->RegistrationSettingHasOneRow())
        Prompt::info(QStringLiteral("Record Count sup_ins_itm_setting <> 1  "));

    auto* layout = new QVBoxLayout(this);
    PC_person = new QTabWidget(this);
    PC_person->setObjectName(QStringLiteral("PC_person"));
    layout->addWidget(PC_person);

    TS_List = new QWidget;
    TS_List->setObjectName(QStringLiteral("TS_List"));
    TS_Detail = new QWidget;
    TS_Detail->setObjectName(QStringLiteral("TS_Detail"));
    TS_Tables = new QWidget;
    TS_Tables->setObjectName(QStringLiteral("TS_Tables"));
    PC_person->addTab(TS_List, QStringLiteral("   List  "));
    PC_person->addTab(TS_Detail, QStringLiteral("   Detail  "));
    PC_person->addTab(TS_Tables, QStringLiteral("Tables"));

    m_list = new PersonListModel(this);
    m_list->setPersonModel(&m_dm->Q_person);

    buildListPage(TS_List);
    {
        // The detail fields scroll when the window is smaller than they need.
        auto* scroll = new QScrollArea(TS_Detail);
        scroll->setObjectName(QStringLiteral("SB_Detail"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* fields = new QWidget(scroll);
        auto* buttons = new QHBoxLayout;
        buildDetailPage(fields, buttons);
        scroll->setWidget(fields);
        auto* l = new QVBoxLayout(TS_Detail);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(scroll, 1);
        buttons->setContentsMargins(6, 4, 6, 6);
        l->addLayout(buttons);
    }
    buildTablesPage(TS_Tables);

    // 3. The list page; 4. the administration pages.
    PC_person->setCurrentWidget(TS_List);
    if (hasAdminRight())
        buildAdminPages();

    connect(m_dm, &TPerson_FDM::currentChanged, this, &TPerson_F::showCurrent);
    connect(&m_dm->Q_person, &QAbstractItemModel::modelReset, this, &TPerson_F::afterListChange);

    // 5. The grid layout; 6. placement; 7. the standard list.
    setupListColumns();
    GridLayoutFile::load(DBG_person, QStringLiteral("Person"));
    ShowStandardList();
}

TPerson_F::~TPerson_F() = default;

void TPerson_F::buildListPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    v->addLayout(top);

    E_Search_Code_Person = new QLineEdit(page);
    E_Search_Code_Person->setObjectName(QStringLiteral("E_Search_Code_Person"));
    E_Search_Code_Person->setToolTip(QStringLiteral("Search Code"));
    E_Search_Code_Person->setPlaceholderText(QStringLiteral("Search Code"));
    E_Search_Code_Person->setMaximumWidth(120);
    E_Search_Person = new QLineEdit(page);
    E_Search_Person->setObjectName(QStringLiteral("E_Search_Person"));
    E_Search_Person->setToolTip(QStringLiteral("Search all Field "));
    E_Search_Person->setPlaceholderText(QStringLiteral("Search all Field "));
    CB_Search_On_Change = new QCheckBox(QStringLiteral("Search On Change"), page);
    CB_Search_On_Change->setObjectName(QStringLiteral("CB_Search_On_Change"));
    CB_Search_On_Change->setToolTip(QStringLiteral("Search On Change"));
    CB_Search_On_Change->setChecked(true);
    CB_Add_Record_To_Attndance = new QCheckBox(QStringLiteral("Add Record To Attendance"), page);
    CB_Add_Record_To_Attndance->setObjectName(QStringLiteral("CB_Add_Record_To_Attndance"));
    CB_Add_Record_To_Attndance->setToolTip(QStringLiteral("Add Record To Attendance"));
    L_Add_Record_To_Attndance = new QLabel(page);
    L_Add_Record_To_Attndance->setObjectName(QStringLiteral("L_Add_Record_To_Attndance"));
    chbAll = new QCheckBox(QStringLiteral("نمایش همه"), page);
    chbAll->setObjectName(QStringLiteral("chbAll"));
    top->addWidget(E_Search_Code_Person);
    top->addWidget(E_Search_Person, 1);
    top->addWidget(CB_Search_On_Change);
    top->addWidget(CB_Add_Record_To_Attndance);
    top->addWidget(chbAll);

    auto* titles = new QHBoxLayout;
    v->addLayout(titles);
    lblTitr = new QLabel(page);
    lblTitr->setObjectName(QStringLiteral("lblTitr"));
    QFont titleFont = lblTitr->font();
    titleFont.setBold(true);
    lblTitr->setFont(titleFont);
    titles->addWidget(lblTitr, 1);
    titles->addWidget(L_Add_Record_To_Attndance, 1);
    titles->addWidget(new QLabel(QStringLiteral("تعداد سطر:"), page));
    lblRecCount = new QLabel(page);
    lblRecCount->setObjectName(QStringLiteral("lblRecCount"));
    titles->addWidget(lblRecCount);

    DBG_person = new QTableView(page);
    DBG_person->setObjectName(QStringLiteral("DBG_person"));
    DBG_person->setModel(m_list);
    DBG_person->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_person->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_person->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_person->verticalHeader()->hide();
    DBG_person->verticalHeader()->setDefaultSectionSize(22);
    DBG_person->horizontalHeader()->setSectionsMovable(true);
    DBG_person->horizontalHeader()->setSectionsClickable(true);
    DBG_person->horizontalHeader()->setSortIndicatorShown(true);
    DBG_person->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    DBG_person->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(DBG_person, 1);

    DBM_description_2 = new QPlainTextEdit(page);
    DBM_description_2->setObjectName(QStringLiteral("DBM_description_2"));
    DBM_description_2->setToolTip(QStringLiteral("Description"));
    DBM_description_2->setReadOnly(true);
    DBM_description_2->setMaximumHeight(50);
    v->addWidget(DBM_description_2);

    // The pop-up menu of the grid, the search boxes and the page.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PM_person"));
    QMenu* shortCuts = menu->addMenu(QStringLiteral("Shour Cut"));
    QAction* add = shortCuts->addAction(QStringLiteral("Add"), this, &TPerson_F::AddPerson);
    add->setShortcut(Qt::Key_F5);
    add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(add);
    QAction* sms = menu->addAction(QStringLiteral("SMS"), this, &TPerson_F::SendSms);
    QMenu* exports = menu->addMenu(QStringLiteral("Export"));
    exports->addAction(QStringLiteral("Exprot Mobile Contact"), this, &TPerson_F::ExportMobileContacts);
    sms->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    sms->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(sms);
    menu->addAction(QStringLiteral("Export To Excel "), this, [this] {
        ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"),
                             m_dm->ExportPersonListModel());
    });
    menu->addAction(QStringLiteral("Export All To Excel"), this, &TPerson_F::ExportActivePersons);
    menu->addAction(QStringLiteral("Active"), this, &TPerson_F::ActivateListed);
    menu->addAction(QStringLiteral("DeActive"), this, &TPerson_F::DeactivateListed);
    menu->addAction(QStringLiteral("search Company"), this, [this] {
        const std::optional<int> company = PersonSearchSql::codeOf(E_Search_Code_Person->text());
        if (E_Search_Code_Person->text().trimmed().isEmpty())
            return;
        m_dm->SetPersonList(PersonSearchSql::byCompany(company));
        setWindowTitle(QStringLiteral(" Records : ") + QString::number(m_dm->Q_person.rowCount()));
    });
    menu->addAction(QStringLiteral("Search Code Location"), this, [this] {
        setWindowTitle(m_dm->ListPersonsByLocation(E_Search_Code_Person->text().trimmed()));
    });
    QMenu* household = menu->addMenu(QStringLiteral("تغییرات  اطلاعات"));
    household->setObjectName(QStringLiteral("PM_household"));
    household->addAction(QStringLiteral("تغییر محل خدمت سرپرست و خانواده"), this,
                         &TPerson_F::ChangeHouseholdLocation);
    household->addAction(QStringLiteral("تغییر شرکت سرپرست و خانواده"), this,
                         &TPerson_F::ChangeHouseholdCompany);
    household->addAction(QStringLiteral("تغییر کد ملی سرپرست و خانواده"), this,
                         &TPerson_F::ChangeHeadNationalId);
    household->addAction(QStringLiteral("حذف  سرپرست و خانواده"), this, &TPerson_F::DeleteHousehold);
    household->addAction(QStringLiteral("فعال نمودن وضعیت سرپرست و خانواده"), this,
                         &TPerson_F::ActivateHousehold);
    household->addAction(QStringLiteral("غیرفعال نمودن وضعیت سرپرست و خانواده"), this,
                         &TPerson_F::DeactivateHousehold);
    menu->addAction(QStringLiteral("لیست افراد با وضعت فعال"), this, [this] { ShowActivePersons(true); });
    menu->addAction(QStringLiteral("لیست افراد با وضعت غیر فعال"), this,
                    [this] { ShowActivePersons(false); });
    for (QWidget* w : {static_cast<QWidget*>(DBG_person), static_cast<QWidget*>(E_Search_Person),
                       static_cast<QWidget*>(E_Search_Code_Person)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [menu, w](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    }

    connect(E_Search_Person, &QLineEdit::textChanged, this, &TPerson_F::searchTextChanged);
    connect(E_Search_Person, &QLineEdit::returnPressed, this, [this] {
        if (E_Search_Person->text().trimmed().isEmpty())
            return;
        if (CB_Add_Record_To_Attndance->isChecked())
            RecordAttendanceOfTyped();
        else
            SearchAllFields(E_Search_Person->text());
    });
    connect(E_Search_Code_Person, &QLineEdit::returnPressed, this, [this] {
        if (!E_Search_Code_Person->text().trimmed().isEmpty())
            SearchByCode(E_Search_Code_Person->text());
    });
    connect(chbAll, &QCheckBox::toggled, this, [this](bool all) {
        if (all)
            ShowAllPersons();
        else
            ShowStandardList();
    });
    connect(DBG_person->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPerson_F::SortByColumn);
    connect(DBG_person->verticalScrollBar(), &QScrollBar::valueChanged, this, &TPerson_F::listScrolled);
    connect(DBG_person->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TPerson_F::currentRowChanged);
    connect(DBG_person, &QTableView::doubleClicked, this, [this] { PC_person->setCurrentWidget(TS_Detail); });
}

void TPerson_F::buildDetailPage(QWidget* page, QHBoxLayout* buttons)
{
    auto* grid = new QGridLayout(page);
    m_chain = new EnterChain(this);
    int i = 0;
    auto place = [&](const QString& caption, QWidget* w) {
        const int col = (i % 3) * 2;
        const int row = i / 3;
        auto* label = new QLabel(caption, page);
        label->setBuddy(w);
        grid->addWidget(label, row, col);
        grid->addWidget(w, row, col + 1);
        ++i;
    };
    for (const EditField& f : kEditFields) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(f.name));
        e->setToolTip(QString::fromUtf8(f.hint));
        if (f.maxLength > 0)
            e->setMaxLength(f.maxLength);
        const QString column = QLatin1String(f.column);
        m_edits.insert(column, e);
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (!m_loading && m_dm->isInsertingOrEditing())
                m_dm->setValue(column, text.isEmpty() ? QVariant() : QVariant(text));
        });
        place(QString::fromUtf8(f.hint), e);
    }
    m_edits.value(QStringLiteral("code_person"))->setReadOnly(true);

    const ListField lists[] = {
        {"DBLCB_name_CreateType", "code_createtype", "code_createtype", "name_createtype",
         "دلیل تشکل پرونده"},
        {"DBLCB_name_relation", "code_relation", "code_relation", "name_relation", "نسبت"},
        {"DBLCB_name_Work_Status", "code_work_status", "code_work_status", "name_work_status",
         "وضعیت استخدامی"},
        {"DBLCB_name_location", "code_location", "code_location", "name_location", "محل خدمت"},
        {"DBLCB_Name_company", "code_company", "code_copany", "name_company", "نام  شرکت"},
        {"DBLCB_name_ActiveType", "code_activetype", "code_activetype", "name_activetype", "محل خدمت"},
        {"DBLCB_name_sex", "code_sex", "code_sex", "name_sex", ""},
        {"DBLCB_name_job", "code_job", "code_job", "name_job", ""},
        {"DBLCB_name_education", "code_education", "code_education", "name_education", ""},
        {"DBLCB_name_group", "code_group", "code_group", "name_group", ""},
        {"DBLCB_name_sub_group", "code_sub_group", "code_sub_group", "name_sub_group", ""},
    };
    QSqlQueryModel* models[] = {&m_dm->Q_Create_Type,
                                &m_dm->Q_person_relation,
                                &m_dm->Q_Work_status,
                                &m_dm->Q_service_location,
                                &m_dm->Q_Company,
                                &m_dm->Q_ActiveType,
                                &SessionLookups::instance().QP_sex,
                                &SessionLookups::instance().QP_job,
                                &SessionLookups::instance().QP_education,
                                &SessionLookups::instance().QP_group,
                                &SessionLookups::instance().QP_sub_group};
    const QString captions[] = {QStringLiteral("دلیل تشکیل پرونده"),
                                QStringLiteral("نسبت"),
                                QStringLiteral("وضعیت استخدامی"),
                                QStringLiteral("محل خدمت"),
                                QStringLiteral("نام شرکت"),
                                QStringLiteral("دلیل وضعیت"),
                                QStringLiteral("جنسیت"),
                                QStringLiteral("شغل"),
                                QStringLiteral("تحصیلات"),
                                QStringLiteral("گروه"),
                                QStringLiteral("زیر گروه")};
    for (int k = 0; k < int(std::size(lists)); ++k) {
        const ListField& f = lists[k];
        auto* box = new QComboBox(page);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        box->setObjectName(QLatin1String(f.name));
        box->setToolTip(QString::fromUtf8(f.hint));
        fillList(box, *models[k], QLatin1String(f.keyColumn), QLatin1String(f.nameColumn));
        const QString column = QLatin1String(f.column);
        m_lists.append({box, column});
        connect(box, &QComboBox::activated, this, [this, box, column] {
            if (m_loading || !m_dm->isInsertingOrEditing())
                return;
            m_dm->setValue(column, box->currentData());
            if (column == QLatin1String("code_relation") && box->currentData().toInt() == 0 &&
                box->currentIndex() >= 0)
                m_dm->MakeOwnHead();
            if (column == QLatin1String("code_work_status"))
                m_dm->ApplyWorkStatus();
            if (column == QLatin1String("code_location") || column == QLatin1String("code_relation") ||
                column == QLatin1String("code_work_status"))
                showCurrent();
        });
        place(captions[k], box);
    }

    auto* group = new QPushButton(QStringLiteral("..."), page);
    group->setObjectName(QStringLiteral("BB_Person_Group"));
    group->setToolTip(QStringLiteral("Select Group & Sub Group"));
    connect(group, &QPushButton::clicked, this, &TPerson_F::ChooseGroup);
    place(QString(), group);

    DBCB_Active = new QCheckBox(QStringLiteral("Active"), page);
    DBCB_Active->setObjectName(QStringLiteral("DBCB_Active"));
    connect(DBCB_Active, &QCheckBox::clicked, this, [this](bool on) {
        if (m_loading || !m_dm->isInsertingOrEditing())
            return;
        m_dm->setValue(QStringLiteral("active"), on ? 1 : 0);
        m_dm->setValue(QStringLiteral("code_activetype"), on ? 1 : 2);
        showCurrent();
        // A person made inactive needs its reason.
        if (!on)
            findChild<QComboBox*>(QStringLiteral("DBLCB_name_ActiveType"))->setFocus();
    });
    place(QString(), DBCB_Active);

    DBE_up_INs_num = new QLineEdit(page);
    DBE_up_INs_num->setObjectName(QStringLiteral("DBE_up_INs_num"));
    DBE_up_INs_num->setToolTip(QStringLiteral("شماره بیمه سرپرست"));
    DBE_up_INs_num->setReadOnly(true);
    DBE_up_INs_num->setMaxLength(10);
    place(QStringLiteral("شماره بیمه سرپرست"), DBE_up_INs_num);

    // Who added and who last changed the person, and when (read-only).
    const std::pair<const char*, const char*> audit[] = {{"DBE_Ins_opr_name_person", "کاربر ثبت کننده :"},
                                                         {"DBE_ins_time", ""},
                                                         {"DBE_Edit_Opr_Name_Person", "کاربر ویرایش کننده :"},
                                                         {"DBE_edi_time", ""}};
    for (const auto& [name, caption] : audit) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        m_auditBoxes.append(box);
        place(QString::fromUtf8(caption), box);
    }

    E_Search_Name_Location = new QLineEdit(page);
    E_Search_Name_Location->setObjectName(QStringLiteral("E_Search_Name_Location"));
    E_Search_Name_Location->installEventFilter(this);
    connect(E_Search_Name_Location, &QLineEdit::textChanged, this, &TPerson_F::locationSearchChanged);
    place(QStringLiteral("جستجوی محل خدمت"), E_Search_Name_Location);

    E_Search_St_Person = new QLineEdit(page);
    E_Search_St_Person->setObjectName(QStringLiteral("E_Search_St_Person"));
    E_Search_St_Person->setToolTip(QStringLiteral("کد ملی سرپرست وارد شود ؟"));
    E_Search_St_Person->setPlaceholderText(QStringLiteral("کد ملی سرپرست وارد شود ؟"));
    E_Search_St_Person->installEventFilter(this);
    connect(E_Search_St_Person, &QLineEdit::textChanged, this, &TPerson_F::headSearchChanged);
    place(QStringLiteral("جستجوی سرپرست"), E_Search_St_Person);

    // The picture box hides itself without a picture; its frame stays, so a
    // double click can add the first picture.
    m_imageFrame = new QFrame(page);
    m_imageFrame->setObjectName(QStringLiteral("person_image_frame"));
    m_imageFrame->setFixedSize(110, 130);
    m_imageFrame->setFrameShape(QFrame::StyledPanel);
    m_imageFrame->installEventFilter(this);
    auto* frameLayout = new QVBoxLayout(m_imageFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    person_image = new QLabel(m_imageFrame);
    person_image->setObjectName(QStringLiteral("person_image"));
    person_image->setScaledContents(true);
    person_image->installEventFilter(this);
    person_image->hide();
    frameLayout->addWidget(person_image);
    grid->addWidget(m_imageFrame, 0, 6, 5, 1, Qt::AlignTop);

    DBM_description = new QPlainTextEdit(page);
    DBM_description->setObjectName(QStringLiteral("DBM_description"));
    DBM_description->setToolTip(QStringLiteral("Description"));
    DBM_description->setMaximumHeight(60);
    connect(DBM_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && m_dm->isInsertingOrEditing())
            m_dm->setValue(QStringLiteral("description"), DBM_description->toPlainText());
    });
    const int memoRow = (i + 2) / 3;
    grid->addWidget(new QLabel(QStringLiteral("Description"), page), memoRow, 0);
    grid->addWidget(DBM_description, memoRow, 1, 1, 5);

    struct Button
    {
        const char* name;
        const char* caption;
        const char* hint;
        void (TPerson_F::*run)();
        Qt::Key key;
    };
    const Button bs[] = {{"BB_Add", "Add", "Add F5", &TPerson_F::AddPerson, Qt::Key_unknown},
                         {"BB_Del", "Del", "Del F6", &TPerson_F::DeletePerson, Qt::Key_F6},
                         {"BB_Edit", "Edit", "Edit F7", &TPerson_F::EditPerson, Qt::Key_F7},
                         {"BB_Save", "Save", "Save F8", &TPerson_F::SavePerson, Qt::Key_F8},
                         {"BB_Cancel", "Cancel", "Cancel F9", &TPerson_F::CancelPerson, Qt::Key_F9}};
    // The record navigator: first, previous, next and last person of the list.
    auto* navigator = new QWidget(page);
    navigator->setObjectName(QStringLiteral("DBN_person"));
    auto* steps = new QHBoxLayout(navigator);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(1);
    const std::pair<const char*, int> moves[] = {
        {"DBN_First", kFirstRow}, {"DBN_Prior", -1}, {"DBN_Next", 1}, {"DBN_Last", kLastRow}};
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                            QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    for (int k = 0; k < 4; ++k) {
        auto* step = new QToolButton(navigator);
        step->setObjectName(QLatin1String(moves[k].first));
        step->setIcon(style()->standardIcon(icons[k]));
        step->setFocusPolicy(Qt::NoFocus);
        const int move = moves[k].second;
        connect(step, &QToolButton::clicked, this, [this, move] { moveCurrentRow(move); });
        steps->addWidget(step);
    }
    buttons->addWidget(navigator);
    for (const Button& b : bs) {
        auto* btn = new QPushButton(QLatin1String(b.caption), page);
        btn->setObjectName(QLatin1String(b.name));
        btn->setToolTip(QLatin1String(b.hint));
        if (b.key != Qt::Key_unknown)
            btn->setShortcut(b.key);
        connect(btn, &QPushButton::clicked, this, b.run);
        buttons->addWidget(btn);
    }
    auto* family = new QPushButton(QStringLiteral("تحت تکقل دارد "), page);
    family->setObjectName(QStringLiteral("BB_list_dependen"));
    family->setToolTip(QStringLiteral("لیست افراد تحت تکفل"));
    connect(family, &QPushButton::clicked, this, &TPerson_F::ShowFamilyList);
    buttons->addWidget(family);
    auto* head = new QPushButton(QStringLiteral("سرپرست اصلی"), page);
    head->setObjectName(QStringLiteral("BB_Up_Person"));
    connect(head, &QPushButton::clicked, this, &TPerson_F::ShowHeadPerson);
    buttons->addWidget(head);
    buttons->addStretch(1);

    // The workplace pop-up grid.
    DBG_S_Name_Location = new QTableView(page);
    DBG_S_Name_Location->setObjectName(QStringLiteral("DBG_S_Name_Location"));
    DBG_S_Name_Location->setModel(&m_dm->Q_S_Name_Location);
    DBG_S_Name_Location->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_S_Name_Location->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_S_Name_Location->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_S_Name_Location->verticalHeader()->hide();
    DBG_S_Name_Location->installEventFilter(this);
    DBG_S_Name_Location->hide();
    connect(DBG_S_Name_Location, &QTableView::doubleClicked, this, &TPerson_F::pickLocation);

    // The head and family pop-up grid, over the page.
    DBG_PS = new QTableView(page);
    DBG_PS->setObjectName(QStringLiteral("DBG_PS"));
    DBG_PS->setModel(&m_dm->Q_PS);
    DBG_PS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_PS->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_PS->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_PS->verticalHeader()->hide();
    DBG_PS->installEventFilter(this);
    DBG_PS->hide();
    connect(DBG_PS, &QTableView::doubleClicked, this, &TPerson_F::pickHead);
    connect(&m_dm->Q_PS, &QAbstractItemModel::modelReset, this, [this] {
        const QSqlRecord rec = m_dm->Q_PS.record();
        const std::pair<const char*, const char*> titles[] = {
            {"code_person", "کد"},       {"name_person", "نام ونام خانوادگی"}, {"national_id", "کد ملی "},
            {"up_national_id", "اصلی"},  {"name_location", "محل خدمت"},        {"active", "وضعیت"},
            {"name_company", "نام شرکت"}};
        for (int c = 0; c < rec.count(); ++c)
            DBG_PS->setColumnHidden(c, true);
        for (const auto& t : titles) {
            const int c = rec.indexOf(QLatin1String(t.first));
            if (c < 0)
                continue;
            m_dm->Q_PS.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(t.second));
            DBG_PS->setColumnHidden(c, false);
        }
        if (m_dm->Q_PS.rowCount() > 0)
            DBG_PS->selectRow(0);
    });
    grid->setRowStretch(memoRow + 2, 1);

    auto edit = [this](const char* column) -> QWidget* { return m_edits.value(QLatin1String(column)); };
    auto list = [this](const char* name) -> QWidget* { return findChild<QComboBox*>(QLatin1String(name)); };
    m_chain->add({edit("code_person"), edit("fname"), edit("lname"), edit("father"), edit("name_person"),
                  edit("national_id"), list("DBLCB_name_CreateType"), edit("mobil"), edit("birthdate"),
                  list("DBLCB_name_sex"), list("DBLCB_name_relation")});
    m_chain->jump(list("DBLCB_name_relation"), [this, edit] {
        return m_dm->value(QStringLiteral("code_relation")).toInt() == 0 &&
                       !m_dm->value(QStringLiteral("code_relation")).isNull()
                   ? edit("ins_num")
                   : static_cast<QWidget*>(E_Search_St_Person);
    });
    m_chain->add({edit("up_code_person"), edit("up_national_id"), edit("ins_num"), edit("acc_num"),
                  list("DBLCB_name_Work_Status"), list("DBLCB_name_location"), list("DBLCB_Name_company")});
    m_chain->jump(list("DBLCB_Name_company"), list("DBLCB_name_Work_Status"));
    m_chain->jump(list("DBLCB_name_Work_Status"), E_Search_Name_Location);
    // The workplace code box: Enter leads to the workplace list when the
    // typed code is not the list's, else to the company list.
    m_chain->jump(edit("code_location"), [this, list] {
        auto* places = static_cast<QComboBox*>(list("DBLCB_name_location"));
        const QString typed = m_edits.value(QStringLiteral("code_location"))->text().trimmed();
        const QString listed = places->currentIndex() >= 0 ? places->currentData().toString() : QString();
        return typed != listed ? list("DBLCB_name_location") : list("DBLCB_Name_company");
    });
    for (QLineEdit* box : std::as_const(m_auditBoxes))
        m_chain->jump(box, DBM_description);
    edit("code_location")->installEventFilter(this);
    m_chain->jump(edit("economical_id"), edit("mobil"));
    m_chain->jump(edit("tel"), edit("fax"));
    m_chain->jump(edit("fax"), edit("birthdate"));
    m_chain->add({edit("marriagedate"), edit("email"), edit("web"), edit("sdate"), edit("edate"),
                  edit("country"), edit("province"), edit("city"), edit("address1"), edit("postal_code1"),
                  edit("address2"), edit("postal_code2"), DBM_description});
    m_chain->setSave([this] { SavePerson(); });

    // Leaving the last name while adding composes the full name.
    connect(m_edits.value(QStringLiteral("lname")), &QLineEdit::editingFinished, this, [this] {
        if (m_dm->state() == TPerson_FDM::State::Inserting) {
            m_dm->ComposeFullName();
            showCurrent();
        }
    });
    connect(m_edits.value(QStringLiteral("national_id")), &QLineEdit::editingFinished, this, [this] {
        QLineEdit* box = m_edits.value(QStringLiteral("national_id"));
        const QString t = box->text().trimmed();
        // The new person's prompt text counts as nothing typed yet.
        if (!m_dm->isInsertingOrEditing() || t.isEmpty() || t == TPerson_FDM::kPromptNationalId ||
            t.size() == 10)
            return;
        Prompt::info(QStringLiteral("تعداد ارقام کد ملی وارد شده درست نمی باشد"));
        QTimer::singleShot(0, box, [box] { box->setFocus(); });
    });
    setEditable(false);
}

void TPerson_F::buildTablesPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* B = new QTabWidget(page);
    B->setObjectName(QStringLiteral("B"));
    auto* A = new QWidget;
    A->setObjectName(QStringLiteral("A"));
    auto* h = new QHBoxLayout(A);
    for (QSqlQueryModel* m : {&SessionLookups::instance().QP_education, &SessionLookups::instance().QP_job,
                              &SessionLookups::instance().QP_sex}) {
        auto* g = new QTableView(A);
        g->setModel(m);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        h->addWidget(g);
    }
    // The claim centres, edited in place; read when page A is shown.
    auto* centres = new QSqlTableModel(this, Db::adoc());
    centres->setTable(QStringLiteral("sup_ins_center"));
    centres->setEditStrategy(QSqlTableModel::OnFieldChange);
    centres->setSort(0, Qt::AscendingOrder);
    auto* centreGrid = new QTableView(A);
    centreGrid->setObjectName(QStringLiteral("DBG_sup_ins_center"));
    centreGrid->setModel(centres);
    h->addWidget(centreGrid, 2);
    auto openCentres = [this, B, A, centres] {
        if (PC_person->currentWidget() == TS_Tables && B->currentWidget() == A)
            centres->select();
    };
    connect(B, &QTabWidget::currentChanged, this, openCentres);
    connect(PC_person, &QTabWidget::currentChanged, this, openCentres);
    B->addTab(A, QStringLiteral("A"));
    B->addTab(new QWidget, QStringLiteral("B"));
    v->addWidget(B);
}

void TPerson_F::buildAdminPages()
{
    TS_Setting = new QWidget;
    TS_Setting->setObjectName(QStringLiteral("TS_Setting"));
    TS_Language = new QWidget;
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    TS_Access = new QWidget;
    TS_Access->setObjectName(QStringLiteral("TS_Access"));
    PC_person->addTab(TS_Setting, QStringLiteral("  Setting  "));
    PC_person->addTab(TS_Language, QStringLiteral("Language"));
    PC_person->addTab(TS_Access, QStringLiteral("Access"));

    auto* lv = new QVBoxLayout(TS_Language);
    auto* lang = new QTableView(TS_Language);
    lang->setObjectName(QStringLiteral("DBG_person_language"));
    // The window texts of the program's language (code_lan 1), edited here.
    auto* texts = new QSqlTableModel(this, Db::adoc());
    texts->setTable(QStringLiteral("person_language"));
    texts->setFilter(QStringLiteral("code_lan = 1"));
    texts->setSort(texts->fieldIndex(QStringLiteral("code_txt")), Qt::AscendingOrder);
    texts->setEditStrategy(QSqlTableModel::OnManualSubmit);
    texts->select();
    lang->setModel(texts);
    lang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lang->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char* hidden : {"id", "code_lan"})
        lang->setColumnHidden(texts->fieldIndex(QLatin1String(hidden)), true);
    lv->addWidget(lang);
    auto* langButtons = new QHBoxLayout;
    lv->addLayout(langButtons);
    auto button = [&](const char* name, const char* caption, std::function<void()> run) {
        auto* b = new QPushButton(QLatin1String(caption), TS_Language);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, run);
        langButtons->addWidget(b);
    };
    auto editing = [lang] { return lang->editTriggers() != QAbstractItemView::NoEditTriggers; };
    auto setEditing = [lang](bool on) {
        lang->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    };
    button("BB_Lan_Add", "Add", [texts, lang, setEditing] {
        const int row = texts->rowCount();
        texts->insertRow(row);
        texts->setData(texts->index(row, texts->fieldIndex(QStringLiteral("code_lan"))), 1);
        setEditing(true);
        lang->setCurrentIndex(texts->index(row, texts->fieldIndex(QStringLiteral("code_txt"))));
    });
    button("BB_Lan_Edit", "Edit", [setEditing] { setEditing(true); });
    button("BB_Lan_Del", "Del", [texts, lang, setEditing] {
        const int row = lang->currentIndex().row();
        if (row < 0)
            return;
        texts->removeRow(row);
        texts->submitAll();
        setEditing(false);
    });
    button("BB_Lan_Save", "Save", [texts, setEditing, editing] {
        if (!editing())
            return;
        if (!texts->submitAll())
            Prompt::error(texts->lastError().text());
        setEditing(false);
    });
    button("BB_Lan_Cancel", "Cancel", [texts, setEditing, editing] {
        if (!editing())
            return;
        texts->revertAll();
        setEditing(false);
    });
    langButtons->addStretch(1);

    auto* av = new QVBoxLayout(TS_Access);
    auto* access = new QTableView(TS_Access);
    access->setObjectName(QStringLiteral("DBG_person_access"));
    access->setModel(&m_dm->Q_person_access);
    av->addWidget(access);
    new RightsGrid(access, QStringLiteral("person"));
}

void TPerson_F::setupListColumns()
{
    while (m_dm->Q_person.canFetchMore())
        m_dm->Q_person.fetchMore();
    const QSqlRecord rec = m_dm->Q_person.record();
    QHeaderView* header = DBG_person->horizontalHeader();
    for (int c = 0; c < rec.count(); ++c)
        DBG_person->setColumnHidden(c, true);
    const int radif = rec.count();
    DBG_person->setColumnHidden(radif, false);
    DBG_person->setColumnWidth(radif, 50);
    header->moveSection(header->visualIndex(radif), 0);
    int visual = 1;
    QSet<int> bold;
    for (const GridColumn& g : kGridColumns) {
        const int source = rec.indexOf(QLatin1String(g.column));
        if (source < 0)
            continue;
        m_list->setHeaderData(source, Qt::Horizontal, QString::fromUtf8(g.caption));
        const int col = source;
        DBG_person->setColumnHidden(col, false);
        if (g.width > 0)
            DBG_person->setColumnWidth(col, g.width);
        if (g.bold)
            bold.insert(col);
        header->moveSection(header->visualIndex(col), visual++);
    }
    m_list->setBoldColumns(bold);
    header->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- list commands ---------------------------------------------------------------------------

void TPerson_F::afterListChange()
{
    while (m_dm->Q_person.canFetchMore())
        m_dm->Q_person.fetchMore();
    const int rows = m_dm->Q_person.rowCount();
    QString count = QString::number(rows);
    // A list cut at its page size says so.
    if (m_dm->PersonListIsCut())
        count += QStringLiteral("+");
    lblRecCount->setText(count);
    if (m_listingMore)
        return;
    // The first row becomes current (the header may not be laid out yet, so
    // the index is set directly).
    if (m_list->rowCount() > 0)
        DBG_person->selectionModel()->setCurrentIndex(m_list->index(0, m_dm->Q_person.record().count()),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    else if (!m_dm->isInsertingOrEditing())
        showNobody();
}

// ---- household commands --------------------------------------------------------------------

// The household commands work on a head; others are refused with `message`.
bool TPerson_F::currentIsHead(const QString& message)
{
    const QVariant relation = m_dm->value(QStringLiteral("code_relation"));
    if (m_dm->value(QStringLiteral("code_person")).toLongLong() != 0 && !relation.isNull() &&
        relation.toInt() == 0)
        return true;
    Prompt::info(message);
    return false;
}

// After a household change the data module's current person is the head;
// the grid's current row follows it.
void TPerson_F::showCurrentInGrid()
{
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    const int codeColumn = m_dm->Q_person.record().indexOf(QStringLiteral("code_person"));
    if (code == 0 || codeColumn < 0)
        return;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QModelIndex index = m_list->index(row, codeColumn);
        if (index.data().toLongLong() == code) {
            DBG_person->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
            DBG_person->scrollTo(index);
            return;
        }
    }
}

void TPerson_F::ChangeHouseholdLocation()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenChangeLocation(*m_dm, this,
                       findChild<QComboBox*>(QStringLiteral("DBLCB_name_location"))->currentText(),
                       m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ChangeHouseholdCompany()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenChangeCompany(*m_dm, this, findChild<QComboBox*>(QStringLiteral("DBLCB_Name_company"))->currentText(),
                      m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ChangeHeadNationalId()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenChangeNationalId(*m_dm, this, m_dm->text(QStringLiteral("national_id")),
                         m_dm->text(QStringLiteral("name_person")));
    showCurrentInGrid();
}

void TPerson_F::DeactivateHousehold()
{
    if (!hasAdminRight()) {
        Prompt::info(QStringLiteral(" No Permission "));
        return;
    }
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenDeactivateHousehold(*m_dm, this, m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ActivateHousehold()
{
    if (m_dm->isInsertingOrEditing())
        return;
    const QSqlRecord head = m_dm->current();
    if (PersonHousehold::ActivateHousehold(head) >= 0) {
        HouseholdChanges::RequeryPersonListAt(*m_dm, head.value(QStringLiteral("up_national_id")).toString());
        showCurrentInGrid();
    }
}

void TPerson_F::DeleteHousehold()
{
    if (m_dm->isInsertingOrEditing())
        return;
    if (PersonHousehold::DeleteHousehold(m_dm->current()) >= 0)
        m_dm->RefreshPersonList();
}

// The navigator's steps: kFirstRow, kLastRow, or a number of rows to move by.
// Moving is refused while the person is being added or changed.
void TPerson_F::moveCurrentRow(int move)
{
    const int rows = m_list->rowCount();
    if (rows == 0 || m_dm->isInsertingOrEditing())
        return;
    const int now = DBG_person->currentIndex().row();
    int row = move == kFirstRow ? 0 : move == kLastRow ? rows - 1 : std::clamp(now + move, 0, rows - 1);
    if (row == now)
        return;
    const int column = std::max(0, DBG_person->currentIndex().column());
    DBG_person->selectionModel()->setCurrentIndex(
        m_list->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBG_person->scrollTo(m_list->index(row, column));
}

// Scrolling to the end of a cut list reads its next page; the current row and
// the scroll position stay where they were.
void TPerson_F::listScrolled(int value)
{
    if (m_listingMore || value < DBG_person->verticalScrollBar()->maximum() || !m_dm->PersonListIsCut() ||
        m_dm->isInsertingOrEditing())
        return;
    const QModelIndex current = DBG_person->currentIndex();
    m_listingMore = true;
    const bool more = m_dm->ListMorePersons(m_dm->Q_person.rowCount() >= kListRows ? kListRows : kSearchRows);
    m_listingMore = false;
    if (!more)
        return;
    if (current.isValid())
        DBG_person->selectionModel()->setCurrentIndex(m_list->index(current.row(), current.column()),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    DBG_person->verticalScrollBar()->setValue(value);
}

void TPerson_F::ShowStandardList()
{
    m_dm->OpenStandardList();
    lblTitr->setText(kStandardTitle);
}

void TPerson_F::ShowAllPersons()
{
    // Every person, newest first; the rows are read from the server page by page.
    m_dm->SetPersonList(PersonSearchSql::newest(kListRows));
    lblTitr->setText(chbAll->text());
}

void TPerson_F::ShowActivePersons(bool active)
{
    m_dm->SetPersonList(PersonSearchSql::byActiveState(active, kListRows));
    lblTitr->setText(active ? QStringLiteral("لیست افراد با وضعت فعال")
                            : QStringLiteral("لیست افراد با وضعت غیر فعال"));
}

void TPerson_F::SearchAllFields(const QString& text)
{
    m_dm->SetPersonList(PersonSearchSql::allFields(text, kSearchRows));
}

void TPerson_F::SearchByCode(const QString& text)
{
    const std::optional<int> code = PersonSearchSql::codeOf(text);
    if (!code)
        return;
    m_dm->SetPersonList(PersonSearchSql::byCode(*code));
}

// Attendance mode: the typed text names one person, who is recorded as come
// in; the box and the list are then emptied for the next person.
void TPerson_F::RecordAttendanceOfTyped()
{
    L_Add_Record_To_Attndance->clear();
    const SearchAttendance r = RecordSearchAttendance(E_Search_Person->text());
    QPalette palette = L_Add_Record_To_Attndance->palette();
    palette.setColor(QPalette::WindowText,
                     r.answer == kAttendanceOk ? QColor(Qt::darkGreen) : QColor(Qt::red));
    L_Add_Record_To_Attndance->setPalette(palette);
    L_Add_Record_To_Attndance->setText(r.label);
    {
        const QSignalBlocker quiet(E_Search_Person);
        E_Search_Person->clear();
    }
    E_Search_Person->setFocus();
    m_dm->SetPersonList(PersonSearchSql::nobody());
}

void TPerson_F::searchTextChanged(const QString& text)
{
    const QString s = text.trimmed();
    if (CB_Search_On_Change->isChecked() && !s.isEmpty() && !s.contains(QLatin1Char(' '))) {
        SearchAllFields(s);
    } else if (const auto words = PersonSearchSql::splitTwoWords(text)) {
        m_dm->SetPersonList(PersonSearchSql::twoWords(words->first, words->second, kSearchRows));
    }
}

void TPerson_F::ExportActivePersons()
{
    m_dm->SetPersonList(PersonSearchSql::activePersons());
    while (m_dm->Q_person.canFetchMore())
        m_dm->Q_person.fetchMore();
    Prompt::info(QStringLiteral(" تعداد پرسنل فعال جهت  خروج به اگسل  ") +
                 QString::number(m_dm->Q_person.rowCount()));
    ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"), m_dm->ExportPersonListModel());
}

// The contacts files of the listed persons (ContactsExport) in the
// Export/Person folder, which is then opened.
void TPerson_F::ExportMobileContacts()
{
    if (!Prompt::ask(QStringLiteral("Export Mobil Contact ? ")))
        return;
    while (m_dm->Q_person.canFetchMore())
        m_dm->Q_person.fetchMore();
    const QString folder = AppPaths::inAppFolder(QStringLiteral("Export/Person"));
    QString error;
    if (!ContactsExport::write(&m_dm->Q_person, folder, &error)) {
        Prompt::error(error);
        return;
    }
    Shell::openFolder(folder);
}

void TPerson_F::SendSms()
{
    if (m_dm->Q_person.rowCount() == 0)
        return;
    TSMS_Send_F dialog(m_dm->text(QStringLiteral("name_person")), m_dm->text(QStringLiteral("mobil")), this);
    dialog.exec();
}

void TPerson_F::ActivateListed()
{
    if (m_dm->ActivateListed() > 0)
        m_dm->RefreshPersonList();
}

void TPerson_F::DeactivateListed()
{
    if (m_dm->DeactivateListed() > 0)
        m_dm->RefreshPersonList();
}

void TPerson_F::SortByColumn(int gridColumn)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    if (m_list->sortColumn() == gridColumn && m_list->sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    // All rows of the list take part in the sort.
    while (m_dm->Q_person.canFetchMore())
        m_dm->Q_person.fetchMore();
    m_list->sort(gridColumn, order);
    DBG_person->horizontalHeader()->setSortIndicator(gridColumn, order);
    DBG_person->horizontalHeader()->viewport()->update();
}

// ---- the current person ---------------------------------------------------------------------

void TPerson_F::currentRowChanged()
{
    if (m_dm->isInsertingOrEditing())
        return;
    const int row = m_list->dataSetRow(DBG_person->currentIndex().row());
    if (row >= 0 && m_dm->SelectRow(row))
        showCurrent();
    const int desc = m_dm->Q_person.record().indexOf(QStringLiteral("description"));
    DBM_description_2->setPlainText(row >= 0 && desc >= 0 ? m_dm->Q_person.index(row, desc).data().toString()
                                                          : QString());
}

void TPerson_F::showCurrent()
{
    m_loading = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.value()->text() != m_dm->text(it.key()))
            it.value()->setText(m_dm->text(it.key()));
    }
    for (const ListBox& l : m_lists) {
        const QVariant key = m_dm->value(l.column);
        l.box->setCurrentIndex(key.isNull() ? -1 : l.box->findData(key.toInt()));
    }
    DBCB_Active->setChecked(m_dm->value(QStringLiteral("active")).toInt() != 0);
    if (DBM_description->toPlainText() != m_dm->text(QStringLiteral("description")))
        DBM_description->setPlainText(m_dm->text(QStringLiteral("description")));
    DBE_up_INs_num->setText(m_dm->headInsNum());
    showAudit();
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    if (code != m_imageOf) {
        m_imageOf = code;
        if (code == 0 || m_dm->state() == TPerson_FDM::State::Inserting)
            person_image->hide();
        else
            ShowPersonImage(person_image, code);
    }
    setEditable(m_dm->isInsertingOrEditing());
    m_loading = false;
}

void TPerson_F::showAudit()
{
    auto timeText = [this](const char* column) {
        const QDateTime t = m_dm->value(QLatin1String(column)).toDateTime();
        return t.isValid() ? Tmastdata::sdate(t) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"))
                           : QString();
    };
    auto nameOf = [this](const char* column) {
        const qint64 code = m_dm->value(QLatin1String(column)).toLongLong();
        return code != 0 ? PersonNames::name(code) : QString();
    };
    const QString texts[] = {nameOf("ins_code_person"), timeText("ins_time"), nameOf("edi_code_person"),
                             timeText("edi_time")};
    for (int k = 0; k < m_auditBoxes.size(); ++k)
        m_auditBoxes.at(k)->setText(texts[k]);
}

// An empty list: the detail page shows no person.
void TPerson_F::showNobody()
{
    m_loading = true;
    for (QLineEdit* e : std::as_const(m_edits))
        e->clear();
    for (const ListBox& l : m_lists)
        l.box->setCurrentIndex(-1);
    DBCB_Active->setChecked(false);
    DBM_description->clear();
    DBM_description_2->clear();
    DBE_up_INs_num->clear();
    for (QLineEdit* box : std::as_const(m_auditBoxes))
        box->clear();
    person_image->hide();
    m_imageOf = 0;
    setEditable(false);
    m_loading = false;
}

void TPerson_F::setEditable(bool editable)
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setReadOnly(!editable || it.key() == QLatin1String("code_person"));
    const bool active = m_dm->value(QStringLiteral("active")).toInt() != 0;
    for (const ListBox& l : m_lists)
        l.box->setEnabled(editable && !(active && l.column == QLatin1String("code_activetype")));
    DBCB_Active->setEnabled(editable);
    DBM_description->setReadOnly(!editable);
}

void TPerson_F::focusField(int focus)
{
    using F = TPerson_FDM::Focus;
    QWidget* target = nullptr;
    switch (static_cast<F>(focus)) {
    case F::FName:
        target = m_edits.value(QStringLiteral("fname"));
        break;
    case F::LName:
        target = m_edits.value(QStringLiteral("lname"));
        break;
    case F::Father:
        target = m_edits.value(QStringLiteral("father"));
        break;
    case F::NamePerson:
        target = m_edits.value(QStringLiteral("name_person"));
        break;
    case F::NationalId:
        target = m_edits.value(QStringLiteral("national_id"));
        break;
    case F::CreateType:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_CreateType"));
        break;
    case F::Relation:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_relation"));
        break;
    case F::HeadSearch:
        target = m_edits.value(QStringLiteral("up_code_person"));
        break;
    case F::Location:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_location"));
        break;
    case F::None:
        break;
    }
    if (target)
        target->setFocus();
}

void TPerson_F::AddPerson()
{
    if (!hasRight("ab_add")) {
        Prompt::info(kNoPermission);
        return;
    }
    if (m_dm->isInsertingOrEditing())
        return;
    PC_person->setCurrentWidget(TS_Detail);
    m_dm->NewPerson();
    showCurrent();
    m_edits.value(QStringLiteral("fname"))->setFocus();
}

void TPerson_F::EditPerson()
{
    if (!hasRight("ab_edit")) {
        Prompt::info(kNoPermission);
        return;
    }
    if (m_dm->Q_person.rowCount() == 0) // no person shown
        return;
    if (m_dm->StartEditPerson())
        showCurrent();
}

void TPerson_F::DeletePerson()
{
    if (!hasRight("ab_del")) {
        Prompt::info(kNoPermission);
        return;
    }
    if (m_dm->isInsertingOrEditing() || m_dm->Q_person.rowCount() == 0)
        return;
    if (m_dm->DeletePerson())
        m_dm->RefreshPersonList();
}

void TPerson_F::SavePerson()
{
    if (!m_dm->isInsertingOrEditing())
        return;
    if (!m_dm->ValidatePerson()) {
        showCurrent();
        focusField(static_cast<int>(m_dm->focusField()));
        return;
    }
    if (m_dm->SavePerson()) {
        const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
        m_dm->RefreshPersonList();
        m_dm->LoadPerson(code);
    }
    showCurrent();
}

void TPerson_F::CancelPerson()
{
    if (!m_dm->isInsertingOrEditing())
        return;
    m_dm->CancelEdit();
    showCurrent();
}

// ---- head search and family lists -------------------------------------------------------

void TPerson_F::showPersonsGrid(int width)
{
    DBG_PS->setGeometry(62, 129, width, 221);
    DBG_PS->show();
    DBG_PS->raise();
}

void TPerson_F::headSearchChanged()
{
    const QString t = E_Search_St_Person->text().trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    bool search = false;
    if (blank < 0)
        search = t.size() >= 10;
    else if (blank > 1 && t.size() > 2)
        search = PersonSearchSql::splitTwoWords(t).has_value();
    if (!search || !E_Search_St_Person->hasFocus()) {
        DBG_PS->hide();
        return;
    }
    showPersonsGrid(893);
    m_dm->SearchHeads(t);
}

void TPerson_F::locationSearchChanged()
{
    const QString t = E_Search_Name_Location->text().trimmed();
    if (t.isEmpty() || !E_Search_Name_Location->hasFocus()) {
        DBG_S_Name_Location->hide();
        return;
    }
    DBG_S_Name_Location->setGeometry(0, 0, 531, 380);
    DBG_S_Name_Location->show();
    DBG_S_Name_Location->raise();
    m_dm->SearchWorkplaces(t);
    if (m_dm->Q_S_Name_Location.rowCount() > 0)
        DBG_S_Name_Location->selectRow(0);
}

void TPerson_F::pickLocation()
{
    DBG_S_Name_Location->hide();
    const int row = DBG_S_Name_Location->currentIndex().row();
    const int column = m_dm->Q_S_Name_Location.record().indexOf(QStringLiteral("code_location"));
    if (row < 0 || column < 0 || !m_dm->isInsertingOrEditing())
        return;
    const int code = m_dm->Q_S_Name_Location.index(row, column).data().toInt();
    if (code == 0)
        return;
    m_dm->setValue(QStringLiteral("code_location"), code);
    showCurrent();
    m_edits.value(QStringLiteral("code_location"))->setFocus();
}

void TPerson_F::pickHead()
{
    DBG_PS->hide();
    const int row = DBG_PS->currentIndex().row();
    if (row < 0 || !m_dm->isInsertingOrEditing())
        return;
    if (m_dm->LinkHead(row)) {
        showCurrent();
        m_edits.value(QStringLiteral("up_code_person"))->setFocus();
    }
}

void TPerson_F::ShowFamilyList()
{
    const QString nationalId = m_dm->text(QStringLiteral("national_id")).trimmed();
    if (nationalId.size() < 10) {
        Prompt::info(QStringLiteral("کد ملی صحیح نمی باشد "));
        return;
    }
    m_dm->ShowFamilyOf(nationalId);
    showPersonsGrid(457);
    DBG_PS->setFocus();
}

void TPerson_F::ShowHeadPerson()
{
    const QString nationalId = m_dm->text(QStringLiteral("up_national_id")).trimmed();
    if (nationalId.size() < 10) {
        Prompt::info(QStringLiteral(" کد ملی سرپرست صحیح نمی باشد "));
        return;
    }
    m_dm->ShowPersonByNationalId(nationalId);
    showPersonsGrid(457);
    DBG_PS->setFocus();
}

void TPerson_F::ChooseGroup()
{
    OpenPersonGroupWindow();
    if (!m_dm->isInsertingOrEditing())
        return;
    m_dm->setValue(QStringLiteral("code_group"), ChosenGroupCode);
    m_dm->setValue(QStringLiteral("code_sub_group"), ChosenSubGroupCode);
    showCurrent();
}

void TPerson_F::ChoosePicture()
{
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    if (code == 0)
        return;
    const QString file = FileDialogs::openFile(this, QStringLiteral("Person Image"),
                                               QStringLiteral("JPEG Image (*.jpg *.jpeg)"));
    if (!file.isEmpty())
        StorePersonImage(code, file);
    ShowPersonImage(person_image, code);
}

bool TPerson_F::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == person_image || watched == m_imageFrame) &&
        event->type() == QEvent::MouseButtonDblClick) {
        ChoosePicture();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == E_Search_St_Person && DBG_PS->isVisible()) {
        if (key == Qt::Key_Escape) {
            DBG_PS->hide();
            return true;
        }
        if (enter) {
            DBG_PS->setFocus();
            return true;
        }
    } else if (watched == E_Search_Name_Location && DBG_S_Name_Location->isVisible() && enter) {
        DBG_S_Name_Location->setFocus();
        return true;
    } else if (watched == DBG_S_Name_Location && (enter || key == Qt::Key_Escape)) {
        pickLocation();
        return true;
    } else if (watched == m_edits.value(QStringLiteral("code_location")) && !enter &&
               !static_cast<QKeyEvent*>(event)->text().isEmpty() && key != Qt::Key_Escape &&
               key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        // The code comes from the workplace search or list, not from typing.
        findChild<QComboBox*>(QStringLiteral("DBLCB_Name_company"))->setFocus();
        return true;
    } else if (watched == DBG_PS && (enter || key == Qt::Key_Escape)) {
        pickHead();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The placed widget: the work-area frame of a child window, else the window.
QWidget* TPerson_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TPerson_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame of a child window exists only once it is shown.
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::restore(placed(), QStringLiteral("person"));
    }
}

void TPerson_F::closeEvent(QCloseEvent* event)
{
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    if (code != 0)
        session().SelectedPersonCode = code;
    WindowPlacement::store(placed(), QStringLiteral("person"));
    if (!m_savedLayout) {
        GridLayoutFile::save(DBG_person, QStringLiteral("Person"));
        m_savedLayout = true;
    }
    QWidget::closeEvent(event);
}

} // namespace zz
