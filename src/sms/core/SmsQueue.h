#pragma once

#include <QString>
#include <QVariant>

namespace zz {

// The text-message queue. The program never sends a message itself: every
// message is a row of the sms table, delivered later by the sender program.

// Results of the composing routines.
inline const QString kSmsQueued = QStringLiteral("OK");
inline const QString kSmsNotAdded = QStringLiteral("No Added ");
// The person has no mobile number: no row is queued (a row without a number
// could never be delivered, and the caller must know the message was not sent).
inline const QString kSmsNoMobile = QStringLiteral("No Mobile ");

// One queue row as a writer fills it; values left null stay empty in the row.
struct SmsRow
{
    QString number;  // sms_num
    QString message; // sms_msg, stored exactly as given
    QVariant sdate;  // first and last sending day (Persian dates)
    QVariant edate;
    QVariant stime; // daily sending window "hh:mm"
    QVariant etime;
    int codeSms = 0;       // message kind (sms_title), 0 for free text
    qint64 codePerson = 0; // recipient, 0 when not tied to a person
    QVariant codeUserIns;  // who queued it
    QVariant insTime;      // when it was queued
};

// Inserts the row with bound values; true when a row went in.
bool InsertSmsRow(const SmsRow& row);

// The modules whose messages are composed from a configuration row: each
// names its configuration table and on/off flag.
enum class SmsComposer
{
    Trip,       // taxitel_config.sms_person
    Attendance, // attendance_config.sms_parents
};

// Queues a message for the person with the message kind of the composer's
// configuration row and that kind's sending window, for today. Returns "OK"
// when the row went in, "No Added " when it did not, "No Mobile " when the
// person has no mobile number (nothing queued), and an empty text when the
// configuration switches messages off (or has no row).
QString QueueSmsRow(SmsComposer composer, const QString& codePerson, const QString& message);

// The trip message to a customer (no queue time is written).
inline QString QueueTripSms(const QString& codePerson, const QString& message)
{
    return QueueSmsRow(SmsComposer::Trip, codePerson, message);
}

// The parents' message of an attendance (with the queue time).
inline QString QueueAttendanceSms(const QString& codePerson, const QString& message)
{
    return QueueSmsRow(SmsComposer::Attendance, codePerson, message);
}

// The person's mobile number trimmed; empty when the person has none.
QString PersonMobile(const QString& codePerson);

} // namespace zz
