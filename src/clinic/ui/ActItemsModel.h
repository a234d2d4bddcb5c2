#pragma once

#include <ActStore.h>

#include <QAbstractTableModel>

namespace zz {

// The items of the act being shown, as the item grid DBG_actitm sees them:
// row_id, code_service, name_service, qin, qout, cost, price, description.
// While the act is being edited, the quantity, the cost and the description
// can be typed in: a quantity prices the item again from the catalogue
// (FillItemShares), a cost sets the price only.
class ActItemsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        RowId,
        CodeService,
        NameService,
        Qin,
        Qout,
        Cost,
        Price,
        Description,
        ColumnCount
    };

    explicit ActItemsModel(ActDraft* draft, QObject* parent = nullptr);

    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    // The draft changed under the model (read, saved, an item added).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An item's amounts changed (the header's totals follow).
    void itemsChanged();
    // A typed value was refused; the text says why.
    void refused(const QString& text);

private:
    ActDraft* m_draft;
    bool m_editable = false;
    QStringList m_titles;
};

} // namespace zz
