/*
 * Composes messages for a person and stores them as rows of the sms table. QueueSmsRow reads the
 * composer's configuration, then the sending window of its message kind, then the person's number,
 * and passes the filled row to InsertSmsRow. Each of these steps can end the work early with its
 * own result text.
 */
#include "SmsQueue.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <SessionState.h>
#include <WholeNumber.h>

#include <QSqlQuery>

namespace zz {

namespace {

struct ComposerConfig
{
    const char* statement; // reads code_sms and the on/off flag of the first row
    bool withInsTime;
};

ComposerConfig configOf(SmsComposer composer)
{
    switch (composer) {
    case SmsComposer::Trip:
        return {"SELECT code_sms, sms_person FROM taxitel_config ORDER BY id LIMIT 1", false};
    case SmsComposer::Attendance:
        // Attendance leaves the switch for the return below, which also gives the function a
        // result for any other value.
        break;
    }
    return {"SELECT code_sms, sms_parents FROM attendance_config ORDER BY id LIMIT 1", true};
}

QDateTime nowToTheSecond()
{
    const QDateTime now = Clock::now();
    // Drops the milliseconds: 14:05:09.730 becomes 14:05:09.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

} // namespace

bool InsertSmsRow(const SmsRow& row)
{
    const QString sql = QStringLiteral("INSERT INTO sms (sms_num, sms_msg, sdate, edate, stime, etime, "
                                       "code_sms, code_person, code_user_ins, ins_time)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariantList values{row.number, row.message, row.sdate,      row.edate,       row.stime,
                              row.etime,  row.codeSms, row.codePerson, row.codeUserIns, row.insTime};
    WriteSqlTrace(sql, values);
    QSqlQuery insert = Db::exec(sql, values);
    return insert.numRowsAffected() > 0;
}

QString PersonMobile(const QString& codePerson)
{
    const auto code = parseWholeNumber(codePerson);
    if (!code)
        return {};
    return Db::scalar(QStringLiteral("SELECT mobil FROM person WHERE code_person = ?"), {*code})
        .toString()
        .trimmed();
}

QString QueueSmsRow(SmsComposer composer, const QString& codePerson, const QString& message)
{
    const ComposerConfig composerConfig = configOf(composer);
    QSqlQuery config = Db::exec(QString::fromLatin1(composerConfig.statement));
    // Checked before the person code, so a switched-off configuration gives an empty text even
    // when the code is bad.
    if (!config.next() || config.value(1).toInt() == 0)
        return {};

    SmsRow row;
    row.codeSms = config.value(0).toInt();
    QSqlQuery title =
        Db::exec(QStringLiteral("SELECT stime, etime FROM sms_title WHERE code_sms = ?"), {row.codeSms});
    if (title.next()) {
        // Keeps "hh:mm" of a longer time: "08:00:00" becomes "08:00".
        row.stime = title.value(0).toString().left(5);
        row.etime = title.value(1).toString().left(5);
    } else {
        // A kind without a title row gets no window, which the sender's query treats as no limit.
        row.stime = QString();
        row.etime = QString();
    }

    const auto code = parseWholeNumber(codePerson);
    if (!code)
        return kSmsNotAdded;

    const SessionState& s = session();
    row.number = PersonMobile(codePerson);
    if (row.number.isEmpty())
        return kSmsNoMobile;
    row.message = message;
    // Equal first and last days make the row due today only.
    row.sdate = s.TodayDate;
    row.edate = s.TodayDate;
    row.codePerson = *code;
    row.codeUserIns = s.UserCode;
    if (composerConfig.withInsTime)
        row.insTime = nowToTheSecond();
    return InsertSmsRow(row) ? kSmsQueued : kSmsNotAdded;
}

} // namespace zz
