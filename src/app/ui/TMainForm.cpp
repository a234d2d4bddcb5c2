/*
 * Builds the main window and takes it through start-up, work and closing. The constructor makes
 * the panels, the popup menu and the shell's registry entries; FormShow then reads the connection
 * file, runs the login and calls OpenSessionLookups, which fills the session and the action list.
 * After that, buttons and list entries lead through ActionTable to module windows or to the backup
 * and restore commands. These steps share the global session state, so their order matters:
 * language and date must be settled before the title and the list use them.
 */
#include "TMainForm.h"

#include "BackupCommands.h"
#include "MaintenanceCommands.h"
#include "TmastdataWindow.h"
#include "WallpaperArea.h"

#include <ActionTable.h>
#include <AppPaths.h>
#include <ClockTexts.h>
#include <ConnectionFile.h>
#include <Database.h>
#include <LoginService.h>
#include <MainSettings.h>
#include <ModuleRegistry.h>
#include <PersianDate.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <SlotGuard.h>
#include <TMain_Setting_F.h>
#include <TPassword_F.h>
#include <TUsers_F.h>
#include <Tlog_users_table_event_F.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace zz {

namespace {

// The top panel's resting look: the program's violet, white text.
const QString kPanelStyle = QStringLiteral(
    "#Panel_Top { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6a4c93, stop:1 #4b3470);"
    " border: none; }"
    "#Panel_Top QPushButton { color: white; background: rgba(255,255,255,0.12);"
    " border: 1px solid rgba(255,255,255,0.35); border-radius: 6px; padding: 4px 14px; }"
    "#Panel_Top QPushButton:hover { background: rgba(255,255,255,0.25); }"
    "#Panel_Top QPushButton:focus { border: 1px solid white; }");

// The object name is more than a label: buildTopPanel matches it with ActionTable, and
// OpenSessionLookups finds BB_Person by it. Buttons appear in the row in the order of the calls.
QPushButton* addButton(QWidget* panel, QHBoxLayout* layout, const char* name, const QString& text,
                       const QString& hint)
{
    auto* button = new QPushButton(text, panel);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setMinimumHeight(34);
    layout->addWidget(button);
    return button;
}

// A file in a folder whose letter case may differ from the program's old texts.
QString findIgnoringCase(const QString& base, const QString& relative)
{
    // Walks down one path part at a time and takes the spelling found on disk: with a folder
    // Wallpaper under the base, wallpaper/Image/BK_Screen.jpg continues in base/Wallpaper. The
    // first part without a match ends the search, and callers read the empty string as not found.
    QString current = QDir::cleanPath(base);
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QDir dir(current);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.cend())
            return {};
        current = dir.filePath(*match);
    }
    return current;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("QZ "));
    // A default that setLoginHook can replace. FormShow calls it later, so a hook set after
    // construction still takes effect.
    m_login = [this] { return RunLogin(this); };
    m_settings = new MainSettings(this);
    // Saving the main settings ends the program through the window's own
    // close, so that the logout row is written.
    m_settings->setEndProgram(
        [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    // After a restore the program's connection led to the database replaced:
    // no logout row is written, the window just closes.
    m_endProgram = [this] {
        session().LoggedIn = false;
        // Queued, so the window closes from the event loop after the restore command has returned,
        // not in the middle of it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel must exist before it goes into the layout, and buildPopupMenu further down needs
    // both it and the work area. The layout moves the panel from the window to central, which owns
    // it from then on.
    buildTopPanel();
    layout->addWidget(m_topPanel);
    m_regDatePanel = new RegDatePanel(central);
    layout->addWidget(m_regDatePanel);
    m_workArea = new WallpaperArea(central);
    layout->addWidget(m_workArea, 1);
    setCentralWidget(central);
    ModuleRegistry::setWorkArea(m_workArea);
    registerShellWindows();
    buildPopupMenu();
    resize(1100, 720);
}

TMainForm::~TMainForm() = default;

void TMainForm::buildTopPanel()
{
    m_topPanel = new QFrame(this);
    m_topPanel->setObjectName(QStringLiteral("Panel_Top"));
    m_topPanel->setFrameShape(QFrame::StyledPanel);
    m_topPanel->setAutoFillBackground(true);
    m_topPanel->setStyleSheet(kPanelStyle);
    auto* row = new QHBoxLayout(m_topPanel);
    row->setContentsMargins(8, 6, 8, 6);

    auto* person =
        addButton(m_topPanel, row, "BB_Person", QStringLiteral("لیست اشخاص"), QStringLiteral("Person"));
    auto* claims = addButton(m_topPanel, row, "BB_Sup_Ins", QStringLiteral("خدمات تکمیل درمان"), QString());
    auto* reports = addButton(m_topPanel, row, "BitBtn1", QStringLiteral("گزارشگیری پویا"), QString());
    auto* import = addButton(m_topPanel, row, "btnImportExecl", QStringLiteral("دریافت اطلاعات"), QString());

    m_actions = new QComboBox(m_topPanel);
    m_actions->setObjectName(QStringLiteral("DBLCB_name_action"));
    m_actions->setMaxVisibleItems(30);
    m_actions->setMinimumWidth(260);
    m_actions->setPlaceholderText(QStringLiteral("فهرست عملیات"));
    row->addWidget(m_actions);
    row->addStretch(1);

    auto* refresh = addButton(m_topPanel, row, "BB_Refresh", QString(), QStringLiteral("Refresh Tables"));
    refresh->setVisible(false);
    // The maintenance buttons stay hidden, as they always were.
    auto* dateTool = addButton(m_topPanel, row, "BitBtn2", QString(), QStringLiteral("Refresh Tables"));
    auto* regDate = addButton(m_topPanel, row, "BitBtn3", QString(), QStringLiteral("Refresh Tables"));
    dateTool->setVisible(false);
    regDate->setVisible(false);
    connect(dateTool, &QPushButton::clicked, this, guarded([this] {
                TmastdataWindow tool(this);
                tool.exec();
            }));
    // m_regDatePanel is still null while this runs; the constructor creates it afterwards. The
    // lambda captures this and reads the member at click time, so it finds the finished panel.
    connect(regDate, &QPushButton::clicked, this, guarded([this] { m_regDatePanel->BitBtn3Click(); }));

    // Matches buttons to windows by object name, so ActionTable decides which window a button
    // opens. A button that has no entry there gets no handler.
    for (QPushButton* button : {person, claims, reports, import})
        for (const ActionTable::ButtonWindow& target : ActionTable::buttonWindows())
            if (button->objectName() == QLatin1String(target.button)) {
                const QString window = QLatin1String(target.windowName);
                connect(button, &QPushButton::clicked, this, guarded([window] { ShowModuleWindow(window); }));
            }
    connect(refresh, &QPushButton::clicked, this, guarded(this, &TMainForm::RefreshLookups));
    // activated comes from the user's choice, also when the same row is picked again, and not from
    // setCurrentIndex, so filling the list in loadActionList runs no action.
    connect(m_actions, &QComboBox::activated, this, guarded([this](int row) {
                const int code = m_settings->actionValue(row, QStringLiteral("code_action")).toInt();
                m_settings->setCodeAction(code);
                RunAction(code);
            }));
}

void TMainForm::registerShellWindows()
{
    // Registration happens in the constructor, before the login, so the right is read from the
    // session when the check is called and not captured here.
    const auto administratorsOnly = [] {
        if (session().IsAdmin)
            return true;
        Prompt::info(QStringLiteral(" No Permission  "));
        return false;
    };
    ModuleRegistry::add({QStringLiteral("TUsers_F"), WindowKind::Modal,
                         [](QWidget* parent) { return new TUsers_F(parent); }, administratorsOnly});
    // The window gets the form's own MainSettings by reference, so it works on the same object
    // that supplies the action list; that object must outlive the window.
    ModuleRegistry::add({QStringLiteral("TMain_Setting_F"), WindowKind::Modal,
                         [this](QWidget* parent) { return new TMain_Setting_F(*m_settings, parent); },
                         administratorsOnly});
    ModuleRegistry::add({QStringLiteral("Tlog_users_table_event_F"),
                         WindowKind::Modal,
                         [](QWidget* parent) { return new Tlog_users_table_event_F(parent); },
                         {},
                         true});
}

void TMainForm::buildPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_Main"));
    auto* debug = m_popup->addAction(QStringLiteral("bebuge"));
    debug->setObjectName(QStringLiteral("bebuge1"));
    debug->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_0));
    debug->setShortcutContext(Qt::ApplicationShortcut);
    connect(debug, &QAction::triggered, this, guarded(this, &TMainForm::ToggleDebugMode));

    auto* log = m_popup->addAction(QStringLiteral("log_users_table_event"));
    log->setObjectName(QStringLiteral("loguserstableevent1"));
    log->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
    log->setShortcutContext(Qt::ApplicationShortcut);
    connect(log, &QAction::triggered, this,
            guarded([] { ShowModuleWindow(QStringLiteral("Tlog_users_table_event_F")); }));

    auto* reassign = m_popup->addAction(QStringLiteral("اختصاص تحت تکفل و غیر تکفل"));
    reassign->setObjectName(QStringLiteral("N3"));
    connect(reassign, &QAction::triggered, this, guarded([this] { N3Click(this); }));

    // The introduction-letter design stays hidden, as it always was.
    auto* letters = m_popup->addMenu(QStringLiteral(" معرفی  نامه"));
    letters->setObjectName(QStringLiteral("N1"));
    letters->menuAction()->setObjectName(QStringLiteral("N1"));
    letters->menuAction()->setVisible(false);
    const char* letterItems[] = {"N11", "N12", "N13", "N14"};
    for (int i = 0; i < 4; ++i) {
        auto* item = letters->addAction(QString::number(i + 1));
        item->setObjectName(QLatin1String(letterItems[i]));
        if (i == 0)
            connect(item, &QAction::triggered, this, guarded([] { N11Click(); }));
    }

    // The shortcuts work anywhere in the main window.
    addAction(debug);
    addAction(log);

    const QList<QWidget*> owners{m_workArea, m_topPanel};
    for (QWidget* owner : owners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal's position is relative to the widget that sent it, so each connection
        // captures its own widget to turn the point into screen coordinates.
        connect(owner, &QWidget::customContextMenuRequested, this,
                guarded([this, owner](const QPoint& at) { m_popup->popup(owner->mapToGlobal(at)); }));
    }
    for (QPushButton* button : m_topPanel->findChildren<QPushButton*>()) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                guarded([this, button](const QPoint& at) { m_popup->popup(button->mapToGlobal(at)); }));
    }
}

