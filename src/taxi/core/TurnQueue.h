#pragma once

#include <Database.h>

#include <QString>

namespace zz {

// The drivers' turn queue (taxitel_turn) and the customers' waiting list
// (taxitel_expect). Each holds a person once (unique keys); the order is the
// row's stamp, set whenever the row is posted, the id breaking ties of one
// moment. Trips take and return drivers through TripStore, in the trip's own
// transaction; these are the reads and the hand edits.
namespace TurnQueue {

// The driver at the head of the queue, 0 when it is empty. Only a proposal:
// the saving transaction takes the head again under a lock.
qint64 headDriver(QSqlDatabase db = Db::adoc());
bool hasDriver(qint64 driver, QSqlDatabase db = Db::adoc());
// Puts the driver at the end of the queue; false when he is in it already.
bool addDriver(qint64 driver, QSqlDatabase db = Db::adoc());
// Takes the driver out; false when he was not in it.
bool removeDriver(qint64 driver, QSqlDatabase db = Db::adoc());
qint64 drivers(QSqlDatabase db = Db::adoc());

// The waiting list: the first customer (0 when empty), and whether one waits.
qint64 firstWaiting(QSqlDatabase db = Db::adoc());
bool isWaiting(qint64 customer, QSqlDatabase db = Db::adoc());
bool addWaiting(qint64 customer, const QString& descrip = {}, QSqlDatabase db = Db::adoc());

// The stamp a posted queue row gets: now, to the second.
QDateTime stampNow();

// "Driver X is in the turn queue already" / the customer's counterpart.
QString driverQueuedText(qint64 driver);
QString customerWaitingText(qint64 customer);

} // namespace TurnQueue

} // namespace zz
