/*
 * Turns one attendance into a row of the sms table. The first attendance_config row decides
 * whether a message is wanted and of which kind, sms_title supplies the hours for that kind, and
 * the person table the mobile number. No transaction is opened here, so the caller's transaction
 * decides whether the row stays.
 */
#include "AttendanceSms.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <SessionState.h>
#include <WholeNumber.h>

#include <QSqlQuery>

namespace zz {

namespace {

std::optional<qint64> wholeNumber(const QString& text)
{
    return parseWholeNumber(text);
}

} // namespace

QString PersonMobile(const QString& codePerson)
{
    const auto code = wholeNumber(codePerson);
    if (!code)
        return {};
    // A NULL mobil comes back as an empty text.
    return Db::scalar(QStringLiteral("SELECT mobil FROM person WHERE code_person = ?"), {*code})
        .toString()
        .trimmed();
}

QString QueueAttendanceSms(const QString& codePerson, const QString& message)
{
    QSqlQuery config =
        Db::exec(QStringLiteral("SELECT code_sms, sms_parents FROM attendance_config ORDER BY id LIMIT 1"));
    // Switched off is answered before the code is parsed, so a bad code then also gives an empty
    // text.
    if (!config.next() || config.value(1).toInt() == 0)
        return {};
    const int codeSms = config.value(0).toInt();

    QString stime;
    QString etime;
    QSqlQuery title =
        Db::exec(QStringLiteral("SELECT stime, etime FROM sms_title WHERE code_sms = ?"), {codeSms});
    if (title.next()) {
        // Keeps hours and minutes: "08:30:00" becomes "08:30". Without a title row both stay null.
        stime = title.value(0).toString().left(5);
        etime = title.value(1).toString().left(5);
    }

    const auto code = wholeNumber(codePerson);
    if (!code)
        return QStringLiteral("No Added ");

    const SessionState& s = session();
    // The time is rebuilt below from hour, minute and second, which drops the milliseconds:
    // 10:15:30.482 is stored as 10:15:30.
    const QDateTime now = Clock::now();
    const QString sql = QStringLiteral("INSERT INTO sms (sms_num, sms_msg, sdate, edate, stime, etime, "
                                       "code_sms, code_person, code_user_ins, ins_time)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariantList values{
        PersonMobile(codePerson),
        message,
        s.TodayDate,
        s.TodayDate,
        stime,
        etime,
        codeSms,
        *code,
        s.UserCode,
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))};
    WriteSqlTrace(sql, values);
    QSqlQuery insert = Db::exec(sql, values);
    return insert.numRowsAffected() > 0 ? QStringLiteral("OK") : QStringLiteral("No Added ");
}

} // namespace zz
