/*
 * Holds the settings row and the main_language action rows as editable models whose changes stay
 * in memory until they are posted. Action rows pass through two layers: MainLanguageTable loads
 * the whole table and writes it, and MainLanguageList filters and sorts what callers see, so row
 * numbers in the public methods are list rows and sourceRow translates them. The two layers share
 * the set of written ids, which keeps posted rows visible after the re-read that follows a submit.
 * Loading clears that set. Refused model operations are turned into DbError.
 */
#include "MainSettings.h"

#include <Database.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlRecord>

namespace zz {

namespace {

const QString kId = QStringLiteral("id");
const QString kCodeLan = QStringLiteral("code_lan");
const QString kCodePerson = QStringLiteral("code_person");
const QString kCodeAction = QStringLiteral("code_action");
const QString kNameAction = QStringLiteral("name_action");
const QString kActive = QStringLiteral("active");
const QString kDescription = QStringLiteral("description");
const QString kRowId = QStringLiteral("row_id");

// The columns of main_language a row is written with.
const QStringList kActionColumns = {kCodeLan, kCodePerson,  kCodeAction, kNameAction,
                                    kActive,  kDescription, kRowId};

// Qt models report failure by returning false and keeping lastError; this turns that into the
// exception the callers expect. The database's own text is preferred, and the general text serves
// when that one is blank.
DbError modelError(const QSqlError& e)
{
    const QString text =
        e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
    return DbError(text, e.nativeErrorCode());
}

// "12" gives 12; "", "12a" and "3000000000" (beyond int) give false. *value is overwritten with 0
// on failure, so use it only after a true result.
bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

// ---- main_language rows -----------------------------------------------------------

// Every row of main_language, in id order. Changes wait until submitAll. The
// ids of rows written through it are kept, so that the list can go on showing
// them after the re-read that follows each submit.
class MainLanguageTable : public QSqlTableModel
{
public:
    explicit MainLanguageTable(QObject* parent) : QSqlTableModel(parent, Db::adoc())
    {
        // The table must be set before fieldIndex is asked for the id column, because the columns
        // are known only from then on.
        setTable(QStringLiteral("main_language"));
        setEditStrategy(OnManualSubmit);
        setSort(fieldIndex(kId), Qt::AscendingOrder);
    }

