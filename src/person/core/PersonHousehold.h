#pragma once

#include <QSqlRecord>
#include <QString>

namespace zz {

// The household commands of the person list that need no window of their own:
// activating and deleting a head together with every dependant.
namespace PersonHousehold {

inline const QString kNotHead = QStringLiteral("کاربر گرامی  شخص انتخابی  شما سرپرست نمی باشد");
inline const QString kNotHeadForDelete = QStringLiteral("شخص انتخابی سرپرست نیست");
inline const QString kAskActivate = QStringLiteral(" Avtive Persons ? ");
inline const QString kActivated = QStringLiteral("وضعیت  سرپرست و افراد تحت پوشش وی فعال گردید");
inline const QString kHasClaims =
    QStringLiteral(" به دلیل وجود اطلاعات در خدمات تکمیل درمان حذف امکان پذیر نمی باشد");
// A household command on a head without a number would reach every person
// who has no head number; it is refused with this.
inline const QString kNoHeadNumber = QStringLiteral("کد ملی سرپرست مشخص نمی باشد");
inline const QString kDeleted = QStringLiteral("حذف سرپرست به همراه افراد تحت پوشش با موفقیت  انجام پذیرفت");

// A head: a person whose relation is 0 (an empty record is nobody's head).
bool IsHead(const QSqlRecord& person);

// Activates the household of the head row (active 1, Code_ActiveType 1 for
// every person whose up_national_id is the head's). Needs ab_admin of
// person_access or an administrator, and Yes to the question. Returns the
// number of persons activated, or -1 when nothing was done.
int ActivateHousehold(const QSqlRecord& head);

// Deletes the head and every dependant, unless one of them has claim rows.
// Needs ab_del of person_access (being an administrator is not enough). Each
// deleted person gets an activity-log entry (the head two, as it always had).
// Returns the number of persons deleted, or -1 when nothing was done.
int DeleteHousehold(const QSqlRecord& head);

} // namespace PersonHousehold

} // namespace zz
