/*
 * Lists attendance rows and lets a clerk add, correct or delete one by hand. m_state decides what
 * each command may do, and m_person holds the person that goes with the date and time on screen, 0
 * meaning none. Selecting a row fills both through showCurrent; while a row is added or edited,
 * searchPersons offers names and pickPerson sets m_person. BB_SaveClick hands person, date and
 * time to AttendanceStore, then reloads the list and selects the saved row. State changes come
 * before list changes, because showCurrent ignores selections outside Browse.
 */
#include "TAttendance_F.h"

#include "LanguagePage.h"
#include "SortedListProxy.h"

#include <AttendanceStore.h>
#include <Clock.h>
#include <DataSetExport.h>
#include <EnterChain.h>
#include <GridLayoutFile.h>
#include <ModuleRegistry.h>
#include <NamedWidget.h>
#include <PagedQueryModel.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <WindowPlacement.h>
#include <WindowTexts.h>

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

// Key for the language page, the window texts and the window placement. The capitalised
// kLayoutModule names the grid layout file and the export folder instead, so the two are not
// interchangeable.
const QString kModule = QStringLiteral("attendance");
const QString kLayoutModule = QStringLiteral("Attendance");

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both must count.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TAttendance_F::TAttendance_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAttendance_F"));
    setWindowTitle(QStringLiteral("Attendance"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing also destroys the window, so code that calls close() must not use the object later
    // on; DeleteGridLayout makes it its last step.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 560);

    auto* v = new QVBoxLayout(this);
    PC_Attendance = named<QTabWidget>(QStringLiteral("PC_Attendance"), this);
    v->addWidget(PC_Attendance);
    auto* list = named<QWidget>(QStringLiteral("TS_List"));
    PC_Attendance->addTab(list, QStringLiteral("List"));
    PC_Attendance->addTab(named<QWidget>(QStringLiteral("TS_Setting")), QStringLiteral("Setting"));
    PC_Attendance->addTab(named<QWidget>(QStringLiteral("TS_Access")), QStringLiteral("Access"));
    m_language = new LanguagePage(kModule, QStringLiteral("DBG_Language"), QStringLiteral("BB_"),
                                  QStringLiteral("_language"));
    m_language->setObjectName(QStringLiteral("TS_Language"));
    PC_Attendance->addTab(m_language, QStringLiteral("Language"));
    // Creates DBG_attendance, m_list and m_titled, which the menu and the loading below use, so it
    // has to run before them.
    buildListPage(list);

    auto* menu = named<QMenu>(QStringLiteral("PM_Attendance"), this);
    QAction* del = menu->addAction(QStringLiteral("Del  ..\\DBGrid\\Attendance\\Attendance.txt"));
    del->setObjectName(QStringLiteral("MN_Del_Grid_Layout"));
    connect(del, &QAction::triggered, this, guarded(this, &TAttendance_F::DeleteGridLayout));
    DBG_attendance->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG_attendance, &QWidget::customContextMenuRequested, this,
            guarded([this, menu](const QPoint& pos) {
                // The position of a scroll area's context menu request is relative to its
                // viewport, not to the view with its headers; mapping from the view itself would
                // shift the menu.
                menu->popup(DBG_attendance->viewport()->mapToGlobal(pos));
            }));

    // The first row is selected after the statement is set, which makes currentRowChanged call
    // showCurrent. m_state already starts as Browse, so the fields are filled at once.
    m_list->setStatement(AttendanceStore::list());
    GridLayoutFile::load(DBG_attendance, kLayoutModule);
    if (m_list->rowCount() > 0)
        DBG_attendance->setCurrentIndex(m_titled->index(0, 1));
    // m_state does not change here; the call is needed because it makes the date and time
    // read-only.
    setState(EditState::Browse);
}

