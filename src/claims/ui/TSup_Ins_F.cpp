/*
 * Builds the claims window around one data module: the entry page, further tabs, the rights tab
 * for administrators and the context menu with its shortcuts. Menu actions mostly pass straight to
 * the entry page, while this class itself opens the dialogs for group finalising, the person
 * summary and the person's service list. The constructor depends on its order: the data module is
 * opened before the page that uses it, and the menu is built after the page, whose widgets it
 * attaches to. RegisterClaimWindows() makes the window available through the module registry.
 */
#include "TSup_Ins_F.h"

#include "ClaimEntryPage.h"
#include "ClaimPrintMenu.h"
#include "ClaimSlotGuard.h"
#include "TList_Person_Service_F.h"
#include "TSup_Ins_Rep_F.h"
#include "TfrmGroupSetFinal.h"

#include <ClaimNumbering.h>
#include <ClaimTexts.h>
#include <ModuleRegistry.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionState.h>
#include <TSup_Ins_DMF.h>
#include <WholeNumber.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace zz {

TSup_Ins_F::TSup_Ins_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSup_Ins_F"));
    // Closing destroys the window together with its children, the data module included, so nobody
    // may keep using a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(ClaimTexts::kWindowCaption);
    resize(1150, 720);

    m_dm = new TSup_Ins_DMF(this);
    m_dm->Open();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PC_Sup_Ins = new QTabWidget(this);
    PC_Sup_Ins->setObjectName(QStringLiteral("PC_Sup_Ins"));
    PC_Sup_Ins->setTabPosition(QTabWidget::East);
    layout->addWidget(PC_Sup_Ins);

    m_entry = new ClaimEntryPage(m_dm, PC_Sup_Ins);
    PC_Sup_Ins->addTab(m_entry, QStringLiteral("لیست اسناد"));
    TB_Setting = new QWidget(PC_Sup_Ins);
    TB_Setting->setObjectName(QStringLiteral("TB_Setting"));
    PC_Sup_Ins->addTab(TB_Setting, QStringLiteral("تنظیمات"));
    TabSheet3 = new QWidget(PC_Sup_Ins);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PC_Sup_Ins->addTab(TabSheet3, QString());
    // Only created here, not added as a tab; whether it becomes one is decided by the rights check
    // below.
    TS_Access = new QWidget(PC_Sup_Ins);
    TS_Access->setObjectName(QStringLiteral("TS_Access"));
    auto* accessLayout = new QVBoxLayout(TS_Access);
    DBG_sup_ins_access = new QTableView(TS_Access);
    DBG_sup_ins_access->setObjectName(QStringLiteral("DBG_sup_ins_access"));
    DBG_sup_ins_access->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_sup_ins_access->setModel(&m_dm->Q_sup_ins_access);
    accessLayout->addWidget(DBG_sup_ins_access);

    connect(m_entry, &ClaimEntryPage::summaryRequested, this,
            [this](const QString& code) { runGuarded([&] { ShowPersonSummary(code); }); });
    connect(m_entry->BB_List_Person_Service, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showPersonServiceList(); }); });
    // The page can put its own text in the title; an empty caption brings the standard one back.
    connect(m_entry, &ClaimEntryPage::captionChanged, this, [this](const QString& caption) {
        setWindowTitle(caption.isEmpty() ? ClaimTexts::kWindowCaption : caption);
    });

    // Window creation, in order: rights tab, date window, numbers, retiree services.
    const bool admin =
        HasRight(QStringLiteral("ab_admin"), QStringLiteral("sup_ins_access"), session().UserCode) ||
        session().IsAdmin;
    if (admin) {
        m_dm->OpenAccessList(true);
        PC_Sup_Ins->addTab(TS_Access, QStringLiteral("Access"));
        auto* rights = new RightsGrid(DBG_sup_ins_access, QStringLiteral("sup_ins"));
        rights->setParent(this);
        rights->setRefresh([this] { runGuarded([this] { m_dm->OpenAccessList(true); }); });
    } else {
        m_dm->OpenAccessList(false);
        // The page is already a child of the tab widget, so without a tab it would appear on top
        // of the others when the window is shown, unless hidden explicitly.
        TS_Access->hide();
    }
    LoadRowDateWindow();
    claimEntryState().LastRowDocNumber = 0;
    LoadRetireeServiceCodes();
    buildMenu();
    PC_Sup_Ins->setCurrentWidget(m_entry);
    m_entry->refresh();
    // Set once more because a captionChanged emitted during refresh() would have replaced the
    // title.
    setWindowTitle(ClaimTexts::kWindowCaption);
    m_entry->DBG_sup_ins_hdr->setFocus();
}

