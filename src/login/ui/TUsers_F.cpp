/*
 * Lets an administrator edit user accounts in a grid and, below it, see the rights of the account
 * under the cursor. UserAccounts owns the rows, the current row and the edit state; the window's
 * buttons call it, and its signals bring the grid, the buttons and the rights pages back in line.
 * The grid's selection and the current row of UserAccounts follow each other in both directions,
 * with UserAccounts having the last word. Text in an open cell editor is not yet in the model, so
 * adding, saving and setting a password commit it first. ShowUsersWindow is the entry that checks
 * for administrator rights.
 */
#include "TUsers_F.h"

#include "TF_Change_Password.h"

#include <Database.h>
#include <LoginService.h>
#include <NavigatorIcons.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <UserAccounts.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zz {

namespace {

// A small round badge with a sign on it, for the record buttons.
QIcon badge(const QColor& colour, const QString& sign)
{
    // Drawn at 40 pixels though recordButton shows it at 20, which leaves detail for screens with
    // a higher pixel density.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The 2-pixel margin keeps the smoothed edge of the disc inside the pixmap.
    p.drawEllipse(QRectF(2, 2, 36, 36));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, sign);
    p.end();
    return QIcon(pixmap);
}

QPushButton* recordButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                          const QIcon& icon)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIconSize(QSize(20, 20));
    // Otherwise Enter pressed elsewhere in the dialog could trigger one of the record buttons.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    return b;
}

// Page titles and column titles of the rights grids.
QString pageTitle(const QString& table)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("person_access"), QStringLiteral("اشخاص")},
        {QStringLiteral("sup_ins_access"), QStringLiteral("بیمه تکمیلی")},
        {QStringLiteral("service_access"), QStringLiteral("خدمات")},
        {QStringLiteral("taxitel_access"), QStringLiteral("تاکسی تلفنی")},
    };
    // A table missing from the list is shown under its own name, so a new access table still gets
    // a usable page title.
    return titles.value(table, table);
}

QString rightTitle(const QString& column)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("ab_admin"), QStringLiteral("مدیر")},
        {QStringLiteral("ab_add"), QStringLiteral("افزودن")},
        {QStringLiteral("ab_del"), QStringLiteral("حذف")},
        {QStringLiteral("ab_edit"), QStringLiteral("ویرایش")},
        {QStringLiteral("ab_print"), QStringLiteral("چاپ")},
        {QStringLiteral("ab_report"), QStringLiteral("گزارش")},
        {QStringLiteral("ab_advreport"), QStringLiteral("گزارش پویا")},
        {QStringLiteral("ab_importexcel"), QStringLiteral("اکسل")},
        {QStringLiteral("ab_del_oth"), QStringLiteral("حذف دیگران")},
        {QStringLiteral("ab_edit_oth"), QStringLiteral("ویرایش دیگران")},
        {QStringLiteral("ab_set_final"), QStringLiteral("قطعی")},
        {QStringLiteral("ab_set_un_final"), QStringLiteral("لغو قطعی")},
    };
    // The list's keys are in lower case, so the column name is lowered for the search: AB_ADD and
    // ab_add get the same title. An unlisted column keeps its name as the database spells it.
    return titles.value(column.toLower(), column);
}

} // namespace

