#pragma once

#include "SmsGateway.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <atomic>

namespace zz {

// The sender's work on the queue: claims the rows that are due, hands each to
// the gateway and records what happened.
//
// A row is due while its state is 'queued', its next_try (back-off) has come,
// today lies within sdate..edate and the time of day within stime..etime (an
// empty bound does not limit). Rows are claimed a batch at a time with
// FOR UPDATE SKIP LOCKED in a transaction that stays open while the batch is
// delivered and its outcome written: a second sender skips the claimed rows,
// and a sender that dies leaves its batch queued (delivered at least once,
// never lost). After a failure the row waits base * 2^(attempts - 1) seconds
// (at most six hours); after maxAttempts it is 'failed'.
class SmsDelivery
{
public:
    struct Options
    {
        int batchRows = 50;
        int maxAttempts = 8;
        int retryBaseSeconds = 60;
    };

    SmsDelivery(QSqlDatabase db, SmsGateway& gateway, Options options);

    // Delivers every row due at `now`, batch after batch; returns how many were
    // sent. Stops between rows when stop() was called.
    int deliverDue(const QDateTime& now);
    void stop() { m_stop = true; }

    // The one-sender-per-database lock, held by the connection until it closes.
    static bool tryTakeSenderLock(QSqlDatabase db);
    static void releaseSenderLock(QSqlDatabase db);

    // True when the queue has the sender's columns (the program has brought the schema up to date).
    static bool schemaReady(QSqlDatabase db);

private:
    int deliverBatch(const QDateTime& now, bool* more);

    QSqlDatabase m_db;
    SmsGateway& m_gateway;
    Options m_options;
    std::atomic_bool m_stop{false};
};

} // namespace zz
