/*
 * Builds the person list page and carries out what its search boxes, pop-up menu and grid header
 * ask for. A search usually turns the typed text into a statement from PersonSearchSql, which the
 * data module loads through SetPersonList; afterListChange then brings the row count and the
 * current row up to date. The grid shows m_list, a sorted proxy, so data set rows have to be
 * translated before they are selected. buildListPage needs m_list to exist, and setupListColumns
 * needs the grid created there. The exports take the list from the data module, not from the rows
 * on screen.
 */
#include "PersonListModel.h"
#include "PersonWindowParts.h"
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
#include <PersonExchangeFile.h>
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
#include <ToolProgress.h>
#include <WindowPlacement.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <SlotGuard.h>
#include <algorithm>
#include <optional>

namespace zz {

using namespace person_window;

// The list page of the person window: its searches, lists and commands.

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
    // The model goes in before the signals are connected below: setModel creates a new selection
    // model, and a connection made to an earlier one would not follow.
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
    QAction* add = shortCuts->addAction(QStringLiteral("Add"), this, guarded(this, &TPerson_F::AddPerson));
    add->setShortcut(Qt::Key_F5);
    // With this context a shortcut works only while a widget holding the action, or one of its
    // children, has the focus. The pop-up menu alone would not give that, so the action is added
    // to the window as well.
    add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(add);
    QAction* sms = menu->addAction(QStringLiteral("SMS"), this, guarded(this, &TPerson_F::SendSms));
    QMenu* exports = menu->addMenu(QStringLiteral("Export"));
    exports->setObjectName(QStringLiteral("PM_person_export"));
    exports
        ->addAction(QStringLiteral("Person to Access/Excel"), this,
                    guarded(this, &TPerson_F::ExportPersonsToAccess))
        ->setObjectName(QStringLiteral("ExportPersonsToAccess"));
    exports
        ->addAction(QStringLiteral("Person from Access"), this,
                    guarded(this, &TPerson_F::ImportPersonsFromAccess))
        ->setObjectName(QStringLiteral("ImportPersonsFromAccess"));
    exports->addAction(QStringLiteral("Exprot Mobile Contact"), this,
                       guarded(this, &TPerson_F::ExportMobileContacts));
    sms->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    sms->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(sms);
    menu->addAction(QStringLiteral("Export To Excel "), this, guarded(this, &TPerson_F::ExportPersonList));
    menu->addAction(QStringLiteral("Export All To Excel"), this,
                    guarded(this, &TPerson_F::ExportActivePersons));
    menu->addAction(QStringLiteral("Active"), this, guarded(this, &TPerson_F::ActivateListed));
    menu->addAction(QStringLiteral("DeActive"), this, guarded(this, &TPerson_F::DeactivateListed));
    menu->addAction(
        QStringLiteral("search Company"), this, guarded([this] {
            // A blank box does nothing, but text that yields no code still goes on as an empty
            // optional, unlike in SearchByCode, which stops there.
            const std::optional<int> company = PersonSearchSql::codeOf(E_Search_Code_Person->text());
            if (E_Search_Code_Person->text().trimmed().isEmpty())
                return;
            m_dm->SetPersonList(PersonSearchSql::byCompany(company));
            setWindowTitle(QStringLiteral(" Records : ") + QString::number(m_dm->PersonListTotal()));
        }));
    menu->addAction(QStringLiteral("Search Code Location"), this, guarded([this] {
                        setWindowTitle(m_dm->ListPersonsByLocation(E_Search_Code_Person->text().trimmed()));
                    }));
    QMenu* household = menu->addMenu(QStringLiteral("تغییرات  اطلاعات"));
    household->setObjectName(QStringLiteral("PM_household"));
    household->addAction(QStringLiteral("تغییر محل خدمت سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::ChangeHouseholdLocation));
    household->addAction(QStringLiteral("تغییر شرکت سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::ChangeHouseholdCompany));
    household->addAction(QStringLiteral("تغییر کد ملی سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::ChangeHeadNationalId));
    household->addAction(QStringLiteral("حذف  سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::DeleteHousehold));
    household->addAction(QStringLiteral("فعال نمودن وضعیت سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::ActivateHousehold));
    household->addAction(QStringLiteral("غیرفعال نمودن وضعیت سرپرست و خانواده"), this,
                         guarded(this, &TPerson_F::DeactivateHousehold));
    menu->addAction(QStringLiteral("لیست افراد با وضعت فعال"), this,
                    guarded([this] { ShowActivePersons(true); }));
    menu->addAction(QStringLiteral("لیست افراد با وضعت غیر فعال"), this,
                    guarded([this] { ShowActivePersons(false); }));
    for (QWidget* w : {static_cast<QWidget*>(DBG_person), static_cast<QWidget*>(E_Search_Person),
                       static_cast<QWidget*>(E_Search_Code_Person)}) {
        // The three widgets share one menu. In the two search boxes this replaces the standard
        // editing menu of QLineEdit. The position arrives in widget coordinates and popup() wants
        // screen coordinates, so the widget is captured to convert it.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                guarded([menu, w](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); }));
    }

    // Typing and Enter are separate paths: searchTextChanged may search at once, while Enter acts
    // whatever the Search On Change box says.
    connect(E_Search_Person, &QLineEdit::textChanged, this, guarded(this, &TPerson_F::searchTextChanged));
    connect(E_Search_Person, &QLineEdit::returnPressed, this, guarded([this] {
                if (E_Search_Person->text().trimmed().isEmpty())
                    return;
                if (CB_Add_Record_To_Attndance->isChecked())
                    RecordAttendanceOfTyped();
                else
                    SearchAllFields(E_Search_Person->text());
            }));
    connect(E_Search_Code_Person, &QLineEdit::returnPressed, this, guarded([this] {
                if (!E_Search_Code_Person->text().trimmed().isEmpty())
                    SearchByCode(E_Search_Code_Person->text());
            }));
    connect(chbAll, &QCheckBox::toggled, this, guarded([this](bool all) {
                if (all)
                    ShowAllPersons();
                else
                    ShowStandardList();
            }));
    // The view's own sorting is not enabled; the click goes through SortByColumn, which has to
    // read the remaining rows before it sorts.
    connect(DBG_person->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(this, &TPerson_F::SortByColumn));
    // This fires for moves by mouse, keyboard and code alike, so a setCurrentIndex in the methods
    // below that changes the row also ends up in currentRowChanged.
    connect(DBG_person->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded(this, &TPerson_F::currentRowChanged));
    connect(DBG_person, &QTableView::doubleClicked, this,
            guarded([this] { PC_person->setCurrentWidget(TS_Detail); }));
}

void TPerson_F::setupListColumns()
{
    const QSqlRecord rec = m_dm->Q_person.record();
    QHeaderView* header = DBG_person->horizontalHeader();
    // Every data set column starts hidden and only those named in kGridColumns are shown again, so
    // a field added to the query stays out of sight until it is listed there.
    for (int c = 0; c < rec.count(); ++c)
        DBG_person->setColumnHidden(c, true);
    // Taken from the field count, which matches radifColumn() in the list model: with 12 fields
    // the number column is logical column 12.
    const int radif = rec.count();
    DBG_person->setColumnHidden(radif, false);
    DBG_person->setColumnWidth(radif, 50);
    // moveSection takes visual positions, so the logical number is converted first. Each move
    // shifts other sections, which is why the position is looked up afresh for every column.
    header->moveSection(header->visualIndex(radif), 0);
    // Position 0 is taken by radif. The counter advances only for fields that exist: if the second
    // of three listed fields is missing, the others land on 1 and 2 without a gap.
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
    // A section of -1 shows no sort arrow; SortByColumn sets one at the first click.
    header->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- list commands ---------------------------------------------------------------------------

// The row count is the whole list's, counted on the server. A new list makes
// its first row current; the same list read again keeps the current person's
// row when it is still listed.
void TPerson_F::afterListChange()
{
    // Comes before the early return so that the count is updated after a save too.
    lblRecCount->setText(QString::number(m_dm->PersonListTotal()));
    if (m_placingSaved) // the save highlights the saved person itself
        return;
    // A list read again goes back to the person the data module holds. If that person has no code
    // or is no longer found, the method falls through and treats the list like a new one: it takes
    // the first row in the current sort order, and an empty list shows nobody unless a person is
    // being added or changed.
    if (!m_dm->listWasReplaced()) {
        const QVariant code = m_dm->value(QStringLiteral("code_person"));
        const int row = code.isNull() ? -1 : m_dm->Q_person.findRow(QStringLiteral("code_person"), code);
        if (row >= 0) {
            selectDataSetRow(row);
            return;
        }
    }
    // The first row becomes current (the header may not be laid out yet, so
    // the index is set directly).
    if (m_list->rowCount() > 0)
        DBG_person->selectionModel()->setCurrentIndex(m_list->index(0, m_dm->Q_person.record().count()),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    else if (!m_dm->isInsertingOrEditing())
        showNobody();
}

// Highlights the grid row of a row of the data set; -1 clears the highlight.
void TPerson_F::selectDataSetRow(int row)
{
    // The same person can sit elsewhere in the grid: after a descending sort, data set row 0 may
    // be the last grid row.
    const int gridRow = m_list->gridRow(row);
    if (gridRow < 0) {
        // clear() drops the current index as well as the selection, so no row counts as current
        // afterwards.
        DBG_person->selectionModel()->clear();
        return;
    }
    // The column is radif, which setupListColumns shows, whereas a data set column may be hidden.
    const QModelIndex index = m_list->index(gridRow, m_dm->Q_person.record().count());
    DBG_person->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    DBG_person->scrollTo(index);
}

// The navigator's steps: kFirstRow, kLastRow, or a number of rows to move by.
// Moving is refused while the person is being added or changed.
void TPerson_F::moveCurrentRow(int move)
{
    const int rows = m_list->rowCount();
    // The empty check is also needed for the clamp below, whose upper bound would be -1 and so lie
    // under its lower bound.
    if (rows == 0 || m_dm->isInsertingOrEditing())
        return;
    const int now = DBG_person->currentIndex().row();
    // The two constants are tested before the value is used as a distance. With 10 rows, moving by
    // 5 from row 8 gives 13 and is clamped to 9; with no current row, now is -1 and a step of 1
    // lands on row 0.
    int row = move == kFirstRow ? 0 : move == kLastRow ? rows - 1 : std::clamp(now + move, 0, rows - 1);
    if (row == now)
        return;
    // Keeps the current column so the view does not jump sideways; with no current index the
    // column is -1 and 0 is used.
    const int column = std::max(0, DBG_person->currentIndex().column());
    DBG_person->selectionModel()->setCurrentIndex(
        m_list->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBG_person->scrollTo(m_list->index(row, column));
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
    // Text that yields no code leaves the list as it is.
    const std::optional<int> code = PersonSearchSql::codeOf(text);
    if (!code)
        return;
    m_dm->SetPersonList(PersonSearchSql::byCode(*code));
}

// Attendance mode: the typed text names one person, who is recorded as come
// in; the box and the list are then emptied for the next person.
void TPerson_F::RecordAttendanceOfTyped()
{
    // Cleared first, so the previous person's result is not left standing if recording does not
    // get to the end.
    L_Add_Record_To_Attndance->clear();
    const SearchAttendance r = RecordSearchAttendance(E_Search_Person->text());
    QPalette palette = L_Add_Record_To_Attndance->palette();
    // Only kAttendanceOk is shown in green; every other answer is red.
    palette.setColor(QPalette::WindowText,
                     r.answer == kAttendanceOk ? QColor(Qt::darkGreen) : QColor(Qt::red));
    L_Add_Record_To_Attndance->setPalette(palette);
    L_Add_Record_To_Attndance->setText(r.label);
    {
        // Without the blocker, emptying the box would emit textChanged and run searchTextChanged
        // in the middle of this. The inner braces end the blocking before the next person is
        // typed.
        const QSignalBlocker quiet(E_Search_Person);
        E_Search_Person->clear();
    }
    E_Search_Person->setFocus();
    m_dm->SetPersonList(PersonSearchSql::nobody());
}

void TPerson_F::searchTextChanged(const QString& text)
{
    const QString s = text.trimmed();
    // With the box checked, a text without an inner space searches all fields on each change: "ab"
    // and " ab " both search for "ab". "ab cd" contains a space, so it goes to splitTwoWords,
    // which gets the untrimmed text. That second branch does not depend on the check box, so a
    // two-word search runs even when Search On Change is off.
    if (CB_Search_On_Change->isChecked() && !s.isEmpty() && !s.contains(QLatin1Char(' '))) {
        SearchAllFields(s);
    } else if (const auto words = PersonSearchSql::splitTwoWords(text)) {
        m_dm->SetPersonList(PersonSearchSql::twoWords(words->first, words->second, kSearchRows));
    }
}

// The whole list (not only the rows read so far) to a spreadsheet.
void TPerson_F::ExportPersonList()
{
    // This is a model of its own, apart from the one the grid shows. The unique_ptr owns it and
    // only lends a raw pointer, so it has to live until the export call returns.
    const std::unique_ptr<PagedQueryModel> list = m_dm->ExportPersonListModel();
    ExportToModuleFolder(QStringLiteral("Person"), QStringLiteral("Person_"), list.get());
}

void TPerson_F::ExportActivePersons()
{
    // ExportPersonList writes whatever list is loaded, so the active persons must be loaded first.
    // The grid keeps showing them after the export.
    m_dm->SetPersonList(PersonSearchSql::activePersons());
    Prompt::info(QStringLiteral(" تعداد پرسنل فعال جهت  خروج به اگسل  ") +
                 QString::number(m_dm->PersonListTotal()));
    ExportPersonList();
}

// The contacts files of every listed person (ContactsExport) in the
// Export/Person folder, which is then opened.
void TPerson_F::ExportMobileContacts()
{
    if (!Prompt::ask(QStringLiteral("Export Mobil Contact ? ")))
        return;
    const std::unique_ptr<PagedQueryModel> list = m_dm->ExportPersonListModel();
    const QString folder = AppPaths::inAppFolder(QStringLiteral("Export/Person"));
    QString error;
    if (!ContactsExport::write(list.get(), folder, &error)) {
        Prompt::error(error);
        return;
    }
    Shell::openFolder(folder);
}

void TPerson_F::ExportPersonsToAccess()
{
    if (!Prompt::ask(QStringLiteral(" Export To Access ? ")))
        return;
    const QString path = PersonExchangeFile::exportPath();
    setWindowTitle(QStringLiteral("Please Wait ... "));
    PersonExchangeFile::ExportResult result;
    {
        // The inner block ends the life of the progress object before an error message or the
        // folder is opened.
        ToolProgress progress(this, QStringLiteral("Person to Access"));
        result = PersonExchangeFile::exportList(
            m_dm->PersonListStatement(), path, PersonExchangeFile::key(),
            [&](qint64 done, qint64 total) { return progress.step(done, total); });
    }
    // On failure the waiting title gives way to the record count. A cancelled export ends the same
    // way but shows no error message.
    if (!result.ok) {
        setWindowTitle(QStringLiteral(" Records : ") + QString::number(m_dm->PersonListTotal()));
        if (!result.cancelled)
            Prompt::error(result.error);
        return;
    }
    setWindowTitle(QStringLiteral("Export finished open ") + path);
    Shell::openFolder(AppPaths::inAppFolder(QStringLiteral("Export/Person/")));
}

void TPerson_F::ImportPersonsFromAccess()
{
    // The same right as the spreadsheet import: both add persons in bulk.
    if (!session().IsAdmin && !hasRight("ab_ImportExcel")) {
        Prompt::info(QStringLiteral(" No Permission  "));
        return;
    }
    if (!Prompt::ask(QStringLiteral(" Import From Access ? ")))
        return;
    const QString path = PersonExchangeFile::importPath();
    if (!QFileInfo::exists(path)) {
        Prompt::info(QStringLiteral("No File") + QStringLiteral("\n\r") + path);
        return;
    }
    setWindowTitle(QStringLiteral("Please Wait ... "));
    PersonExchangeFile::ImportResult result;
    {
        ToolProgress progress(this, QStringLiteral("Person from Access"), ToolProgress::InsideTransaction);
        result =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key(), [&](qint64 done, qint64 total) {
                return progress.step(done, total);
            });
    }
    // A failure is shown here without the separate cancelled case of the export. The list is not
    // refreshed, so the grid keeps the rows it had.
    if (!result.ok) {
        setWindowTitle(QStringLiteral(" Records : ") + QString::number(m_dm->PersonListTotal()));
        Prompt::error(result.error);
        return;
    }
    // Reloads the list before the closing message, so the grid behind it already reflects the
    // import.
    m_dm->RefreshPersonList();
    setWindowTitle(QStringLiteral(" Import Finished. "));
    Prompt::info(PersonExchangeFile::importMessage(result));
}

void TPerson_F::SendSms()
{
    // With no rows there is no current person to take a name and number from.
    if (m_dm->Q_person.rowCount() == 0)
        return;
    TSMS_Send_F dialog(m_dm->text(QStringLiteral("name_person")), m_dm->text(QStringLiteral("mobil")), this);
    dialog.exec();
}

void TPerson_F::ActivateListed()
{
    m_dm->ActivateListed();
}

void TPerson_F::DeactivateListed()
{
    m_dm->DeactivateListed();
}

void TPerson_F::SortByColumn(int gridColumn)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    // A second click on the same column turns the order round. Clicking column 3 gives ascending,
    // again descending, a third time ascending; going on to column 5 starts with ascending.
    if (m_list->sortColumn() == gridColumn && m_list->sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    // All rows of the list take part in the sort.
    m_dm->Q_person.fetchAll();
    m_list->sort(gridColumn, order);
    DBG_person->horizontalHeader()->setSortIndicator(gridColumn, order);
    // The bold title comes from the list model's headerData, which compares each section with
    // sortColumn() when the header is painted. The model announces no header change on sorting, so
    // the repaint moves the bold to the new column.
    DBG_person->horizontalHeader()->viewport()->update();
}

} // namespace zz