void TAttendance_F::buildListPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    v->addLayout(fields);
    E_Search_Name_Person = named<QLineEdit>(QStringLiteral("E_Search_Name_Person"), page);
    E_Search_Name_Person->setPlaceholderText(QStringLiteral("نام یا کد شخص"));
    DBE_sdate = named<QLineEdit>(QStringLiteral("DBE_sdate"), page);
    // The mask fixes the shape, not the range: for the time below, 29:75 fits as well as 09:05. An
    // empty masked field still returns its separators, so text() gives "//" here and ":" for the
    // time, not an empty string.
    DBE_sdate->setInputMask(QStringLiteral("9999/99/99"));
    DBE_stime = named<QLineEdit>(QStringLiteral("DBE_stime"), page);
    DBE_stime->setInputMask(QStringLiteral("99:99"));
    fields->addWidget(new QLabel(QStringLiteral("شخص"), page));
    fields->addWidget(E_Search_Name_Person, 2);
    fields->addWidget(new QLabel(QStringLiteral("تاریخ"), page));
    fields->addWidget(DBE_sdate);
    fields->addWidget(new QLabel(QStringLiteral("ساعت"), page));
    fields->addWidget(DBE_stime);

    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    // One entry drives a button and, where a key is given, a shortcut to the same method. The
    // first word of the hint becomes the caption, and an empty key sequence means no shortcut.
    struct Command
    {
        const char* name;
        const char* hint;
        void (TAttendance_F::*run)();
        QKeySequence key;
    };
    const Command commands[] = {
        {"BB_Add", "Add F5", &TAttendance_F::BB_AddClick, QKeySequence(Qt::Key_F5)},
        {"BB_Del", "Del F6", &TAttendance_F::BB_DelClick, QKeySequence(Qt::Key_F6)},
        {"BB_Edit", "Edit F7", &TAttendance_F::BB_EditClick, QKeySequence(Qt::Key_F7)},
        {"BB_Save", "Save F8", &TAttendance_F::BB_SaveClick, QKeySequence(Qt::Key_F8)},
        {"BB_Cancel", "Cancel F9", &TAttendance_F::BB_CancelClick, QKeySequence(Qt::Key_F9)},
        {"btnExecl", "Refresh Tables", &TAttendance_F::btnExeclClick, QKeySequence()},
    };
    for (const Command& c : commands) {
        // "Add F5" gives "Add". "Refresh Tables" gives "Refresh", which is swapped for "Excel"
        // below, so changing that hint's first word changes the caption too.
        const QString caption = QString::fromLatin1(c.hint).section(u' ', 0, 0);
        auto* b =
            named<QPushButton>(QLatin1String(c.name),
                               caption == QLatin1String("Refresh") ? QStringLiteral("Excel") : caption, page);
        b->setToolTip(QLatin1String(c.hint));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(this, c.run));
        buttons->addWidget(b);
        if (!c.key.isEmpty()) {
            auto* a = new QAction(this);
            a->setShortcut(c.key);
            // The key works only while the focus is inside this window, so another child window of
            // the same main window can use F5 to F9 without the shortcuts becoming ambiguous.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
            connect(a, &QAction::triggered, this, guarded(this, c.run));
        }
    }
    buttons->addStretch(1);

    DBG_attendance = named<QTableView>(QStringLiteral("DBG_attendance"), page);
    m_list = new PagedQueryModel(this);
    // The list's own titles; the proxy is never sorted, so its rows are the list's rows.
    m_titled = new SortedListProxy(this);
    m_titled->setSourceModel(m_list);
    DBG_attendance->setModel(m_titled);
    const char* const titles[] = {"Code", "Name", "Date", "Time"};
    for (int c = 0; c < 4; ++c)
        m_titled->setHeaderData(c, Qt::Horizontal, QLatin1String(titles[c]));
    DBG_attendance->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_attendance->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_attendance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(DBG_attendance, 1);
    // setModel gives the view a new selection model, so this connection has to come after it;
    // setting another model later would lose it.
    connect(DBG_attendance->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { showCurrent(); }));

    // Kept out of the layout: it floats over the list, and searchPersons places it by hand each
    // time.
    DBG_Search_Person = named<QTableView>(QStringLiteral("DBG_Search_Person"), page);
    m_persons = new PagedQueryModel(this);
    DBG_Search_Person->setModel(m_persons);
    DBG_Search_Person->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Search_Person->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Search_Person->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Search_Person->hide();
    DBG_Search_Person->installEventFilter(this);
    connect(DBG_Search_Person, &QTableView::doubleClicked, this, guarded([this] { pickPerson(); }));
    E_Search_Name_Person->installEventFilter(this);
    // textEdited reports typing only. The setText in pickPerson and the clear calls elsewhere
    // therefore do not start a search and reopen the popup.
    connect(E_Search_Name_Person, &QLineEdit::textEdited, this, guarded([this] { searchPersons(); }));

    // date → time; Enter in the time saves.
    m_chain = new EnterChain(this);
    m_chain->add({DBE_sdate, DBE_stime}).setSave([this] { BB_SaveClick(); });
}

