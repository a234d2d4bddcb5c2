/*
 * Builds and stores the program's traces of activity: one row per table event, one remembered
 * search range per user, and debug traces of SQL statements. The text builders in TableEvent
 * return strings alone; WriteTableEvent stores what it is given together with the session's date
 * and the clock's time. WriteSqlTrace is the entry to the trace part: it checks debug mode and the
 * secrecy rule, formats the statement, writes a file and then hands the same text to
 * AppendSqlTextLog. Both the file name and the row's time come from Clock::now(), read separately.
 */
#include "ActivityLog.h"

#include <AppPaths.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zz {

namespace {

// Date-time of the log rows: the clock's moment to the second, as text.
QString timeText(const QDateTime& moment)
{
    // The inserts below pass this text through CAST(? AS timestamp), so it has to stay in a form
    // the server reads as a timestamp.
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The leading space is the separator, so callers append the result directly after a number or
// name.
QString userText(const QString& userName)
{
    return QStringLiteral(" ") + userName;
}

} // namespace

// ---- activity log ---------------------------------------------------------------

namespace TableEvent {

// Code 12, name "Ali" and user "admin" give " Add Person 12 Ali admin", with a space in front that
// the document texts below do not have.
QString addPersonText(qint64 codePerson, const QString& namePerson, const QString& userName)
{
    return QStringLiteral(" Add Person ") + QString::number(codePerson) + QStringLiteral(" ") + namePerson +
           userText(userName);
}

// Takes no user name, unlike the other builders; the acting user is still in the row through
// WriteTableEvent's userCode.
QString deletePersonText(qint64 codePerson, const QString& namePerson)
{
    return QStringLiteral(" Delete Person ") + QString::number(codePerson) + QStringLiteral(" ") + namePerson;
}

QString addSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName)
{
    return QStringLiteral("Add Sup_Ins_hdr ") + QString::number(idDocument) + QStringLiteral(" ") +
           documentNumber + userText(userName);
}

QString editSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName)
{
    return QStringLiteral("Edit Sup_Ins_hdr ") + QString::number(idDocument) + QStringLiteral(" ") +
           documentNumber + userText(userName);
}

QString deleteSupInsHdrText(qint64 idDocument, const QString& documentNumber, const QString& userName)
{
    return QStringLiteral("Del Sup_Ins_hdr ") + QString::number(idDocument) + QStringLiteral(" ") +
           documentNumber + userText(userName);
}

// Names both keys, each after two spaces: document 7, row 31 and user "admin" give "Del
// Sup_Ins_itm  id_sup_ins_hdr=7  id_sup_ins_itm=31 admin".
QString deleteSupInsItmText(qint64 idDocument, qint64 idRow, const QString& userName)
{
    return QStringLiteral("Del Sup_Ins_itm  id_sup_ins_hdr=") + QString::number(idDocument) +
           QStringLiteral("  id_sup_ins_itm=") + QString::number(idRow) + userText(userName);
}

bool countsAsNew(const QVariant& ediCodePerson)
{
    // Null is answered first; an empty string reaches the same answer below because it does not
    // convert. "0" and " 15 " are whole numbers and so mean already edited, while "12.5" or "abc"
    // count as new.
    if (ediCodePerson.isNull())
        return true;
    bool whole = false;
    ediCodePerson.toString().trimmed().toLongLong(&whole);
    return !whole;
}

} // namespace TableEvent

bool WriteTableEvent(int userCode, TableEvent::Table table, TableEvent::Event event,
                     const QString& description, const QString& description2, qint64 codePerson2)
{
    // The day in sdate is the session's TodayDate, while stime carries the clock's own date and
    // time. Texts are bound as parameters, so quotes in a name need no escaping.
    const QSqlQuery q = Db::exec(
        QStringLiteral(
            "INSERT INTO log_users_table_event "
            "(code_person, sdate, stime, code_table, code_event, description, description2, code_person_2) "
            "VALUES (?, ?, CAST(? AS timestamp), ?, ?, ?, ?, ?)"),
        {userCode, session().TodayDate, timeText(Clock::now()), static_cast<int>(table),
         static_cast<int>(event), description, description2, codePerson2});
    // Qt reports -1 when the number of rows is not known, so testing for less than 1 treats that
    // like 0, as not written.
    if (q.numRowsAffected() < 1) {
        Prompt::error(kWrongInsertLogText);
        return false;
    }
    return true;
}

// ---- remembered search ranges -------------------------------------------------

SearchRangeSaved RememberSearchRange(int userCode, const QString& dateFrom, const QString& dateTo)
{
    // One statement, so that two workstations of the same user meet on the
    // row's key instead of both inserting. xmax is 0 on a row this statement
    // inserted and set on a row it updated.
    QSqlQuery q =
        Db::exec(QStringLiteral("INSERT INTO log_users_search_param (code_person, date_from, date_to) "
                                "VALUES (?, ?, ?) "
                                "ON CONFLICT (code_person) DO UPDATE "
                                "SET date_from = EXCLUDED.date_from, date_to = EXCLUDED.date_to "
                                "RETURNING (xmax = 0) AS inserted"),
                 {userCode, dateFrom, dateTo});
    // Insert and update both return one row here, so having no row to read means that nothing was
    // stored.
    if (!q.next()) {
        Prompt::error(kWrongSearchParamText);
        return SearchRangeSaved::Failed;
    }
    return q.value(0).toBool() ? SearchRangeSaved::Inserted : SearchRangeSaved::Updated;
}

