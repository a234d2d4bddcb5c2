/*
 * Turns typed text into checked mobile numbers and queues one sms row for each; queue() does not
 * check the numbers or the message length, so callers run split() first and pass on its valid
 * list.
 */
#include "FreeTextSms.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <PersianInput.h>

#include <QRegularExpression>

namespace zz::FreeTextSms {

Numbers split(const QString& typed)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;\\x{060C}]+"));
    static const QRegularExpression mobile(QStringLiteral("^\\+?[0-9]{10,15}$"));
    Numbers numbers;
    for (const QString& part : typed.split(separators, Qt::SkipEmptyParts)) {
        // The check runs on the cleaned copy, so "0912-123.4567" becomes "09121234567" and is
        // valid, while a refused part is reported as it was typed.
        QString number = PersianInput::digits(part);
        number.remove(QLatin1Char('-'));
        number.remove(QLatin1Char('.'));
        if (!mobile.match(number).hasMatch())
            numbers.bad << part;
        else if (!numbers.valid.contains(number))
            numbers.valid << number;
    }
    return numbers;
}

int queue(const QStringList& numbers, const QString& message)
{
    const QString sql = QStringLiteral("INSERT INTO sms (sms_num, sms_msg, code_person, code_sms, inbox, "
                                       "ins_time, code_user_ins) VALUES (?, ?, 0, 0, 0, ?, 0)");
    const QString text = message.trimmed();
    const QDateTime now = Clock::now();
    int queued = 0;
    Transaction tx;
    for (const QString& number : numbers) {
        const QVariantList values{number, text, now};
        WriteSqlTrace(sql, values);
        queued += Db::exec(sql, values).numRowsAffected();
    }
    tx.commit();
    return queued;
}

} // namespace zz::FreeTextSms
