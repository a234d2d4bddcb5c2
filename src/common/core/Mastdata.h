#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace zz {

// Date routines of the maintenance data module: the converter that fills
// registration dates and shows when a claim document was entered. It gives the
// same dates as TFaDate; it needs no set-up, so every routine is static.
class Tmastdata
{
public:
    // Gregorian leap year: divisible by 4, and not by 100 unless by 400.
    static bool iseleap(int year);
    // Persian leap year of the Solar Hijri calendar (the same years as
    // QCalendar's Jalali calendar: ... 1399, 1403, 1408, 1412 ...).
    static bool ispleap(int year);
    // The Persian date of a Gregorian date: year, separator, two-digit month,
    // separator, two-digit day. An invalid date gives an empty text.
    static QString getpdate(QChar separator, const QDate& date);
    // The Persian date text "YYYY/MM/DD" of a date-time's calendar date. A null
    // (invalid) date-time is read as the zero date-time, 1899-12-30.
    static QString sdate(const QDateTime& dateTime);
    static QString sdate(const QDate& date);

    // The zero date-time: the day a null date-time stands for.
    static QDate zeroDate() { return QDate(1899, 12, 30); }
};

} // namespace zz
