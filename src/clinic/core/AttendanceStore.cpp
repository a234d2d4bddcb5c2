/*
 * Lists, searches and edits attendance rows, each a person with a Persian date and a time. The two
 * search functions only build statements for the paged model, while add and update write directly.
 * Both of these convert the typed digits, pass the values through the same checks and report a
 * refusal as a message in the Result. A person can have one row per date and time; the database
 * enforces this, and both writers turn its conflict into the same duplicate message.
 */
#include "AttendanceStore.h"

#include <Attendance.h>
#include <Clock.h>
#include <Database.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <PersonFirstPage.h>
#include <PersonSearchSql.h>
#include <SessionState.h>

#include <QRegularExpression>

namespace zz::AttendanceStore {

namespace {

QDateTime stampNow()
{
    const QDateTime now = Clock::now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// Takes a 24-hour time with two digits on each side: "07:30" and "23:59" pass, "7:30" and "24:00"
// do not. It knows ASCII digits only, so callers convert the digits first.
bool isTime(const QString& text)
{
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return hhmm.match(text).hasMatch();
}

// The checks shared by add and update; empty when the row may be written.
QString refusal(qint64 codePerson, const QString& sdate, const QString& stime)
{
    // The first failed check decides the message, so a row with both an unknown person and a bad
    // date reports the person. A code of 0 or less is refused without a query.
    if (codePerson <= 0 ||
        Db::scalar(QStringLiteral("SELECT 1 FROM person WHERE code_person = ?"), {codePerson}).isNull())
        return noPersonText();
    if (!isValidPersianDate(sdate))
        return badDateText(sdate);
    if (!isTime(stime))
        return badTimeText(stime);
    return {};
}

} // namespace

QString noPersonText()
{
    return QStringLiteral("شخص این ردیف را انتخاب کنید");
}

QString badDateText(const QString& date)
{
    return QStringLiteral("تاریخ «%1» درست نیست").arg(date);
}

QString badTimeText(const QString& time)
{
    return QStringLiteral("ساعت «%1» درست نیست").arg(time);
}

PagedStatement list()
{
    PagedStatement s;
    s.sql =
        QStringLiteral("SELECT a.code_person, p.name_person, a.sdate, a.stime, a.ins_time, a.edi_time, a.id "
                       "FROM attendance a LEFT JOIN person p ON p.code_person = a.code_person");
    s.keyColumns = {QStringLiteral("id")};
    s.descending = true;
    return s;
}

PagedStatement personSearch(const QString& typed)
{
    const QString t = typed.trimmed();
    PagedStatement s;
    QString where = QStringLiteral("false");
    // Shorter text keeps the condition "false" and finds nobody, so even a one-digit person code
    // brings no result.
    if (t.size() >= 2) {
        where = PersonSearchSql::kNameKey + QStringLiteral(" ILIKE ?");
        s.params << PersonSearchSql::namePattern(t);
        if (const auto code = PersonSearchSql::codeOf(t)) {
            where += QStringLiteral(" OR code_person = ?");
            // Parameters are bound by position, so the code must be added after the name pattern,
            // as in the condition.
            s.params << *code;
        }
    }
    s.sql = QStringLiteral("SELECT code_person, name_person FROM person WHERE ") + where;
    s.keyColumns = {QStringLiteral("name_person"), QStringLiteral("code_person")};
    // Read from the first person found (a first name stands late in the order).
    PersonSearchSql::Statement search;
    // The same condition and parameters as the statement itself, so that the first key belongs to
    // the persons it will list.
    search.condition = where;
    search.params = s.params;
    s.firstKey = PersonFirstPage::firstKey(search);
    return s;
}

Result add(qint64 codePerson, const QString& sdate, const QString& stime)
{
    Result r;
    const QString date = PersianInput::digits(sdate.trimmed());
    const QString time = PersianInput::digits(stime.trimmed());
    r.message = refusal(codePerson, date, time);
    if (!r.message.isEmpty())
        return r;
    const QVariant id = Db::scalar(
        QStringLiteral("INSERT INTO attendance (code_person, sdate, stime, ins_time, ins_code_person) VALUES "
                       "(?, ?, ?, ?, ?) ON CONFLICT (code_person, sdate, stime) DO NOTHING RETURNING id"),
        {codePerson, date, time, stampNow(), session().UserCode});
    // On a conflict the insert does nothing and returns no id, so a null here means the person
    // already has a row for that date and time.
    if (id.isNull()) {
        r.message = kAttendanceDuplicate;
        return r;
    }
    r.ok = true;
    r.id = id.toLongLong();
    return r;
}

Result update(qint64 id, qint64 codePerson, const QString& sdate, const QString& stime)
{
    Result r;
    // Set before the checks, so a refused update still tells the caller which row it was about.
    r.id = id;
    const QString date = PersianInput::digits(sdate.trimmed());
    const QString time = PersianInput::digits(stime.trimmed());
    r.message = refusal(codePerson, date, time);
    if (!r.message.isEmpty())
        return r;
    try {
        Db::exec(QStringLiteral("UPDATE attendance SET code_person = ?, sdate = ?, stime = ?, edi_time = ?, "
                                "edi_code_person = ? WHERE id = ?"),
                 {codePerson, date, time, stampNow(), session().UserCode, id});
    } catch (const DbError& e) {
        // Only the unique violation becomes a message; other database errors go on to the caller.
        // Saving a row with its own unchanged values does not conflict with itself.
        if (!e.isUniqueViolation())
            throw;
        r.message = kAttendanceDuplicate;
        return r;
    }
    r.ok = true;
    return r;
}

void remove(qint64 id)
{
    Db::exec(QStringLiteral("DELETE FROM attendance WHERE id = ?"), {id});
}

} // namespace zz::AttendanceStore
