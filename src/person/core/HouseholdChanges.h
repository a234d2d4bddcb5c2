#pragma once

#include "PersonHousehold.h"

#include <QSqlRecord>
#include <QString>

namespace zz {

class TPerson_FDM;

// Changes that move a whole household at once: its workplace, its company, the
// head's national id, and its deactivation (one household, or every household
// of the work list Person_National_temp). A household is every person whose
// up_national_id is the head's national id, the head included.
//
// Each change asks its question, refuses what cannot be stored (with a message
// saying why), runs one statement with bound values and reports success. The
// windows empty their inputs when the question is declined and requery the
// person list on success (RequeryPersonListAt).
namespace HouseholdChanges {

// Questions and success messages.
inline const QString kAskChangeLocation = QStringLiteral(
    " با تغییر محل خدمت سرپرست ،محل خدمت تمامی افراد تحت پوشش وی تغییر خواهد کرد.آیا ااطمینان  "
    "دارید ؟؟؟");
inline const QString kLocationChanged = QStringLiteral("تغییر محل خدمت  با موفقیت پایان  یافت");
inline const QString kAskChangeNationalId = QStringLiteral(
    " با تغییر کد ملی سرپرست ،کدملی سرپرست تمامی افراد تحت پوشش وی تغییر خواهد کرد.آیا ااطمینان  "
    "دارید ؟؟؟");
inline const QString kNationalIdChanged = QStringLiteral("تغییر کد ملی سرپرست  با موفقیت پایان  یافت");
inline const QString kAskDeactivate = QStringLiteral(" DeAvtive Persons ? ");
inline const QString kDeactivated = QStringLiteral("وضعیت  سرپرست و افراد تحت پوشش وی غیر فعال گردید");

// Refusals.
inline const QString kNationalIdLength = QStringLiteral("تعداد ارقام کد ملی وارد شده درست نمی باشد");
inline const QString kEnterNationalId = QStringLiteral("کد ملی جدید را وارد نمایید");
inline const QString kPickLocation = QStringLiteral("محل خدمت جدید را انتخاب نمایید");
inline const QString kPickCompany = QStringLiteral("شرکت جدید را انتخاب نمایید");
inline const QString kPickReason = QStringLiteral("دلیل غیر فعال شدن را انتخاب نمایید");
inline const QString kBadDate = QStringLiteral("تاریخ را درست وارد نمایید");
using PersonHousehold::kNoHeadNumber;

// The length of a national id.
inline constexpr int kNationalIdChars = 10;

enum class Status
{
    Declined, // the question was answered No: nothing changed
    Refused,  // a check failed and its message was shown: nothing changed
    Done,     // the statement ran and the success message was shown
};

struct Result
{
    Status status = Status::Declined;
    int rows = 0; // persons changed (Done only)

    bool done() const { return status == Status::Done; }
};

// Moves the household of the head to the workplace (code_location) or the
// company (Code_Company) whose code was picked. A code that is not a whole
// number (nothing picked) or a blank head number is refused.
Result ChangeLocation(const QString& headNationalId, const QString& pickedCodeLocation);
Result ChangeCompany(const QString& headNationalId, const QString& pickedCodeCompany);

// Renumbers a head: every up_national_id equal to the old number and the
// head's own national_id take the new number, in one transaction. The new
// number (trimmed) must have 10 characters and be held by no person, neither
// as a national id nor as a household's number.
Result ChangeNationalId(const QString& oldNationalId, const QString& typedNewNationalId);

// What leaving the new-number box checks: an empty box passes, any other text
// must have 10 characters once trimmed. Shows kNationalIdLength when it fails.
bool CheckNationalIdLength(const QString& typed);

// Deactivates the household of `current` (a row of the person list, which
// must be a head): active 0, edate = the date text (its digits made ASCII),
// Code_ActiveType = the picked reason. The date must be a valid Persian date
// "YYYY/MM/DD" and the reason a picked code of inactivity (not 1).
Result DeactivateHousehold(const QSqlRecord& current, const QString& dateText, const QString& pickedReason);

// The same for every household whose head's number is listed in
// Person_National_temp with Active = 0 (blank numbers in the list are ignored).
Result DeactivateListed(const QString& dateText, const QString& pickedReason);

// Runs the person list's statement again and makes the person whose
// national_id is `nationalId` current. Returns its row, or -1 when the list
// does not hold it (or the data module is inserting or editing).
int RequeryPersonListAt(TPerson_FDM& dm, const QString& nationalId);

} // namespace HouseholdChanges

} // namespace zz
