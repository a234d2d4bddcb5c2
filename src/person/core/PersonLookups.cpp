/*
 * Finds a person by national id or by code and returns the code or a short text for display. When
 * several rows share a national id, the one with the lowest code is taken.
 */
#include "PersonLookups.h"

#include <ActivityLog.h>
#include <Database.h>
#include <Prompt.h>
#include <WholeNumber.h>

#include <QSqlQuery>

namespace zz {

qint64 FindPersonCodeByNationalId(const QString& nationalId)
{
    const QVariant code = Db::scalar(
        QStringLiteral("SELECT code_person FROM person WHERE national_id = ? ORDER BY code_person LIMIT 1"),
        {nationalId});
    // 0 means that nobody was found, so it must not be used as a code.
    return code.isNull() ? 0 : code.toLongLong();
}

QString DescribePersonByNationalId(const QString& nationalId)
{
    const QString sql = QStringLiteral("SELECT code_person, name_person, national_id FROM person "
                                       "WHERE national_id = ? ORDER BY code_person LIMIT 1");
    WriteSqlTrace(sql, {nationalId});
    QSqlQuery q = Db::exec(sql, {nationalId});
    if (!q.next())
        return {};
    const QString br = QStringLiteral("\n\r");
    return QStringLiteral(" کد برنامه ") + br + q.value(0).toString() + br + br + q.value(1).toString() + br +
           br + QStringLiteral("کد ملی  ") + br + q.value(2).toString();
}

QString DescribePersonByCode(const QString& code)
{
    // Text that is not a whole number skips the query and ends in the same message as an unknown
    // code.
    const std::optional<qint64> typed = parseWholeNumber(code);
    if (typed) {
        const qint64 number = *typed;
        // LIMIT 2 is enough to tell one row from several. The location name comes from a subquery,
        // so a person without a matching location is still found, with that part empty.
        QSqlQuery q =
            Db::exec(QStringLiteral(
                         "SELECT code_person, name_person, national_id, code_location,"
                         " (SELECT name_location FROM service_location WHERE code_location = p.code_location)"
                         " AS name_location FROM person p WHERE code_person = ? LIMIT 2"),
                     {number});
        QString text;
        int count = 0;
        while (q.next()) {
            ++count;
            text = QStringLiteral(" کلید : ") + q.value(2).toString() + QStringLiteral("  :  ") +
                   q.value(1).toString() + QStringLiteral("  :   ") + q.value(4).toString();
        }
        if (count == 1)
            return text;
    }
    Prompt::info(QStringLiteral("Record Count person <> 1  ") + code);
    return {};
}

} // namespace zz