// Sets m_state and makes the widgets agree with it. The list is disabled while a row is added or
// edited, so the clerk cannot move the current row, from which BB_SaveClick takes the id to
// update.
void TAttendance_F::setState(EditState state)
{
    m_state = state;
    const bool editing = state != EditState::Browse;
    DBE_sdate->setReadOnly(!editing);
    DBE_stime->setReadOnly(!editing);
    DBG_attendance->setEnabled(!editing);
}

// Returns the id of the current row, or 0 when none is current. The view's row number is used
// directly on m_list, which holds only while m_titled stays unsorted; with sorting it would need
// mapToSource.
qint64 TAttendance_F::currentId() const
{
    const QModelIndex current = DBG_attendance->currentIndex();
    return current.isValid() ? m_list->record(current.row()).value(QStringLiteral("id")).toLongLong() : 0;
}

// Copies the current row into m_person and the fields, or empties them when no row is current.
// Outside Browse it does nothing, so a selection change cannot overwrite what is being typed.
// Taking m_person from the row lets an edit of just the time keep its person.
void TAttendance_F::showCurrent()
{
    if (m_state != EditState::Browse)
        return;
    const QModelIndex current = DBG_attendance->currentIndex();
    if (!current.isValid()) {
        m_person = 0;
        DBE_sdate->clear();
        DBE_stime->clear();
        return;
    }
    const QSqlRecord r = m_list->record(current.row());
    m_person = r.value(QStringLiteral("code_person")).toLongLong();
    DBE_sdate->setText(r.value(QStringLiteral("sdate")).toString());
    DBE_stime->setText(r.value(QStringLiteral("stime")).toString());
}

// Starts a new row with today's date, the present time and no person. The state is set before the
// focus moves, because eventFilter empties the search box on focus only outside Browse. m_person
// is reset here as well, since a box that already has the focus gets no FocusIn.
void TAttendance_F::BB_AddClick()
{
    if (m_state != EditState::Browse)
        return;
    m_person = 0;
    DBE_sdate->setText(session().TodayDate);
    DBE_stime->setText(Clock::now().toString(QStringLiteral("HH:mm")));
    setState(EditState::Insert);
    E_Search_Name_Person->setFocus();
}

void TAttendance_F::BB_EditClick()
{
    if (m_state != EditState::Browse || currentId() == 0)
        return;
    setState(EditState::Edit);
    // The focus goes to the date, not to the search box: entering that box would reset m_person
    // and the row would lose its person.
    DBE_sdate->setFocus();
}

