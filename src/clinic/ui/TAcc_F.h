#pragma once

#include <VoucherStore.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace zz {

class PagedQueryModel;
class VoucherLinesModel;

// The accounting voucher window: a voucher's number and date with its lines
// (accounts, person, description, debit and credit). The voucher is edited in
// memory and written by Save in one transaction; the header shows the sums of
// the lines and their imbalance. Delete asks first.
class TAcc_F : public QWidget
{
    Q_OBJECT
public:
    explicit TAcc_F(QWidget* parent = nullptr);

    bool editing() const { return m_editing; }
    const VoucherDraft& voucher() const { return m_voucher; }

    void BB_AddClick();
    void BB_DelClick();
    void BB_EditClick();
    bool BB_SaveClick();
    void BB_CancelClick();
    void addLine();
    void removeLine();
    void moveTo(int step);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openVoucher(qint64 id);
    void showVoucher();
    void showSums();
    void setEditing(bool on);
    bool askToKeepChanges();
    int listRowOfCurrent() const;
    QWidget* placed();

    QTabWidget* PC_Acc = nullptr;
    QLineEdit* DBE_num_acchdr = nullptr;
    QLineEdit* DBE_sdate = nullptr;
    QLineEdit* DBE_debtor = nullptr;
    QLineEdit* DBE_creditor = nullptr;
    QLabel* LB_Imbalance = nullptr;
    QTableView* DBG_accitm = nullptr;
    VoucherLinesModel* m_lines = nullptr;
    PagedQueryModel* m_vouchers = nullptr;
    VoucherDraft m_voucher;
    bool m_editing = false;
    bool m_placed = false;
};

void RegisterVoucherWindow();

} // namespace zz
