/*
 * Edits the program's main settings and its list of actions on two tab pages, with all data held
 * by a MainSettings object that the caller owns and that must outlive the window. On the first
 * page a widget mapper ties the text edits to the settings row, while the two combo boxes write
 * their codes directly. On the second page the handlers close an open cell editor first, then call
 * MainSettings, and several then select a row again. Accepting, cancelling and closing the window
 * all end in done(), which settles unsaved action rows before it lets the window go.
 */
#include "TMain_Setting_F.h"

#include <DbError.h>
#include <MainSettings.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // In a QDialog, push buttons are auto-default unless told otherwise; without this, Return in
    // an edit could press one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    // Zero means that no limit is set here and QLineEdit keeps its own default.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A function key of a page runs the button as a click would, after the
// field being typed in has handed its text over.
void bindKey(QWidget* page, int key, QPushButton* button)
{
    auto* shortcut = new QShortcut(QKeySequence(key), page);
    // Both pages bind F7 and F8. Limiting the shortcut to the page and its children makes the key
    // act on the page that has the focus; with window-wide shortcuts the same key could be
    // ambiguous.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, guarded([button] {
                         // Taking the focus away makes the mapper's AutoSubmit pass the text of
                         // the edit to the model before the click handler runs.
                         button->setFocus(Qt::ShortcutFocusReason);
                         button->click();
                     }));
}

// The action grid; an open cell editor can be closed with or without handing
// its text to the row.
class ActionGrid : public QTableView
{
public:
    using QTableView::QTableView;
    // Works on the editor of the current cell and does nothing when no cell is being edited. With
    // keep, the text goes to the model before the editor closes; without it, the text is lost. The
    // subclass is needed because state(), commitData() and closeEditor() are protected in the
    // view.
    void finishEditing(bool keep)
    {
        if (state() != EditingState)
            return;
        QWidget* editor = indexWidget(currentIndex());
        if (!editor)
            return;
        if (keep)
            commitData(editor);
        // NoHint closes the editor without opening one in a neighbouring cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

// The grid's columns, in order.
const QStringList kGridColumns = {
    QStringLiteral("row_id"),   QStringLiteral("code_action"), QStringLiteral("name_action"),
    QStringLiteral("active"),   QStringLiteral("description"), QStringLiteral("code_person"),
    QStringLiteral("code_lan"),
};

} // namespace

TMain_Setting_F::TMain_Setting_F(MainSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("TMain_Setting_F"));
    setWindowTitle(QStringLiteral("Main_Setting"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    // The data has to be loaded before the pages are built: showSettingRow and arrangeGrid look up
    // columns by name in it. A settings model that is already open is kept.
    if (!m_settings.settingModel())
        m_settings.openSettings();
    m_settings.openCalendarsAndLanguages();
    // A missing "id" column is taken as the sign that no action list has been loaded. A list that
    // is already there is shown as it stands.
    if (m_settings.actionColumn(QStringLiteral("id")) < 0)
        m_settings.loadActions({session().LanguageCode, session().UserCode, true});

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_Main_Setting"));
    m_pages->addTab(buildSettingPage(), QStringLiteral("Main_Setting"));
    m_pages->addTab(buildLanguagePage(), QStringLiteral("Main_Language"));
    m_pages->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(860, 520);
}

// ---- page "Main_Setting" -------------------------------------------------------------

QWidget* TMain_Setting_F::buildSettingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Main_Setting"));

    m_title = makeEdit(page, "DBE_title", QStringLiteral("نام سازمان"), 50);
    m_tel = makeEdit(page, "DBE_tel", QStringLiteral("تلفن"), 50);
    m_address = makeEdit(page, "DBE_address", QStringLiteral("نشانی"), 500);
    m_website = makeEdit(page, "DBE_website", QStringLiteral("وب سایت"), 50);
    m_website->setLayoutDirection(Qt::LeftToRight);

    m_language = new QComboBox(page);
    m_language->setObjectName(QStringLiteral("DBLCB_name_language"));
    m_language->setModel(m_settings.languages());
    // In both lookup lists column 1 is the text shown and column 0 the code that is stored.
    m_language->setModelColumn(1);
    m_calendar = new QComboBox(page);
    m_calendar->setObjectName(QStringLiteral("DBLCB_name_calendar"));
    m_calendar->setModel(m_settings.calendars());
    m_calendar->setModelColumn(1);

    auto* box = new QGroupBox(page);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("نام سازمان :"), m_title);
    form->addRow(QStringLiteral("تلفن :"), m_tel);
    form->addRow(QStringLiteral("نشانی :"), m_address);
    form->addRow(QStringLiteral("وب سایت :"), m_website);
    form->addRow(QStringLiteral("زبان :"), m_language);
    form->addRow(QStringLiteral("تقویم :"), m_calendar);

