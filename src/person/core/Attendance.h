#pragma once

#include <QString>

namespace zz {

// Results of RecordAttendance.
inline const QString kAttendanceOk = QStringLiteral("OK");
inline const QString kAttendanceNotOk = QStringLiteral("Not OK");
inline const QString kAttendanceDuplicate = QStringLiteral("Duplicate records");
inline const QString kAttendanceNotAdded = QStringLiteral("No Added ");

// Records that the person came in at the date and time ("hh:mm"). Returns
// "OK", "Duplicate records" when the person already has a row at that date and
// time (nothing is written), "No Added " when no row went in, "Not OK" when the
// code is not a whole number. After a new row, the parents' message is queued
// when attendance_config says so (QueueAttendanceSms); *showImage (when given)
// tells whether the person's picture is to be shown.
QString RecordAttendance(const QString& codePerson, const QString& date, const QString& time,
                         bool* showImage = nullptr);

// The attendance mode of the person list's search: searches all fields for
// the typed text and, when exactly one person with a code other than 0 is
// found, records that person at TodayDate and the clock's "hh:mm".
struct SearchAttendance
{
    QString answer; // RecordAttendance's answer; "Not OK" when not exactly one person was found
    qint64 codePerson = 0;
    QString namePerson;
    QString time;
    QString label; // what the list shows: code + "  " + name + "   " + time + "  Saved " or answer + " Not
                   // saved !"
    bool showImage = false;
};
SearchAttendance RecordSearchAttendance(const QString& typed);

} // namespace zz