TUsers_F::TUsers_F(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TUsers_F"));
    setWindowTitle(QStringLiteral("Users"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Created first, because the grid takes its model and the connections below need its signals.
    m_accounts = new UserAccounts(this);

    m_add = recordButton(this, "BB_Add", QStringLiteral("افزودن"), QStringLiteral("Add"),
                         badge(QColor(46, 139, 87), QStringLiteral("+")));
    m_del = recordButton(this, "BB_Del", QStringLiteral("حذف"), QStringLiteral("Del"),
                         badge(QColor(192, 57, 43), QStringLiteral("−")));
    m_edit = recordButton(this, "BB_Edit", QStringLiteral("ویرایش"), QStringLiteral("Edit"),
                          badge(QColor(41, 98, 170), QStringLiteral("✎")));
    m_save = recordButton(this, "BB_Save", QStringLiteral("ذخیره"), QStringLiteral("Save"),
                          badge(QColor(91, 58, 140), QStringLiteral("✓")));
    m_cancel = recordButton(this, "BB_Cancel", QStringLiteral("انصراف"), QStringLiteral("Cancel"),
                            badge(QColor(120, 120, 120), QStringLiteral("✕")));
    m_password = new QPushButton(QStringLiteral("Password"), this);
    m_password->setObjectName(QStringLiteral("BB_Password"));
    m_password->setAutoDefault(false);
    m_password->setMinimumHeight(34);

    connect(m_add, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_AddClick));
    connect(m_del, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_DelClick));
    connect(m_edit, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_EditClick));
    connect(m_save, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_SaveClick));
    connect(m_cancel, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_CancelClick));
    connect(m_password, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_PasswordClick));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("E_Search_User_Name"));
    m_search->setPlaceholderText(QStringLiteral("نام کاربری"));
    // eventFilter watches the focus of this box to empty and recolour it.
    m_search->installEventFilter(this);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBG_Users"));
    m_grid->setModel(m_accounts->model());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts by double click, by the platform's edit key or simply by typing on a cell; a
    // single click just moves the cursor.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    QHeaderView* header = m_grid->horizontalHeader();
    // Code, Name, User Name, Admin
    header->moveSection(header->visualIndex(UsersModel::Name), 1);
    // Moving sections changes the order on screen and not the column numbers of the model. The
    // UsersModel constants below therefore still name the right columns.
    header->moveSection(header->visualIndex(UsersModel::Admin), 3);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the general Fixed setting, which would otherwise overwrite it. Name takes the
    // width left over by the other columns.
    header->setSectionResizeMode(UsersModel::Name, QHeaderView::Stretch);
    m_grid->setColumnWidth(UsersModel::Code, 80);
    m_grid->setColumnWidth(UsersModel::UserName, 150);
    m_grid->setColumnWidth(UsersModel::Admin, 70);
    m_grid->setMinimumSize(700, 280);

    // The navigator: first, prior, next, last.
    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("DBN_Users"));
    auto* navLayout = new QHBoxLayout(m_navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(2);
    // Each step turns the current row and the row count into the row to go to, and stops at the
    // ends: with 5 rows Next from row 4 stays at 4, and Prior from row 0 stays at 0.
    const struct
    {
        const char* name;
        NavigatorStep icon;
        QString hint;
        std::function<int(int, int)> target; // (current, count) -> row
    } moves[] = {
        {"DBN_Users_First", NavigatorStep::First, QStringLiteral("First"), [](int, int) { return 0; }},
        {"DBN_Users_Prior", NavigatorStep::Prior, QStringLiteral("Prior"),
         [](int current, int) { return qMax(0, current - 1); }},
        {"DBN_Users_Next", NavigatorStep::Next, QStringLiteral("Next"),
         [](int current, int count) { return qMin(count - 1, current + 1); }},
        {"DBN_Users_Last", NavigatorStep::Last, QStringLiteral("Last"),
         [](int, int count) { return count - 1; }},
    };
    for (const auto& move : moves) {
        auto* b = new QToolButton(m_navigator);
        b->setObjectName(QLatin1String(move.name));
        b->setToolTip(move.hint);
        b->setIcon(navigatorIcon(b, move.icon));
        b->setAutoRaise(true);
        b->setIconSize(QSize(18, 18));
        navLayout->addWidget(b);
        // The table of steps disappears when the constructor returns, so the button's handler
        // keeps its own copy of the function.
        auto target = move.target;
        // An empty list is left alone, as Last and Next would work out row -1 for it.
        connect(b, &QToolButton::clicked, this, guarded([this, target] {
                    if (m_accounts->rowCount() > 0)
                        m_accounts->setCurrentRow(target(m_accounts->currentRow(), m_accounts->rowCount()));
                }));
    }

    auto* top = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_del, m_edit, m_save, m_cancel})
        top->addWidget(b);
    top->addSpacing(12);
    top->addWidget(m_password);
    top->addStretch();

    auto* bottom = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("جستجوی نام کاربری:"), this);
    bottom->addWidget(searchLabel);
    bottom->addWidget(m_search, 1);
    bottom->addSpacing(20);
    bottom->addWidget(m_navigator);

    // The current account's rights, one page per module.
    m_rightsPages = new QTabWidget(this);
    m_rightsPages->setObjectName(QStringLiteral("PC_Rights"));
    // One tab for each access table. Adding a table to that list is enough to get a page here; its
    // titles fall back to the stored names.
    for (const AccessTable& access : AccessTables()) {
        RightsPage page;
        page.table = access.table;
        auto* tab = new QWidget(m_rightsPages);
        tab->setObjectName(QStringLiteral("TS_") + access.table);
        page.grid = new QTableView(tab);
        page.grid->setObjectName(QStringLiteral("DBG_") + access.table);
        page.model = new QSqlQueryModel(page.grid);
        page.grid->setModel(page.model);
        page.grid->verticalHeader()->hide();
        page.grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // No scroll bars are needed: showRights makes the grid just high enough for one row and
        // stretches the columns to its width. A bar would cover that row.
        page.grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page.grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page.grid->horizontalHeader()->setMinimumSectionSize(30);

        // The module is the table's name without its ending: "person_access" becomes "person" and
        // "sup_ins_access" becomes "sup_ins". Names in the list are expected to end this way.
        QString module = access.table;
        module.chop(int(qstrlen("_access")));
        new RightsGrid(page.grid, module);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(4, 4, 4, 4);
        tabLayout->addWidget(page.grid);
        m_rightsPages->addTab(tab, pageTitle(access.table));
        // Appended in step with addTab, so the index of a tab is also the index of its entry in
        // m_rights. updateRightsButton and BB_Add_AccessClick depend on that.
        m_rights << page;
    }
    m_addAccess = new QPushButton(QStringLiteral("ایجاد ردیف دسترسی"), this);
    m_addAccess->setObjectName(QStringLiteral("BB_Add_Access"));
    m_addAccess->setToolTip(QStringLiteral("Add rights row"));
    m_addAccess->setAutoDefault(false);
    connect(m_addAccess, &QPushButton::clicked, this, guarded(this, &TUsers_F::BB_Add_AccessClick));
    // Connected after the tabs are in place and the button exists. The first addTab already
    // changes the current tab, and updateRightsButton uses m_addAccess, which is not created until
    // after the loop.
    connect(m_rightsPages, &QTabWidget::currentChanged, this, guarded([this] { updateRightsButton(); }));
    auto* rightsTitle = new QHBoxLayout;
    auto* rightsLabel =
        new QLabel(QStringLiteral("دسترسی های کاربر (دوبار کلیک روی هر خانه، آن را تغییر می دهد)"), this);
    rightsTitle->addWidget(rightsLabel, 1);
    rightsTitle->addWidget(m_addAccess);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addSpacing(6);
    layout->addLayout(rightsTitle);
    layout->addWidget(m_rightsPages);
    // Ties the window to the size its layout asks for, so the user cannot resize it and it follows
    // changes in the content, such as the height of the rights grids.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // From the grid to the accounts: a click or an arrow key asks UserAccounts to move. If it
    // refuses, the grid's cursor is put back on the row that is still current.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                if (!m_accounts->setCurrentRow(current.row()))
                    selectCurrentRow(); // a row in edit keeps the cursor
            }));
    // From the accounts to the grid, for moves that did not start there, such as the navigator's.
    // The two connections do not chase each other, because selectCurrentRow leaves the grid's
    // index alone when the row already matches.
    connect(m_accounts, &UserAccounts::currentRowChanged, this, guarded([this] {
                selectCurrentRow();
                showRights();
            }));
    // The rights are read again too, since they depend on whether a row is being added and not
    // just on the row's number.
    connect(m_accounts, &UserAccounts::stateChanged, this, guarded([this] {
                updateButtons();
                showRights();
            }));
    // After a save or a cancel the model is read again.
    connect(m_accounts->model(), &QAbstractItemModel::modelReset, this,
            guarded([this] { selectCurrentRow(); }));

    // Opened after the connections are made. The three calls that follow set up the first view
    // whether or not opening sent a signal.
    m_accounts->open();
    selectCurrentRow();
    updateButtons();
    showRights();
}

