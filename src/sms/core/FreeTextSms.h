#pragma once

#include <QString>
#include <QStringList>

namespace zz {

// The free-text message of the send dialog: typed numbers and a typed text.
namespace FreeTextSms {

// The sms_msg column holds 500 characters; a longer message is refused, never cut.
inline constexpr int kMaxMessageLength = 500;

// The numbers of the number box, split at blanks, line breaks, "," "،" and ";",
// with Persian and Arabic-Indic digits read as digits and "-" or "." inside a
// number dropped. A number is a mobile number when it is 10 to 15 digits,
// optionally after one "+" ("09121234567", "+989121234567").
struct Numbers
{
    QStringList valid; // in the typed order, each once
    QStringList bad;   // as typed
};
Numbers split(const QString& typed);

// Queues one row per number in one transaction (all or none): sms_num the
// number, sms_msg the trimmed message, code_person and code_sms 0, inbox
// false, ins_time now, code_user_ins 0. Returns the number of rows queued.
int queue(const QStringList& numbers, const QString& message);

} // namespace FreeTextSms

} // namespace zz
