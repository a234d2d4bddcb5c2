/*
 * Shows a database table for editing and appends one computed column that turns a person's code
 * into a name. That column lies past the last real field, so reading, writing, headers and flags
 * are intercepted for it and the rest goes to the base class. Names from a supplied function are
 * cached until the list is read again or the function is replaced.
 */
#include "BaseListModel.h"

#include <Database.h>
#include <PersonNames.h>

#include <QSqlRecord>

namespace zz {

BaseListModel::BaseListModel(const QString& table, const QString& personColumn, QObject* parent)
    : QSqlTableModel(parent, Db::adoc())
{
    // The table comes first: fieldIndex() below can find a column only once the table's fields are
    // known.
    setTable(table);
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (!personColumn.isEmpty())
        m_personColumn = fieldIndex(personColumn);
}

int BaseListModel::nameColumn() const
{
    // The base class is asked on purpose, since the override already counts this column. With four
    // fields, 0 to 3, the name is column 4.
    return m_personColumn < 0 ? -1 : QSqlTableModel::columnCount();
}

void BaseListModel::setNames(std::function<QString(qint64)> names)
{
    m_names = std::move(names);
    m_known.clear();
}

bool BaseListModel::select()
{
    m_known.clear();
    return QSqlTableModel::select();
}

int BaseListModel::columnCount(const QModelIndex& parent) const
{
    return QSqlTableModel::columnCount(parent) + (m_personColumn < 0 ? 0 : 1);
}

QVariant BaseListModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.column() == nameColumn()) {
        if (role != Qt::DisplayRole)
            return {};
        const qint64 code = QSqlTableModel::data(this->index(index.row(), m_personColumn)).toLongLong();
        if (code == 0)
            return QString();
        if (!m_names)
            return PersonNames::name(code);
        const auto known = m_known.constFind(code);
        if (known != m_known.constEnd())
            return *known;
        return *m_known.insert(code, m_names(code));
    }
    return QSqlTableModel::data(index, role);
}

bool BaseListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.column() == nameColumn())
        return false;
    const bool done = QSqlTableModel::setData(index, value, role);
    if (done && index.column() == m_personColumn) {
        // The name follows from the code, which a view cannot know; without this signal it would
        // go on showing the former name.
        const QModelIndex name = this->index(index.row(), nameColumn());
        emit dataChanged(name, name);
    }
    return done;
}

QVariant BaseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == nameColumn())
        return QStringLiteral("name");
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == m_personColumn)
        return QStringLiteral("code");
    return QSqlTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BaseListModel::flags(const QModelIndex& index) const
{
    if (index.column() == nameColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QSqlTableModel::flags(index);
}

} // namespace zz
