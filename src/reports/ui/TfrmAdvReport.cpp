/*
 * Lets the user assemble a report from a stored definition, run it, and print, design or export
 * the rows. Picking a group fills the report list, and a change of its current row loads that
 * report's columns, sort keys and conditions. RunReport turns the ticks, the key order and the
 * added conditions into one statement, runStatement puts its rows into the result model, and
 * showResult or the spreadsheet export reads them from there. The statistics page uses the same
 * model and the same path. Several visible lists have a parallel container behind them, matched by
 * row, so both must change together.
 */
#include "TfrmAdvReport.h"

#include "ReportRunner.h"
#include "TfrmPrintParam.h"

#include <Database.h>
#include <NamedWidget.h>
#include <Prompt.h>
#include <QuickPickKeys.h>
#include <ReadOnlyQuery.h>
#include <ReportStatistics.h>
#include <ReportTemplate.h>
#include <ResultRows.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <TemplateFiles.h>
#include <TfrmQSearch.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

// The report list: black on white for assembled reports, black on light
// yellow for statement reports.
class ReportListModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The type is read from the row's own source_type cell whichever column is being painted,
        // so a row has one colour throughout. Type 2 gives the yellow 255, 255, 121; other values,
        // and a null, which toInt turns into 0, give white. The field is found although the query
        // spells it SOURCE_TYPE, because QSqlRecord ignores case in names.
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            if (role == Qt::ForegroundRole)
                return QColor(Qt::black);
            const int typeColumn = record().indexOf(QStringLiteral("source_type"));
            const int type = QSqlQueryModel::data(this->index(index.row(), typeColumn)).toInt();
            return type == 2 ? QColor(255, 255, 121) : QColor(Qt::white);
        }
        return QSqlQueryModel::data(index, role);
    }
    int sourceTypeAt(int row) const { return record(row).value(QStringLiteral("source_type")).toInt(); }
    int idAt(int row) const { return record(row).value(QStringLiteral("rpt_id")).toInt(); }
};

namespace {

const QColor kLookupColour(133, 182, 235);
// Stands in the id list as the one entry when "all" is ticked, paired with kAllName in the list of
// names.
const QString kAllId = QStringLiteral("ALL");
const QString kAllName = QStringLiteral("همه موارد");

// The box has no parent yet; the layout the caller puts it in gives it one. Content and extra
// become children of the box, and content takes the spare height while extra keeps its own.
QWidget* titled(const QString& title, QWidget* content, QWidget* extra = nullptr)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content, 1);
    if (extra)
        layout->addWidget(extra);
    return box;
}

} // namespace

TfrmAdvReport::TfrmAdvReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAdvReport"));
    setWindowTitle(QStringLiteral("گزارشگیری پویا"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // Both models have to exist before buildWindow, which sets them on the grids and connects to
    // the selection model that setModel creates.
    m_reports = new ReportListModel(this);
    m_reports->setObjectName(QStringLiteral("qryRPTS"));
    m_result = new ResultRowsModel(this);
    m_result->setObjectName(QStringLiteral("qryMainReport"));
    buildWindow();
    buildPopupMenu();
    resize(1250, 860);
}

TfrmAdvReport::~TfrmAdvReport() = default;

QString TfrmAdvReport::templatePath(int rptId)
{
    return TemplateFiles::path(QStringLiteral("DynamicRep"), QString::number(rptId));
}

// Lies in the same folder as the templates of single reports. Those are named by a plain number,
// such as 12 for report 12, so this name can not collide with them.
QString TfrmAdvReport::statisticsTemplatePath()
{
    return TemplateFiles::path(QStringLiteral("DynamicRep"), QStringLiteral("amar"));
}

// ---------------------------------------------------------------- window

void TfrmAdvReport::buildWindow()
{
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("edtTopPRT"));
    m_group->setReadOnly(true);
    m_group->setToolTip(QStringLiteral("انتخاب گروه گزارش کلیدPgDwn"));
    m_group->setPlaceholderText(m_group->toolTip());
    m_groupKeys = new QuickPickKeys(
        m_group, [this] { pickGroup(); },
        [this] {
            m_group->clear();
            m_groupId->clear();
        });
    connect(m_groupKeys, &QuickPickKeys::enterPressed, this, guarded([this] { m_reportGrid->setFocus(); }));
    m_groupId = new QLineEdit(this);
    m_groupId->setObjectName(QStringLiteral("edtTopPRTID"));
    m_groupId->hide();

    m_reportGrid = new QTableView(this);
    m_reportGrid->setObjectName(QStringLiteral("dbgRPTS"));
    m_reportGrid->setModel(m_reports);
    m_reportGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_reportGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_reportGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportGrid->horizontalHeader()->setStretchLastSection(true);
    m_reportGrid->verticalHeader()->hide();
    // Has to follow setModel, which gives the view a new selection model; setting another model
    // later would leave this connection on the old one.
    connect(m_reportGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { loadCurrentReport(); }));

    m_resultGrid = new QTableView(this);
    m_resultGrid->setObjectName(QStringLiteral("dbgMainReport"));
    m_resultGrid->setModel(m_result);
    m_resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultGrid->setAlternatingRowColors(true);

    auto* reportsPage = new QWidget(this);
    reportsPage->setObjectName(QStringLiteral("TS_Reports"));
    auto* reportsLayout = new QHBoxLayout(reportsPage);
    reportsLayout->addWidget(m_reportGrid, 1);
    reportsLayout->addWidget(buildDefinitionPanel(), 3);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_Main"));
    m_pages->addTab(reportsPage, QStringLiteral("لیست گزارشات"));
    m_pages->addTab(buildStatisticsPage(), QStringLiteral(" گزارشات  خاص"));

    // The result stays in view below the definition.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("SplitResult"));
    split->addWidget(m_pages);
    split->addWidget(m_resultGrid);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("گروه گزارش"), this));
    top->addWidget(m_group, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
}

