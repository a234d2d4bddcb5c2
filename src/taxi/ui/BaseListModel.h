#pragma once

#include <QSqlTableModel>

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

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int m_personColumn = -1;
};

} // namespace zz
