#pragma once

#include <PagedQueryModel.h>

#include <QString>

namespace zz {

// The rows of the attendance table as the attendance window writes them. The
// card reader's rows go through RecordAttendance (person module); the window
// adds, corrects and deletes rows by hand. Every row names a person, and one
// person has one row per date and minute (the table's unique key).
namespace AttendanceStore {

// The list: the newest rows first (code_person, name_person, sdate, stime,
// ins_time, edi_time, id), a page at a time.
PagedStatement list();

// The window's person search: names holding the text, or the code when the
// text is a whole number; texts shorter than two characters search nothing.
PagedStatement personSearch(const QString& typed);

struct Result
{
    bool ok = false;
    qint64 id = 0;
    QString message; // why it was refused
};

// Adds a row; refused without a person, with a date or time that is not
// one, or when the person already has a row at that minute.
Result add(qint64 codePerson, const QString& sdate, const QString& stime);
// Corrects a row (same checks).
Result update(qint64 id, qint64 codePerson, const QString& sdate, const QString& stime);
void remove(qint64 id);

QString noPersonText();
QString badDateText(const QString& date);
QString badTimeText(const QString& time);

} // namespace AttendanceStore

} // namespace zz