// Reads the rights of the current account into every page, not just the visible one, so switching
// tabs needs no further query. During an insert the code -1 stands in for the account's, as the
// new row must not show the rights of another user.
void TUsers_F::showRights()
{
    // A row being added has no rights yet; the others show what is stored.
    const int code = m_accounts->state() == UserAccounts::State::Insert ? -1 : m_accounts->currentCode();
    for (RightsPage& page : m_rights) {
        // The table name comes from the fixed list of access tables.
        page.model->setQuery(
            Db::exec(QStringLiteral("SELECT * FROM %1 WHERE code_person = ?").arg(page.table), {code}));
        // The record describes the columns even when the query found no row, so an account without
        // rights still gets its titles.
        const QSqlRecord record = page.model->record();
        for (int c = 0; c < record.count(); ++c)
            page.model->setHeaderData(c, Qt::Horizontal, rightTitle(record.fieldName(c)));
        // The code is the same as in the account above, so the column would tell the user nothing.
        page.grid->setColumnHidden(record.indexOf(QStringLiteral("code_person")), true);
        page.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // One row under the titles.
        page.grid->setFixedHeight(page.grid->horizontalHeader()->sizeHint().height() +
                                  page.grid->verticalHeader()->defaultSectionSize() +
                                  2 * page.grid->frameWidth() + 2);
    }
    // Has to come last, as it looks at the row counts that were just loaded.
    updateRightsButton();
}

