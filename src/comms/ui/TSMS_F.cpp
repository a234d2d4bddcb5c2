/*
 * Shows the queue of text messages read-only and lets the gateway parameters and the message
 * titles be edited. The two editing pages use the same RecordGrid; what differs is the Store each
 * builder fills with SQL, row functions and questions. The constructor builds the pages before it
 * loads them, and the queue is read again only through refreshList, at opening or from its button.
 * A RecordGrid can hold a row that is not yet posted, so both the password change and closing
 * settle such a row first.
 */
#include "TSMS_F.h"

#include "RecordGrid.h"

#include <ModuleRegistry.h>
#include <PagedQueryModel.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SlotGuard.h>
#include <SmsGatewayRows.h>
#include <SmsQueueList.h>
#include <TF_Change_Password.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

// The queue list's titles, and the state in words.
class QueueTitles : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The source's header gives the field name, which is looked up in a table built once. A field
    // without an entry is shown under its own name.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = sourceModel()->headerData(section, orientation, role).toString();
            static const QHash<QString, QString> titles{
                {QStringLiteral("sms_num"), QStringLiteral("Number")},
                {QStringLiteral("sms_msg"), QStringLiteral("Message")},
                {QStringLiteral("state"), QStringLiteral("وضعیت")},
                {QStringLiteral("attempts"), QStringLiteral("دفعات")},
                {QStringLiteral("sent_time"), QStringLiteral("زمان ارسال")},
                {QStringLiteral("last_error"), QStringLiteral("آخرین خطا")},
            };
            return titles.value(field, field);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ToolTipRole) // the whole message or error of a narrow column
            role = Qt::DisplayRole;
        const QVariant value = QIdentityProxyModel::data(index, role);
        // The role has already been mapped, so the tooltip also shows the state in words and not
        // the stored code.
        if (role == Qt::DisplayRole && index.column() == kStateColumn)
            return SmsQueueList::stateText(value.toString());
        if (role == Qt::DisplayRole && value.userType() == QMetaType::QDateTime)
            // Isolated left to right, so that a right-to-left grid shows the date before the time.
            return QChar(0x2066) + value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")) +
                   QChar(0x2069);
        return value;
    }

    // Zero-based position of the state in SmsQueueList::statement(); moving that field there means
    // changing this number.
    static constexpr int kStateColumn = 2;
};

// Returns the message for the first wrong time, or an empty text when the row may be saved. Times
// need two digits each: 08:00 and 23:59 pass, 8:00 and 24:00 do not. An empty or null time is
// allowed. The two times are not compared, so 22:00 to 06:00 passes.
QString checkWindow(const QVariantMap& values)
{
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    for (const char* field : {"stime", "etime"}) {
        const QString text = values.value(QLatin1String(field)).toString();
        if (!text.isEmpty() && !time.match(text).hasMatch())
            return QStringLiteral("ساعت «%1» درست نیست؛ ساعت را به شکل 08:00 بنویسید.").arg(text);
    }
    return {};
}

} // namespace

TSMS_F::TSMS_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSMS_F"));
    setWindowTitle(QStringLiteral("SMS"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildListPage(), QStringLiteral("  List  "));
    auto* setting = new QWidget(this);
    setting->setObjectName(QStringLiteral("TS_Setting"));
    m_pages->addTab(setting, QStringLiteral("  Setting  "));
    m_pages->addTab(buildParameterPage(), QStringLiteral("Parameter"));
    m_pages->addTab(buildTablesPage(), QStringLiteral("Tables"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // These need the models and grids made by the page builders, so they come after the tabs.
    refreshList();
    m_parameters->reload();
    m_titles->reload();
}

// QueueTitles maps columns one to one, so refreshList can count the columns on m_queue and set the
// widths on the grid.
QWidget* TSMS_F::buildListPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_List"));
    m_queue = new PagedQueryModel(this);
    auto* titles = new QueueTitles(this);
    titles->setSourceModel(m_queue);
    m_queueGrid = new QTableView(page);
    m_queueGrid->setObjectName(QStringLiteral("DBG_SMS"));
    m_queueGrid->setModel(titles);
    m_queueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_queueGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_queueGrid->verticalHeader()->hide();
    m_queueGrid->setWordWrap(false);
    auto* refresh = new QPushButton(QStringLiteral("بازخوانی"), page);
    refresh->setObjectName(QStringLiteral("BB_Refresh"));
    connect(refresh, &QPushButton::clicked, this, guarded(this, &TSMS_F::refreshList));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_queueGrid);
    layout->addWidget(refresh, 0, Qt::AlignLeft);
    return page;
}