    bool select() override
    {
        const bool ok = QSqlTableModel::select();
        // A Qt SQL model may load only a first batch of rows and fetch more as a view scrolls. The
        // filter, the row counts and the copy need all of them. submitAll also re-reads through
        // this override, so the rule holds after each post.
        while (canFetchMore())
            fetchMore();
        return ok;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        // The database assigns the id, and updates and deletes find their row by it, so views
        // offer no editor for it.
        if (index.column() == fieldIndex(kId))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    bool pendingInsert(int row) const
    {
        // QSqlTableModel shows "*" in the vertical header of a row that was inserted but not yet
        // submitted.
        return headerData(row, Qt::Vertical).toString() == QLatin1String("*");
    }

    // The stored id of a row read from the database.
    qint64 storedId(int row) const { return QSqlQueryModel::data(index(row, fieldIndex(kId))).toLongLong(); }

    // Ids inserted, updated or copied since the last loadActions, which clears the set; the list
    // shows these rows whatever its filter says.
    QSet<qint64> written;

protected:
    // Replaces the model's own insert so that RETURNING hands back the new id, which goes into
    // written. A row from appendAction with nothing else filled in becomes INSERT INTO
    // main_language (code_lan,active,row_id) VALUES (?,?,?) RETURNING id.
    bool insertRowIntoTable(const QSqlRecord& values) override
    {
        QStringList columns;
        QStringList marks;
        QVariantList binds;
        for (const QString& column : kActionColumns) {
            const int i = values.indexOf(column);
            // A column that was never set is left out, so the database gives it its default
            // instead of an explicit NULL.
            if (i < 0 || !values.isGenerated(i))
                continue;
            columns << column;
            marks << QStringLiteral("?");
            binds << values.value(i);
        }
        // With no column set there is no column list to write, and SQL needs the DEFAULT VALUES
        // form.
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("INSERT INTO main_language DEFAULT VALUES RETURNING id")
                                : QStringLiteral("INSERT INTO main_language (") +
                                      columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                      marks.join(QLatin1Char(',')) + QStringLiteral(") RETURNING id");
        try {
            QSqlQuery q = Db::exec(sql, binds);
            if (q.next())
                written.insert(q.value(0).toLongLong());
            return true;
        } catch (const DbError& e) {
            // The model expects false and a last error here, not an exception passing through
            // submitAll. Text and state are placed where modelError looks for them, so the caller
            // of the post gets an equivalent DbError.
            setLastError(QSqlError(QString(), e.text(), QSqlError::StatementError, e.sqlState()));
            return false;
        }
    }

    bool updateRowInTable(int row, const QSqlRecord& values) override
    {
        // Taken from the query result, not from the edited values, and before the write. Once
        // noted, a row whose new language or person no longer fits the filter stays listed after
        // the re-read.
        const qint64 id = storedId(row);
        const bool ok = QSqlTableModel::updateRowInTable(row, values);
        if (ok)
            written.insert(id);
        return ok;
    }
};

// The listed rows: those of the filter, plus the rows changed or written since
// the list was loaded; in row_id order (rows without one last), then id order.
class MainLanguageList : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilter(const MainSettings::ActionFilter& filter)
    {
        m_filter = filter;
        // Makes the proxy judge every source row again; without it the rows accepted under the
        // previous filter would remain.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        const auto* t = static_cast<const MainLanguageTable*>(sourceModel());
        // The pending test comes first because a row not yet inserted has no stored id to look up.
        if (t->pendingInsert(sourceRow) || t->written.contains(t->storedId(sourceRow)))
            return true;
        const int lanCol = t->fieldIndex(kCodeLan);
        const int personCol = t->fieldIndex(kCodePerson);
        const int activeCol = t->fieldIndex(kActive);
        // A changed value in one of the three filter columns would otherwise make the row vanish
        // while it is being edited. Changes in other columns cannot affect the filter and need no
        // test.
        for (int col : {lanCol, personCol, activeCol})
            if (t->isDirty(t->index(sourceRow, col)))
                return true;
        // An unset code accepts every row, including those with NULL in the column; a set code
        // never matches NULL, so a wanted 0 does not pick up rows without a code.
        const auto matches = [&](int col, const std::optional<int>& wanted) {
            if (!wanted)
                return true;
            const QVariant v = t->data(t->index(sourceRow, col));
            return !v.isNull() && v.toInt() == *wanted;
        };
        if (!matches(lanCol, m_filter.codeLan) || !matches(personCol, m_filter.codePerson))
            return false;
        // NULL counts as inactive. With the filter {1, 5, true}, a row needs language 1, person 5
        // and a non-zero active flag.
        if (m_filter.activeOnly) {
            const QVariant active = t->data(t->index(sourceRow, activeCol));
            if (active.isNull() || active.toInt() == 0)
                return false;
        }
        return true;
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant l = sourceModel()->data(left);
        const QVariant r = sourceModel()->data(right);
        // Puts NULL after every number: row_id values 2, NULL, 1 are listed as 1, 2, NULL. Two
        // NULLs compare as equal, and since the proxy sorts stably, equal rows keep the id order
        // of the source table.
        if (l.isNull() || r.isNull())
            return !l.isNull() && r.isNull();
        return l.toLongLong() < r.toLongLong();
    }

private:
    MainSettings::ActionFilter m_filter;
};

// ---- texts -----------------------------------------------------------------------

const QString MainSettings::kSetCodesText = QStringLiteral("Please Set Code_Lan and Code_Person ");
const QString MainSettings::kCopyFinishedText = QStringLiteral(" Copy Finished ;");

// The doubled space before "for" is part of the text.
QString MainSettings::emptyActionListText(int codeLan)
{
    return QStringLiteral("Table main_language is empty  for code_lan=") + QString::number(codeLan);
}

QString MainSettings::newUserQuestion(const QString& code)
{
    return QStringLiteral("New User Setting ?  Code Person : ") + code;
}

// ---- construction --------------------------------------------------------------------

MainSettings::MainSettings(QObject* parent) : QObject(parent)
{
    m_endProgram = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
    };
    // Created at once, without a source model, so that actionList() and actionCount() work before
    // any table is opened; the list is simply empty until then. The parent owns it.
    m_list = new MainLanguageList(this);
    m_list->setObjectName(QStringLiteral("Q_main_language"));
}

MainSettings::~MainSettings() = default;

// ---- the settings row ------------------------------------------------------------------

void MainSettings::openSettings()
{
    // A model stays tied to the connection it was made with, so it is rebuilt once that one is
    // closed. A pointer taken earlier from settingModel() is then no longer valid.
    if (!m_setting || !m_setting->database().isOpen()) {
        delete m_setting;
        m_setting = new QSqlTableModel(this, Db::adoc());
        m_setting->setObjectName(QStringLiteral("Q_main_setting"));
        m_setting->setTable(QStringLiteral("main_setting"));
        m_setting->setEditStrategy(QSqlTableModel::OnManualSubmit);
        // Row 0 of this filtered, id-ordered result is the row in use throughout the class.
        m_setting->setFilter(QStringLiteral("code_person <> 0"));
        m_setting->setSort(m_setting->fieldIndex(kId), Qt::AscendingOrder);
    }
    // Reset before the read, so edit mode is off even when select fails and throws.
    m_settingEditing = false;
    if (!m_setting->select())
        throw modelError(m_setting->lastError());
}

int MainSettings::settingColumn(const QString& field) const
{
    return m_setting ? m_setting->fieldIndex(field) : -1;
}

QVariant MainSettings::settingValue(const QString& field) const
{
    const int col = settingColumn(field);
    // A missing row and an unknown field both give a null value, which the typed getters turn into
    // 0 or an empty text.
    if (!hasSettingRow() || col < 0)
        return {};
    return m_setting->data(m_setting->index(0, col));
}

QString MainSettings::namePerson() const
{
    return hasSettingRow() ? PersonNames::name(codePerson()) : QString();
}

QString MainSettings::nameCalendar() const
{
    if (!hasSettingRow())
        return {};
    return Db::scalar(
               QStringLiteral("SELECT name_calendar FROM calendar WHERE code_calendar = ? AND active <> 0"),
               {codeCalendar()})
        .toString();
}

QString MainSettings::nameLanguage() const
{
    if (!hasSettingRow())
        return {};
    return Db::scalar(
               QStringLiteral("SELECT name_language FROM language WHERE code_language = ? AND active <> 0"),
               {codeLanguage()})
        .toString();
}

QString MainSettings::nameAction() const
{
    const int codeCol = actionColumn(kCodeAction);
    const int nameCol = actionColumn(kNameAction);
    if (codeCol < 0)
        return {};
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QVariant code = m_list->index(row, codeCol).data();
        // A NULL code is skipped explicitly, because it would read as 0 and match the initial
        // m_codeAction.
        if (!code.isNull() && code.toInt() == m_codeAction)
            return m_list->index(row, nameCol).data().toString();
    }
    return {};
}