void TUsers_F::updateRightsButton()
{
    const int page = m_rightsPages->currentIndex();
    // The range test stands before the access to m_rights, as the tab index is -1 when there is no
    // tab. Beyond that, the page must be empty, no row may be in the middle of being added, and
    // the account needs a code other than 0.
    m_addAccess->setEnabled(page >= 0 && page < m_rights.size() && m_rights.at(page).model->rowCount() == 0 &&
                            m_accounts->state() != UserAccounts::State::Insert &&
                            m_accounts->currentRow() >= 0 && m_accounts->currentCode() != 0);
}

void TUsers_F::BB_Add_AccessClick()
{
    const int page = m_rightsPages->currentIndex();
    // Tests the account and the page again before writing to the database, and does nothing if
    // they do not fit. That the page has no row yet is tested in updateRightsButton alone, through
    // the button's state.
    if (page < 0 || page >= m_rights.size() || m_accounts->currentRow() < 0 ||
        m_accounts->currentCode() == 0 || m_accounts->state() == UserAccounts::State::Insert)
        return;
    AddAccessRow(m_rights.at(page).table, m_accounts->currentCode());
    // Brings the new row on screen, which in turn disables the button for this page.
    showRights();
}

void TUsers_F::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the main window (the desktop when there is none).
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // The frame is included, so the dialog is centred on what the user sees of the main window.
    // For a window of 1000 by 700 at (100, 50) and a dialog of 760 by 560, the dialog goes to
    // (220, 120). With neither a parent nor a screen it goes to the origin.
    const QRect area = over ? over->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size()));
    move(area.center() - rect().center());
}

void TUsers_F::selectCurrentRow()
{
    const int row = m_accounts->currentRow();
    // A negative row means that there is no current account, so nothing may stay marked.
    if (row < 0) {
        m_grid->clearSelection();
        return;
    }
    // Keeps the column the user was in, so moving between accounts does not throw the cursor back
    // to the first column. Code is used when the grid has no current cell yet.
    const QModelIndex want = m_accounts->model()->index(
        row, m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : int(UsersModel::Code));
    // Setting the index sends currentRowChanged, which calls back into UserAccounts. Skipping it
    // when the row is already right ends that circle.
    if (m_grid->currentIndex().row() != row)
        m_grid->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    m_grid->scrollTo(want);
}

