/*
 * Edits the `users` table one row at a time, through a table model that holds changes back and a
 * controller that tracks the current row, the state and a password hash waiting to be stored.
 * Append() and Edit() open a row, Post() writes it together with the hash, and Cancel() drops
 * both. The model accepts changes only for the row that setState() hands it, so the current row
 * has to be set before the state. Names come from PersonNames by code, and database failures leave
 * as DbError.
 */
#include "UserAccounts.h"

#include "PasswordHash.h"

#include <AppSettings.h>
#include <Database.h>
#include <PersonNames.h>

#include <QSqlError>
#include <QSqlRecord>

namespace zz {

// ---- UsersModel ---------------------------------------------------------------

UsersModel::UsersModel(QObject* parent) : QSqlTableModel(parent, Db::adoc())
{
    // Typed changes stay in the model until submitAll(), which lets Post() write a row as a whole
    // and Cancel() drop it.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("users"));
}

// The column order must match the Column enum, whose values are used as column indexes. The name
// column is not selected, as data() supplies it.
QString UsersModel::selectStatement() const
{
    // Every column of the accounts but the hashes, which the window never needs.
    return QStringLiteral("SELECT code_person, username, ab_admin FROM users ORDER BY code_person");
}

int UsersModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // One more than the three selected columns, which gives Name (3) a valid index.
    return QSqlTableModel::columnCount(parent) + 1;
}

void UsersModel::setEditableRow(int row)
{
    if (m_editableRow == row)
        return;
    const int old = m_editableRow;
    // Set before the signals, since views answer dataChanged by asking flags() again. Either row
    // may be out of range by now: after five rows and a cancelled sixth, old is 5 and rowCount()
    // is 5, so nothing is emitted for it.
    m_editableRow = row;
    const int last = columnCount() - 1;
    if (old >= 0 && old < rowCount())
        emit dataChanged(index(old, 0), index(old, last));
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, last));
}

QVariant UsersModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    switch (idx.column()) {
    case Name:
        if (role == Qt::DisplayRole) {
            const QVariant code = QSqlTableModel::data(index(idx.row(), Code), Qt::EditRole);
            return code.isNull() ? QString() : PersonNames::name(code.toLongLong());
        }
        return {};
    case Admin: {
        const QVariant v = QSqlTableModel::data(idx, Qt::EditRole);
        if (role == Qt::CheckStateRole)
            return (!v.isNull() && v.toInt() == 1) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return v;
        // No display text, so the grid shows the check box without a 0 or 1 beside it.
        return {};
    }
    default:
        return QSqlTableModel::data(idx, role);
    }
}

bool UsersModel::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    if (!idx.isValid() || idx.row() != m_editableRow)
        return false;
    switch (idx.column()) {
    case Code:
    case UserName:
        return role == Qt::EditRole && write(idx, value);
    case Admin:
        // A view sends Qt::Checked, which is 2, and the column stores 1; any other check state
        // stores 0.
        if (role == Qt::CheckStateRole)
            return write(idx, value.toInt() == Qt::Checked ? 1 : 0);
        return role == Qt::EditRole && write(idx, value);
    default:
        return false;
    }
}

// QSqlTableModel::setData() refuses a cell whose flags() lack ItemIsEditable, and the Admin cell
// is merely checkable here. While m_writing is set, flags() answers with the base class's flags,
// so the write goes through.
bool UsersModel::write(const QModelIndex& idx, const QVariant& value)
{
    m_writing = true;
    const bool done = QSqlTableModel::setData(idx, value, Qt::EditRole);
    m_writing = false;
    if (done) {
        emit dataChanged(idx, idx, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
        // The name is derived from the code, so its cell has to be repainted too.
        if (idx.column() == Code)
            emit dataChanged(index(idx.row(), Name), index(idx.row(), Name));
    }
    return done;
}

Qt::ItemFlags UsersModel::flags(const QModelIndex& idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    if (m_writing)
        return QSqlTableModel::flags(idx);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (idx.row() != m_editableRow)
        return f;
    switch (idx.column()) {
    case Code:
    case UserName:
        return f | Qt::ItemIsEditable;
    case Admin:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f;
    }
}

QVariant UsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case Code:
            return QStringLiteral("Code");
        case Name:
            return QStringLiteral("Name");
        case UserName:
            return QStringLiteral("User Name");
        case Admin:
            return QStringLiteral("Admin");
        }
    }
    // Name lies beyond the selected columns, so the base class is not asked about it.
    if (orientation == Qt::Horizontal && section == Name)
        return {};
    return QSqlTableModel::headerData(section, orientation, role);
}

// ---- UserAccounts -------------------------------------------------------------

UserAccounts::UserAccounts(QObject* parent) : QObject(parent), m_model(new UsersModel(this)) {}

void UserAccounts::open()
{
    if (!m_model->select())
        throwModelError();
    // A large result may arrive in batches and rowCount() counts only the rows loaded so far, so
    // everything is fetched before the codes are collected.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    QList<qint64> codes;
    for (int row = 0; row < m_model->rowCount(); ++row)
        codes << m_model->data(m_model->index(row, UsersModel::Code), Qt::EditRole).toLongLong();
    PersonNames::prefetch(codes);
    setCurrent(m_model->rowCount() > 0 ? 0 : -1);
}

int UserAccounts::rowCount() const
{
    return m_model->rowCount();
}

