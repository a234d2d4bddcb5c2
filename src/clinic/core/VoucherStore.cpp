/*
 * Loads accounting vouchers with their lines into a draft and saves the edited draft back in one
 * transaction. A draft from newVoucher or read is edited in memory, and save then writes the
 * header, the removals, the new and changed lines and finally the totals, in that order. The work
 * is done on a copy, so the caller's draft takes on ids, number and cleared flags just when the
 * commit has gone through.
 */
#include "VoucherStore.h"

#include <Clock.h>
#include <PersianInput.h>
#include <SessionState.h>

#include <QSqlQuery>

namespace zz {

namespace {

// Cuts the time to whole seconds, from a single reading of the clock.
QDateTime stampNow()
{
    const QDateTime now = Clock::now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The order must match both the INSERT and the UPDATE of accitm in save, which bind these seven
// values by position. The line's date is not among them: the INSERT binds it separately and the
// UPDATE leaves it as stored.
QVariantList lineValues(const VoucherLine& line)
{
    return {line.codeTotal,
            line.codeMoein,
            line.codePerson,
            line.debtor.toVariant(),
            line.creditor.toVariant(),
            line.rowId.isNull() ? QVariant(QMetaType(QMetaType::Int)) : line.rowId,
            PersianInput::letters(line.description)};
}

} // namespace

// Sums the lines held in memory, saved or not. The stored header total is computed separately by
// save from the table.
Money VoucherDraft::debtorTotal() const
{
    Money sum;
    for (const VoucherLine& line : lines)
        sum += line.debtor;
    return sum;
}

Money VoucherDraft::creditorTotal() const
{
    Money sum;
    for (const VoucherLine& line : lines)
        sum += line.creditor;
    return sum;
}

// The line takes the voucher's date as it is now; a later change of the voucher's date does not
// reach it.
VoucherLine VoucherDraft::newLine() const
{
    VoucherLine line;
    line.sdate = sdate;
    return line;
}

// Returns the highest number in use, not the next one, and 0 on an empty table. Callers add 1:
// with 41 as the highest, the new voucher gets 42.
int NextVoucherNumber(QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT COALESCE(max(num_acchdr), 0) FROM acchdr")).toInt();
}

namespace VoucherStore {

PagedStatement list()
{
    PagedStatement s;
    s.sql = QStringLiteral("SELECT id_acchdr, num_acchdr, sdate, debtor, creditor FROM acchdr");
    s.keyColumns = {QStringLiteral("id_acchdr")};
    s.descending = true;
    return s;
}

QString voucherGoneText()
{
    return QStringLiteral("این سند در این فاصله از سوی کاربر دیگری حذف شده است");
}

VoucherDraft newVoucher(const QString& today)
{
    VoucherDraft draft;
    draft.sdate = today;
    // No lock is held here, so this number is provisional; save works it out again for a new
    // voucher.
    draft.number = NextVoucherNumber() + 1;
    return draft;
}

std::optional<VoucherDraft> read(qint64 idAcchdr)
{
    QSqlQuery h =
        Db::exec(QStringLiteral("SELECT num_acchdr, sdate FROM acchdr WHERE id_acchdr = ?"), {idAcchdr});
    // A missing header gives nullopt, whereas a voucher without lines is returned with an empty
    // list.
    if (!h.next())
        return std::nullopt;
    VoucherDraft draft;
    draft.id = idAcchdr;
    draft.number = h.value(0).toInt();
    draft.sdate = h.value(1).toString();
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT id_accitm, code_total, code_moein, code_person, sdate, debtor, "
                                "creditor, row_id, description FROM accitm WHERE id_acchdr = ? "
                                "ORDER BY id_accitm"),
                 {idAcchdr});
    while (q.next()) {
        VoucherLine line;
        line.id = q.value(0).toLongLong();
        line.codeTotal = q.value(1).toInt();
        line.codeMoein = q.value(2).toInt();
        line.codePerson = q.value(3).toLongLong();
        line.sdate = q.value(4).toString();
        line.debtor = Money::fromField(q.value(5));
        line.creditor = Money::fromField(q.value(6));
        line.rowId = q.value(7);
        line.description = q.value(8).toString();
        draft.lines << line;
    }
    return draft;
}

SaveResult save(VoucherDraft& draft, QSqlDatabase db)
{
    SaveResult result;
    // If a statement throws or the voucher is gone, the caller's draft keeps its old ids and
    // flags, so the save can be tried again.
    VoucherDraft d = draft;
    const QDateTime now = stampNow();
    {
        Transaction tx(db);
        if (d.id == 0) {
            // Held until the transaction ends. Without it two stations could both read 41 as the
            // highest number and both store 42.
            Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zz_next_code:acchdr'))"));
            d.number = NextVoucherNumber(db) + 1;
            // The totals start at 0 and are filled in at the end, since the lines need the new
            // header id before they can be stored.
            d.id = Db::scalar(db,
                              QStringLiteral("INSERT INTO acchdr (num_acchdr, sdate, debtor, creditor, "
                                             "ins_code_person, ins_time) VALUES (?, ?, 0, 0, ?, ?) "
                                             "RETURNING id_acchdr"),
                              {d.number, d.sdate, session().UserCode, now})
                       .toLongLong();
        } else if (Db::scalar(db, QStringLiteral("SELECT 1 FROM acchdr WHERE id_acchdr = ? FOR UPDATE"),
                              {d.id})
                       .isNull()) {
            // The row lock in the condition above found no header, so the save stops before
            // writing. When it does find one, the lock keeps others from deleting or changing that
            // header until the commit.
            result.message = voucherGoneText();
            return result;
        } else {
            Db::exec(db,
                     QStringLiteral("UPDATE acchdr SET sdate = ?, edi_code_person = ?, edi_time = ? WHERE "
                                    "id_acchdr = ?"),
                     {d.sdate, session().UserCode, now, d.id});
        }
        // The voucher id in the condition keeps a removal from touching a line of another voucher.
        for (qint64 removed : d.removedLines)
            Db::exec(db, QStringLiteral("DELETE FROM accitm WHERE id_accitm = ? AND id_acchdr = ?"),
                     {removed, d.id});
        // An id of 0 means a new line, which gets its id from RETURNING; a stored line is written
        // just when marked as changed, so untouched lines keep their edit time and user.
        for (VoucherLine& line : d.lines) {
            if (line.id == 0) {
                line.id = Db::scalar(
                              db,
                              QStringLiteral("INSERT INTO accitm (id_acchdr, code_group, sdate, code_total, "
                                             "code_moein, code_person, debtor, creditor, row_id, "
                                             "description, ins_code_person, ins_time) VALUES (?, 0, ?, "
                                             "?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id_accitm"),
                              QVariantList{d.id, line.sdate} << lineValues(line) << session().UserCode << now)
                              .toLongLong();
            } else if (line.changed) {
                Db::exec(db,
                         QStringLiteral(
                             "UPDATE accitm SET code_total = ?, code_moein = ?, code_person = ?, debtor = "
                             "?, creditor = ?, row_id = ?, description = ?, edi_code_person = ?, "
                             "edi_time = ? WHERE id_accitm = ?"),
                         lineValues(line) << session().UserCode << now << line.id);
            }
            line.changed = false;
        }
        // Must come after the line changes. The sums cover the stored lines, including those not
        // rewritten now: lines of 100 and 50 give 150, and a voucher with no lines gets 0 through
        // COALESCE.
        Db::exec(
            db,
            QStringLiteral("UPDATE acchdr SET "
                           "debtor = (SELECT COALESCE(sum(debtor), 0) FROM accitm WHERE id_acchdr = ?), "
                           "creditor = (SELECT COALESCE(sum(creditor), 0) FROM accitm WHERE id_acchdr = ?) "
                           "WHERE id_acchdr = ?"),
            {d.id, d.id, d.id});
        tx.commit();
    }
    d.removedLines.clear();
    d.dirty = false;
    // Reached after the commit, so the draft now matches what was stored and a second save will
    // not insert the same lines again.
    draft = d;
    result.ok = true;
    return result;
}

void remove(qint64 idAcchdr)
{
    // The lines go first so that none is left pointing at a missing header, and the transaction
    // keeps a failure from removing just one part.
    Transaction tx;
    Db::exec(QStringLiteral("DELETE FROM accitm WHERE id_acchdr = ?"), {idAcchdr});
    Db::exec(QStringLiteral("DELETE FROM acchdr WHERE id_acchdr = ?"), {idAcchdr});
    tx.commit();
}

} // namespace VoucherStore

} // namespace zz