// An existing row only gets its edit flag set; a missing one is inserted in the model and reaches
// the database with saveSetting. openSettings clears the flag, so it is set at the very end.
void MainSettings::editSetting()
{
    if (!m_setting)
        openSettings();
    if (m_setting->rowCount() == 0) {
        m_setting->insertRow(0);
        const SessionState& s = session();
        // The settings query leaves out code_person 0, so the new row needs a user's code to be
        // found again when it is read back.
        m_setting->setData(m_setting->index(0, m_setting->fieldIndex(kCodePerson)), s.UserCode);
        m_setting->setData(m_setting->index(0, m_setting->fieldIndex(QStringLiteral("code_language"))),
                           s.LanguageCode);
        m_setting->setData(m_setting->index(0, m_setting->fieldIndex(QStringLiteral("code_calendar"))),
                           s.CalendarCode);
    }
    m_settingEditing = true;
}

void MainSettings::setSettingValue(const QString& field, const QVariant& value)
{
    // There must be a row 0 to write to. This runs before the field name is checked, so an unknown
    // field can still leave a new row in edit.
    if (!hasSettingRow())
        editSetting();
    const int col = settingColumn(field);
    if (col < 0)
        return;
    m_setting->setData(m_setting->index(0, col), value);
    m_settingEditing = true;
}