// Runs from the button, F8 and Enter in the time field. The last can happen in Browse too, as a
// read-only field still takes the focus, so the state check is needed.
void TAttendance_F::BB_SaveClick()
{
    if (m_state == EditState::Browse)
        return;
    const AttendanceStore::Result saved =
        m_state == EditState::Insert
            ? AttendanceStore::add(m_person, DBE_sdate->text(), DBE_stime->text())
            : AttendanceStore::update(currentId(), m_person, DBE_sdate->text(), DBE_stime->text());
    if (!saved.ok) {
        Prompt::error(saved.message);
        return; // the row stays being edited
    }
    // Back to Browse before the list is reloaded, otherwise showCurrent would ignore the selection
    // of the saved row below.
    setState(EditState::Browse);
    E_Search_Name_Person->clear();
    m_list->setStatement(AttendanceStore::list());
    // Gives the position of the saved row, or a negative number when the list does not hold it;
    // then no row is selected here.
    const int row = m_list->loadUntil(QStringLiteral("id"), saved.id);
    if (row >= 0)
        DBG_attendance->setCurrentIndex(m_titled->index(row, 1));
}

// Drops the typed values by showing the current row again, which also restores its person.
// showCurrent works only in Browse, so the state has to change first.
void TAttendance_F::BB_CancelClick()
{
    if (m_state == EditState::Browse)
        return;
    setState(EditState::Browse);
    E_Search_Name_Person->clear();
    DBG_Search_Person->hide();
    showCurrent();
}

void TAttendance_F::BB_DelClick()
{
    const qint64 id = currentId();
    if (m_state != EditState::Browse || id == 0)
        return;
    if (!Prompt::ask(QStringLiteral("Delete Record ? ")))
        return;
    // The position is taken before the refresh and then limited to the rows left: deleting row 4
    // of rows 0 to 4 leaves 0 to 3, so row 3 becomes current.
    const int row = DBG_attendance->currentIndex().row();
    AttendanceStore::remove(id);
    m_list->refresh();
    if (m_list->rowCount() > 0)
        DBG_attendance->setCurrentIndex(m_titled->index(qMin(row, m_list->rowCount() - 1), 1));
    // Called directly because an emptied list sets no index above, and the fields would go on
    // showing the deleted row.
    showCurrent();
}

// Exports the person search for the text in the box, not the attendance list. It uses a model of
// its own, so the popup's rows stay as they are, and has no minimum text length as searchPersons
// has.
void TAttendance_F::btnExeclClick()
{
    // The whole search result, not only the rows read so far.
    PagedQueryModel all;
    all.setStatement(AttendanceStore::personSearch(E_Search_Name_Person->text()));
    all.fetchAll();
    ExportToModuleFolder(kLayoutModule, QStringLiteral("Attendance"), &all);
}

void TAttendance_F::DeleteGridLayout()
{
    if (!GridLayoutFile::deleteWithMessage(kLayoutModule, GridLayoutFile::Restart::Form))
        return;
    // Must be set before close(): closeEvent would otherwise save the grid layout again and undo
    // the deletion. The window placement is not stored on this way out either.
    m_layoutDeleted = true;
    close();
}

// Shows the popup once the trimmed text has two characters, and hides it for less or when the box
// has lost the focus.
void TAttendance_F::searchPersons()
{
    const QString t = E_Search_Name_Person->text().trimmed();
    if (t.size() < 2 || !E_Search_Name_Person->hasFocus()) {
        DBG_Search_Person->hide();
        return;
    }
    m_persons->setStatement(AttendanceStore::personSearch(t));
    const QRect box = E_Search_Name_Person->geometry();
    const QRect grid = DBG_attendance->geometry();
    // Box and list are children of the same page, so their coordinates can be mixed. With a box at
    // left 300 and width 400 and a list at top 90 and height 400, the popup gets left 300, top
    // 120, width 480 and height 370. A list 100 high would leave 70, so 120 is used.
    DBG_Search_Person->setGeometry(box.left(), grid.top() + 30, box.width() + 80,
                                   qMax(120, grid.height() - 30));
    DBG_Search_Person->show();
    DBG_Search_Person->raise();
    if (m_persons->rowCount() > 0)
        DBG_Search_Person->setCurrentIndex(m_persons->index(0, 1));
}