bool TMainForm::FormShow()
{
    SessionState& s = session();
    // left(10) keeps the date, ten characters as in 1403/05/12, and drops what may follow.
    // readMainSettings can replace it later when the calendar code is 1.
    s.TodayDate = persianToday().left(10);
    if (!ReadConnectionFile())
        return false;
    // Cleared before the login, so no earlier true value is carried into it. An empty login
    // function counts as a refusal.
    s.LoggedIn = false;
    if (!m_login || !m_login())
        return false;
    OpenSessionLookups();
    const QVariant title = Db::scalar(QStringLiteral("SELECT title FROM main_setting"));
    if (!title.isNull())
        s.ReportTitle = title.toString();
    return true;
}

void TMainForm::OpenSessionLookups()
{
    showMaximized();
    PersonNames::clear();
    SessionLookups& lookups = SessionLookups::instance();
    lookups.openCodeTables();
    loadWallpaper();
    startSmsSender();
    m_settings->openSettings();
    SessionState& s = session();
    s.OrgTitle = m_settings->title();
    s.OrgAddress = m_settings->address();
    s.OrgTel = m_settings->tel();
    s.OrgWebsite = m_settings->website();
    for (const QString& message : lookups.openPersonClassLists())
        Prompt::info(message);
    for (const QString& message : lookups.openCalendarsAndLanguages())
        Prompt::info(message);
    // Must come before the title and the list: it may change TodayDate, which updateTitle shows,
    // and it sets the LanguageCode that loadActionList passes on.
    readMainSettings();
    updateTitle();
    loadActionList();
    if (auto* person = m_topPanel->findChild<QPushButton*>(QStringLiteral("BB_Person")))
        person->setFocus();
}

