#pragma once

#include <Database.h>
#include <Money.h>
#include <PagedQueryModel.h>

#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <optional>

namespace zz {

// One trip (a row of taxitel_service) as the trip form edits it.
struct TripRow
{
    qint64 code = 0; // code_service; 0 for a trip not stored yet
    qint64 codePerson = 0;
    qint64 codeDriver = 0;
    qint64 codeMachine = 0;
    qint64 codePath = 0;
    qint64 codeKindService = 0;
    QString mabda;
    QString maghsad;
    QString tarikhOut;
    QString timeOut;
    QString tarikhIn;
    QString timeIn;
    bool anjam = false;
    bool tasviye = false;
    bool rayegan = false;
    qint64 modat = 0;
    Money saghf;
    Money bed;
    Money bes;
    qint64 darsad = 0;
    Money sahm;
    QString sharh;

    static TripRow fromRecord(const QSqlRecord& record);
};

// The agency's share of a fare: fare × percent / 100, exact, rounded half to
// even to four decimals. The percent must lie in 0..100.
Money AgencyShare(const Money& fare, qint64 percent);
bool IsValidPercent(qint64 percent);

// What saving a trip does around it, decided by the window (its questions
// asked) before the saving transaction starts.
struct TripSaveOptions
{
    // The trip's driver is the head of the turn queue, taken now under a lock
    // (FOR UPDATE SKIP LOCKED): two operators saving at once get two drivers.
    bool takeHeadDriver = false;
    // The trip's driver leaves the turn queue (with takeHeadDriver: the head
    // row taken is deleted).
    bool removeDriverFromQueue = false;
    // The trip's customer leaves the waiting list; the first waiting customer is read back.
    bool removeCustomerFromWaiting = false;
    // The (finished) trip's driver goes back to the end of the turn queue.
    bool requeueDriver = false;
};

struct TripSaveResult
{
    bool ok = false;
    qint64 code = 0;
    qint64 driver = 0;          // the driver stored with the trip
    bool queueWasEmpty = false; // takeHeadDriver found no free driver: stored without one
    bool customerRemoved = false;
    qint64 nextWaiting = 0; // with removeCustomerFromWaiting: the first waiting customer, 0 when none
    bool driverRequeued = false;
    QString message; // why it was refused
};

// The condition of the trip search, from the filter panel's texts.
struct TripFilter
{
    QString dateFrom;
    QString dateTo;
    QString customer;
    QString driver;
    QString path;
    QString machine;
    bool settled = false;
    bool notSettled = false;
    bool done = false;
    bool notDone = false;
    bool free = false;
    bool notFree = false;
};

// A built condition: " AND ..." pieces over the alias s, with bound values.
struct TripCondition
{
    QString where; // appended after "WHERE 1 > 0"
    QVariantList params;
    QString error; // a filter text that is no date or no code: nothing is listed
};

struct TripTotals
{
    Money saghf;
    Money bed;
    Money bes;
    Money sahm;
};

// The one store of taxitel_service.
namespace TripStore {

// The condition of the filter panel; typed texts are always bound values.
// A from-date alone lists that day, a to-date alone that day, both the
// inclusive range.
TripCondition condition(const TripFilter& filter);
// One day's trips (the opening list).
TripCondition day(const QString& persianDate);
TripCondition everything();

// The listed trips (with the names shown beside the codes), in departure
// order, or in the order of entry.
PagedStatement list(const TripCondition& condition);
PagedStatement listInEntryOrder(const TripCondition& condition);
TripTotals totals(const TripCondition& condition);
qint64 count(const TripCondition& condition);

std::optional<TripRow> read(qint64 code, QSqlDatabase db = Db::adoc());

// Stores a new trip (code 0) or the changes of a stored one, with the queue
// work of the options, in one transaction. Refused (nothing written) for a
// departure date that is not a date, a return date or a time ("hh:mm") that
// is given and wrong, or a percent outside 0..100: the queue rows change only when
// the trip is stored. Code_User and Post_Time are stamped; the share is
// computed again from the fare and the percent.
TripSaveResult save(const TripRow& trip, const TripSaveOptions& options, QSqlDatabase db = Db::adoc());

// Deletes one trip.
void remove(qint64 code, QSqlDatabase db = Db::adoc());

// Marks a trip settled, with who and when; false when it was settled already
// (or is gone).
bool settle(qint64 code, QSqlDatabase db = Db::adoc());
// Settles every listed trip not settled yet, in one transaction; the number settled.
qint64 settleAll(const TripCondition& condition, QSqlDatabase db = Db::adoc());
// The listed trips not settled yet.
qint64 unsettled(const TripCondition& condition);
// Deletes every listed trip in one transaction; the number deleted.
qint64 removeAll(const TripCondition& condition, QSqlDatabase db = Db::adoc());

// The totals of the listed trips grouped by driver or by departure day.
struct TripSums
{
    QString key; // the driver's code and name, or the day
    qint64 trips = 0;
    TripTotals totals;
};
QList<TripSums> sumsByDriver(const TripCondition& condition);
QList<TripSums> sumsByDate(const TripCondition& condition);

// The car whose driver is this driver (the lowest car code when he has
// several); 0 when none.
qint64 carOfDriver(qint64 driver);

// Texts.
QString badPercentText(qint64 percent);
QString badDateText(const QString& date);
QString badTimeText(const QString& time);
QString badCodeText(const QString& text);

} // namespace TripStore

// The trip's times: the Persian date and "hh:mm" of the program's clock.
QString TripDateNow();
QString TripTimeNow();

} // namespace zz