bool MainSettings::settingEditing() const
{
    // The flag covers a row put in edit with nothing changed yet; isDirty covers changes made
    // directly through settingModel(), which bypass the flag.
    return m_setting && (m_settingEditing || m_setting->isDirty());
}

bool MainSettings::saveSetting()
{
    if (!settingEditing())
        return false;
    // A refused post throws before the flag is cleared and before the program is ended, so the
    // typed values stay and can be corrected.
    if (!m_setting->submitAll())
        throw modelError(m_setting->lastError());
    m_settingEditing = false;
    // An empty function set through setEndProgram saves without ending anything.
    if (m_endProgram)
        m_endProgram();
    return true;
}

void MainSettings::cancelSetting()
{
    // Also removes a row that editSetting inserted, so hasSettingRow can be false again
    // afterwards.
    if (m_setting)
        m_setting->revertAll();
    m_settingEditing = false;
}

// ---- calendars and languages ---------------------------------------------------------

void MainSettings::openCalendarsAndLanguages()
{
    // The models hold the result of this one query; later changes to the tables show only after
    // another call.
    m_calendars.setQuery(Db::exec(QStringLiteral("SELECT code_calendar, name_calendar FROM calendar "
                                                 "WHERE active <> 0 ORDER BY code_calendar")));
    m_languages.setQuery(Db::exec(QStringLiteral("SELECT code_language, name_language FROM language "
                                                 "WHERE active <> 0 ORDER BY code_language")));
}

// ---- the action lists -----------------------------------------------------------------

void MainSettings::ensureActionTable()
{
    // An open table is kept together with its pending changes; a new one is built only at first
    // use or after its connection was closed.
    if (m_table && m_table->database().isOpen())
        return;
    auto* table = new MainLanguageTable(this);
    table->setObjectName(QStringLiteral("main_language"));
    // The list moves to the new table before the old one is deleted, so it never refers to a
    // destroyed model.
    m_list->setSourceModel(table);
    delete m_table;
    m_table = table;
    // Sorts by a column number of the new table, so it follows the switch. The proxy then keeps
    // this order as rows are added or changed.
    m_list->sort(m_table->fieldIndex(kRowId), Qt::AscendingOrder);
}

QSortFilterProxyModel* MainSettings::actionList()
{
    return m_list;
}

int MainSettings::actionCount() const
{
    return m_list->rowCount();
}

int MainSettings::actionColumn(const QString& field) const
{
    return m_table ? m_table->fieldIndex(field) : -1;
}

// The filter and the row_id order make list row 0 differ from table row 0, so each direct use of
// m_table goes through this translation.
int MainSettings::sourceRow(int row) const
{
    return m_list->mapToSource(m_list->index(row, 0)).row();
}

QVariant MainSettings::actionValue(int row, const QString& field) const
{
    const int col = actionColumn(field);
    if (col < 0 || row < 0 || row >= m_list->rowCount())
        return {};
    return m_list->index(row, col).data();
}

bool MainSettings::setActionValue(int row, const QString& field, const QVariant& value)
{
    const int col = actionColumn(field);
    if (col < 0 || row < 0 || row >= m_list->rowCount())
        return false;
    // The change stays pending until a post. Writing row_id can move the row in the list, so do
    // not reuse the row number after that.
    return m_list->setData(m_list->index(row, col), value);
}

int MainSettings::loadActions(const ActionFilter& filter)
{
    ensureActionTable();
    m_filter = filter;
    // The ids are cleared and the filter set before the read, so the new rows are judged by the
    // new filter alone and nothing from the previous list lingers.
    m_table->written.clear();
    m_list->setFilter(filter);
    if (!m_table->select())
        throw modelError(m_table->lastError());
    return m_list->rowCount();
}

int MainSettings::loadUserActions(int codeLan, int codePerson)
{
    const int n = loadActions({codeLan, codePerson, true});
    if (n == 0)
        Prompt::info(emptyActionListText(codeLan));
    return n;
}

