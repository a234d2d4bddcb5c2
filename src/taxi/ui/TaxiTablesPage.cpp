/*
 * Builds seven editable grids over database tables and runs the same commands on each, picked by
 * the grid's name. Adding, deleting and editing first check the user's rights; changes gather in
 * the table model and reach the database through submitAll(). A filtering proxy stands between
 * view and model, so row numbers are mapped whenever they pass from one to the other. Each list's
 * editing flag decides whether Save and Enter store. The lists must be added before names, stamps
 * and proposed codes are attached to their models, and openLists() does the first reading.
 */
#include "TaxiTablesPage.h"

#include "BaseListModel.h"
#include "TaxiDesk.h"

#include <Clock.h>
#include <DbError.h>
#include <NamedWidget.h>
#include <NextCode.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <SlotGuard.h>
#include <TripStore.h>
#include <TurnQueue.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

TaxiTablesPage::TaxiTablesPage(TaxiDesk& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("TS_Tables"));
    auto* v = new QVBoxLayout(this);
    PC_Tables = named<QTabWidget>(QStringLiteral("PC_Tables"), this);
    v->addWidget(PC_Tables);
    // The two flags are adminOnly and lookup. The first four lists are changed by administrators
    // only and announce each stored change with lookupsChanged; the last three are open to other
    // users and announce nothing.
    addList("TS_Driver", "رانندگان", "DBG_driver", "taxitel_driver", "code_person", true, true, "row_id");
    addList("TS_Machine", "ماشین ها", "DBG_Machine", "taxitel_machine", "code_person", true, true,
            "code_machine");
    addList("TS_Path", "مسیر ها", "DBG_path", "taxitel_path", nullptr, true, true, "code_path");
    addList("TS_Kind_Service", "نوع سرویس ها", "DBG_kind_Service", "taxitel_kind_service", nullptr, true,
            true, "code_kind_service");
    addList("TS_Turn", "نوبت رانندگان", "DBG_turn", "taxitel_turn", "code_person", false, false, "sdate");
    addList("TS_Expectation", "لیست انتظار", "DBG_Expectation", "taxitel_expect", "code_person", false, false,
            "sdate");
    addList("TS_Reservation", "رزرو", "DBG_Reservation", "taxitel_rezerv", "code_person", false, false,
            "sdate");

    // The grids' columns in the order the clerks know ("name" is the person's name).
    const std::pair<const char*, QStringList> orders[] = {
        {"DBG_driver", {"row_id", "code_person", "name", "descrip"}},
        {"DBG_turn", {"code_person", "name", "sdate"}},
        {"DBG_Expectation", {"code_person", "name", "descrip", "sdate"}},
        {"DBG_Reservation", {"code_person", "name", "sdate", "stime", "descrip"}},
    };
    for (const auto& [grid, fields] : orders) {
        const List* l = find(QLatin1String(grid));
        // The lambda holds copies of the view, the model and the field names, so it outlives this
        // loop. moveSection() takes visual places while fields have logical ones, so each field's
        // present place is asked for just before its move. Filling from the left leaves fields
        // already placed where they are: in the turn grid code_person goes to 1, name to 2 and
        // sdate to 3.
        auto order = [view = l->view, model = l->model, fields = fields] {
            QHeaderView* header = view->horizontalHeader();
            for (int i = 0; i < fields.size(); ++i) {
                const int logical =
                    fields[i] == QLatin1String("name") ? model->nameColumn() : model->fieldIndex(fields[i]);
                header->moveSection(header->visualIndex(logical), i + 1); // after the hidden id
            }
        };
        // This places the columns of the new view. Later runs are queued, so that they come after
        // the header has handled the same reset; run directly, they could be undone by it.
        order();
        // A reset of the list (each read, each save) puts the sections back in field order.
        connect(l->shown, &QAbstractItemModel::modelReset, this, order, Qt::QueuedConnection);
    }

    E_Search_Path = named<QLineEdit>(QStringLiteral("E_Search_Path"), this);
    E_Search_Path->setToolTip(QStringLiteral("Search Path"));
    E_Search_Path->setPlaceholderText(QStringLiteral("Search Path"));
    // The cast holds because addList() gives each page a QVBoxLayout. Index 0 puts the search box
    // above the grid.
    if (auto* page = PC_Tables->findChild<QWidget*>(QStringLiteral("TS_Path")))
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, E_Search_Path);
    connect(E_Search_Path, &QLineEdit::textChanged, this,
            guarded([this](const QString& t) { searchPath(t); }));

    // Drivers are named from the driver-name list (the drivers' person group).
    for (const char* grid : {"DBG_driver", "DBG_Machine", "DBG_turn"})
        model(QLatin1String(grid))->setNames([this](qint64 code) {
            // The settings are looked up at each call and not captured, so another drivers' group
            // counts as soon as a name is asked for again; names the model has cached stay until
            // the list is next read.
            return TaxiNames::nameIn(TaxiNames::drivers(m_desk.settings), code);
        });

    // Queue rows are stamped whenever they are posted; a new reservation gets today and the time.
    for (const char* grid : {"DBG_turn", "DBG_Expectation"}) {
        BaseListModel* m = model(QLatin1String(grid));
        // Only fields marked as generated go into the SQL statement. Without setGenerated() the
        // stamp would stand in the record but not be written.
        auto stamp = [](QSqlRecord& r) {
            r.setValue(QStringLiteral("sdate"), TurnQueue::stampNow());
            r.setGenerated(QStringLiteral("sdate"), true);
        };
        connect(m, &QSqlTableModel::beforeInsert, this, stamp);
        connect(m, &QSqlTableModel::beforeUpdate, this, [stamp](int, QSqlRecord& r) { stamp(r); });
    }
    // A new car, route or kind is proposed the next code (highest + 1); the key refuses a taken one.
    static constexpr std::pair<const char*, KeyColumn> codes[] = {
        {"DBG_Machine", {"taxitel_machine", "code_machine"}},
        {"DBG_path", {"taxitel_path", "code_path"}},
        {"DBG_kind_Service", {"taxitel_kind_service", "code_kind_service"}}};
    for (const auto& [grid, key] : codes) {
        // primeInsert is emitted while insertRow() runs, so the code is in the row before the user
        // starts typing and can still be changed.
        connect(model(QLatin1String(grid)), &QSqlTableModel::primeInsert, this,
                [key = key](int, QSqlRecord& r) {
                    // With 17 as the highest code in the table, the new row opens with 18.
                    r.setValue(QLatin1String(key.column), NextCode::highest(key) + 1);
                    r.setGenerated(QLatin1String(key.column), true);
                });
    }
    connect(
        model(QStringLiteral("DBG_Reservation")), &QSqlTableModel::primeInsert, this, [](int, QSqlRecord& r) {
            r.setValue(QStringLiteral("sdate"), TripDateNow());
            r.setGenerated(QStringLiteral("sdate"), true);
            // The first five characters are the hours and minutes: "09:05:33" gives "09:05".
            r.setValue(QStringLiteral("stime"), Clock::now().toString(QStringLiteral("HH:mm:ss")).left(5));
            r.setGenerated(QStringLiteral("stime"), true);
        });
}