    auto* edit = makeButton(page, "BB_Edit", QStringLiteral("Edit"), QStringLiteral("Edit F7"),
                            QStyle::SP_FileDialogDetailedView);
    auto* save = makeButton(page, "BB_Save", QStringLiteral("Save"), QStringLiteral("Save F8"),
                            QStyle::SP_DialogSaveButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit);
    buttons->addWidget(save);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->addStretch(1);

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setObjectName(QStringLiteral("DS_main_setting"));
    // AutoSubmit hands a changed text to the model when its edit loses the focus; SaveClick covers
    // the edit that still has it.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    showSettingRow();

    connect(edit, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::EditClick));
    connect(save, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::SaveClick));
    // activated comes from a choice by the user, not from setCurrentIndex, so chooseCode can show
    // a stored code without writing it back. The code in column 0 is stored, not the position:
    // picking row 2 with code 5 writes 5.
    connect(m_language, &QComboBox::activated, this, guarded([this](int row) {
                m_settings.setSettingValue(QStringLiteral("code_language"),
                                           m_settings.languages()->index(row, 0).data().toInt());
            }));
    connect(m_calendar, &QComboBox::activated, this, guarded([this](int row) {
                m_settings.setSettingValue(QStringLiteral("code_calendar"),
                                           m_settings.calendars()->index(row, 0).data().toInt());
            }));
    bindKey(page, Qt::Key_F7, edit);
    bindKey(page, Qt::Key_F8, save);
    return page;
}

void TMain_Setting_F::showSettingRow()
{
    QSqlTableModel* model = m_settings.settingModel();
    // The mapping is built anew only when MainSettings hands out a different model object;
    // otherwise the edits are just refilled from the first row.
    if (m_mapper->model() != model) {
        m_mapper->clearMapping();
        m_mapper->setModel(model);
        m_mapper->addMapping(m_title, m_settings.settingColumn(QStringLiteral("title")));
        m_mapper->addMapping(m_tel, m_settings.settingColumn(QStringLiteral("tel")));
        m_mapper->addMapping(m_address, m_settings.settingColumn(QStringLiteral("address")));
        m_mapper->addMapping(m_website, m_settings.settingColumn(QStringLiteral("website")));
    }
    m_mapper->toFirst();
    // The combo boxes are not part of the mapper, so they have to be set separately each time the
    // row is shown.
    chooseCode(m_language, m_settings.codeLanguage());
    chooseCode(m_calendar, m_settings.codeCalendar());
}