int MainSettings::searchActions(const QString& codePersonText, const QString& codeLanText)
{
    // Both texts are checked before loadActions is called, which is why a bad code leaves the list
    // untouched. Person " 12 " with an empty language lists the rows of person 12 in all
    // languages.
    ActionFilter filter;
    const QString person = codePersonText.trimmed();
    const QString lan = codeLanText.trimmed();
    int value = 0;
    if (!person.isEmpty()) {
        if (!wholeNumber(person, &value)) {
            Prompt::info(kSetCodesText);
            return -1;
        }
        filter.codePerson = value;
    }
    if (!lan.isEmpty()) {
        if (!wholeNumber(lan, &value)) {
            Prompt::info(kSetCodesText);
            return -1;
        }
        filter.codeLan = value;
    }
    return loadActions(filter);
}

int MainSettings::reloadLanguageActions()
{
    const int codeLan = session().LanguageCode;
    // The person is left open and inactive rows are included, unlike in loadUserActions.
    const int n = loadActions({codeLan, std::nullopt, false});
    if (n == 0)
        Prompt::info(emptyActionListText(codeLan));
    return n;
}

int MainSettings::appendAction()
{
    ensureActionTable();
    // Counted before the insert, because a pending row is listed too and would raise the number by
    // one.
    const int listed = m_list->rowCount();
    const int row = m_table->rowCount();
    if (!m_table->insertRow(row))
        throw modelError(m_table->lastError());
    // With 4 rows listed out of 200 in the table, the new row goes to table row 200 and gets
    // row_id 5. The person code is left unset; the row is listed anyway because it is pending.
    m_table->setData(m_table->index(row, m_table->fieldIndex(kCodeLan)), session().LanguageCode);
    m_table->setData(m_table->index(row, m_table->fieldIndex(kActive)), 1);
    m_table->setData(m_table->index(row, m_table->fieldIndex(kRowId)), listed + 1);
    // Looked up after row_id is set, since that decides the place: among listed row_ids 1, 2, 9
    // and NULL, the new 5 lands at list row 2.
    return m_list->mapFromSource(m_table->index(row, 0)).row();
}

void MainSettings::deleteAction(int row)
{
    if (!m_table || row < 0 || row >= m_list->rowCount())
        return;
    const int src = sourceRow(row);
    // A row not yet posted exists only in the model, so reverting it removes it and the database
    // is not involved.
    if (m_table->pendingInsert(src)) {
        m_table->revertRow(src);
        return;
    }
    // Drops this row's own edits first, so that the isDirty test below speaks of the other rows
    // only.
    m_table->revertRow(src);
    if (!m_table->isDirty()) {
        if (!m_table->removeRow(src))
            throw modelError(m_table->lastError());
        // Nothing else is pending at this point, so submitting everything writes just this delete
        // and then re-reads the table.
        if (!m_table->submitAll())
            throw modelError(m_table->lastError());
        return;
    }
    // Other rows hold changes not written yet: only this row goes, they stay
    // pending (a later post would repeat the delete, which then finds nothing).
    const QVariant id = m_table->index(src, m_table->fieldIndex(kId)).data();
    // Deletes by id directly, because submitAll would also write the pending changes of the other
    // rows.
    Db::exec(QStringLiteral("DELETE FROM main_language WHERE id = ?"), {id});
    if (!m_table->removeRow(src))
        throw modelError(m_table->lastError());
}

bool MainSettings::actionsEditing() const
{
    return m_table && m_table->isDirty();
}

bool MainSettings::actionRowEditing(int row) const
{
    if (!m_table || row < 0 || row >= m_list->rowCount())
        return false;
    // An edited row is dirty in the columns that changed.
    const int src = sourceRow(row);
    // Asks about each cell because isDirty without an index speaks of the whole table.
    for (int column = 0; column < m_table->columnCount(); ++column)
        if (m_table->isDirty(m_table->index(src, column)))
            return true;
    return false;
}

void MainSettings::postActions()
{
    if (!actionsEditing())
        return;
    // A successful submit re-reads the table, so row numbers and indexes taken earlier may no
    // longer point to the same rows.
    if (!m_table->submitAll())
        throw modelError(m_table->lastError());
}

void MainSettings::cancelActions()
{
    if (m_table)
        m_table->revertAll();
}

