/*
 * Runs one SQL statement per call against two ordered tables of persons, on the connection the
 * caller passes, so a call made inside an open transaction belongs to it. No position is stored:
 * the row with the smallest sdate, then the smallest id, comes first. The writing calls ask for
 * the id with RETURNING, so a null result means that no row was touched.
 */
#include "TurnQueue.h"

#include <Clock.h>

namespace zz::TurnQueue {

QDateTime stampNow()
{
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight. Milliseconds are dropped: 10:15:42.870 becomes 10:15:42.
    const QDateTime now = Clock::now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

qint64 headDriver(QSqlDatabase db)
{
    // A row with a null or zero code is passed over here, though drivers() counts it.
    return Db::scalar(db, QStringLiteral("SELECT code_person FROM taxitel_turn WHERE code_person > 0 "
                                         "ORDER BY sdate, id LIMIT 1"))
        .toLongLong();
}

bool hasDriver(qint64 driver, QSqlDatabase db)
{
    return !Db::scalar(db, QStringLiteral("SELECT 1 FROM taxitel_turn WHERE code_person = ?"), {driver})
                .isNull();
}

bool addDriver(qint64 driver, QSqlDatabase db)
{
    // For a driver already queued the insert does nothing and returns no id, so he keeps his stamp
    // and his place.
    return !Db::scalar(db,
                       QStringLiteral("INSERT INTO taxitel_turn (code_person, sdate) VALUES (?, ?) "
                                      "ON CONFLICT (code_person) DO NOTHING RETURNING id"),
                       {driver, stampNow()})
                .isNull();
}

bool removeDriver(qint64 driver, QSqlDatabase db)
{
    return !Db::scalar(db, QStringLiteral("DELETE FROM taxitel_turn WHERE code_person = ? RETURNING id"),
                       {driver})
                .isNull();
}

qint64 drivers(QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM taxitel_turn")).toLongLong();
}

qint64 firstWaiting(QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT code_person FROM taxitel_expect ORDER BY sdate, id LIMIT 1"))
        .toLongLong();
}

bool isWaiting(qint64 customer, QSqlDatabase db)
{
    return !Db::scalar(db, QStringLiteral("SELECT 1 FROM taxitel_expect WHERE code_person = ?"), {customer})
                .isNull();
}

bool addWaiting(qint64 customer, const QString& descrip, QSqlDatabase db)
{
    return !Db::scalar(
                db,
                QStringLiteral("INSERT INTO taxitel_expect (code_person, descrip, sdate) VALUES (?, ?, ?) "
                               "ON CONFLICT (code_person) DO NOTHING RETURNING id"),
                {customer, descrip, stampNow()})
                .isNull();
}

QString driverQueuedText(qint64 driver)
{
    return QStringLiteral("راننده %1 هم اکنون در لیست نوبت است").arg(driver);
}

QString customerWaitingText(qint64 customer)
{
    return QStringLiteral("مشترک %1 هم اکنون در لیست انتظار است").arg(customer);
}

} // namespace zz::TurnQueue