// Selects the row whose column 0 equals the code. With codes 1, 2 and 5 in the list, code 5
// selects row 2, while code 9 is not found and leaves the box without a selection.
void TMain_Setting_F::chooseCode(QComboBox* box, int code)
{
    const auto* model = box->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toInt() == code) {
            box->setCurrentIndex(row);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

void TMain_Setting_F::EditClick()
{
    // Has to be read before editSetting, to learn whether the page was showing a row at all. If it
    // was, the edits are left alone, as showing the row again would refill them from the model.
    const bool hadRow = m_settings.hasSettingRow();
    m_settings.editSetting();
    if (!hadRow)
        showSettingRow();
    m_title->setFocus();
}

void TMain_Setting_F::SaveClick()
{
    // Saving with the focus still in an edit would miss its text, so the mapped edits are
    // submitted first. The window closes only if saveSetting reports success, and accept() then
    // runs through done() with its question about unsaved actions.
    m_mapper->submit();
    if (m_settings.saveSetting())
        accept();
}

// ---- page "Main_Language" --------------------------------------------------------------

QWidget* TMain_Setting_F::buildLanguagePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Main_Language"));

    m_grid = new ActionGrid(page);
    m_grid->setObjectName(QStringLiteral("DBG_main_language"));
    m_grid->setModel(m_settings.actionList());
    // DoubleClicked is left out of the triggers because a double click has its own meaning here,
    // handled by GridDoubleClick.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    arrangeGrid();
    connect(m_grid, &QTableView::doubleClicked, this, guarded(this, &TMain_Setting_F::GridDoubleClick));
    // Connected after setModel, so the grid and its header have handled the reset before
    // arrangeGrid puts the columns in place again.
    connect(m_settings.actionList(), &QAbstractItemModel::modelReset, this,
            guarded(this, &TMain_Setting_F::arrangeGrid));
    // The selection model is created by setModel, so this must come after it; setting another
    // model later would replace it and lose this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded(this, &TMain_Setting_F::currentActionRowChanged));

    auto* add = makeButton(page, "BB_Add_language", QStringLiteral("Add F5"), QStringLiteral("Add F5"),
                           QStyle::SP_FileIcon);
    auto* del = makeButton(page, "BB_Del_language", QStringLiteral("Del F6"), QStringLiteral("Del F6"),
                           QStyle::SP_TrashIcon);
    auto* edit = makeButton(page, "BB_Edit_language", QStringLiteral("Edit F7"), QStringLiteral("Edit F7"),
                            QStyle::SP_FileDialogDetailedView);
    auto* save = makeButton(page, "BB_Save_language", QStringLiteral("Save F8"), QStringLiteral("Save F8"),
                            QStyle::SP_DialogSaveButton);
    auto* cancel = makeButton(page, "BB_Cancel_language", QStringLiteral("Cancel F9"),
                              QStringLiteral("Cancel F9"), QStyle::SP_DialogCancelButton);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, del, edit, save, cancel})
        buttons->addWidget(b);
    buttons->addStretch(1);

    m_searchPerson = makeEdit(page, "E_Code_Person", QStringLiteral("Code_Person"));
    m_searchPerson->setPlaceholderText(QStringLiteral("Code_Person"));
    m_searchLan = makeEdit(page, "E_Code_Lan", QStringLiteral("Code_Language"));
    m_searchLan->setPlaceholderText(QStringLiteral("Code_Language"));
    auto* search = makeButton(page, "BB_Search_1", QStringLiteral("Search"), QStringLiteral("Search"),
                              QStyle::SP_FileDialogContentsView);
    m_copyPerson = makeEdit(page, "E_Code_Person_Copy", QStringLiteral("Code Person"));
    m_copyPerson->setPlaceholderText(QStringLiteral("person"));
    auto* copy =
        makeButton(page, "BitBtn1", QStringLiteral("New User"), QString(), QStyle::SP_FileDialogNewFolder);

    auto* searchBox = new QGroupBox(page);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->addWidget(m_searchPerson);
    searchRow->addWidget(m_searchLan);
    searchRow->addWidget(search);
    searchRow->addSpacing(24);
    searchRow->addWidget(m_copyPerson);
    searchRow->addWidget(copy);
    searchRow->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(searchBox);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::AddLanguageClick));
    connect(del, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::DelLanguageClick));
    connect(edit, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::EditLanguageClick));
    connect(save, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::SaveLanguageClick));
    connect(cancel, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::CancelLanguageClick));
    connect(search, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::SearchClick));
    connect(copy, &QPushButton::clicked, this, guarded(this, &TMain_Setting_F::NewUserClick));
    bindKey(page, Qt::Key_F5, add);
    bindKey(page, Qt::Key_F6, del);
    bindKey(page, Qt::Key_F7, edit);
    bindKey(page, Qt::Key_F8, save);
    bindKey(page, Qt::Key_F9, cancel);
    return page;
}

// Hides the id column and moves the fields of kGridColumns to the front in their listed order. A
// field that the list lacks is skipped without leaving a gap: without "active", "description"
// takes position 3.
void TMain_Setting_F::arrangeGrid()
{
    QHeaderView* header = m_grid->horizontalHeader();
    const int idColumn = m_settings.actionColumn(QStringLiteral("id"));
    if (idColumn >= 0)
        m_grid->setColumnHidden(idColumn, true);
    int visual = 0;
    for (const QString& field : kGridColumns) {
        const int column = m_settings.actionColumn(field);
        if (column < 0)
            continue;
        // moveSection takes visual positions, so the column number is translated first. Just the
        // display order changes; the column numbers in model indexes stay the model's own, which
        // GridDoubleClick relies on.
        header->moveSection(header->visualIndex(column), visual++);
    }
    m_grid->resizeColumnsToContents();
}

