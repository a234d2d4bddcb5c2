#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <QVariantList>

namespace zz {

// Every row of a statement's result, read into memory.
struct ResultRows
{
    QSqlRecord fields;
    QList<QVariantList> rows;
};

// Runs a statement that must only read (RunReadOnly: a READ ONLY transaction
// with the report timeout) on a connection of its own on a worker thread and
// reads every row there, while this thread goes on serving its events: the
// window is repainted and its timers run, the user's keys and clicks wait
// until the rows are there. Throws DbError as RunReadOnly does.
ResultRows ReadRowsInBackground(const QString& sql, const QVariantList& values);

// A result read into memory as a table: its field names are the column
// titles until others are set.
class ResultRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(ResultRows rows);
    QSqlRecord record() const { return m_rows.fields; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    ResultRows m_rows;
    QList<QVariant> m_titles;
};

// The fields of a model's rows: a QSqlQueryModel's or a ResultRowsModel's
// record, empty for any other model.
QSqlRecord ModelRecord(const QAbstractItemModel* model);

} // namespace zz
