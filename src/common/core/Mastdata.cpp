/*
 * Turns Gregorian dates into Persian date texts; the conversion and the Persian leap years come
 * from the jalali functions.
 */
#include "Mastdata.h"

#include "PersianDate.h"

namespace zz {

bool Tmastdata::iseleap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool Tmastdata::ispleap(int year)
{
    return jalali::isLeapYear(year);
}

QString Tmastdata::getpdate(QChar separator, const QDate& date)
{
    if (!date.isValid())
        return {};
    const jalali::Ymd p = jalali::fromGregorian(date);
    return QString::number(p.year) + separator + QStringLiteral("%1").arg(p.month, 2, 10, QLatin1Char('0')) +
           separator + QStringLiteral("%1").arg(p.day, 2, 10, QLatin1Char('0'));
}

QString Tmastdata::sdate(const QDateTime& dateTime)
{
    return sdate(dateTime.date());
}

QString Tmastdata::sdate(const QDate& date)
{
    // An invalid date thus gives the text "1278/10/09", whereas getpdate would return an empty
    // one.
    return getpdate(QLatin1Char('/'), date.isValid() ? date : zeroDate());
}

} // namespace zz
