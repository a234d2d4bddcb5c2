/*
 * Builds the log viewer's widgets in code and runs its queries into one model. The constructor
 * lays out the search panel, the grid and the popup menu, then fills the grid with the latest
 * events. A later search goes from filter() through SearchTableEvents() to open(), whose row count
 * ends up in the window title. The grid and ExportToExcel() share m_model, so an export holds the
 * result of the last query run, not of the text now typed in the panel.
 */
#include "Tlog_users_table_event_F.h"

#include <ClockTexts.h>

#include <DataSetExport.h>
#include <Database.h>
#include <MoneyDelegate.h>
#include <SessionState.h>
#include <SlotGuard.h>

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

// Date-times of the log as "YYYY-MM-DD hh:mm:ss", kept left to right (date
// first) in the right-to-left grid.
class DateTimeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only the text painted in the cell; the model keeps the QDateTime. U+2066 opens a
    // left-to-right isolate and U+2069 closes it, so the two must stay paired around the text.
    // Values of other types take the default display.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.typeId() == QMetaType::QDateTime)
            return QChar(0x2066) + persianDateTimeText(value.toDateTime()) + QChar(0x2069);
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// Holds the one hook shared by all viewers. Being a static inside the function, it is built on the
// first call, so it can be set during program start in whatever order the modules load.
Tlog_users_table_event_F::CreatedHook& createdHook()
{
    static Tlog_users_table_event_F::CreatedHook hook;
    return hook;
}

} // namespace

// Replaces the hook set before; windows already built are not affected. An empty function turns
// the hook off.
void Tlog_users_table_event_F::setCreatedHook(CreatedHook hook)
{
    createdHook() = std::move(hook);
}

