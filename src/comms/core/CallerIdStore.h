#pragma once

#include <PagedQueryModel.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace zz {

// The calls that the recorder writes (callerid) and the users' settings of the
// caller-ID window (callerid_setting). Every statement is built from constants;
// typed values are bound.
namespace CallerIdStore {

// The user's settings row; a missing row (nullopt) counts as every flag off.
struct Settings
{
    bool admin = false;               // ab_admin: may see the Setting page
    bool enterNewService = false;     // On_Enter_New_Service
    bool enterSearchPerson = false;   // On_Enter_Search_Person
    bool newCallSelectPerson = false; // On_New_Call_Select_Person
    bool showAddress = false;         // Show_Address_Tel
};
std::optional<Settings> readSettings(int userCode);

// The yes/no columns of a settings row, as spelled in the schema.
const QStringList& flagColumns();
// Inverts one yes/no column of the user's row; false when the column is not
// one of flagColumns() (matched without regard to case) or there is no row.
bool toggleFlag(int codePerson, const QString& column);

// ---- the call list ---------------------------------------------------------------

// The columns of the call list, in grid order: line, number, code_person,
// name_person, done, Address_Person, ins_time, id. Newest first, a page at a time.
PagedStatement callsSince(const QDateTime& from); // the opening list (today) and Yesterday
PagedStatement newestCalls(int count);            // the hundred newest
PagedStatement callsOfDay(const QDate& day);      // Search: the half-open day [d, d+1)

// The newest call id (0 when there is none).
qint64 newestCallId();
// The newest call after `lastSeen`: its id and person (0 when none); nullopt when there is no newer call.
struct NewCall
{
    qint64 id = 0;
    qint64 codePerson = 0;
};
std::optional<NewCall> newestCallAfter(qint64 lastSeen);

void setDone(qint64 callId, bool done);

// ---- the full list and the statistics ------------------------------------------

// The tables the full-list page may read: the view of the full call record and
// the call table itself. Any other name is refused.
const QStringList& fullListTables();

struct FullListFilter
{
    QString table;      // one of fullListTables() (any letter case)
    QString codePerson; // whole number, Persian digits allowed; empty: any
    QString number;     // part of the number; empty: any
    QString fromDate;   // Persian dates "YYYY/MM/DD"; both or neither
    QString toDate;
};
// The statement, or an error text for the user (unknown table, a person code
// that is not a number, a date that is not a date).
struct FullListStatement
{
    PagedStatement statement;
    QString error;
};
FullListStatement fullList(const FullListFilter& filter);

// Calls per Persian day over the whole record (co_date, COPersianDate), newest day first.
PagedStatement dailyStatistics();

// A typed Persian date ("1405/9/3", Persian digits allowed) as a Gregorian
// date; nullopt when it is not a real day.
std::optional<QDate> gregorianOf(const QString& persianDate);
// The same text in the stored form "1405/09/03"; empty when it is not a real day.
QString normalisedPersianDate(const QString& persianDate);

} // namespace CallerIdStore

} // namespace zz