// Builds one sub-page from the inside out (model, proxy, view, buttons) and files it in m_lists.
// The list is appended as a copy at the end, so its fields must be complete by then. A null
// personColumn gives a list without a name column.
void TaxiTablesPage::addList(const char* subPage, const char* caption, const char* grid, const char* table,
                             const char* personColumn, bool adminOnly, bool lookup, const char* order)
{
    auto* page = named<QWidget>(QLatin1String(subPage));
    auto* v = new QVBoxLayout(page);
    List list;
    list.grid = QLatin1String(grid);
    list.adminOnly = adminOnly;
    list.lookup = lookup;
    list.model =
        new BaseListModel(QLatin1String(table), personColumn ? QLatin1String(personColumn) : QString(), this);
    // This only notes the order; the rows are read, in that order, by openLists().
    list.model->setSort(list.model->fieldIndex(QLatin1String(order)), Qt::AscendingOrder);
    list.shown = new QSortFilterProxyModel(this);
    list.shown->setSourceModel(list.model);
    list.shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    list.view = named<QTableView>(list.grid, page);
    list.view->setModel(list.shown);
    list.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    list.view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing alone does not start editing: Edit (or Enter) does.
    list.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Key presses of the view go through eventFilter() first, which turns Enter into edit or save.
    list.view->installEventFilter(this);
    for (const char* hidden : {"id"})
        if (const int c = list.model->fieldIndex(QLatin1String(hidden)); c >= 0)
            list.view->setColumnHidden(c, true);
    v->addWidget(list.view, 1);

    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    // The commands keep the grid's name and not a pointer to the list, because appending further
    // lists may move the elements of m_lists.
    const QString name = list.grid;
    const std::tuple<const char*, const char*, std::function<void()>> commands[] = {
        {"Add", "Add F5", [this, name] { add(name); }},
        {"Del", "Del F6", [this, name] { del(name); }},
        {"Edit", "Edit F7", [this, name] { edit(name); }},
        {"Save", "Save F8", [this, name] { save(name); }},
        {"Cancel", "Cancel F9", [this, name] { cancel(name); }},
    };
    for (const auto& [caption2, hint, run] : commands) {
        // The first four characters of the grid's name are cut off: "DBG_driver" and "Add" give
        // "BB_Add_driver".
        auto* b = named<QPushButton>(QStringLiteral("BB_") + QLatin1String(caption2) + QLatin1Char('_') +
                                         name.mid(4),
                                     QLatin1String(caption2), page);
        b->setToolTip(QLatin1String(hint));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(run));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    m_lists.append(list);
    PC_Tables->addTab(page, QString::fromUtf8(caption));
}

