#include "Attendance.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <PersonSearchSql.h>
#include <SessionState.h>
#include <SmsQueue.h>
#include <WholeNumber.h>

#include <QSqlQuery>

namespace zz {

QString RecordAttendance(const QString& codePerson, const QString& date, const QString& time, bool* showImage)
{
    if (showImage)
        *showImage = false;
    const std::optional<qint64> typed = parseWholeNumber(codePerson);
    if (!typed)
        return kAttendanceNotOk;
    const qint64 code = *typed;

    {
        Transaction tx;
        // One workstation at a time checks and records a person's attendance,
        // so two quick searches cannot both add the same minute.
        Db::exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('attendance'), ?)"),
                 {static_cast<int>(code)});
        const QVariant duplicate = Db::scalar(
            QStringLiteral(
                "SELECT 1 FROM attendance WHERE sdate = ? AND stime = ? AND code_person = ? LIMIT 1"),
            {date, time, code});
        if (!duplicate.isNull())
            return kAttendanceDuplicate;

        const QString sql =
            QStringLiteral("INSERT INTO attendance (code_person, sdate, stime) VALUES (?, ?, ?)");
        const QVariantList values{code, date, time};
        WriteSqlTrace(sql, values);
        QSqlQuery insert = Db::exec(sql, values);
        if (insert.numRowsAffected() <= 0)
            return kAttendanceNotAdded;
        tx.commit();
    }

    QSqlQuery config = Db::exec(
        QStringLiteral("SELECT sms_parents, show_person_image FROM attendance_config ORDER BY id LIMIT 1"));
    if (config.next()) {
        if (config.value(0).toInt() != 0)
            QueueAttendanceSms(codePerson,
                               date + QStringLiteral(" ") + time + QStringLiteral(" ") + session().OrgTitle);
        if (showImage)
            *showImage = config.value(1).toInt() != 0;
    }
    return kAttendanceOk;
}

SearchAttendance RecordSearchAttendance(const QString& typed)
{
    SearchAttendance result;
    result.answer = kAttendanceNotOk;
    const PersonSearchSql::Statement search = PersonSearchSql::allFields(typed, 2);
    QSqlQuery q = Db::exec(search.sql, search.params);
    int found = 0;
    while (q.next()) {
        ++found;
        result.codePerson = q.value(QStringLiteral("code_person")).toLongLong();
        result.namePerson = q.value(QStringLiteral("name_person")).toString();
    }
    if (found != 1 || result.codePerson == 0) {
        result.codePerson = 0;
        result.namePerson.clear();
    } else {
        result.time = Clock::now().toString(QStringLiteral("HH:mm"));
        result.answer = RecordAttendance(QString::number(result.codePerson), session().TodayDate, result.time,
                                         &result.showImage);
    }
    if (result.answer == kAttendanceOk)
        result.label = QString::number(result.codePerson) + QStringLiteral("  ") + result.namePerson +
                       QStringLiteral("   ") + result.time + QStringLiteral("  Saved ");
    else
        result.label = result.answer + QStringLiteral(" Not saved !");
    return result;
}

} // namespace zz