// Takes the popup's current row as the person of the row being added or edited. The popup closes
// even when nothing is taken, as in Browse or for a person code of 0, which stands for no person.
void TAttendance_F::pickPerson()
{
    DBG_Search_Person->hide();
    const QModelIndex current = DBG_Search_Person->currentIndex();
    if (!current.isValid() || m_state == EditState::Browse)
        return;
    const QSqlRecord r = m_persons->record(current.row());
    const qint64 code = r.value(QStringLiteral("code_person")).toLongLong();
    if (code == 0)
        return;
    m_person = code;
    E_Search_Name_Person->setText(r.value(QStringLiteral("name_person")).toString().trimmed());
    DBE_sdate->setFocus();
}

// Handles the keys between search box, popup and date. Enter in the box goes to the popup when it
// is open, otherwise to the date; in the popup Enter picks and Escape closes. Returning true stops
// the key there, so neither the widget nor its parents act on it again.
bool TAttendance_F::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the box during an add or edit starts the choice afresh: the person chosen before is
    // dropped and has to be picked again.
    if (watched == E_Search_Name_Person && event->type() == QEvent::FocusIn && m_state != EditState::Browse) {
        E_Search_Name_Person->clear();
        m_person = 0;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == E_Search_Name_Person && isEnter(key)) {
            if (DBG_Search_Person->isVisible())
                DBG_Search_Person->setFocus();
            else
                DBE_sdate->setFocus();
            return true;
        }
        if (watched == DBG_Search_Person && (isEnter(key) || key->key() == Qt::Key_Escape)) {
            if (isEnter(key))
                pickPerson();
            else
                DBG_Search_Person->hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Inside an MDI area the sub-window's frame is what moves and resizes, so its geometry is stored
// and restored; standing alone, the window itself is used.
QWidget* TAttendance_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

// Show events come again whenever the window is hidden and shown, so m_placed limits this to the
// first. The constructor would be too early, since placed() needs the sub-window as parent.
void TAttendance_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (!WindowPlacement::restore(placed(), kModule, ModuleTables::MissingRow::Skip))
        Prompt::info(QStringLiteral("Table attendance_setting is empty "));
    WindowTexts texts(this, kModule);
    texts.caption(WindowTexts::kCaptionCode, this).hint(1112, E_Search_Name_Person);
    // Texts not found are reported, not added. When no row at all was read, one message replaces
    // the separate ones below.
    const WindowTexts::Result read = texts.apply(WindowTexts::LeaveMissing);
    if (read.rowsRead == 0) {
        Prompt::info(QStringLiteral("Table attendance_language is empty for code_language=") +
                     QString::number(session().LanguageCode));
        return;
    }
    if (read.missing.contains(1111))
        Prompt::info(QStringLiteral(
            "Record not found for code_txt=1111,Attendance Form Caption in table attendance_language"));
    if (read.missing.contains(1112))
        Prompt::info(QStringLiteral(
            "Record not found for code_txt=1112,E_Search_Name_Person hint in table attendance_language"));
}

// Refusing the question ignores the event and leaves window and edit as they were. Placement and
// grid layout are stored only after that, while the widgets still exist.
void TAttendance_F::closeEvent(QCloseEvent* event)
{
    if (m_state != EditState::Browse &&
        !Prompt::ask(QStringLiteral("این ردیف حضور ذخیره نشده است. بدون ذخیره بسته شود؟"))) {
        event->ignore();
        return;
    }
    if (!m_layoutDeleted) {
        if (!WindowPlacement::store(placed(), kModule, ModuleTables::MissingRow::Skip))
            Prompt::info(QStringLiteral("Table attendance_setting is empty "));
        GridLayoutFile::save(DBG_attendance, kLayoutModule);
    }
    QWidget::closeEvent(event);
}

void RegisterAttendanceWindow()
{
    ModuleRegistry::add({QStringLiteral("TAttendance_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TAttendance_F(parent); },
                         {},
                         false});
}

} // namespace zz