// The pointer leads into m_lists, so it holds only until another list is added. An unknown name
// gives null, which the commands test for.
TaxiTablesPage::List* TaxiTablesPage::find(const QString& grid)
{
    for (List& l : m_lists)
        if (l.grid == grid)
            return &l;
    return nullptr;
}

const TaxiTablesPage::List* TaxiTablesPage::find(const QString& grid) const
{
    for (const List& l : m_lists)
        if (l.grid == grid)
            return &l;
    return nullptr;
}

BaseListModel* TaxiTablesPage::model(const QString& grid) const
{
    const List* l = find(grid);
    return l ? l->model : nullptr;
}

bool TaxiTablesPage::isEditing(const QString& grid) const
{
    const List* l = find(grid);
    return l && l->editing;
}

// Both tests are needed: a row opened for editing but not yet changed sets only the flag, while a
// change waiting in the model shows in isDirty().
bool TaxiTablesPage::hasPendingEdits() const
{
    for (const List& l : m_lists)
        if (l.editing || l.model->isDirty())
            return true;
    return false;
}

void TaxiTablesPage::openLists()
{
    for (List& l : m_lists) {
        l.model->select();
        // The model may fetch a long result in portions. Reading to the end makes rowCount() and
        // the path search cover the whole table.
        while (l.model->canFetchMore())
            l.model->fetchMore();
    }
}

void TaxiTablesPage::showList(const QString& subPageName)
{
    if (auto* page = PC_Tables->findChild<QWidget*>(subPageName))
        PC_Tables->setCurrentWidget(page);
}

bool TaxiTablesPage::allowed(const List& list) const
{
    return !list.adminOnly || m_desk.rights.admin;
}

// Gives the row in the table model, not in the view. With a search active the view's row 0 may be
// the model's row 12, and 12 is returned; -1 means that no row is current.
int TaxiTablesPage::currentRow(const List& list) const
{
    const QModelIndex current = list.view->currentIndex();
    return current.isValid() ? list.shown->mapToSource(current).row() : -1;
}

void TaxiTablesPage::add(const QString& grid)
{
    List* l = find(grid);
    // A list that is already being edited refuses another new row, so one Save or Cancel settles
    // one edit.
    if (!l || !allowed(*l) || l->editing)
        return;
    const int row = l->model->rowCount();
    if (!l->model->insertRow(row))
        return;
    l->editing = true;
    // The first column shown takes the typing.
    const QHeaderView* header = l->view->horizontalHeader();
    int first = 0;
    // The columns are walked as the user sees them, skipping hidden ones and the read-only name.
    // In the turn grid this passes the hidden id and stops at code_person.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && logical != l->model->nameColumn()) {
            first = logical;
            break;
        }
    }
    const QModelIndex cell = l->shown->mapFromSource(l->model->index(row, first));
    l->view->setCurrentIndex(cell);
    l->view->edit(cell);
}

void TaxiTablesPage::del(const QString& grid)
{
    List* l = find(grid);
    if (!l || !allowed(*l))
        return;
    const int row = currentRow(*l);
    if (row < 0)
        return;
    // Pending changes are dropped first, or submitAll() below would store a half-finished edit
    // along with the deletion.
    if (l->editing)
        l->model->revertAll();
    l->editing = false;
    // A row that was only being added has vanished with the revert. With five stored rows and the
    // new row 5 current, rowCount() is 5 again and nothing is left to delete.
    if (row >= l->model->rowCount())
        return;
    l->model->removeRow(row);
    if (!l->model->submitAll()) {
        const QString error = l->model->lastError().text();
        // A refused deletion is taken back; otherwise the row would stay marked and be sent again
        // with the next save.
        l->model->revertAll();
        Prompt::error(error);
        return;
    }
    if (l->lookup)
        emit lookupsChanged();
}