TSup_Ins_F::~TSup_Ins_F() = default;

// Builds the one popup menu shared by the tab widget and the widgets of Panel4. It must run after
// the entry page exists, since it reads that page's members and its child widgets.
void TSup_Ins_F::buildMenu()
{
    PM_SI = new QMenu(this);
    PM_SI->setObjectName(QStringLiteral("PM_SI"));
    QMenu* shortcuts = PM_SI->addMenu(QStringLiteral("میانبرها"));
    // Creates an action and runs its handler through the guard. The action is also added to the
    // window, because a shortcut held only by a closed popup menu would not fire; the context
    // limits it to focus inside this window. An empty key, as for N_Un_Final, gives an entry
    // reachable by menu only.
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                      std::function<void()> run) {
        auto* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [run] { runGuarded(run); });
        return a;
    };
    QMenu* document = shortcuts->addMenu(QStringLiteral("سند"));
    add(document, "N_Add_Sanad", QStringLiteral("اضافه سند"), QKeySequence(Qt::ALT | Qt::Key_F5),
        [this] { m_entry->addDocument(); });
    add(document, "N_Del_Sanad", QStringLiteral("حذف سند"), QKeySequence(Qt::ALT | Qt::Key_F6),
        [this] { m_entry->deleteDocument(); });
    add(document, "N_Edit_Sanad", QStringLiteral("اصلاح سند"), QKeySequence(Qt::ALT | Qt::Key_F7),
        [this] { m_entry->editDocument(); });
    add(document, "N_Save_Sanad", QStringLiteral("ذخیره سند"), QKeySequence(Qt::ALT | Qt::Key_F8), [] {});
    add(document, "N_Final", QStringLiteral("ثبت نهایی سند"), QKeySequence(Qt::ALT | Qt::Key_F),
        [this] { m_entry->finalise(); });
    add(document, "N_Un_Final", QStringLiteral("برگشت از ثبت نهایی"), QKeySequence(),
        [this] { m_entry->unfinalise(); });
    add(document, "N_Last_100", QStringLiteral("100 سند اخر"), QKeySequence(),
        [this] { m_entry->last100(); });
    add(document, "N_Group_Final", QStringLiteral("ثبت نهایی  دسته ای سند"),
        QKeySequence(Qt::ALT | Qt::Key_G), [this] { openGroupFinal(); });
    QMenu* row = shortcuts->addMenu(QStringLiteral("قلم سند"));
    add(row, "N_Add", QStringLiteral("اضافه"), QKeySequence(Qt::ALT | Qt::Key_Return),
        [this] { m_entry->addRow(); });
    add(row, "N_Del", QStringLiteral("حذف"), QKeySequence(Qt::Key_F6), [this] { m_entry->deleteRow(); });
    add(row, "N_Edit", QStringLiteral("ویرایش"), QKeySequence(Qt::Key_F7), [this] { m_entry->editRow(); });
    add(row, "N_Save", QStringLiteral("ذخیره"), QKeySequence(Qt::Key_F8), [this] { m_entry->saveRow(); });
    add(row, "N_Cancel", QStringLiteral("لغو"), QKeySequence(Qt::Key_F9), [this] { m_entry->cancelRow(); });
    add(row, "N_Del_Zero", QStringLiteral("حذف رکوردهای صفر  غرامت"), QKeySequence(Qt::CTRL | Qt::Key_H),
        [this] { m_entry->deleteZeroRows(); });
    QMenu* report = shortcuts->addMenu(QStringLiteral("گزارش"));
    // The person code is read when the action is triggered, not when the menu is built.
    add(report, "N_Person_Sum", QStringLiteral("سرجمع  به تفکیک سند برای شخص"),
        QKeySequence(Qt::ALT | Qt::Key_R), [this] { ShowPersonSummary(m_entry->E_Code_Person->text()); });
    QMenu* print = PM_SI->addMenu(QStringLiteral("چاپ "));
    QMenu* summaries = PM_SI->addMenu(QStringLiteral("گزارشات سرجمع"));
    printMenu = new ClaimPrintMenu(m_dm, m_entry, print, summaries, this);

    // Each child is set individually because widgets such as line edits would otherwise open their
    // own context menu. findChildren() sees only what exists now, so a widget added to Panel4
    // later does not get this menu.
    for (QWidget* w :
         QList<QWidget*>{PC_Sup_Ins, m_entry->Panel4} + m_entry->Panel4->findChildren<QWidget*>()) {
        if (w == static_cast<QWidget*>(m_entry->E_id_sup_ins_hdr))
            continue; // its own header search menu
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the clicked widget, so that widget is
        // captured to map it to the screen.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PM_SI->popup(w->mapToGlobal(at)); });
    }
}

