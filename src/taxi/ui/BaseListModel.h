#pragma once

#include <QHash>
#include <QSqlTableModel>

#include <functional>

namespace zz {

// A base list's table with, after its own columns, a read-only "name"
// column: the name of the person whose code the list's person column holds.
class BaseListModel : public QSqlTableModel
{
    Q_OBJECT
public:
    BaseListModel(const QString& table, const QString& personColumn, QObject* parent = nullptr);

    // The column of the person's name (-1 when the list names no person).
    int nameColumn() const;
    // How a person is named (by default from the person register); names
    // are kept until the list is read again.
    void setNames(std::function<QString(qint64)> names);
    bool select() override;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int m_personColumn = -1;
    std::function<QString(qint64)> m_names;
    mutable QHash<qint64, QString> m_known;
};

} // namespace zz