void TUsers_F::updateButtons()
{
    const bool editing = m_accounts->editing();
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    // The navigator is locked during an edit, as a row being edited keeps the cursor. Add, Del and
    // Edit are not touched here.
    m_navigator->setEnabled(!editing);
}

void TUsers_F::commitGridEditor()
{
    // An open cell editor hands its text to the model before a save.
    QWidget* editor = m_grid->indexWidget(m_grid->currentIndex());
    // There is no widget at the current cell, so no text is waiting.
    if (editor == nullptr)
        return;
    // Both are protected slots of the view, so they are called by name. The view lives in this
    // thread, which makes the calls run at once: the model has the text before this method
    // returns. NoHint closes the editor without moving on to another cell.
    QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(m_grid, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool TUsers_F::eventFilter(QObject* watched, QEvent* event)
{
    // The box is emptied both on entering and on leaving, so text never outlasts the focus. It has
    // a white background while it is in use.
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_search->clear();
        if (event->type() == QEvent::FocusIn) {
            QPalette palette = m_search->palette();
            palette.setColor(QPalette::Base, Qt::white);
            m_search->setPalette(palette);
        } else {
            // An empty palette, with the mark for an own palette removed, lets the box take its
            // colours from its surroundings again.
            m_search->setPalette(QPalette());
            m_search->setAttribute(Qt::WA_SetPalette, false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUsers_F::BB_AddClick()
{
    // Text still being typed belongs to the row the user is leaving, so it is handed over before
    // Append moves to the new row.
    commitGridEditor();
    m_accounts->Append();
    // Puts the cursor on the new row's code, and the focus with it, so the user can start typing
    // there.
    m_grid->setCurrentIndex(m_accounts->model()->index(m_accounts->currentRow(), UsersModel::Code));
    m_grid->setFocus();
}

void TUsers_F::BB_DelClick()
{
    m_accounts->Delete();
    // Refreshed directly, so the view is right even if deleting sends no signal that leads here.
    updateButtons();
    showRights();
}

void TUsers_F::BB_EditClick()
{
    m_accounts->Edit();
    // With the focus in the grid the next key pressed opens a cell editor.
    m_grid->setFocus();
}

void TUsers_F::BB_SaveClick()
{
    // Without this the value in an open editor would be missing from the row that Post writes.
    commitGridEditor();
    m_accounts->Post();
}

void TUsers_F::BB_CancelClick()
{
    // Open editor text is not committed, as the changes are being dropped. Buttons and selection
    // are brought up to date through the signals connected in the constructor.
    m_accounts->Cancel();
}

// Asks for confirmation, then whether this account can take a password, and only then for the
// password itself, so nobody types one in vain. Leaving at any of these points changes nothing.
void TUsers_F::BB_PasswordClick()
{
    if (!Prompt::ask(QStringLiteral("  Set Password  ؟  ") + m_accounts->currentName()))
        return;
    if (!m_accounts->canSetPassword())
        return;
    const std::optional<QString> newPassword = TF_Change_Password::askNewPassword(this);
    // The first test must stay in front: the value may be read just when there is one.
    if (!newPassword || !CheckPasswordComplexity(*newPassword))
        return;
    // Pending cell text goes to the model before the password is set on the same account.
    commitGridEditor();
    m_accounts->SetPassword(*newPassword);
    Prompt::info(QStringLiteral(" New passwword set successfully "));
}

void ShowUsersWindow(QWidget* parent)
{
    // The window does not check this itself, so it should be opened through this function. Other
    // users get a message and no window is created.
    if (!session().IsAdmin) {
        Prompt::info(QStringLiteral(" No Permission  "));
        return;
    }
    TUsers_F window(parent);
    window.exec();
}

} // namespace zz