QWidget* TSMS_F::buildParameterPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Parameter"));
    RecordGrid::Store store;
    store.keyField = QStringLiteral("id");
    store.readSql = QStringLiteral("SELECT * FROM sms_parameter ORDER BY id");
    // Called once, when the page is built; the result is stored for the rows added later.
    store.defaults = SmsGatewayRows::newRowDefaults();
    // The grid changes rows through these functions only as far as this page supplies them, so the
    // rules for writing belong in SmsGatewayRows and not in the grid.
    store.insert = &SmsGatewayRows::insert;
    store.update = &SmsGatewayRows::update;
    store.remove = &SmsGatewayRows::remove;
    store.setActive = &SmsGatewayRows::setActive;
    store.activeQuestion = QStringLiteral(" Actiev SMS  ? ");
    store.deactiveQuestion = QStringLiteral(" DeActiev SMS  ? ");
    // The key is shown but not editable, because updates and setPassword find the row by it.
    QList<RecordGrid::Column> columns{{QStringLiteral("id"), QStringLiteral("id"), false}};
    // The editable columns come from the same unit that writes them, so a field added there
    // appears here too. SELECT * reads the other fields as well, but the grid is given no column
    // for them.
    for (const QString& field : SmsGatewayRows::editableColumns())
        columns << RecordGrid::Column{field, field, true};
    m_parameters = new RecordGrid(QStringLiteral("DBG_sms_parameter"), columns, store, page);
    auto* label = new QLabel(QStringLiteral("Active=1  and only one Active Record "), page);
    label->setObjectName(QStringLiteral("Label1"));
    auto* password = new QPushButton(QStringLiteral("SMS Password"), page);
    password->setObjectName(QStringLiteral("BB_SMS_Password"));
    connect(password, &QPushButton::clicked, this, guarded(this, &TSMS_F::SmsPasswordClick));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label);
    bottom->addStretch();
    bottom->addWidget(password);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_parameters);
    layout->addLayout(bottom);
    return page;
}

QWidget* TSMS_F::buildTablesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Tables"));
    RecordGrid::Store store;
    store.keyField = QStringLiteral("code_sms");
    store.readSql =
        QStringLiteral("SELECT code_sms, name_sms, active, stime, etime FROM sms_title ORDER BY code_sms");
    store.defaults = SmsTitleRows::newRowDefaults();
    store.insert = &SmsTitleRows::insert;
    store.update = &SmsTitleRows::update;
    store.remove = &SmsTitleRows::remove;
    store.setActive = &SmsTitleRows::setActive;
    // Only this store has a check: stime and etime are typed as free text, and checkWindow can
    // turn a row down with a message.
    store.check = &checkWindow;
    store.activeQuestion = QStringLiteral(" Actiev SMS Title  ? ");
    store.deactiveQuestion = QStringLiteral(" DeActiev SMS Title  ? ");
    m_titles = new RecordGrid(QStringLiteral("DBG_SMS_Title"),
                              {{QStringLiteral("code_sms"), QStringLiteral("code_sms"), false},
                               {QStringLiteral("name_sms"), QStringLiteral("name_sms"), true},
                               {QStringLiteral("active"), QStringLiteral("active"), true},
                               {QStringLiteral("stime"), QStringLiteral("stime"), true},
                               {QStringLiteral("etime"), QStringLiteral("etime"), true}},
                              store, page);
    // The main window's kinds list (Q_SMS_Title) follows every change.
    connect(m_titles, &RecordGrid::changed, this, guarded([] {
                SessionLookups& lookups = SessionLookups::instance();
                // Only a list that already has columns is read again; one without any is left
                // alone.
                if (lookups.Q_SMS_Title.columnCount() > 0)
                    lookups.refresh();
            }));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_titles);
    return page;
}

void TSMS_F::refreshList()
{
    // Asked before setStatement, which would make the answer true. Fitting the widths only the
    // first time keeps the widths a user has dragged when the list is read again.
    const bool first = !m_queue->hasStatement();
    m_queue->setStatement(SmsQueueList::statement());
    if (first) {
        m_queueGrid->resizeColumnsToContents();
        // Each fitted width is held between 60 and 260 pixels: 35 becomes 60, 120 stays, and a
        // long message of 900 becomes 260, with the full text left to the tooltip.
        for (int column = 0; column < m_queue->columnCount(); ++column)
            m_queueGrid->setColumnWidth(column, qBound(60, m_queueGrid->columnWidth(column), 260));
    }
}

// The password goes to the current row of the parameter grid. Refusing the question, leaving the
// dialog without a password or having no rows ends the method with nothing written.
void TSMS_F::SmsPasswordClick()
{
    if (!Prompt::ask(QStringLiteral(" Change Password  ؟ ")))
        return;
    const std::optional<QString> password = TF_Change_Password::askNewPassword(this);
    if (!password || m_parameters->rows() == 0)
        return;
    // A row being added or edited is posted first: it gets the password, and nothing typed is lost.
    if (!m_parameters->save())
        return;
    // The key is read after the save, since a newly added row may have none before it is posted.
    // If the save failed, the password typed is dropped and must be entered again.
    SmsGatewayRows::setPassword(m_parameters->currentKey(), *password);
}

// Each grid with an open row asks its own question, parameters first. Answering no cancels that
// row's edit. If the second grid cannot be saved, what the first one stored stays stored.
void TSMS_F::closeEvent(QCloseEvent* event)
{
    for (RecordGrid* grid : {m_parameters, m_titles}) {
        if (grid->state() == RecordGrid::State::Browse)
            continue;
        if (Prompt::ask(QStringLiteral("تغییرات ردیف ذخیره شود؟"))) {
            if (!grid->save()) {
                // Ignoring the event keeps the window open, and with WA_DeleteOnClose also alive,
                // so the row can be corrected.
                event->ignore();
                return;
            }
        } else {
            grid->cancel();
        }
    }
    QWidget::closeEvent(event);
}

void RegisterSmsWindow()
{
    // Registers the name and a factory; the window itself is created when the lambda is called.
    ModuleRegistry::add({QStringLiteral("TSMS_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TSMS_F(parent); },
                         {},
                         false});
}

} // namespace zz
