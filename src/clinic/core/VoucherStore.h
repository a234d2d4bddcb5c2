#pragma once

#include <Database.h>
#include <Money.h>
#include <PagedQueryModel.h>

#include <QList>
#include <QString>

#include <optional>

namespace zz {

// One line of an accounting voucher (table accitm).
struct VoucherLine
{
    qint64 id = 0; // id_accitm; 0 until stored
    int codeTotal = 0;
    int codeMoein = 0;
    qint64 codePerson = 0;
    QString sdate; // the voucher's date when the line was made
    Money debtor;
    Money creditor;
    QVariant rowId; // typed by the user; null when not
    QString description;
    bool changed = false;
};

// A voucher (table acchdr) with its lines, as the voucher window edits it
// between saves.
struct VoucherDraft
{
    qint64 id = 0;  // id_acchdr; 0 until stored
    int number = 0; // num_acchdr (for a new voucher, the number it is expected to get)
    QString sdate;
    QList<VoucherLine> lines;
    QList<qint64> removedLines;
    bool dirty = false;

    Money debtorTotal() const;
    Money creditorTotal() const;
    // debtor - creditor of the lines; 0 for a balanced voucher.
    Money imbalance() const { return debtorTotal() - creditorTotal(); }
    // A new line: code_group 0, amounts 0, the voucher's date.
    VoucherLine newLine() const;
};

// The highest voucher number (0 when there is none).
int NextVoucherNumber(QSqlDatabase db = Db::adoc());

namespace VoucherStore {

// The vouchers, newest first, a page at a time (id_acchdr, num_acchdr, sdate, debtor, creditor).
PagedStatement list();

VoucherDraft newVoucher(const QString& today);
std::optional<VoucherDraft> read(qint64 idAcchdr);

struct SaveResult
{
    bool ok = false;
    QString message;
};

// Saves the voucher in one transaction: a new voucher takes its number
// (highest + 1) under the numbering lock; removed lines are deleted, changed
// ones updated, new ones inserted; the header's debtor and creditor become
// the sums of its stored lines.
SaveResult save(VoucherDraft& draft, QSqlDatabase db = Db::adoc());

// Deletes the voucher's lines and then the voucher, in one transaction.
void remove(qint64 idAcchdr);

QString voucherGoneText();

} // namespace VoucherStore

} // namespace zz