void TMainForm::loadWallpaper()
{
    const SessionState& s = session();
    const QString relative = QStringLiteral("wallpaper/Image/BK_Screen.jpg");
    // SystemFolder has precedence; AppFolder is tried when the picture isn't found there. The
    // rotation folder below is looked for in AppFolder alone.
    QString picture = findIgnoringCase(s.SystemFolder, relative);
    if (picture.isEmpty())
        picture = findIgnoringCase(s.AppFolder, relative);
    if (!picture.isEmpty())
        m_workArea->loadPicture(picture);
    const QString folder = findIgnoringCase(s.AppFolder, QStringLiteral("Wallpaper"));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_workArea->setRotationFolder(folder);
}

QString TMainForm::smsSenderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zuzuduzar-sms-sender");
}

void TMainForm::startSmsSender()
{
    // Exactly one active gateway is needed: with 0 or 2 nothing starts, and no message says so.
    if (SessionLookups::instance().activeSmsGatewayCount() != 1)
        return;
    const QString sender = smsSenderPath();
    // isExecutable is also false for a file that doesn't exist, so start-up just goes on when the
    // sender isn't installed.
    if (QFileInfo(sender).isExecutable())
        Shell::startProgram(sender);
}

void TMainForm::updateTitle()
{
    const SessionState& s = session();
    const QString gap = QStringLiteral("    ");
    // For server srv, database db, user op and code 7 the title reads like: Sql : srv    Data : db
    // 1403/05/12    op    7.
    setWindowTitle(QStringLiteral(" Sql : ") + s.ServerName + gap + QStringLiteral("Data : ") +
                   s.DatabaseName + gap + s.TodayDate + gap + s.UserName + gap + QString::number(s.UserCode));
}

