/*
 * Claims due rows of the sms table, hands each to the gateway and writes the outcome in the same
 * transaction that claimed it. deliverDue repeats deliverBatch until a batch comes back smaller
 * than batchRows or a stop is requested. The static helpers work on the connection they are given.
 */
#include "SmsDelivery.h"

#include <Database.h>
#include <FreeTextSms.h>
#include <PersianDate.h>

#include <QSqlQuery>

namespace zz {

namespace {

const QString kSenderLock = QStringLiteral("zz_sms_sender");

struct Claimed
{
    qint64 id;
    QString number;
    QString message;
    int attempts;
};

} // namespace

SmsDelivery::SmsDelivery(QSqlDatabase db, SmsGateway& gateway, Options options)
    : m_db(db), m_gateway(gateway), m_options(options)
{
}

bool SmsDelivery::tryTakeSenderLock(QSqlDatabase db)
{
    // Returns at once instead of waiting. The lock belongs to the database session, so the release
    // has to run on this same connection.
    return Db::scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?))"), {kSenderLock}).toBool();
}

void SmsDelivery::releaseSenderLock(QSqlDatabase db)
{
    Db::exec(db, QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {kSenderLock});
}

bool SmsDelivery::schemaReady(QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM information_schema.columns "
                                         "WHERE table_name = 'sms' AND column_name IN "
                                         "('state', 'attempts', 'sent_time', 'last_error', 'next_try')"))
               .toInt() == 5;
}

int SmsDelivery::deliverDue(const QDateTime& now)
{
    // An earlier stop request is cleared here, so stop() affects only a run already in progress.
    m_stop = false;
    int sent = 0;
    bool more = true;
    while (more && !m_stop)
        sent += deliverBatch(now, &more);
    return sent;
}

int SmsDelivery::deliverBatch(const QDateTime& now, bool* more)
{
    // The bounds are compared as text, which works for times because "HH:mm" is zero-padded:
    // "08:05" sorts between "08:00" and "20:00".
    const QString today = persianDateText(now.date());
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    Transaction tx(m_db);
    QSqlQuery due = Db::exec(m_db,
                             QStringLiteral("SELECT id, sms_num, sms_msg, attempts FROM sms "
                                            "WHERE state = 'queued' AND (next_try IS NULL OR next_try <= ?) "
                                            "AND (COALESCE(btrim(sdate), '') = '' OR sdate <= ?) "
                                            "AND (COALESCE(btrim(edate), '') = '' OR edate >= ?) "
                                            "AND (COALESCE(btrim(stime), '') = '' OR stime <= ?) "
                                            "AND (COALESCE(btrim(etime), '') = '' OR etime >= ?) "
                                            "ORDER BY id LIMIT ? FOR UPDATE SKIP LOCKED"),
                             {now, today, today, time, time, m_options.batchRows});
    QList<Claimed> rows;
    while (due.next())
        rows << Claimed{due.value(0).toLongLong(), due.value(1).toString(), due.value(2).toString(),
                        due.value(3).toInt()};
    *more = rows.size() == m_options.batchRows;

    int sent = 0;
    for (const Claimed& row : rows) {
        // Leaving the loop still reaches the commit, so finished rows keep their outcome and the
        // rest of the batch stays queued, unchanged.
        if (m_stop) {
            *more = false;
            break;
        }
        // A row of the send dialog of older versions may hold several numbers.
        const FreeTextSms::Numbers numbers = FreeTextSms::split(row.number);
        DeliveryResult result;
        // One bad number rejects the whole row before anything is sent.
        if (numbers.valid.isEmpty() || !numbers.bad.isEmpty()) {
            result.error = QStringLiteral("not a mobile number: \"%1\"").arg(row.number);
        } else {
            result.ok = true;
            for (const QString& number : numbers.valid) {
                // The row counts as sent only if each number is accepted; the first refusal ends
                // it and supplies last_error.
                result = m_gateway.deliver(number, row.message);
                if (!result.ok)
                    break;
            }
        }
        const int attempts = row.attempts + 1;
        if (result.ok) {
            ++sent;
            Db::exec(m_db,
                     QStringLiteral("UPDATE sms SET state = 'sent', attempts = ?, sent_time = ?, "
                                    "last_error = NULL, next_try = NULL WHERE id = ?"),
                     {attempts, now, row.id});
            continue;
        }
        // A bad number cannot improve by waiting, so such a row fails on its first attempt.
        const bool giveUp =
            attempts >= m_options.maxAttempts || numbers.valid.isEmpty() || !numbers.bad.isEmpty();
        // With a base of 60 the waits are 60, 120, 240 seconds and so on; a tenth attempt would
        // give 60 << 9 = 30720 and is cut to 21600. Bounding the shift at 20 keeps a large
        // attempts value from overflowing it.
        const qint64 wait =
            qMin<qint64>(qint64(m_options.retryBaseSeconds) << qMin(attempts - 1, 20), 6 * 3600);
        Db::exec(m_db,
                 QStringLiteral(
                     "UPDATE sms SET state = ?, attempts = ?, last_error = ?, next_try = ? WHERE id = ?"),
                 {giveUp ? QStringLiteral("failed") : QStringLiteral("queued"), attempts,
                  result.error.left(500), giveUp ? QVariant() : QVariant(now.addSecs(wait)), row.id});
    }
    tx.commit();
    return sent;
}

} // namespace zz
