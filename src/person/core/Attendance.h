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
// time (nothing is written), "Not OK" when the code is not a whole number. The
// row goes in by one statement under the unique key (person, date, minute),
// so two readers or a double scan at once add one row; the parents' message
// is queued in the same transaction, only for a row really added, when
// attendance_config says so (QueueAttendanceSms). The insert time is the
// program's clock. *showImage (when given) tells whether the person's picture
// is to be shown. This is the one routine behind the person list's card-reader
// mode and the attendance window.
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