void TMainForm::readMainSettings()
{
    SessionState& s = session();
    s.LanguageCode = m_settings->codeLanguage();
    if (s.LanguageCode <= 0)
        Prompt::info(QStringLiteral("there is no for value for code_language in mainform_setting table "));
    s.CalendarCode = m_settings->codeCalendar();
    if (s.CalendarCode <= 0)
        Prompt::info(QStringLiteral("there is no value for code_calendar in mainform_setting table "));
    // FormShow has put the Persian date here; calendar 1 swaps it for the Gregorian one, and other
    // codes leave it as it was.
    if (s.CalendarCode == 1)
        s.TodayDate = currentGregorianDateText().left(10);
}

void TMainForm::loadActionList()
{
    const SessionState& s = session();
    m_settings->loadUserActions(s.LanguageCode, s.UserCode);
    m_actions->setModel(m_settings->actionList());
    m_actions->setModelColumn(m_settings->actionColumn(QStringLiteral("name_action")));
    // setModel on a filled list selects its first row; -1 takes that back, so the placeholder
    // shows and no action looks chosen.
    m_actions->setCurrentIndex(-1);
}

void TMainForm::RunAction(int code)
{
    if (session().SqlDebugMode) {
        Prompt::info(QStringLiteral(" Select Code : ") + QString::number(code));
        Prompt::info(ActionTable::codeListText());
    }
    const Action* action = ActionTable::find(code);
    if (!action)
        return;
    // windowName is a C string, and the test reads its first character: an empty name means the
    // action has no window. A window name has precedence over the backup and restore codes, which
    // are compared only after it.
    if (*action->windowName)
        ShowModuleWindow(QLatin1String(action->windowName));
    else if (code == ActionTable::kBackupDatabase)
        BackupDatabase(this);
    else if (code == ActionTable::kRestoreDatabase)
        RestoreDatabase(this, m_endProgram);
    else
        Prompt::info(NotBuiltYetText(QLatin1String(action->name)));
}

void TMainForm::ToggleDebugMode()
{
    session().SqlDebugMode = !session().SqlDebugMode;
    applyPanelColour();
}

void TMainForm::applyPanelColour()
{
    // The debug sheet replaces the resting one whole, so the button rules in kPanelStyle also
    // lapse until debug mode is switched off.
    m_topPanel->setStyleSheet(session().SqlDebugMode ? QStringLiteral("#Panel_Top { background: #d32f2f; }")
                                                     : kPanelStyle);
}

void TMainForm::RefreshLookups()
{
    PersonNames::clear();
    SessionLookups::instance().refresh();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Called for each close event, however the close was started. After a restore the default
    // m_endProgram has already cleared LoggedIn. The event is then accepted, so nothing here holds
    // the window open.
    WriteLogoutLog();
    event->accept();
}

} // namespace zz