// The right is checked before the dialog is constructed, so a user without it gets just the
// message.
void TSup_Ins_F::openGroupFinal()
{
    if (!TSup_Ins_DMF::MayFinaliseGroups()) {
        Prompt::info(ClaimTexts::kGroupFinalNoRight);
        return;
    }
    TfrmGroupSetFinal dialog(m_dm, this);
    dialog.exec();
}

// Opens the summary of one person, from the page's signal or from the menu, so it checks the text
// itself. Blank or unusable text gives a message and returns the focus to the code field; a valid
// code without a person gives only a message.
void TSup_Ins_F::ShowPersonSummary(const QString& personCode)
{
    if (personCode.trimmed().isEmpty()) {
        Prompt::info(ClaimTexts::kChoosePerson);
        m_entry->E_Code_Person->setFocus();
        return;
    }
    // The upper bound keeps the cast to int below from overflowing: "2147483647" is still
    // accepted, while "0" and "2147483648" are refused as not a number.
    const auto code = parseWholeNumber(personCode, 1, std::numeric_limits<int>::max());
    if (!code) {
        Prompt::info(ClaimTexts::kNotANumber + personCode.trimmed());
        m_entry->E_Code_Person->setFocus();
        return;
    }
    const auto person = ClaimPersonSummary::find(int(*code));
    if (!person) {
        Prompt::info(ClaimTexts::kPersonUnknown);
        return;
    }
    // exec() blocks until the dialog is closed, so the dialog and the person it was given can both
    // live on the stack.
    TSup_Ins_Rep_F summary(*person, this);
    summary.exec();
}

// The procedure has to run before the dialog is built, because the dialog's constructor reads the
// model's row and column counts to set the widths. The model belongs to the procedure object and
// not to the dialog.
void TSup_Ins_F::showPersonServiceList()
{
    RunStoredProcedure(ADOSP_4142_List_Person_Service, kExecProc, QStringLiteral("4142"),
                       QString::number(session().UserCode), m_dm->PersonServiceListParams());
    TList_Person_Service_F list(ADOSP_4142_List_Person_Service.model(), this);
    list.exec();
}

// Registers a factory, so no window or data module is created until the registry calls it. Each
// call makes a new window that deletes itself on closing.
void RegisterClaimWindows()
{
    ModuleRegistry::add({QStringLiteral("TSup_Ins_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TSup_Ins_F(parent); },
                         {},
                         true});
}

} // namespace zz
