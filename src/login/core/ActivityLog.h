#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace zz {

// The activity log (`log_users_table_event`): who added, changed or deleted
// which record. Every module that records its additions, edits and deletions
// writes through WriteTableEvent with the codes below.
namespace TableEvent {

// code_table: which table was touched.
enum Table : int
{
    Person = 1,     // person
    SupInsHdr = 20, // sup_ins_hdr, a claim document
    SupInsItm = 21, // sup_ins_itm, a claim row
};

// code_event: what was done.
enum Event : int
{
    Add = 1,
    Delete = 2,
    Edit = 3,
};

// The description2 texts (a short category) the modules write.
inline const QString kPersonCategory = QStringLiteral("description2");
inline const QString kSupInsHdrAdded = QStringLiteral("اضافه عنوان سند");
inline const QString kSupInsHdrEdited = QStringLiteral(" ویرایش عنوان سند ");
inline const QString kSupInsHdrDeleted = QStringLiteral("حذف عنوان سند");
inline const QString kSupInsItmEdited = QStringLiteral("ویرایش قلم سند");
inline const QString kSupInsItmDeleted = QStringLiteral("حذف قلم سند");

// The fixed-form descriptions; userName is SessionState::UserName.
QString addPersonText(qint64 codePerson, const QString& namePerson, const QString& userName);
QString deletePersonText(qint64 codePerson, const QString& namePerson);
QString addSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName);
QString editSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName);
QString deleteSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName);
QString deleteSupInsItmText(qint64 idDocument, qint64 idRow, const QString& userName);

// A saved record is logged as an addition only when it has never been edited:
// its edi_code_person is not a whole number (null, empty or any other text).
bool countsAsNew(const QVariant& ediCodePerson);

} // namespace TableEvent

// What is shown when the log row was not written (the login log says the same).
inline const QString kWrongInsertLogText = QStringLiteral("wrong insert log_users_login table ");

// Appends one row to log_users_table_event: the acting user, TodayDate of the
// session at this moment, the clock's date-time to the second, the codes, the
// two texts exactly as given (quotes and all) and the person the action concerns
// (0 for none). The action itself has already happened: when no row is written
// the message above is shown and false returned; a database error is thrown.
bool WriteTableEvent(int userCode, TableEvent::Table table, TableEvent::Event event,
                     const QString& description, const QString& description2, qint64 codePerson2 = 0);

// ---- remembered search ranges -------------------------------------------------

inline const QString kWrongSearchParamText = QStringLiteral(" wrong insert into log_users_search_param ");

enum class SearchRangeSaved
{
    Inserted, // the user's first range
    Updated,  // the user's row now holds the new range
    Failed,   // nothing written; the message above was shown
};

// Keeps the user's last search date range (log_users_search_param, one row per
// user): the first call inserts the row, later calls update it. The dates are
// stored as given. Two workstations of the same user cannot make two rows.
SearchRangeSaved RememberSearchRange(int userCode, const QString& dateFrom, const QString& dateTo);

// The user's remembered range; false when the user has none.
bool ReadSearchRange(int userCode, QString* dateFrom, QString* dateTo);

// ---- SQL trace of debug mode ----------------------------------------------------

// The debug trace rule: when SessionState::SqlDebugMode is on, a traced
// statement is written to a new file AppFolder + "Debug/sql_text_log_" + hour +
// minute + second + millisecond + ".txt" (the folder is made when missing) and
// to a new sql_text_log row; with debug mode off nothing is written. The text
// is the statement followed by its bound values, one comment line each.
//
// A statement that could carry a secret is never traced (see SqlTraceAllowed):
// callers may pass any statement, the refusal is the trace's own rule.
// Returns the path of the file written, empty when nothing was traced.
QString WriteSqlTrace(const QString& sql, const QVariantList& values = {});

// True unless the statement or one of its values could carry a password or a
// password hash: a statement naming a password column or clause, a value that
// is a stored hash, or a value holding the session's database password.
bool SqlTraceAllowed(const QString& sql, const QVariantList& values = {});

// The traced text: the statement, then "-- 1: " + value and so on (text values
// in single quotes, line breaks shown as \n; null as NULL).
QString SqlTraceText(const QString& sql, const QVariantList& values = {});

// The trace file name of a moment, "sql_text_log_" + h + m + s + ms + ".txt".
QString SqlTraceFileName(const QDateTime& moment);

// Appends the sql_text_log row alone (no file, whatever the debug mode); a
// statement that SqlTraceAllowed refuses is dropped. True when a row was written.
bool AppendSqlTextLog(const QString& traceText);

} // namespace zz
