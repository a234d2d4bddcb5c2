#pragma once

#include <VoucherStore.h>

#include <QAbstractTableModel>
#include <QHash>

namespace zz {

// The lines of the voucher being shown, as the grid DBG_accitm sees them:
// code_total, name_total, code_moein, name_moein, code_person, name_person,
// description, debtor, creditor, row_id. While the voucher is being edited
// the codes, the description, the amounts and the row number can be typed.
class VoucherLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        CodeTotal,
        NameTotal,
        CodeMoein,
        NameMoein,
        CodePerson,
        NamePerson,
        Description,
        Debtor,
        Creditor,
        RowId,
        ColumnCount
    };

    explicit VoucherLinesModel(VoucherDraft* draft, QObject* parent = nullptr);

    void setEditable(bool editable);
    void reload();
    // The account names (acc_total, acc_moein), read again.
    void readAccountNames();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void linesChanged();
    void refused(const QString& text);

private:
    VoucherDraft* m_draft;
    bool m_editable = false;
    QHash<int, QString> m_totals;
    QHash<int, QString> m_moeins;
};

} // namespace zz
