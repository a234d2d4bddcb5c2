#include "MaintenanceRepairs.h"

#include <Database.h>
#include <Mastdata.h>
#include <PersonLocks.h>
#include <SessionState.h>

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace zz::MaintenanceRepairs {

namespace {

// The head that decides for each national id: with a code and an insurance
// number ("-1" stood for none in the old program), the smallest code first.
const QString kHeads =
    QStringLiteral("SELECT DISTINCT ON (national_id) national_id, ins_num, code_person FROM person "
                   "WHERE code_relation = 0 AND national_id IS NOT NULL AND code_person IS NOT NULL "
                   "AND ins_num IS NOT NULL AND ins_num <> '-1' ORDER BY national_id, code_person");

struct Range
{
    qint64 low = 0;
    qint64 high = -1;
    qint64 count = 0;
};

Range rangeOf(const QString& table, const QString& key)
{
    // Table and key come from the constants of this file only.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT min(%2), max(%2), count(*) FROM %1").arg(table, key));
    Range r;
    if (q.next() && !q.value(0).isNull()) {
        r.low = q.value(0).toLongLong();
        r.high = q.value(1).toLongLong();
        r.count = q.value(2).toLongLong();
    }
    return r;
}

qint64 progressAt(const Range& r, qint64 upTo)
{
    if (r.high <= r.low)
        return r.count;
    return qMin(r.count, (upTo - r.low) * r.count / (r.high - r.low + 1));
}

} // namespace

bool mayReassignDependants(const SessionState& s)
{
    return s.UserCode == kReassignUserCode || s.IsAdmin;
}

QString headsStatementText()
{
    return QStringLiteral(" select  * from  person  where code_relation=0   order  by  code_person  desc  ");
}

ReassignCounts ReassignDependants(const Progress& progress)
{
    ReassignCounts counts;
    Transaction tx;
    // Other writers of person rows wait for the whole run: the same first
    // lock as the person window and the import take.
    PersonLocks::LockNationalIds();
    counts.heads = Db::exec(QStringLiteral("UPDATE person SET Membership_Fee = 0, under_support_code = -1 "
                                           "WHERE code_relation = 0 AND (Membership_Fee IS DISTINCT FROM 0 "
                                           "OR under_support_code IS DISTINCT FROM -1)"))
                       .numRowsAffected();
    Db::exec(QStringLiteral("CREATE TEMP TABLE zz_heads ON COMMIT DROP AS ") + kHeads);
    Db::exec(QStringLiteral("CREATE INDEX ON zz_heads (national_id)"));
    Db::exec(QStringLiteral("ANALYZE zz_heads"));
    const Range r = rangeOf(QStringLiteral("person"), QStringLiteral("code_person"));
    for (qint64 low = r.low; low <= r.high; low += kBatchRows) {
        const qint64 high = low + kBatchRows - 1;
        QSqlQuery q = Db::exec(
            QStringLiteral(
                "WITH changed AS ("
                " UPDATE person m SET"
                "  Membership_Fee = CASE WHEN m.ins_num = h.ins_num THEN 800000 ELSE 1000000 END,"
                "  under_support_code = CASE WHEN m.ins_num = h.ins_num THEN h.code_person ELSE 0 END"
                " FROM zz_heads h"
                " WHERE m.up_national_id = h.national_id AND m.code_person <> h.code_person"
                "  AND m.code_person BETWEEN ? AND ?"
                // A row that holds its values already is not written again.
                "  AND (m.Membership_Fee, m.under_support_code) IS DISTINCT FROM"
                "   (CASE WHEN m.ins_num = h.ins_num THEN 800000 ELSE 1000000 END,"
                "    CASE WHEN m.ins_num = h.ins_num THEN h.code_person ELSE 0 END)"
                " RETURNING m.ins_num = h.ins_num AS dependant)"
                " SELECT count(*) FILTER (WHERE dependant), count(*) FILTER (WHERE dependant IS NOT TRUE) "
                "FROM changed"),
            {low, high});
        if (q.next()) {
            counts.dependants += q.value(0).toLongLong();
            counts.others += q.value(1).toLongLong();
        }
        if (progress)
            progress(progressAt(r, high + 1), r.count);
    }
    tx.commit();
    return counts;
}

DocumentRepair RepairDocumentRegDate(qint64 id)
{
    DocumentRepair result;
    Transaction tx;
    QSqlQuery header = Db::exec(QStringLiteral("SELECT id_sup_ins_hdr, sdate FROM sup_ins_hdr "
                                               "WHERE code_type = 2 AND id_sup_ins_hdr = ?"),
                                {id});
    if (header.next()) {
        result.documents = 1;
        result.rows =
            Db::exec(QStringLiteral("UPDATE sup_ins_itm SET itm_regDate = ? WHERE id_sup_ins_hdr = ?"),
                     {header.value(1), header.value(0)})
                .numRowsAffected();
    }
    tx.commit();
    return result;
}

qint64 FillRegDates(RegDateTable table, const Progress& progress, qint64 batchRows)
{
    // Names from these constants only.
    const bool person = table == RegDateTable::Person;
    const QString name = person ? QStringLiteral("person") : QStringLiteral("sup_ins_itm");
    const QString key = person ? QStringLiteral("code_person") : QStringLiteral("id_sup_ins_itm");
    const QString column = person ? QStringLiteral("RegDate") : QStringLiteral("Itm_RegDate");
    const Range r = rangeOf(name, key);
    batchRows = qMax<qint64>(1, batchRows);

    // Every entry day of the table, converted once with the program's own
    // converter; each batch writes its rows in one statement.
    QSqlQuery dayRows = Db::exec(
        QStringLiteral("SELECT DISTINCT ins_time::date FROM %1 WHERE ins_time IS NOT NULL").arg(name));
    QStringList dayTexts;
    QStringList persian;
    while (dayRows.next()) {
        const QDate day = dayRows.value(0).toDate();
        dayTexts << day.toString(Qt::ISODate);
        persian << Tmastdata::sdate(day);
    }
    if (dayTexts.isEmpty())
        return 0;
    const QString days = QStringLiteral("{") + dayTexts.join(QLatin1Char(',')) + QLatin1Char('}');
    const QString persianDays = QStringLiteral("{") + persian.join(QLatin1Char(',')) + QLatin1Char('}');
    const QString update = QStringLiteral("UPDATE %1 t SET %2 = d.persian "
                                          "FROM unnest(?::date[], ?::varchar[]) AS d(day, persian) "
                                          "WHERE t.ins_time IS NOT NULL AND t.ins_time::date = d.day "
                                          "AND t.%2 IS DISTINCT FROM d.persian AND ")
                               .arg(name, column);

    // A person row carries some twenty indexes, and a changed row that finds
    // no room on its own page needs a new entry in each. So the person batches
    // are interleaved (every n-th code), about one row of each page per batch:
    // once a batch is committed, the next one finds the room its row versions
    // left and writes in place, without touching the indexes. Claim rows, with
    // few indexes, go in ranges of their id.
    const qint64 batches =
        person ? qMax<qint64>(1, (r.count + batchRows - 1) / batchRows) : (r.high - r.low) / batchRows + 1;
    qint64 changed = 0;
    for (qint64 batch = 0; batch < batches; ++batch) {
        QSqlQuery q;
        {
            Transaction tx;
            if (person) {
                q = Db::exec(update + QStringLiteral("((t.%1 % ?) + ?) % ? = ?").arg(key),
                             {days, persianDays, batches, batches, batches, batch});
            } else {
                const qint64 low = r.low + batch * batchRows;
                q = Db::exec(update + QStringLiteral("t.%1 BETWEEN ? AND ?").arg(key),
                             {days, persianDays, low, low + batchRows - 1});
            }
            changed += q.numRowsAffected();
            tx.commit();
        }
        const qint64 done =
            person ? r.count * (batch + 1) / batches : progressAt(r, r.low + (batch + 1) * batchRows);
        if (progress && !progress(done, r.count))
            break;
    }
    return changed;
}

} // namespace zz::MaintenanceRepairs