void MainSettings::toggleAndPost(int row, int column)
{
    if (!m_table || row < 0 || row >= m_list->rowCount())
        return;
    if (column == actionColumn(kActive)) {
        // The flag becomes 0 from any non-zero value and 1 from 0 or NULL. A row switched off
        // stays listed under an active-only filter, first as a changed row and then as a written
        // one.
        const QVariant active = actionValue(row, kActive);
        setActionValue(row, kActive, (!active.isNull() && active.toInt() != 0) ? 0 : 1);
    }
    // Posts the pending changes of all rows, not just those of the clicked one.
    postActions();
}

MainSettings::CopyResult MainSettings::copyActionsToUser(const QString& codePersonText, int* copied)
{
    // Set before the first return, so a refused or declined copy reports 0.
    if (copied)
        *copied = 0;
    const QString code = codePersonText.trimmed();
    int newCode = 0;
    if (code.isEmpty() || !wholeNumber(code, &newCode)) {
        Prompt::info(kSetCodesText);
        return CopyResult::InvalidCode;
    }
    if (!Prompt::ask(newUserQuestion(code)))
        return CopyResult::Declined;
    ensureActionTable();
    // Pending edits are stored before the list is read, so the copies match saved rows. This
    // happens only after the user has agreed.
    postActions();

    // What the list shows now.
    const QStringList copyColumns = {kCodeLan, kCodePerson, kCodeAction, kRowId,
                                     kActive,  kNameAction, kDescription};
    // The values are bound by position, so the order of copyColumns must stay the same as the
    // column list of the first INSERT below.
    QList<QVariantList> listed;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        QVariantList values;
        for (const QString& column : copyColumns)
            values << actionValue(row, column);
        listed << values;
    }

    // Declared outside the block because the ids are needed after the transaction has ended.
    QList<qint64> newIds;
    {
        Transaction tx;
        // The copy table is shared by every workstation: one copy at a time.
        Db::exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zz:main_language_copy_past'))"));
        // Empties the table of an earlier copy, so the SELECT below returns only the rows of this
        // one. The lock taken above lasts until the transaction ends and so covers the inserts
        // too.
        Db::exec(QStringLiteral("DELETE FROM main_language_copy_past"));
        for (const QVariantList& values : listed)
            Db::exec(QStringLiteral(
                         "INSERT INTO main_language_copy_past "
                         "(code_lan, code_person, code_action, row_id, active, name_action, description) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     values);
        // The person column is left out, as newCode takes its place. Copied to person 12, a listed
        // row with language 1, person 5, action 7 and row_id 2 becomes language 1, person 12,
        // action 7 and row_id 2.
        QSqlQuery copy = Db::exec(QStringLiteral("SELECT code_lan, code_action, row_id, active, name_action, "
                                                 "description FROM main_language_copy_past ORDER BY id"));
        QList<QVariantList> rows;
        while (copy.next()) {
            QVariantList values;
            for (int i = 0; i < 6; ++i)
                values << copy.value(i);
            rows << values;
        }
        // The six values are numbered 0 to 5 in SELECT order; newCode goes in after the language,
        // so r.at(1), the action code, is the third value bound.
        for (const QVariantList& r : rows) {
            QSqlQuery q =
                Db::exec(QStringLiteral("INSERT INTO main_language "
                                        "(code_lan, code_person, code_action, row_id, active, name_action, "
                                        "description) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                         {r.at(0), newCode, r.at(1), r.at(2), r.at(3), r.at(4), r.at(5)});
            if (q.next())
                newIds << q.value(0).toLongLong();
        }
        tx.commit();
    }
    // Shown after the commit, so the lock is not held while the message waits for an answer.
    Prompt::info(kCopyFinishedText);

    // The new rows belong to another person and may not fit the current filter; noting their ids
    // before the re-read is what gets them listed.
    for (qint64 id : newIds)
        m_table->written.insert(id);
    // The copies were inserted past the model, so it learns of them only by reading again. Nothing
    // is lost, as postActions has already written the pending changes.
    if (!m_table->select())
        throw modelError(m_table->lastError());
    if (copied)
        *copied = newIds.size();
    return CopyResult::Copied;
}

} // namespace zz
