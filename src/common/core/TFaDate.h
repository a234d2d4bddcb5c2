#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace zz {

// Raised when a Persian date text has fewer than three "/"-separated parts.
class DateFormatError : public std::runtime_error
{
public:
    DateFormatError() : std::runtime_error("Invalid persian date format!") {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Raised when a part of a Persian date text is not an integer
// ("'x' is not a valid integer value").
class DateConvertError : public std::runtime_error
{
public:
    explicit DateConvertError(const QString& part)
        : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(part).toStdString())
    {
    }
    QString text() const { return QString::fromUtf8(what()); }
};

// A Persian (Solar Hijri) date with a time of day: converts from and to
// Gregorian, names months and week days and formats by pattern. Today's date of
// the program is TFaDate(Clock::now()).ToString().left(10).
class TFaDate
{
public:
    // Zero date (all fields 0).
    TFaDate() = default;
    // The Persian date of the date-time's calendar date, with its time of day.
    // An invalid date-time gives the zero date.
    explicit TFaDate(const QDateTime& dateTime);
    // Year, month and day separated by "/" (a final empty part is dropped);
    // time fields 0. Throws DateFormatError for fewer than three parts and
    // DateConvertError when one of the first three parts is not an integer.
    explicit TFaDate(const QString& persianText);
    // Not checked: out-of-range parts give meaningless (but harmless) results.
    TFaDate(int year, int month, int day);

    static TFaDate CreateByGregorianDate(const QDateTime& dateTime);
    static TFaDate CreateByGregorianDate(int year, int month, int day);
    static TFaDate CreateByPersianDate(const QString& persianText);
    static TFaDate CreateByPersianDate(int year, int month, int day);

    // "yyyy/mm/dd HH:nn", for example "1400/07/06 15:01".
    QString ToString() const;
    // "yyyy/mm/dd".
    QString ToDateString() const;
    // Pattern tokens, replaced in this order, each wherever it occurs (letter
    // case ignored unless noted): yyyy, yyy (year); yy (3rd and 4th characters of
    // the year); dddddd, ddddd, dddd (day name); ddd (short day name); dd (two-digit
    // day); d (day); mmmm, mmm (month name); mm, m (lower case only: month, two
    // digits / plain); hh, h (hour); nn, n (minute); MM, M (upper case only: minute);
    // ss, s (second); zzz, z (millisecond).
    QString ToString(const QString& pattern) const;
    // "HH:nn".
    QString ToTimeString() const;

    // Days in the held month (Esfand has 30 days in a leap year); 0 for a month
    // outside 1..12.
    int GetDaysInMonth() const;
    // Days before the held month plus the day.
    int GetDayOfYear() const;
    // 1 (Saturday) to 7 (Friday).
    int GetDayOfWeek() const;
    QString GetDayName() const;
    QString GetDaySmallName() const;
    QString GetMonthName() const;

    // The Gregorian date-time of the held date with the held time of day.
    QDateTime ToGregorianDate() const;
    // The Gregorian date in the system locale's short date format.
    QString GetGregorianDateString() const;

    bool HasTimeData() const { return fHasTimeData; }
    int FaYear() const { return fFaYear; }
    int FaMonth() const { return fFaMonth; }
    int FaDay() const { return fFaDay; }
    int FaHour() const { return fFaHour; }
    int FaMinute() const { return fFaMinute; }
    int FaSecond() const { return fFaSecond; }
    int FaMilliSecond() const { return fFaMilliSecond; }

    static QString MonthName(int month);        // 1..12, empty otherwise
    static QString DayName(int dayOfWeek);      // 1 (Saturday)..7, empty otherwise
    static QString DaySmallName(int dayOfWeek); // 1 (Saturday)..7, empty otherwise

private:
    void setFromGregorian(const QDateTime& dateTime);
    void setFromPersianText(const QString& persianText);

    bool fHasTimeData = false;
    quint16 fFaYear = 0;
    quint16 fFaMonth = 0;
    quint16 fFaDay = 0;
    quint16 fFaHour = 0;
    quint16 fFaMinute = 0;
    quint16 fFaSecond = 0;
    quint16 fFaMilliSecond = 0;
};

} // namespace zz