// Either pointer may be null when the caller wants just one end of the range. Without a stored row
// both targets keep their old content, so callers must look at the result first.
bool ReadSearchRange(int userCode, QString* dateFrom, QString* dateTo)
{
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT date_from, date_to FROM log_users_search_param WHERE code_person = ?"),
        {userCode});
    if (!q.next())
        return false;
    if (dateFrom)
        *dateFrom = q.value(0).toString();
    if (dateTo)
        *dateTo = q.value(1).toString();
    return true;
}

// ---- SQL trace ------------------------------------------------------------------

bool SqlTraceAllowed(const QString& sql, const QVariantList& values)
{
    // Statements about passwords: the users' password column, a role's
    // PASSWORD clause, the gateway passwords, the hashing routines.
    static const QRegularExpression secretWords(
        QStringLiteral("pass_?(word|wd)|pwd|pwhash|argon2|scram|secret|crypt"),
        QRegularExpression::CaseInsensitiveOption);
    // An empty password has to switch the comparison below off: otherwise an empty bound value
    // would equal it and its statement would be refused. The words above match anywhere in a text
    // and in any letter case, so a column called "secretary" is refused as well.
    const QString dbPassword = session().SqlPassword;
    const auto carriesSecret = [&](const QString& text) {
        if (secretWords.match(text).hasMatch() ||
            text.contains(QLatin1String("$argon2"), Qt::CaseInsensitive))
            return true;
        // The database password of the connection file, as a whole value or
        // (when it is not too short to tell) inside a text.
        return !dbPassword.isEmpty() &&
               (text == dbPassword || (dbPassword.size() >= 4 && text.contains(dbPassword)));
    };
    if (carriesSecret(sql))
        return false;
    // Each value is tested on its own and before SqlTraceText quotes or escapes it, so a value
    // equal to the database password is recognised even when that is shorter than four characters.
    for (const QVariant& v : values)
        if (!v.isNull() && carriesSecret(v.toString()))
            return false;
    return true;
}

// Values O'Neil, 5 and null add the lines "-- 1: 'O''Neil'", "-- 2: 5" and "-- 3: NULL" after the
// statement. The placeholders in the statement stay as they are; the numbers tell which value
// belongs to which.
QString SqlTraceText(const QString& sql, const QVariantList& values)
{
    QString text = sql;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        QString shown;
        if (v.isNull()) {
            shown = QStringLiteral("NULL");
        } else {
            // The listed types are shown bare, a Bool as true or false. Other types, dates among
            // them, are shown as quoted text.
            const int type = v.typeId();
            const bool number = type == QMetaType::Int || type == QMetaType::LongLong ||
                                type == QMetaType::UInt || type == QMetaType::ULongLong ||
                                type == QMetaType::Double || type == QMetaType::Bool;
            shown = v.toString();
            // Backslashes must be doubled before the line breaks are replaced, or the backslash of
            // each new \r and \n would be doubled too. Escaping the breaks keeps a value on its
            // own "--" line; a real break would put the rest of it outside the comment.
            shown.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
            shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            if (!number)
                shown = QLatin1Char('\'') + shown.replace(QLatin1Char('\''), QLatin1String("''")) +
                        QLatin1Char('\'');
        }
        text += QStringLiteral("\n-- ") + QString::number(i + 1) + QStringLiteral(": ") + shown;
    }
    return text;
}

// The parts are not padded: 9:05:03.007 gives "sql_text_log_9537.txt". The date is not in the
// name, so the same time on another day repeats it, and WriteSqlTrace has to handle names already
// taken.
QString SqlTraceFileName(const QDateTime& moment)
{
    const QTime t = moment.time();
    return QStringLiteral("sql_text_log_") + QString::number(t.hour()) + QString::number(t.minute()) +
           QString::number(t.second()) + QString::number(t.msec()) + QStringLiteral(".txt");
}

bool AppendSqlTextLog(const QString& traceText)
{
    // Callers can come here directly, so the rule is applied to the finished text again, although
    // WriteSqlTrace has already tested the statement and its separate values.
    if (!SqlTraceAllowed(traceText))
        return false;
    const QSqlQuery q = Db::exec(QStringLiteral("INSERT INTO sql_text_log (sql_text, ins_time) "
                                                "VALUES (?, CAST(? AS timestamp))"),
                                 {traceText, timeText(Clock::now())});
    return q.numRowsAffected() > 0;
}

QString WriteSqlTrace(const QString& sql, const QVariantList& values)
{
    // Debug mode is tested first, so with it off no pattern is matched and no text is built.
    if (!session().SqlDebugMode || !SqlTraceAllowed(sql, values))
        return {};
    const QString text = SqlTraceText(sql, values);

    const QString folder = AppPaths::inAppFolder(QStringLiteral("Debug/"));
    AppPaths::ensureFolder(folder);
    // The name runs hour, minute, second and millisecond together, so two
    // moments can give the same name (10:1:23.4 and 10:12:3.4, or two traces
    // in one millisecond): a later trace then gets a number instead of
    // replacing the earlier file.
    const QString base = SqlTraceFileName(Clock::now());
    QString path = folder + base;
    // chopped(4) takes off ".txt" so that the number goes before the extension: after
    // "sql_text_log_9537.txt" come "sql_text_log_9537_2.txt", "sql_text_log_9537_3.txt" and so on.
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + base.chopped(4) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".txt");
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check above, so a file made
    // by another process in between is not overwritten.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        file.write(text.toUtf8());
        file.close();
    } else {
        path.clear(); // the row below still keeps the statement
    }
    AppendSqlTextLog(text);
    // The result speaks for the file alone. It is empty when the file could not be opened, even if
    // the row was added, and a failed row does not change it.
    return path;
}

} // namespace zz
