#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zz {

struct SessionState;

// The main window's one-off repairs over the person and claim tables. Each is
// set-based on the server; none writes the activity log.
namespace MaintenanceRepairs {

// The user for whom the dependant re-assignment was made; administrators may
// run it as well.
inline constexpr int kReassignUserCode = 37184;
bool mayReassignDependants(const SessionState& s);

// Called between batches with the work done and the whole; a false return
// stops the work (only where the caller's comment says it may).
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The rows changed (a row that holds its values already is not written).
struct ReassignCounts
{
    qint64 heads = 0;      // heads of household given fee 0 and support code -1
    qint64 dependants = 0; // members sharing their head's insurance number
    qint64 others = 0;     // the heads' other members
};

// Dependant re-assignment, in one transaction: every head (code_relation 0)
// gets fee 0 and support code -1; every other person whose up_national_id
// names a head with an insurance number becomes that head's dependant (fee
// 800000, support code = the head's code) when it shares the head's insurance
// number, otherwise a non-dependant (fee 1000000, support code 0): a member
// without an insurance number shares none. Heads without an insurance number,
// national id or code change nobody. Where several heads carry the same
// national id, the one with the smallest code decides. The head itself is
// never re-written as its own member. The work goes in batches of persons,
// with progress between them; the progress callback must not run an event
// loop (the transaction is open) and cannot stop the work.
ReassignCounts ReassignDependants(const Progress& progress = {});

// Registration-date repair of one claim document: the rows of document id
// (only when its code_type is 2) get the document's date as registration date.
struct DocumentRepair
{
    int documents = 0; // 0 or 1: documents of type 2 with that id
    qint64 rows = 0;   // claim rows given the date
};
DocumentRepair RepairDocumentRegDate(qint64 id);

// Fills the registration dates from the entry time stamps with the converter
// Tmastdata::sdate: person.RegDate, or sup_ins_itm.Itm_RegDate. Rows without
// an entry time are left alone. Each batch is a transaction of its own, so a
// stop (the progress callback returning false) keeps what was done. Returns the
// rows whose date changed. A batch holds about batchRows rows.
enum class RegDateTable
{
    Person,
    ClaimRows,
};
inline constexpr qint64 kBatchRows = 50000;
qint64 FillRegDates(RegDateTable table, const Progress& progress = {}, qint64 batchRows = kBatchRows);

// The statement the re-assignment's heads come from, as it was always shown.
QString headsStatementText();

} // namespace MaintenanceRepairs

} // namespace zz