QWidget* TfrmAdvReport::buildDefinitionPanel()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);

    m_fields = named<QListWidget>(QStringLiteral("chlstFieldFName"), panel);
    m_all = new QCheckBox(QStringLiteral("انتخاب همه"), panel);
    m_all->setObjectName(QStringLiteral("chbAll"));
    // toggled comes on a change of state, whether by the user or by setChecked. Unticking the box
    // also removes ticks set one by one, but setChecked(false) on a box that is already unticked
    // leaves those alone.
    connect(m_all, &QCheckBox::toggled, this, guarded([this](bool on) {
                for (int i = 0; i < m_fields->count(); ++i)
                    m_fields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }));
    grid->addWidget(titled(QStringLiteral("ستوهای قابل نمایش"), m_fields, m_all), 0, 0, 2, 1);

    m_offered = named<QListWidget>(QStringLiteral("lstFCnt"), panel);
    m_selected = named<QListWidget>(QStringLiteral("lstSelectCnt"), panel);
    auto* select = named<QPushButton>(QStringLiteral("btnSelect"), QStringLiteral("انتخاب شرط"), panel);
    auto* deselect =
        named<QPushButton>(QStringLiteral("btnDeSelect"), QStringLiteral("عدم انتخاب شرط"), panel);
    auto* deselectAll =
        named<QPushButton>(QStringLiteral("BitBtn5"), QStringLiteral("عدم انتخاب تمام شرایط"), panel);
    connect(select, &QPushButton::clicked, this,
            guarded([this] { chooseCondition(m_offered->currentRow()); }));
    connect(m_offered, &QListWidget::itemDoubleClicked, this,
            guarded([this] { chooseCondition(m_offered->currentRow()); }));
    connect(deselect, &QPushButton::clicked, this,
            guarded([this] { removeCondition(m_selected->currentRow()); }));
    connect(m_selected, &QListWidget::itemDoubleClicked, this,
            guarded([this] { removeCondition(m_selected->currentRow()); }));
    connect(deselectAll, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::removeAllConditions));
    auto* conditionButtons = new QWidget(panel);
    auto* cb = new QVBoxLayout(conditionButtons);
    cb->addWidget(select);
    cb->addWidget(deselect);
    cb->addWidget(deselectAll);
    cb->addStretch();
    auto* conditions = new QWidget(panel);
    auto* cl = new QHBoxLayout(conditions);
    cl->addWidget(titled(QStringLiteral("لیست شرایط گزارش"), m_offered));
    cl->addWidget(conditionButtons);
    cl->addWidget(titled(QStringLiteral("شرایط انتخابی"), m_selected));
    grid->addWidget(conditions, 0, 1);
    grid->addWidget(buildConditionPanel(), 1, 1);

    m_sort = named<QListWidget>(QStringLiteral("LstFSort"), panel);
    auto* up = named<QPushButton>(QStringLiteral("btnUP"), QStringLiteral("اولویت بالای مرتب سازی"), panel);
    auto* down =
        named<QPushButton>(QStringLiteral("btnDown"), QStringLiteral("اولویت پایین مرتب سازی"), panel);
    connect(up, &QPushButton::clicked, this, guarded([this] { moveSortKey(-1); }));
    connect(down, &QPushButton::clicked, this, guarded([this] { moveSortKey(1); }));
    auto* sortButtons = new QWidget(panel);
    auto* sb = new QHBoxLayout(sortButtons);
    sb->addWidget(up);
    sb->addWidget(down);
    grid->addWidget(titled(QStringLiteral("مرتب سازی"), m_sort, sortButtons), 2, 0);

    m_titles = named<QListWidget>(QStringLiteral("lstTitle"), panel);
    m_memo = new QPlainTextEdit(panel);
    m_memo->setObjectName(QStringLiteral("mem_title1"));
    m_memo->setMaximumHeight(60);
    grid->addWidget(titled(QStringLiteral("عنوان گزارش تولید شده"), m_titles, m_memo), 2, 1);

    auto* excel = named<QPushButton>(QStringLiteral("BB_Excel"), QStringLiteral("ارسال به اکسل"), panel);
    auto* print = named<QPushButton>(QStringLiteral("BB_Print"), QStringLiteral("چاپ گزارش "), panel);
    connect(excel, &QPushButton::clicked, this, guarded([this] { ExportToExcel(); }));
    connect(print, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::PrintReport));
    auto* outputs = new QHBoxLayout;
    outputs->addStretch();
    outputs->addWidget(excel);
    outputs->addWidget(print);
    grid->addLayout(outputs, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    return panel;
}

