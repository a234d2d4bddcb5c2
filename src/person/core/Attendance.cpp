#include "Attendance.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <PersonSearchSql.h>
#include <SessionState.h>
#include <SmsQueue.h>
#include <WholeNumber.h>

#include <QSqlQuery>

#include <limits>

namespace zz {

QString RecordAttendance(const QString& codePerson, const QString& date, const QString& time, bool* showImage)
{
    if (showImage)
        *showImage = false;
    const std::optional<qint64> typed = parseWholeNumber(codePerson, 0, std::numeric_limits<qint32>::max());
    if (!typed)
        return kAttendanceNotOk;
    const qint64 code = *typed;
    const QDateTime now = Clock::now();
    const QDateTime stamp(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));

    bool image = false;
    {
        Transaction tx;
        // One statement: the unique key (person, date, minute) decides, so two
        // readers at the door or a double scan add one row between them.
        const QString sql = QStringLiteral("INSERT INTO attendance (code_person, sdate, stime, ins_time, "
                                           "ins_code_person) VALUES (?, ?, ?, ?, ?) "
                                           "ON CONFLICT (code_person, sdate, stime) DO NOTHING");
        const QVariantList values{code, date, time, stamp, session().UserCode};
        WriteSqlTrace(sql, values);
        QSqlQuery insert = Db::exec(sql, values);
        if (insert.numRowsAffected() <= 0)
            return kAttendanceDuplicate;

        // The parents' message goes in with the row, or not at all.
        QSqlQuery config = Db::exec(QStringLiteral(
            "SELECT sms_parents, show_person_image FROM attendance_config ORDER BY id LIMIT 1"));
        if (config.next()) {
            if (config.value(0).toInt() != 0)
                QueueAttendanceSms(QString::number(code), date + QStringLiteral(" ") + time +
                                                              QStringLiteral(" ") + session().OrgTitle);
            image = config.value(1).toInt() != 0;
        }
        tx.commit();
    }
    if (showImage)
        *showImage = image;
    return kAttendanceOk;
}

SearchAttendance RecordSearchAttendance(const QString& typed)
{
    SearchAttendance result;
    result.answer = kAttendanceNotOk;
    // Whether exactly one person holds the text: no order is needed, only up
    // to two matches. The trigram indexes find them; a scanned number's
    // trigrams are common in the number columns, so the planner is kept from
    // reading the whole register instead (seconds on a large one).
    const PersonSearchSql::Statement search = PersonSearchSql::allFields(typed);
    int found = 0;
    {
        Transaction tx;
        Db::exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person, name_person FROM person WHERE ") +
                                   search.condition + QStringLiteral(" LIMIT 2"),
                               search.conditionParams());
        while (q.next()) {
            ++found;
            result.codePerson = q.value(QStringLiteral("code_person")).toLongLong();
            result.namePerson = q.value(QStringLiteral("name_person")).toString();
        }
        tx.commit();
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
