#pragma once

#include <QString>

namespace zz {

// Queues a text message for the person (the parents' message of an attendance)
// as one row of the sms table, with the message kind of attendance_config and
// its sending window from sms_title. Returns "OK" when the row went in,
// "No Added " when it did not, and an empty text when attendance_config has
// messages switched off (or has no row). The message is stored as given.
QString QueueAttendanceSms(const QString& codePerson, const QString& message);

// The person's mobile number trimmed; empty when the person has none.
QString PersonMobile(const QString& codePerson);

} // namespace zz
