#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zz {

// A statement with its bound values, one line per condition.
struct TableEventStatement
{
    QStringList lines;
    QVariantList values;

    QString sql() const { return lines.join(QLatin1Char('\n')); }
};

// The search panel of the activity-log viewer, as typed.
struct TableEventFilter
{
    QString operatorCode; // acting user's code_person
    int eventChoice = 0;  // 0 every event, else code_event (1 add, 2 delete, 3 edit)
    int tableChoice = 0;  // 0 every table, 1 persons, 2 claim documents and rows
    QString description2; // text contained in description2
    QString description;  // text contained in description
    QString personCode2;  // code_person_2
    QString dateTo;
    QString dateFrom;
};

// The columns of the viewer's grid, in order. name_person and name_person_2
// are the names of code_person and code_person_2 in the person register.
QStringList TableEventColumns();

// The viewer's opening statement: the last 1000 rows, newest first.
TableEventStatement LatestTableEvents();

// The viewer's search:
//  - an operator code or a person code 2 that is a whole number adds an
//    equality; an empty or non-numeric one adds nothing;
//  - an event choice above 0 selects that code_event; table choice 1 the
//    person rows, 2 the claim document and claim row rows;
//  - dates are trimmed; a single date, "from" or "to", selects that day only,
//    both select the days between them, ends included;
//  - a non-empty description filter selects the rows whose text contains it
//    (letters in any case; %, _ and \ are plain characters);
//  - ordered by sdate, then id descending.
// Every typed value is bound.
TableEventStatement SearchTableEvents(const TableEventFilter& filter);

// The viewer's captions.
inline const QString kLatestTableEventsCaption =
    QStringLiteral(" log_users_table_event    last 1000 Record  ");
QString TableEventsCaption(int rowCount);

} // namespace zz
