#pragma once

#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

namespace zz {

// The person list as the grid shows it: a "radif" column (the row's number in
// the loaded list) in front of the data set's columns, sorted on the client.
// The title of the sorted column is bold.
class PersonListModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PersonListModel(QObject* parent = nullptr);

    void setPersonModel(QAbstractItemModel* model);
    // The row of the data set behind a grid row.
    int dataSetRow(int gridRow) const;
    // The grid row of a row of the data set (-1 when there is none).
    int gridRow(int dataSetRow) const;

    // Grid columns whose cells are drawn bold.
    void setBoldColumns(const QSet<int>& gridColumns);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column titles are the grid's own; the data set keeps its field names
    // (the spreadsheet and contacts exports read them).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QHash<int, QString> m_titles;
    QSet<int> m_boldColumns;
    class RowNumbers;
    RowNumbers* m_rowNumbers;
};

} // namespace zz