void TaxiTablesPage::edit(const QString& grid)
{
    List* l = find(grid);
    if (!l || !allowed(*l) || currentRow(*l) < 0)
        return;
    // The flag is set even if no cell is changed afterwards, so Enter now saves and closing the
    // window asks first.
    l->editing = true;
    l->view->edit(l->view->currentIndex());
}

bool TaxiTablesPage::save(const QString& grid)
{
    List* l = find(grid);
    if (!l)
        return false;
    // Rights are not asked for again here: the flag is set only by add() and edit(), which have
    // checked them.
    if (!l->editing) {
        Prompt::error(QStringLiteral("Dataset not in edit or insert mode"));
        return false;
    }
    // The cell being typed in is taken first.
    if (QWidget* editor = l->view->indexWidget(l->view->currentIndex()))
        QMetaObject::invokeMethod(l->view, "commitData", Q_ARG(QWidget*, editor));
    // Taking the focus from an editor still open makes its delegate commit and close it, so this
    // must come before the submit.
    l->view->setFocus();
    // The row number is noted now because a successful submitAll() reads the table again, and the
    // view's current index does not survive that.
    const int row = currentRow(*l);
    // A queue row is stamped whenever it is posted, changed or not: an
    // edited driver goes to the end of the queue.
    if (row >= 0 && (grid == QLatin1String("DBG_turn") || grid == QLatin1String("DBG_Expectation")))
        l->model->setData(l->model->index(row, l->model->fieldIndex(QStringLiteral("sdate"))),
                          TurnQueue::stampNow());
    if (l->model->submitAll()) {
        l->editing = false;
        if (l->lookup)
            emit lookupsChanged();
        // The cursor returns to the same row number, which may hold another record if the new sort
        // order has moved the saved one.
        if (row >= 0 && row < l->model->rowCount())
            l->view->setCurrentIndex(l->shown->mapFromSource(l->model->index(row, 1)));
        return true;
    }
    const QSqlError error = l->model->lastError();
    const int person = l->model->fieldIndex(QStringLiteral("code_person"));
    // The pending value is read from the model, so the message names the code just typed; without
    // a row or a code_person column it is 0.
    const qint64 code =
        row >= 0 && person >= 0 ? l->model->data(l->model->index(row, person)).toLongLong() : 0;
    // 23505 is PostgreSQL's code for a broken unique key. In these two grids it is told as the
    // person being listed already; other errors keep the database's text.
    if (error.nativeErrorCode() == QLatin1String("23505") && grid == QLatin1String("DBG_turn"))
        Prompt::error(TurnQueue::driverQueuedText(code));
    else if (error.nativeErrorCode() == QLatin1String("23505") && grid == QLatin1String("DBG_Expectation"))
        Prompt::error(TurnQueue::customerWaitingText(code));
    else
        Prompt::error(error.text());
    return false; // the row stays being edited
}

void TaxiTablesPage::cancel(const QString& grid)
{
    List* l = find(grid);
    if (!l)
        return;
    // Every pending change of the list goes, an added row included. No rights are needed, since
    // nothing is written to the database.
    l->model->revertAll();
    l->editing = false;
}

void TaxiTablesPage::searchPath(const QString& text)
{
    List* l = find(QStringLiteral("DBG_path"));
    const QString t = PersianInput::searchText(text.trimmed());
    // Only the path's name is searched. Other columns of a row do not count as a match.
    l->shown->setFilterKeyColumn(l->model->fieldIndex(QStringLiteral("name_path")));
    // The text is escaped so that characters such as "(" or "." are looked for as typed instead of
    // acting as a pattern. An empty expression matches each row and so ends the search.
    l->shown->setFilterRegularExpression(
        t.isEmpty()
            ? QRegularExpression()
            : QRegularExpression(QRegularExpression::escape(t), QRegularExpression::CaseInsensitiveOption));
}

bool TaxiTablesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (const List& l : m_lists) {
                if (l.view != watched)
                    continue;
                const QString grid = l.grid;
                // Event filters are called by Qt directly and not through guarded(), so exceptions
                // from the database work are reported here.
                try {
                    if (l.editing)
                        save(grid);
                    else
                        edit(grid);
                } catch (const std::exception& e) {
                    showHandlerError(e);
                }
                // The key counts as handled even when the save was refused; passing it on would
                // let the view act on Enter as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zz
