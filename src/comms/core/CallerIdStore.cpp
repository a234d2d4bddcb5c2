/*
 * Builds the SQL behind the caller-ID lists and runs the small reads and writes on callerid and
 * callerid_setting. The list functions touch no data: they return a PagedStatement with its text,
 * bound values and key column for a pager to run, while the settings, done flag and new-call
 * functions go straight through Db::exec. The call lists share one SELECT and differ only in row
 * source and condition. The full list checks typed text first and hands back either a statement or
 * an error for the user.
 */
#include "CallerIdStore.h"

#include <Database.h>
#include <ModuleTables.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <WholeNumber.h>

#include <QSqlQuery>

namespace zz::CallerIdStore {

namespace {

// %1 is the row source, either the table or a subquery, and is always aliased c. The LEFT JOIN
// keeps calls whose code_person matches no person; their name and address come out null.
const QString kCallColumns = QStringLiteral(
    "SELECT c.line, c.number, c.code_person, p.name_person, c.done, p.address1 AS Address_Person, "
    "c.ins_time, c.id FROM %1 c LEFT JOIN person p ON p.code_person = c.code_person");

// `where` is appended as it stands, so it must be empty or start with a space. `from` becomes part
// of the SQL text and must therefore never carry typed input; values belong in `params`.
PagedStatement calls(const QString& from, const QString& where, const QVariantList& params)
{
    PagedStatement s;
    s.sql = kCallColumns.arg(from) + where;
    s.params = params;
    s.keyColumns = {QStringLiteral("id")};
    s.descending = true;
    return s;
}

// Makes typed text match literally inside a LIKE pattern. Backslashes are doubled first; done
// last, that step would also double the ones put before % and _. "5%_" becomes "5\%\_".
QString likeEscaped(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return escaped;
}

} // namespace

std::optional<Settings> readSettings(int userCode)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ab_admin, on_enter_new_service, on_enter_search_person, "
                                          "on_new_call_select_person, show_address_tel FROM callerid_setting "
                                          "WHERE code_person = ?"),
                           {userCode});
    if (!q.next())
        return std::nullopt;
    // The values are read by position, so this order must follow the column order of the SELECT.
    Settings s;
    s.admin = ModuleTables::flagValue(q.value(0));
    s.enterNewService = ModuleTables::flagValue(q.value(1));
    s.enterSearchPerson = ModuleTables::flagValue(q.value(2));
    s.newCallSelectPerson = ModuleTables::flagValue(q.value(3));
    s.showAddress = ModuleTables::flagValue(q.value(4));
    return s;
}

const QStringList& flagColumns()
{
    static const QStringList columns{QStringLiteral("ab_admin"), QStringLiteral("On_Enter_New_Service"),
                                     QStringLiteral("On_Enter_Search_Person"),
                                     QStringLiteral("On_New_Call_Select_Person"),
                                     QStringLiteral("Show_Address_Tel")};
    return columns;
}

// A column name cannot be bound as a parameter, so the caller's text only selects an entry of
// flagColumns(), and that constant is what enters the SQL.
bool toggleFlag(int codePerson, const QString& column)
{
    for (const QString& known : flagColumns()) {
        if (known.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // COALESCE makes a null flag count as off: null or 0 becomes 1, and 1 becomes 0.
        QSqlQuery q = Db::exec(QStringLiteral("UPDATE callerid_setting SET %1 = 1 - COALESCE(%1, 0) "
                                              "WHERE code_person = ?")
                                   .arg(known),
                               {codePerson});
        return q.numRowsAffected() > 0;
    }
    return false;
}

PagedStatement callsSince(const QDateTime& from)
{
    return calls(QStringLiteral("callerid"), QStringLiteral(" WHERE c.ins_time >= ?"), {from});
}

PagedStatement newestCalls(int count)
{
    // The LIMIT sits inside the subquery, so it caps the set before the join and before paging:
    // however far the user scrolls, no more than `count` calls appear.
    return calls(QStringLiteral("(SELECT * FROM callerid ORDER BY id DESC LIMIT %1)").arg(count), QString(),
                 {});
}

PagedStatement callsOfDay(const QDate& day)
{
    // The upper bound is the next midnight, excluded, so a call in the last fraction of a second
    // still belongs to the day.
    return calls(QStringLiteral("callerid"), QStringLiteral(" WHERE c.ins_time >= ? AND c.ins_time < ?"),
                 {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))});
}

qint64 newestCallId()
{
    // max() over an empty table gives null, which COALESCE turns into 0.
    return Db::scalar(QStringLiteral("SELECT COALESCE(max(id), 0) FROM callerid")).toLongLong();
}

