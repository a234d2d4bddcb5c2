#pragma once

#include <QObject>
#include <QSqlTableModel>

namespace zz {

// The rows of `users` for the users window, with the person's name as an extra
// read-only column. Password hashes are not read into the window at all; the
// data module writes them with statements of its own. Only the row put in
// edit (setEditableRow) takes changes.
class UsersModel : public QSqlTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Code = 0,     // code_person
        UserName = 1, // username
        Admin = 2,    // ab_admin
        Name = 3,     // name_person of the person register (looked up)
    };

    explicit UsersModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row that may be edited now (-1: none).
    void setEditableRow(int row);

protected:
    QString selectStatement() const override;

private:
    bool write(const QModelIndex& index, const QVariant& value);

    int m_editableRow = -1;
    bool m_writing = false;
};

// The data module of the users window: the accounts, the current row and its
// state, and the window's operations (add, delete, edit, save, cancel, set a
// password). A database error of save or delete is raised (DbError) and the row
// stays as it was being edited.
class UserAccounts : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Browse,
        Edit,
        Insert,
    };

    explicit UserAccounts(QObject* parent = nullptr);

    UsersModel* model() const { return m_model; }

    // Reads the accounts ("select * from users order by code_person").
    void open();

    State state() const { return m_state; }
    bool editing() const { return m_state != State::Browse; }
    int rowCount() const;
    int currentRow() const { return m_current; }
    // Moves to another row; refused (false) while a row is being edited.
    bool setCurrentRow(int row);

    QVariant value(UsersModel::Column column) const;
    // Sets a field of the row being edited; false when no row is.
    bool setValue(UsersModel::Column column, const QVariant& value);
    // The code of the current row's person (0 when none) and that person's name.
    int currentCode() const;
    QString currentName() const;

    // Appends a new account: its password is the hash of the DefaultPassword
    // setting; the administrator types code_person and username.
    void Append();
    void Delete();
    void Edit();
    // Stores the row being edited. Raises DbError (the row stays in edit).
    void Post();
    void Cancel();

    // True when the current row has a person code and a user name, so that a
    // password may be set for it.
    bool canSetPassword() const;
    // Puts the current row in edit, stores the hash of the password and posts.
    void SetPassword(const QString& newPassword);

    // Moves to the row of an account; false when there is none.
    bool locate(int codePerson);

signals:
    void stateChanged();
    void currentRowChanged(int row);

private:
    void setState(State state);
    void setCurrent(int row);
    void throwModelError();

    UsersModel* m_model = nullptr;
    QString m_pendingHash; // stored with the row being edited
    State m_state = State::Browse;
    int m_current = -1;
};

} // namespace zz