QWidget* TfrmAdvReport::buildConditionPanel()
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pnlCondition"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panelCaption = new QLabel(m_panel);
    m_panelCaption->setObjectName(QStringLiteral("lblCntCaption"));

    m_cntName = new QLineEdit(m_panel);
    m_cntName->setObjectName(QStringLiteral("edtCntName"));
    m_cntId = new QLineEdit(m_panel);
    m_cntId->setObjectName(QStringLiteral("edtCntID"));
    m_cntId->hide();
    m_date = new QLineEdit(m_panel);
    m_date->setObjectName(QStringLiteral("medtDate"));
    // The leading 14 and the slashes are fixed characters of the mask, so the user types the last
    // two digits of the year, then month and day. text() drops the blanks but keeps the fixed
    // characters: an untouched field reads "14//", not an empty string. In the same way the time
    // field below reads ":" when untouched.
    m_date->setInputMask(QStringLiteral("1499/99/99"));
    m_date->setLayoutDirection(Qt::LeftToRight);
    m_time = new QLineEdit(m_panel);
    m_time->setObjectName(QStringLiteral("MedtTime"));
    m_time->setInputMask(QStringLiteral("99:99"));
    m_time->setLayoutDirection(Qt::LeftToRight);
    m_check = new QCheckBox(m_panel);
    m_check->setObjectName(QStringLiteral("chbCnt"));
    // eventFilter makes Enter in these inputs add the condition. Without it the key would pass on
    // to QDialog, which presses its default button.
    for (QWidget* w : {static_cast<QWidget*>(m_cntName), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_check)})
        w->installEventFilter(this);

    m_listPanel = new QFrame(m_panel);
    m_listPanel->setObjectName(QStringLiteral("pnlLst"));
    m_listNames = named<QListWidget>(QStringLiteral("lstCntName"), m_listPanel);
    m_listIds = named<QListWidget>(QStringLiteral("lstCntID"), m_listPanel);
    // Hidden partner of m_listNames: row i of one belongs to row i of the other. Whatever adds or
    // removes an entry must do so in both, or addCondition pairs a name with another entry's id.
    m_listIds->hide();
    m_search = named<QPushButton>(QStringLiteral("btnSearch"), QStringLiteral("جستجو"), m_listPanel);
    auto* del = named<QPushButton>(QStringLiteral("btnDel"), QStringLiteral("حذف"), m_listPanel);
    m_allItems = new QCheckBox(QStringLiteral("همه"), m_listPanel);
    m_allItems->setObjectName(QStringLiteral("chbAllItem"));
    connect(m_search, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::searchListItem));
    connect(del, &QPushButton::clicked, this, guarded([this] {
                const int row = m_listNames->currentRow();
                if (row < 0)
                    return;
                // takeItem only detaches an item from its list and hands it to the caller, so it
                // has to be deleted here.
                delete m_listNames->takeItem(row);
                delete m_listIds->takeItem(row);
            }));
    // Either way the items picked so far are dropped. Ticking leaves the single "all" pair,
    // unticking leaves both lists empty, so the marker does not linger among real ids.
    connect(m_allItems, &QCheckBox::toggled, this, guarded([this](bool on) {
                m_listNames->clear();
                m_listIds->clear();
                if (on) {
                    m_listNames->addItem(kAllName);
                    m_listIds->addItem(kAllId);
                }
            }));
    auto* lb = new QVBoxLayout;
    lb->addWidget(m_search);
    lb->addWidget(del);
    lb->addWidget(m_allItems);
    lb->addStretch();
    auto* ll = new QHBoxLayout(m_listPanel);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(m_listNames, 1);
    ll->addLayout(lb);

    auto* add = named<QPushButton>(QStringLiteral("btnAdd"), QStringLiteral("اضافه"), m_panel);
    connect(add, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::addCondition));

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(m_cntName, 1);
    inputs->addWidget(m_date);
    inputs->addWidget(m_time);
    inputs->addWidget(m_check);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_panelCaption);
    layout->addLayout(inputs);
    layout->addWidget(m_listPanel, 1);
    layout->addWidget(add, 0, Qt::AlignLeft);
    m_panel->hide();
    return m_panel;
}