// Reports one call even when several have arrived: with lastSeen 10 and calls 11 to 13 stored, the
// result is 13, and 11 and 12 are passed over.
std::optional<NewCall> newestCallAfter(qint64 lastSeen)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT id, COALESCE(code_person, 0) FROM callerid WHERE id > ? "
                                          "ORDER BY id DESC LIMIT 1"),
                           {lastSeen});
    if (!q.next())
        return std::nullopt;
    return NewCall{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

void setDone(qint64 callId, bool done)
{
    Db::exec(QStringLiteral("UPDATE callerid SET done = ? WHERE id = ?"), {done ? 1 : 0, callId});
}

const QStringList& fullListTables()
{
    // The order matters: fullList() takes the first entry to be the view and picks its date column
    // by that.
    static const QStringList tables{QStringLiteral("v_Full_CallerID"), QStringLiteral("callerid")};
    return tables;
}

std::optional<QDate> gregorianOf(const QString& persianDate)
{
    const QStringList parts = PersianInput::digits(persianDate.trimmed()).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const int year = parts[0].toInt(&ok[0]);
    const int month = parts[1].toInt(&ok[1]);
    const int day = parts[2].toInt(&ok[2]);
    // The checks run left to right, so daysInMonth() is reached only with a month from 1 to 12.
    // "1405/13/1" stops at the month, and "1405//3" fails earlier because an empty part is not a
    // number.
    if (!ok[0] || !ok[1] || !ok[2] || year < 1 || month < 1 || month > 12 || day < 1 ||
        day > jalali::daysInMonth(year, month))
        return std::nullopt;
    const QDate date = jalali::toGregorian(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString normalisedPersianDate(const QString& persianDate)
{
    const std::optional<QDate> date = gregorianOf(persianDate);
    return date ? persianDateText(*date) : QString();
}

// The filters are checked in turn and the first bad one returns at once, leaving the statement
// without SQL. Each filter adds its condition and its values together, which keeps the
// placeholders and `params` in the same order.
FullListStatement fullList(const FullListFilter& filter)
{
    FullListStatement result;
    QString table;
    for (const QString& known : fullListTables())
        if (known.compare(filter.table.trimmed(), Qt::CaseInsensitive) == 0)
            table = known;
    if (table.isEmpty()) {
        result.error =
            QStringLiteral(
                "جدول «%1» در این فهرست نیست؛ فقط %2 خوانده می‌شوند.")
                .arg(filter.table.trimmed(), fullListTables().join(QStringLiteral("، ")));
        return result;
    }
    const bool view = table == fullListTables().first();
    QStringList where;
    QVariantList params;
    if (!filter.codePerson.trimmed().isEmpty()) {
        const auto code = parseWholeNumber(filter.codePerson);
        if (!code) {
            result.error = QStringLiteral("کد شخص «%1» عدد نیست.").arg(filter.codePerson.trimmed());
            return result;
        }
        where << QStringLiteral("code_person = ?");
        params << *code;
    }
    if (!filter.number.trimmed().isEmpty()) {
        where << QStringLiteral("number ILIKE ?");
        // The outer % signs are wildcards, while those the user typed are escaped: "12%" is bound
        // as "%12\%%".
        params << QStringLiteral("%") + likeEscaped(PersianInput::digits(filter.number.trimmed())) +
                      QStringLiteral("%");
    }
    // With only one of the two dates filled in, no date condition is added and no error is raised.
    if (!filter.fromDate.trimmed().isEmpty() && !filter.toDate.trimmed().isEmpty()) {
        const std::optional<QDate> from = gregorianOf(filter.fromDate);
        const std::optional<QDate> to = gregorianOf(filter.toDate);
        if (!from || !to) {
            result.error =
                QStringLiteral("تاریخ «%1» درست نیست.").arg(!from ? filter.fromDate : filter.toDate);
            return result;
        }
        // The call table has no Persian date: both read the half-open days by ins_time.
        where << (view ? QStringLiteral("codate >= ? AND codate < ?")
                       : QStringLiteral("ins_time >= ? AND ins_time < ?"));
        // Both typed days are included: the end moves one day on because the comparison excludes
        // it, so equal dates select one full day.
        params << *from << to->addDays(1);
    }
    result.statement.sql =
        QStringLiteral("SELECT * FROM ") + table +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    result.statement.params = params;
    result.statement.keyColumns = {QStringLiteral("id")};
    result.statement.descending = true;
    return result;
}

PagedStatement dailyStatistics()
{
    PagedStatement s;
    s.sql = QStringLiteral(
        "SELECT count(*) AS co_date, COPersianDate FROM v_Full_CallerID GROUP BY COPersianDate");
    // Grouping leaves one row per date, which makes the date a unique key for paging. It is in
    // lower case because PostgreSQL folds unquoted names.
    s.keyColumns = {QStringLiteral("copersiandate")};
    s.descending = true;
    return s;
}

} // namespace zz::CallerIdStore