// Rows outside the list are ignored, so callers may pass the -1 that results from an empty list or
// from no current row. Without a field name the cell is in "row_id", or in column 0 if that field
// is missing.
void TMain_Setting_F::selectListedRow(int row, const QString& field)
{
    if (row < 0 || row >= m_settings.actionCount())
        return;
    const int column = field.isEmpty() ? qMax(0, m_settings.actionColumn(QStringLiteral("row_id")))
                                       : m_settings.actionColumn(field);
    const QModelIndex index = m_settings.actionList()->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void TMain_Setting_F::commitGridEditor()
{
    // The cast is valid because buildLanguagePage creates m_grid as an ActionGrid; the member must
    // not be given another kind of view.
    static_cast<ActionGrid*>(m_grid)->finishEditing(true);
}

void TMain_Setting_F::AddLanguageClick()
{
    // The text of an open editor belongs to the current row, so it is handed over before a new row
    // is added and selected.
    commitGridEditor();
    const int row = m_settings.appendAction();
    selectListedRow(row, QStringLiteral("code_action"));
    m_grid->setFocus();
}

void TMain_Setting_F::DelLanguageClick()
{
    commitGridEditor();
    const int row = m_grid->currentIndex().row();
    if (row < 0)
        return;
    m_settings.deleteAction(row);
    // The selection stays at the same position or moves to the new last row: if deleting row 2 of
    // rows 0 to 2 leaves two rows, qMin(2, 1) selects row 1.
    selectListedRow(qMin(row, m_settings.actionCount() - 1));
}

void TMain_Setting_F::EditLanguageClick()
{
    QModelIndex index = m_grid->currentIndex();
    // With no current cell the first row is selected, so the command still has something to edit;
    // an empty list ends it below.
    if (!index.isValid() && m_settings.actionCount() > 0) {
        selectListedRow(0);
        index = m_grid->currentIndex();
    }
    if (!index.isValid())
        return;
    m_grid->setFocus();
    m_grid->edit(index);
}

void TMain_Setting_F::SaveLanguageClick()
{
    commitGridEditor();
    // The row number is kept from before the post, since a reset of the model would clear the
    // grid's current cell. If postActions throws, the line that selects the row again is not
    // reached.
    const int row = m_grid->currentIndex().row();
    m_settings.postActions();
    selectListedRow(qMin(row, m_settings.actionCount() - 1));
}

void TMain_Setting_F::CancelLanguageClick()
{
    const int row = m_grid->currentIndex().row();
    // The editor is closed without keeping its text; commitGridEditor would first write that text
    // into the row about to be cancelled.
    static_cast<ActionGrid*>(m_grid)->finishEditing(false);
    m_settings.cancelActions();
    selectListedRow(qMin(row, m_settings.actionCount() - 1));
}

void TMain_Setting_F::GridDoubleClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Row and column are passed as the model's numbers, whatever order the columns are shown in.
    // The row is selected again afterwards, limited to the rows then listed.
    m_settings.toggleAndPost(index.row(), index.column());
    selectListedRow(qMin(index.row(), m_settings.actionCount() - 1));
}

void TMain_Setting_F::SearchClick()
{
    // Text still in a cell editor reaches its row before the search acts on the list.
    commitGridEditor();
    m_settings.searchActions(m_searchPerson->text(), m_searchLan->text());
}

void TMain_Setting_F::NewUserClick()
{
    commitGridEditor();
    // An invalid code puts the user back in the code field; the other results need nothing more
    // here.
    if (m_settings.copyActionsToUser(m_copyPerson->text()) == MainSettings::CopyResult::InvalidCode)
        m_copyPerson->setFocus();
}

QString UnsavedActionsQuestion()
{
    return QStringLiteral("تغییرات فهرست عملیات هنوز ذخیره نشده است. ذخیره شود؟");
}

// QDialog sends accept(), reject() and the closing of the visible window through this virtual
// method, so the question below covers Save, Esc and the title bar alike.
void TMain_Setting_F::done(int result)
{
    // Edits of the action rows are never dropped silently.
    commitGridEditor();
    // Asked after the editor is closed, because text still in an open editor has not reached the
    // row yet.
    if (m_settings.actionsEditing()) {
        if (Prompt::ask(UnsavedActionsQuestion())) {
            try {
                m_settings.postActions();
            } catch (const DbError& e) {
                // Refused by the database: the window stays open on the row.
                Prompt::error(e.text());
                // Returning without calling QDialog::done is what keeps the window open.
                return;
            }
        } else {
            // The changes are given up before the reload below, which therefore starts with no row
            // in edit.
            m_settings.cancelActions();
        }
    }
    // Every action row of the language, which the main window's list then offers.
    m_settings.reloadLanguageActions();
    QDialog::done(result);
}

void TMain_Setting_F::currentActionRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // As in a data-aware grid, leaving a row posts its changes: once the model
    // has settled (the current row also moves while rows are added or removed),
    // and only when the row left holds changes and is not current again.
    if (!previous.isValid() || current.row() == previous.row())
        return;
    // A persistent index follows its row when others are added or removed above it, and turns
    // invalid if the row itself goes. A plain index could name a different row by the time the
    // queued call runs.
    const QPersistentModelIndex left(previous);
    // The call waits for the event loop, so the grid's present position is compared, not the one
    // from the signal: going from row 3 to 5 and back to 3 before it runs posts nothing. Validity
    // is tested first, as an invalid index has no row to ask about. With this object as context, a
    // pending call is dropped if the window is destroyed.
    QMetaObject::invokeMethod(this, guarded([this, left] {
                                  if (left.isValid() && m_grid->currentIndex().row() != left.row() &&
                                      m_settings.actionRowEditing(left.row()))
                                      m_settings.postActions();
                              }),
                              Qt::QueuedConnection);
}

} // namespace zz