Tlog_users_table_event_F::Tlog_users_table_event_F(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tlog_users_table_event_F"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    // ---- search panel
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel_Search"));

    m_codePerson = edit("E_Code_Person", QStringLiteral("کد اپراتور"));
    m_codePerson2 = edit("E_Code_Person_2", QStringLiteral("کد شخص"));
    m_dateFrom = edit("E_Date_F", QStringLiteral(": تاریخ از "));
    m_dateTo = edit("E_Date_T", QStringLiteral(": تا تاریخ "));
    m_description = edit("E_description", QStringLiteral("توضیح"));
    m_description2 = edit("E_description2", QStringLiteral("توضیح2"));
    // setMaxLength() also cuts text set from code, so today's date put in by eventFilter() is held
    // to the same ten characters. Without the event filter the dates would not be filled in on
    // focus.
    for (QLineEdit* e : {m_dateFrom, m_dateTo}) {
        e->setMaxLength(10);
        e->setAlignment(Qt::AlignCenter);
        e->installEventFilter(this);
    }

    // Each button's id is its place in the list, and filter() passes that id on as the choice:
    // here 0 is all, 1 add, 2 delete and 3 edit. Reordering the texts, in this group or the next,
    // changes what a choice means to the search.
    QGroupBox* events = radioGroup(
        "RG_Select_Event", QStringLiteral("[ عملیات ] "),
        {QStringLiteral("همه "), QStringLiteral("اضافه"), QStringLiteral("حذف"), QStringLiteral("ویرایش")},
        &m_event);
    QGroupBox* tables =
        radioGroup("RG_Select_Table", QStringLiteral("[ جداول ]"),
                   {QStringLiteral("همه "), QStringLiteral("اشخاص"), QStringLiteral("سند ")}, &m_table);

    m_report = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                               QStringLiteral(" جستجو "), panel);
    m_report->setObjectName(QStringLiteral("BB_Report"));
    m_report->setToolTip(QStringLiteral("جستجو و گزارش مديريتي"));
    // As the default button it also runs on Enter typed in one of the search fields.
    m_report->setDefault(true);
    m_report->setMinimumHeight(48);

    auto* fields = new QGridLayout;
    fields->addWidget(m_codePerson, 0, 0);
    fields->addWidget(m_codePerson2, 1, 0);
    fields->addWidget(m_dateFrom, 0, 1);
    fields->addWidget(m_dateTo, 1, 1);
    fields->addWidget(m_description, 0, 2);
    fields->addWidget(m_description2, 1, 2);
    fields->setColumnStretch(2, 2);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addLayout(fields, 1);
    panelLayout->addWidget(events);
    panelLayout->addWidget(tables);
    panelLayout->addWidget(m_report);

    // ---- grid
    m_model = new QSqlQueryModel(this);
    m_model->setObjectName(QStringLiteral("Q_log_users_table_event"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The columns are looked up by name in TableEventColumns() before a query is loaded, so that
    // list must keep the column order of the statements given to open(). Column delegates belong
    // to the view and stay in place when a new search replaces the query.
    m_grid->setItemDelegateForColumn(TableEventColumns().indexOf(QStringLiteral("stime")),
                                     new DateTimeDelegate(m_grid));
    MoneyDelegate::install(m_grid, QList<int>{int(TableEventColumns().indexOf(QStringLiteral("price")))});

    // ---- popup menu of the grid and the panel
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* excel = m_popup->addAction(QStringLiteral("خروج به اگسل"));
    excel->setObjectName(QStringLiteral("N_Export_Excel"));
    connect(excel, &QAction::triggered, this, guarded([this] { ExportToExcel(); }));
    for (QWidget* w : {static_cast<QWidget*>(m_grid), static_cast<QWidget*>(panel)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                guarded([this, w](const QPoint& pos) { m_popup->popup(w->mapToGlobal(pos)); }));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    connect(m_report, &QPushButton::clicked, this, guarded(this, &Tlog_users_table_event_F::Search));

    resize(1100, 650);
    // The first load comes after the grid and its delegates are set up, and its title is a fixed
    // caption without the row count. The hook runs last, so it finds the popup menu built and the
    // model filled; it is tested first because calling an empty std::function throws.
    open(LatestTableEvents());
    setWindowTitle(kLatestTableEventsCaption);
    if (createdHook())
        createdHook()(this);
}

// The window lives on the stack and exec() blocks until it is closed, so a pointer to it kept by
// the created hook is dead once this returns.
void Tlog_users_table_event_F::showModal(QWidget* parent)
{
    Tlog_users_table_event_F window(parent);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

// The placeholder text doubles as the tooltip, since the placeholder vanishes as soon as something
// is typed.
QLineEdit* Tlog_users_table_event_F::edit(const char* name, const QString& placeholder)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    e->setToolTip(placeholder);
    e->setClearButtonEnabled(true);
    return e;
}

// Returns the box and hands the button group back through the last argument; the box owns both
// group and buttons. The list must not be empty, because button 0 is checked at the end without a
// test. Buttons fill two columns row by row: item 3 goes to row 1, column 1.
QGroupBox* Tlog_users_table_event_F::radioGroup(const char* name, const QString& title,
                                                const QStringList& items, QButtonGroup** group)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    *group = new QButtonGroup(box);
    (*group)->setObjectName(QLatin1String(name) + QStringLiteral("_Group"));
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        b->setObjectName(QLatin1String(name) + QLatin1Char('_') + QString::number(i));
        (*group)->addButton(b, i);
        grid->addWidget(b, i / 2, i % 2);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

// The event is passed on after the date is filled in, so the edit still takes the focus as usual.
// The date stays when the focus leaves: merely tabbing through the field makes it part of the next
// filter().
bool Tlog_users_table_event_F::eventFilter(QObject* watched, QEvent* event)
{
    // An empty date edit starts from today's date when it is entered.
    if (event->type() == QEvent::FocusIn && (watched == m_dateFrom || watched == m_dateTo)) {
        auto* e = static_cast<QLineEdit*>(watched);
        if (e->text().isEmpty())
            e->setText(session().TodayDate);
    }
    return QDialog::eventFilter(watched, event);
}

TableEventFilter Tlog_users_table_event_F::filter() const
{
    TableEventFilter f;
    f.operatorCode = m_codePerson->text();
    // checkedId() is -1 when no button is checked; that counts as choice 0, all.
    f.eventChoice = m_event->checkedId() < 0 ? 0 : m_event->checkedId();
    f.tableChoice = m_table->checkedId() < 0 ? 0 : m_table->checkedId();
    f.description2 = m_description2->text();
    f.description = m_description->text();
    f.personCode2 = m_codePerson2->text();
    f.dateTo = m_dateTo->text();
    f.dateFrom = m_dateFrom->text();
    return f;
}

// Both the first load and each search come through here, replacing the model's former result.
int Tlog_users_table_event_F::open(const TableEventStatement& statement)
{
    QSqlQuery query = Db::exec(statement.sql(), statement.values);
    // The size must be read before the query is moved into the model. It is -1 with drivers that
    // cannot report it, such as SQLite.
    int rows = query.size();
    m_model->setQuery(std::move(query));
    if (rows < 0) {
        // Without a reported size the model loads rows in blocks of 255, so a result of 600 rows
        // would first count as 255. Fetching to the end makes rowCount() the true total.
        while (m_model->canFetchMore())
            m_model->fetchMore();
        rows = m_model->rowCount();
    }
    m_grid->resizeColumnsToContents();
    // Widths follow the new contents but stop at 360 pixels, so one long description does not push
    // the other columns out of view: 900 becomes 360, 120 stays. Widths the user dragged are lost
    // on each search.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 360));
    return rows;
}

void Tlog_users_table_event_F::Search()
{
    setWindowTitle(TableEventsCaption(open(SearchTableEvents(filter()))));
}

QString Tlog_users_table_event_F::ExportToExcel()
{
    // The grid takes no input while the file is written. The export gets the model, not the view,
    // so the date and money delegates have no part in what it receives.
    m_grid->setEnabled(false);
    const QString path = ExportToModuleFolder(QStringLiteral("log_users_table_event"),
                                              QStringLiteral("log_users_table_event_"), m_model);
    m_grid->setEnabled(true);
    return path;
}

} // namespace zz