QWidget* TfrmAdvReport::buildStatisticsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Special"));
    m_statFrom = new QLineEdit(page);
    m_statFrom->setObjectName(QStringLiteral("medtSFdate"));
    m_statTo = new QLineEdit(page);
    m_statTo->setObjectName(QStringLiteral("medtSTdate"));
    for (QLineEdit* e : {m_statFrom, m_statTo}) {
        // Unlike the date of a condition, the whole year is typed here. An untouched field reads
        // "//".
        e->setInputMask(QStringLiteral("9999/99/99"));
        e->setLayoutDirection(Qt::LeftToRight);
        e->setMaximumWidth(140);
    }
    auto* prepare =
        named<QPushButton>(QStringLiteral("BB_PrepareAmar"), QStringLiteral(" آماده سازی گزارش آماری"), page);
    auto* exportAmar =
        named<QPushButton>(QStringLiteral("BB_ExportAmar"), QStringLiteral("  تهیه گزارش آماری"), page);
    auto* printAmar =
        named<QPushButton>(QStringLiteral("BB_PrintAmar"), QStringLiteral("  چاپ گزارش آماری"), page);
    connect(prepare, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::PrepareStatistics));
    connect(exportAmar, &QPushButton::clicked, this, guarded([this] { ExportStatistics(); }));
    connect(printAmar, &QPushButton::clicked, this, guarded(this, &TfrmAdvReport::PrintStatistics));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("از تاریخ"), page), 0, 0);
    grid->addWidget(m_statFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("تا تاریخ"), page), 1, 0);
    grid->addWidget(m_statTo, 1, 1);
    grid->addWidget(prepare, 2, 0, 1, 2);
    grid->addWidget(exportAmar, 3, 0, 1, 2);
    grid->addWidget(printAmar, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

void TfrmAdvReport::buildPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_Main"));
    QMenu* print = m_popup->addMenu(QStringLiteral("چاپ گزارش"));
    print->setObjectName(QStringLiteral("MN_Print"));
    QMenu* action = m_popup->addMenu(QStringLiteral("Action"));
    action->setObjectName(QStringLiteral("MN_Action"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, guarded(slot));
    };
    add(print, "N_Design", QStringLiteral("Desgin"), [this] { DesignReport(); });
    add(print, "N_ShowPrint", QStringLiteral("Show-Print"), [this] { PrintReport(); });
    add(print, "N_DesignAmar", QStringLiteral("Design Amar"), [this] { DesignStatistics(); });
    add(action, "N_New", QStringLiteral("New"), [] {});
    add(action, "N_Clear", QStringLiteral("Clear"), [this] { Clear(); });
    add(action, "N_ShowSQL", QStringLiteral("showSQL"), [this] { ShowSQL(); });
    add(action, "N_FrmPrintParam", QStringLiteral("FrmPrintParam"), [this] { OpenPrintParam(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // pos arrives in the dialog's own coordinates and has to be mapped to the screen. popup
    // returns at once; the chosen action runs later through its own connection.
    connect(this, &QWidget::customContextMenuRequested, this,
            guarded([this](const QPoint& pos) { m_popup->popup(mapToGlobal(pos)); }));
}

void TfrmAdvReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Returning here keeps the user's report and conditions in that case; a show by the
    // program itself starts with no group and an empty report list.
    if (event->spontaneous())
        return;
    m_group->clear();
    m_groupId->clear();
    Clear();
    m_reports->clear();
    m_group->setFocus();
}

bool TfrmAdvReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Page Down opens the lookup just while the open condition takes its value from one; otherwise
    // the key goes on to the field. Returning true swallows a handled key, so neither the field
    // nor the dialog acts on it a second time.
    if (watched == m_cntName && key == Qt::Key_PageDown && m_lookupMode) {
        pickLookupValue();
        return true;
    }
    if (enter && (watched == m_cntName || watched == m_date || watched == m_time || watched == m_check)) {
        addCondition();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- reports

void TfrmAdvReport::pickGroup()
{
    const QuickSearchResult r =
        QuickSearchPick(QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("tbl_Top_RPT"));
    if (r.picked())
        setGroup(r.ID, r.Name);
}

void TfrmAdvReport::setGroup(const QString& id, const QString& name)
{
    m_group->setText(name);
    m_groupId->setText(id);
    // An empty id changes the texts shown and leaves the report list as it is.
    if (id.isEmpty())
        return;
    bool numeric = false;
    const int groupId = id.toInt(&numeric);
    // An id that is not a number is bound as null, and in SQL a comparison with null matches no
    // row. So "12" lists the reports of group 12, while "x" gives an empty list and no error.
    m_reports->setQuery(Db::exec(QStringLiteral("SELECT RPT_ID, RPT_TITLE, SOURCE_TYPE FROM tbl_RPTS "
                                                "WHERE TOP_RPT_ID = ? ORDER BY RPT_TITLE, RPT_ID"),
                                 {numeric ? QVariant(groupId) : QVariant()}));
    m_reports->setHeaderData(0, Qt::Horizontal, QStringLiteral("کد"));
    m_reports->setHeaderData(1, Qt::Horizontal, QStringLiteral("عنوان گزارش"));
    m_reports->setHeaderData(2, Qt::Horizontal, QStringLiteral("نوع"));
    m_reportGrid->resizeColumnToContents(0);
    // Empties the lists for a group without reports. With reports, making row 0 current below
    // fires currentRowChanged, and loadCurrentReport then fills them.
    Clear();
    if (m_reports->rowCount() > 0)
        m_reportGrid->setCurrentIndex(m_reports->index(0, 1));
}

void TfrmAdvReport::selectReport(int row)
{
    m_reportGrid->setCurrentIndex(m_reports->index(row, 1));
    // setCurrentIndex fires currentRowChanged just when the row differs from the current one, so
    // this call is what reloads a report that is already current. When the row does change, the
    // definition is loaded twice; nothing is doubled, as each load begins with Clear.
    loadCurrentReport();
}

void TfrmAdvReport::loadCurrentReport()
{
    Clear();
    const int row = m_reportGrid->currentIndex().row();
    if (row < 0 || row >= m_reports->rowCount())
        return;
    // From here row i of m_fields stands for m_def.columns[i], row i of m_sort for m_sortKeys[i]
    // and row i of m_offered for m_available[i]. The later methods use a list row directly as an
    // index, so each pair must be filled in the same order.
    m_def = ReportDefinition::load(m_reports->idAt(row));
    for (const ReportField& f : m_def.columns) {
        auto* item = new QListWidgetItem(f.caption, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (const ReportField& f : m_def.sortKeys) {
        m_sort->addItem(f.caption);
        m_sortKeys << f.expression;
    }
    for (const ConditionDef& c : m_def.conditions) {
        m_offered->addItem(c.title);
        m_available << c;
    }
}

// Puts the definition side back to having no report. Lists and containers are emptied together to
// keep their rows matched, and m_open = -1 means that no condition is being edited. The report
// list and the result grid are not touched, so earlier rows stay in view.
void TfrmAdvReport::Clear()
{
    m_fields->clear();
    m_memo->clear();
    m_offered->clear();
    m_selected->clear();
    m_sort->clear();
    m_titles->clear();
    m_available.clear();
    m_chosen.clear();
    m_sortKeys.clear();
    m_open = -1;
    m_panel->hide();
    // Keeps the toggled handler from running for a change the user did not make; the column list
    // is already empty at this point.
    const QSignalBlocker block(m_all);
    m_all->setChecked(false);
    m_def = ReportDefinition();
}

// ---------------------------------------------------------------- conditions

void TfrmAdvReport::chooseCondition(int row)
{
    if (row < 0 || row >= m_available.size())
        return;
    Chosen chosen;
    chosen.def = m_available.takeAt(row);
    delete m_offered->takeItem(row);
    m_selected->addItem(chosen.def.title);
    m_chosen << chosen;
    m_open = m_chosen.size() - 1;
    m_panelCaption->setText(chosen.def.title);
    prepareConditionPanel(chosen.def);
}

void TfrmAdvReport::prepareConditionPanel(const ConditionDef& def)
{
    for (QWidget* w :
         {static_cast<QWidget*>(m_cntName), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time),
          static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_listPanel)})
        w->hide();
    m_all->setChecked(false); // unticks every column when it was ticked
    // All inputs are emptied, not just the one about to be shown: addCondition copies the id, the
    // list and both check boxes whatever the kind is, so a leftover would travel into the next
    // condition.
    m_cntName->clear();
    m_cntId->clear();
    m_date->clear();
    m_time->clear();
    m_check->setChecked(false);
    {
        const QSignalBlocker block(m_allItems);
        m_allItems->setChecked(false);
    }
    m_listNames->clear();
    m_listIds->clear();
    m_lookupMode = false;
    m_cntName->setReadOnly(false);
    m_cntName->setStyleSheet(QString());
    m_panel->show();

    QWidget* focus = nullptr;
    // Picks the one input the kind needs: typed text for 1 and 7, a read-only name filled by a
    // lookup for 2, a date for 3, a time for 4, a list of looked-up items for 5, a check box for
    // 6. Any other kind leaves the panel with its caption and the add button. A new kind that
    // reads its text from another field also needs a case in addCondition.
    switch (def.kind) {
    case 1:
    case 7:
        m_cntName->setStyleSheet(QStringLiteral("background: white"));
        focus = m_cntName;
        break;
    case 2:
        m_cntName->setReadOnly(true);
        m_cntName->setStyleSheet(QStringLiteral("background: %1").arg(kLookupColour.name()));
        m_lookupMode = true;
        focus = m_cntName;
        break;
    case 3:
        focus = m_date;
        break;
    case 4:
        focus = m_time;
        break;
    case 5:
        m_lookupMode = true;
        focus = m_listPanel;
        break;
    case 6:
        focus = m_check;
        break;
    default:
        break;
    }
    // For a list condition the focus goes to the search button inside the frame, not to the frame,
    // which has nothing to type into.
    if (focus) {
        focus->show();
        (focus == m_listPanel ? static_cast<QWidget*>(m_search) : focus)->setFocus();
    }
}

void TfrmAdvReport::pickLookupValue()
{
    if (m_open < 0)
        return;
    const QuickSearchResult r = QuickSearchPick(QuickSearchSource::whole(m_chosen.at(m_open).def.lookup));
    // A cancelled search keeps the earlier pick. Name and id are replaced together, so the text
    // shown and the id behind it belong to the same row.
    if (!r.picked())
        return;
    m_cntName->setText(r.Name);
    m_cntId->setText(r.ID);
}

void TfrmAdvReport::searchListItem()
{
    if (m_open < 0)
        return;
    QStringList names;
    QStringList ids;
    for (int i = 0; i < m_listNames->count(); ++i) {
        names << m_listNames->item(i)->text();
        ids << m_listIds->item(i)->text();
    }
    QuickSearchAddToLists(names, ids, QStringLiteral("Search"),
                          QuickSearchSource::whole(m_chosen.at(m_open).def.lookup));
    // The lists passed in started with the entries already shown, so just the rows past the old
    // count are new. With two entries before and three after, index 2 alone is appended. This
    // relies on the search adding at the end and keeping names and ids equally long.
    for (int i = m_listNames->count(); i < names.size(); ++i) {
        m_listNames->addItem(names.at(i));
        m_listIds->addItem(ids.at(i));
    }
}

// Turns the panel's input into a finished piece of the statement for the condition at m_open. When
// MakeCondition refuses the input, its message is shown and the panel stays open with what was
// typed, so the user can correct it and add again.
bool TfrmAdvReport::addCondition()
{
    if (m_open < 0 || m_open >= m_chosen.size())
        return false;
    // A reference, so that the changes below land in the list itself; m_chosen must not grow or
    // shrink while it is in use.
    Chosen& chosen = m_chosen[m_open];
    ConditionValue value;
    // Only the text depends on the kind. A date or time comes with the fixed characters of its
    // mask, even when nothing was typed.
    switch (chosen.def.kind) {
    case 3:
        value.text = m_date->text();
        break;
    case 4:
        value.text = m_time->text();
        break;
    default:
        value.text = m_cntName->text();
        break;
    }
    value.id = m_cntId->text();
    for (int i = 0; i < m_listNames->count(); ++i) {
        value.names << m_listNames->item(i)->text();
        value.ids << m_listIds->item(i)->text();
    }
    value.all = m_allItems->isChecked();
    value.checked = m_check->isChecked();
    const ConditionResult r = MakeCondition(m_def.head.sourceType, chosen.def, value);
    if (!r.ok) {
        Prompt::info(r.message);
        return false;
    }
    chosen.added = true;
    chosen.piece = r.piece;
    m_open = -1;
    m_panel->hide();
    refreshTitles();
    return true;
}

void TfrmAdvReport::refreshTitles()
{
    m_titles->clear();
    // Rebuilt from m_chosen each time, in the order of choosing. A condition that was chosen but
    // not added has no title line yet and is passed over, just as conditionPieces passes it over
    // for the statement.
    for (const Chosen& c : m_chosen)
        if (c.added)
            m_titles->addItem(c.piece.titleLine);
}

// Gives the condition back to the end of the offered lists and drops the piece made from it;
// choosing it again starts with empty inputs.
void TfrmAdvReport::removeCondition(int row)
{
    if (row < 0 || row >= m_chosen.size())
        return;
    const Chosen chosen = m_chosen.takeAt(row);
    delete m_selected->takeItem(row);
    m_offered->addItem(chosen.def.title);
    m_available << chosen.def;
    // Taking a row out moves the later ones up by one. If condition 2 is being edited and row 0 is
    // removed, m_open becomes 1; left at 2 it would point past the edited condition. Removing the
    // edited condition itself closes the panel.
    if (m_open == row) {
        m_open = -1;
        m_panel->hide();
    } else if (m_open > row) {
        --m_open;
    }
    refreshTitles();
}

void TfrmAdvReport::removeAllConditions()
{
    // Row 0 is taken until none is left, since the rows move up after each removal. Going through
    // removeCondition returns each condition to the offered list and closes an open panel.
    while (!m_chosen.isEmpty())
        removeCondition(0);
}

QList<ConditionPiece> TfrmAdvReport::conditionPieces() const
{
    QList<ConditionPiece> pieces;
    for (const Chosen& c : m_chosen)
        if (c.added)
            pieces << c.piece;
    return pieces;
}

void TfrmAdvReport::moveSortKey(int step)
{
    const int row = m_sort->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= m_sort->count())
        return;
    // The item is put back at once, so it is not deleted. Taking and inserting equals the swap of
    // m_sortKeys below just for neighbours: with A, B, C, row 1 and step 1, both give A, C, B. A
    // step of 2 from row 0 would give B, C, A in the list but C, B, A in the keys.
    QListWidgetItem* item = m_sort->takeItem(row);
    m_sort->insertItem(other, item);
    m_sortKeys.swapItemsAt(row, other);
    m_sort->setCurrentRow(other);
}

// ---------------------------------------------------------------- running

QStringList TfrmAdvReport::tickedColumns(QStringList* captions) const
{
    QStringList columns;
    for (int i = 0; i < m_fields->count() && i < m_def.columns.size(); ++i) {
        if (m_fields->item(i)->checkState() != Qt::Checked)
            continue;
        // Expressions and captions are collected in the same order, so caption i names column i of
        // the statement; RunReport builds the headers on that.
        columns << m_def.columns.at(i).expression;
        if (captions)
            *captions << m_def.columns.at(i).caption;
    }
    return columns;
}

bool TfrmAdvReport::RunReport()
{
    QStringList captions;
    const QStringList columns = tickedColumns(&captions);
    if (columns.isEmpty()) {
        Prompt::info(kChooseColumns);
        m_fields->setFocus();
        return false;
    }
    const ReportStatement statement =
        BuildReportStatement(m_def.head, columns, m_sortKeys, conditionPieces());
    // Good for one run: the flag is cleared before the message appears, and the statement is still
    // executed afterwards.
    if (m_showSql) {
        m_showSql = false;
        Prompt::info(statement.display());
    }
    if (!runStatement(statement))
        return false;
    // Captions go over the result by position, up to the shorter of the two counts. This is done
    // for source type 1; for other types the ticked columns do not rename anything and the model's
    // own headers stay.
    if (m_def.head.sourceType == 1)
        for (int c = 0; c < captions.size() && c < m_result->columnCount(); ++c)
            m_result->setHeaderData(c, Qt::Horizontal, captions.at(c));
    return true;
}

// The one way rows get into the result model, for reports and statistics alike. False means that
// the model was not refilled: an empty statement is turned down without a message, a database
// error is shown first. Callers print or export on true.
bool TfrmAdvReport::runStatement(const ReportStatement& statement)
{
    m_lastStatement = statement;
    if (statement.sql.isEmpty())
        return false;
    try {
        // Definitions are stored in the database: their statements only read.
        // The rows are read on a worker thread: a long result takes a second
        // or more to come over, and the window is served meanwhile.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors are stacked, so each one set needs one restore, also when reading
        // throws. On an exception the guard runs before the catch block, so the error message
        // appears with the normal cursor.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_result->setRows(ReadRowsInBackground(statement.sql, statement.values));
    } catch (const DbError& e) {
        // The result keeps its previous rows.
        Prompt::error(e.text());
        return false;
    }
    // (the widths come from the rows in view and the next hundred: measuring
    // Qt's default thousand rows keeps the window waiting 0.1 s and more)
    m_resultGrid->horizontalHeader()->setResizeContentsPrecision(100);
    m_resultGrid->resizeColumnsToContents();
    // Caps the width so that one long text does not push the other columns out of view: a column
    // measured at 480 pixels becomes 300, one at 120 stays 120.
    for (int c = 0; c < m_result->columnCount(); ++c)
        m_resultGrid->setColumnWidth(c, qMin(m_resultGrid->columnWidth(c), 300));
    return true;
}

QString TfrmAdvReport::titleText() const
{
    QStringList lines;
    for (int i = 0; i < m_titles->count(); ++i)
        lines << m_titles->item(i)->text();
    return ReportTitleText(lines, m_memo->toPlainText());
}

void TfrmAdvReport::showResult(int mode, const QString& path, const QString& title)
{
    ReportData data;
    data.texts.insert(QStringLiteral("Mem_Title"), title);
    {
        // The null button text leaves out the cancel button, and the range 0 to 0 shows a busy bar
        // with no end. The enclosing block destroys this window before the preview or the designer
        // opens.
        QProgressDialog progress(QStringLiteral("منتظر بمانید"), QString(), 0, 0, this);
        progress.setObjectName(QStringLiteral("ReportProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        data.dataSets << ReadReportDataSet(QStringLiteral("DB_All"), m_result, [&progress](int rows) {
            progress.setLabelText(QStringLiteral("منتظر بمانید  ") + QString::number(rows));
            // The rows are read on this thread, so without this call the progress window would
            // neither appear nor repaint. User input is held back until later, which keeps a click
            // from starting a second run while m_result is being read.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
    }
    // Comes before the test for the file, so that a shipped default is found by it.
    TemplateFiles::ensureInstalled(path);
    ReportTemplate tmpl;
    // A missing or unreadable template is replaced by a bare one, with no message, so a report can
    // be previewed before it has a design. In design mode the editor starts from that bare text
    // and saves it under path. The name DB_All must match the data set filled above.
    if (!QFileInfo::exists(path) || !ReportTemplate::load(path, &tmpl))
        tmpl = ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All")));
    ReportOutput::setParentWindow(this);
    ShowReport(tmpl, data, mode, path);
}

void TfrmAdvReport::PrintReport()
{
    // Taken before the run, because the window is served while the rows are read; the title
    // matches the conditions as they stood at the click.
    const QString title = titleText();
    if (RunReport())
        showResult(kReportPreview, templatePath(m_def.head.id), title);
}

void TfrmAdvReport::DesignReport()
{
    const QString title = titleText();
    if (RunReport())
        showResult(kReportDesign, templatePath(m_def.head.id), title);
}

QString TfrmAdvReport::ExportToExcel()
{
    // Runs the report again instead of exporting what the grid shows, so the file follows the
    // current ticks, conditions and sort order. An empty string is returned when the run fails.
    if (!RunReport())
        return {};
    return ExportReportToExcel(m_result);
}

void TfrmAdvReport::ShowSQL()
{
    m_showSql = true;
    RunReport();
}

void TfrmAdvReport::OpenPrintParam()
{
    TfrmPrintParam window(this);
    // Before the first result there are no columns to offer, and the window opens without a
    // source.
    if (m_result->columnCount() > 0)
        window.setSource(TfrmPrintParam::kReportDynamic, m_resultGrid);
    window.exec();
}

// ---------------------------------------------------------------- statistics

void TfrmAdvReport::PrepareStatistics()
{
    const QString from = m_statFrom->text();
    const QString to = m_statTo->text();
    try {
        // An error here ends the action before the grid is touched, so the previous result stays
        // in view.
        ReportStatistics::prepare(from, to, session().UserCode);
    } catch (const DbError& e) {
        Prompt::error(e.text());
        return;
    }
    runStatement(ReportStatistics::workplaces(from, to));
    Prompt::info(ReportStatistics::kPrepared);
}

bool TfrmAdvReport::openStatistics()
{
    // Reads the dates from the fields at each call and does not prepare anything itself; the user
    // code is the one PrepareStatistics works with.
    return runStatement(ReportStatistics::rows(m_statFrom->text(), m_statTo->text(), session().UserCode));
}

QString TfrmAdvReport::ExportStatistics()
{
    if (!openStatistics())
        return {};
    return ExportReportToExcel(m_result);
}

void TfrmAdvReport::PrintStatistics()
{
    // From here the path is that of PrintReport, with one template for all periods in place of one
    // per report.
    if (openStatistics())
        showResult(kReportPreview, statisticsTemplatePath(), titleText());
}

void TfrmAdvReport::DesignStatistics()
{
    if (openStatistics())
        showResult(kReportDesign, statisticsTemplatePath(), titleText());
}

} // namespace zz
