/*
 * Builds the SQL for listing logged table events, without running it. A statement is a list of
 * text lines plus the values for its question marks. Each filter that is set adds its condition
 * and its values in the same step, which keeps the values in placeholder order; filters left empty
 * add nothing.
 */
#include "TableEventSearch.h"

namespace zz {

namespace {

// The rows of the log with the names of both persons.
const QString kSelect = QStringLiteral(
    "SELECT e.id, e.description2, e.code_person, p1.name_person, e.sdate, e.stime, e.code_event, "
    "e.code_table, e.description, e.code_person_2, p2.name_person AS name_person_2, e.price");
// Left joins keep an event whose person code has no person row; its name is then null.
const QString kFrom = QStringLiteral("FROM log_users_table_event e "
                                     "LEFT JOIN person p1 ON p1.code_person = e.code_person "
                                     "LEFT JOIN person p2 ON p2.code_person = e.code_person_2");

bool wholeNumber(const QString& text, qint64* value)
{
    // Empty or non-numeric text gives false, and the callers then leave that condition out.
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

// The pattern of "contains text" for ILIKE, the wildcards of the text taken literally.
QString containsPattern(QString text)
{
    // The backslash must be doubled first, or the escapes added for % and _ would be doubled too.
    // Typed 5%_a becomes %5\%\_a%.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

QStringList TableEventColumns()
{
    // Same names in the same order as the columns of kSelect; change both together.
    return {QStringLiteral("id"),
            QStringLiteral("description2"),
            QStringLiteral("code_person"),
            QStringLiteral("name_person"),
            QStringLiteral("sdate"),
            QStringLiteral("stime"),
            QStringLiteral("code_event"),
            QStringLiteral("code_table"),
            QStringLiteral("description"),
            QStringLiteral("code_person_2"),
            QStringLiteral("name_person_2"),
            QStringLiteral("price")};
}

TableEventStatement LatestTableEvents()
{
    return {{kSelect, kFrom, QStringLiteral("ORDER BY e.id DESC"), QStringLiteral("LIMIT 1000")}, {}};
}

TableEventStatement SearchTableEvents(const TableEventFilter& filter)
{
    TableEventStatement s;
    // The always-true condition lets every later filter start with AND, whichever of them are set.
    s.lines << kSelect << kFrom << QStringLiteral("WHERE 1 > 0");

    qint64 number = 0;
    if (wholeNumber(filter.operatorCode, &number)) {
        s.lines << QStringLiteral("AND e.code_person = ?");
        s.values << number;
    }
    if (filter.eventChoice > 0) {
        s.lines << QStringLiteral("AND e.code_event = ?");
        s.values << filter.eventChoice;
    }
    // Choice 2 covers two table codes, 20 and 21; any choice other than 1 or 2 leaves the table
    // unrestricted.
    if (filter.tableChoice == 1)
        s.lines << QStringLiteral("AND e.code_table = 1");
    else if (filter.tableChoice == 2)
        s.lines << QStringLiteral("AND (e.code_table = 20 OR e.code_table = 21)");
    if (wholeNumber(filter.personCode2, &number)) {
        s.lines << QStringLiteral("AND e.code_person_2 = ?");
        s.values << number;
    }

    const QString from = filter.dateFrom.trimmed();
    const QString to = filter.dateTo.trimmed();
    // One date alone, in either field, means exactly that date. Two dates form a range including
    // both ends; a start after the end finds no rows.
    if (!from.isEmpty() && to.isEmpty()) {
        s.lines << QStringLiteral("AND e.sdate = ?");
        s.values << from;
    } else if (from.isEmpty() && !to.isEmpty()) {
        s.lines << QStringLiteral("AND e.sdate = ?");
        s.values << to;
    } else if (!from.isEmpty() && !to.isEmpty()) {
        s.lines << QStringLiteral("AND e.sdate BETWEEN ? AND ?");
        s.values << from << to;
    }

    // The description texts are not trimmed, so a single blank is searched for as typed.
    if (!filter.description.isEmpty()) {
        s.lines << QStringLiteral("AND e.description ILIKE ? ESCAPE '\\'");
        s.values << containsPattern(filter.description);
    }
    if (!filter.description2.isEmpty()) {
        s.lines << QStringLiteral("AND e.description2 ILIKE ? ESCAPE '\\'");
        s.values << containsPattern(filter.description2);
    }
    // Oldest date first, but the highest id first within a date. No row limit applies here,
    // whereas LatestTableEvents stops at 1000.
    s.lines << QStringLiteral("ORDER BY e.sdate, e.id DESC");
    return s;
}

QString TableEventsCaption(int rowCount)
{
    return QStringLiteral(" log_users_table_event   ") + QString::number(rowCount) +
           QStringLiteral("  Record  ");
}

} // namespace zz