bool UserAccounts::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (editing() && row != m_current)
        return false;
    setCurrent(row);
    return true;
}

void UserAccounts::setCurrent(int row)
{
    // No signal for an unchanged row number. Callers that put a different account under the same
    // number set m_current to -1 first.
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void UserAccounts::setState(State state)
{
    m_state = state;
    m_model->setEditableRow(state == State::Browse ? -1 : m_current);
    emit stateChanged();
}

QVariant UserAccounts::value(UsersModel::Column column) const
{
    if (m_current < 0)
        return {};
    // data() gives the name for DisplayRole alone; the other columns are read as raw values.
    if (column == UsersModel::Name)
        return m_model->data(m_model->index(m_current, column), Qt::DisplayRole);
    return m_model->data(m_model->index(m_current, column), Qt::EditRole);
}

bool UserAccounts::setValue(UsersModel::Column column, const QVariant& value)
{
    if (!editing() || m_current < 0)
        return false;
    return m_model->setData(m_model->index(m_current, column), value, Qt::EditRole);
}

int UserAccounts::currentCode() const
{
    return value(UsersModel::Code).toInt();
}

QString UserAccounts::currentName() const
{
    return value(UsersModel::Name).toString();
}

void UserAccounts::Append()
{
    if (editing())
        Post();
    const int row = rowCount();
    if (!m_model->insertRow(row))
        throwModelError();
    // The order matters: setState() makes m_current the editable row, and setData() would refuse
    // the Admin default before that.
    setCurrent(row);
    setState(State::Insert);
    m_model->setData(m_model->index(row, UsersModel::Admin), 0);
    m_pendingHash = PasswordHash::hash(AppSettings::get(AppSettings::DefaultPassword).toString());
}

void UserAccounts::Edit()
{
    if (editing() || m_current < 0)
        return;
    setState(State::Edit);
}

void UserAccounts::Post()
{
    if (!editing())
        return;
    // Read before submitAll(), which selects the table again and may leave another account at this
    // row number.
    const int code = currentCode();
    {
        // The row and its new password go in together.
        Transaction transaction(m_model->database());
        // An exception here skips the commit and the resets below, so the state and the pending
        // hash are kept for another try.
        if (!m_model->submitAll())
            throwModelError();
        // The hash is not among the model's columns, so it needs its own UPDATE, after submitAll()
        // has made sure a new row exists.
        if (!m_pendingHash.isEmpty())
            Db::exec(m_model->database(),
                     QStringLiteral("UPDATE users SET password = ? WHERE code_person = ?"),
                     {m_pendingHash, code});
        transaction.commit();
    }
    m_pendingHash.clear();
    PersonNames::forget(code);
    setState(State::Browse);
    // The saved row may have moved in code order; -1 makes locate() announce it even at its old
    // number.
    m_current = -1;
    if (!locate(code))
        setCurrent(rowCount() > 0 ? 0 : -1);
}

void UserAccounts::Cancel()
{
    if (!editing())
        return;
    const State was = m_state;
    m_pendingHash.clear();
    m_model->revertAll();
    setState(State::Browse);
    // The appended row is gone after revertAll(), so the last remaining row becomes current, not
    // the one current before Append().
    if (was == State::Insert) {
        const int last = rowCount() - 1;
        m_current = -1;
        setCurrent(last);
    }
}

void UserAccounts::Delete()
{
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    // Drops typed changes first, so that submitAll() carries nothing but the deletion.
    if (m_state == State::Edit)
        Cancel();
    if (m_current < 0)
        return;
    const int row = m_current;
    m_model->removeRow(row);
    if (!m_model->submitAll()) {
        const QSqlError error = m_model->lastError();
        // Takes back the pending removal, which a later submitAll() would otherwise try again.
        m_model->revertAll();
        throw DbError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                      error.nativeErrorCode());
    }
    m_current = -1;
    // The row that moved up becomes current, or the new last one: deleting row 4 of 0 to 4 gives
    // qMin(4, 3) = 3.
    setCurrent(rowCount() == 0 ? -1 : qMin(row, rowCount() - 1));
}

bool UserAccounts::canSetPassword() const
{
    // An empty or non-numeric code reads as 0 and counts as missing, as does a user name of
    // blanks.
    return m_current >= 0 && currentCode() != 0 &&
           !value(UsersModel::UserName).toString().trimmed().isEmpty();
}

void UserAccounts::SetPassword(const QString& newPassword)
{
    if (m_current < 0)
        return;
    // Does nothing when the row is already being edited, so changes typed so far are posted along
    // with the password. On a new row the hash replaces the default one.
    Edit();
    m_pendingHash = PasswordHash::hash(newPassword);
    Post();
}

bool UserAccounts::locate(int codePerson)
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
    for (int row = 0; row < rowCount(); ++row) {
        if (m_model->data(m_model->index(row, UsersModel::Code), Qt::EditRole).toInt() == codePerson) {
            // The account exists, but an edit in progress keeps the current row where it is.
            if (editing() && row != m_current)
                return false;
            setCurrent(row);
            return true;
        }
    }
    return false;
}

void UserAccounts::throwModelError()
{
    const QSqlError error = m_model->lastError();
    // The driver's own message is preferred; QSqlError's general text stands in when there is
    // none.
    throw DbError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                  error.nativeErrorCode());
}

} // namespace zz
