#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zz {

// Solar Hijri (Persian) calendar arithmetic shared by every converter of the
// program. Leap years follow the arithmetic 2820-year cycle that Qt's
// QCalendar(QCalendar::System::Jalali) uses, so dates agree with Qt's own
// Jalali calendar (date pickers, QLocale formatting) in every year.
namespace jalali {

struct Ymd
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Ymd&, const Ymd&) = default;
};

bool isLeapYear(int year);
int daysInYear(int year);
// Days of the month in the given year; 0 for a month outside 1..12.
int daysInMonth(int year, int month);
// Days before the month: 0, 31, 62, ... 336 for months 1..12, 365 for 13
// (the year total); months below 1 count as 1, above 13 as 13.
int daysBeforeMonth(int month);
// Julian day of a Persian date. Not validated: a day past the end of its month
// simply runs on into the next days.
qint64 toJulianDay(int year, int month, int day);
Ymd fromJulianDay(qint64 julianDay);

// Gregorian <-> Persian through the Julian day. An invalid QDate gives a zero Ymd.
Ymd fromGregorian(const QDate& date);
QDate toGregorian(int year, int month, int day);

} // namespace jalali

// A Persian date as the program stores it: text "YYYY/MM/DD" (ten characters,
// four-digit year, two-digit month and day), compared as text so that the text
// order is the date order. This value type parses, checks and produces that text.
class PersianDate
{
public:
    // A null date (0/0/0); isValid() is false.
    PersianDate() = default;
    // Not checked: isValid() tells whether the parts name a real day.
    PersianDate(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

    static PersianDate fromGregorian(const QDate& date);
    // Strict "YYYY/MM/DD" naming a real day (ASCII digits, year 1..9999);
    // anything else gives nullopt.
    static std::optional<PersianDate> fromText(QStringView text);
    // Today by the program's clock.
    static PersianDate today();

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }

    bool isValid() const;
    bool isLeapYear() const { return jalali::isLeapYear(m_year); }
    int daysInMonth() const { return jalali::daysInMonth(m_year, m_month); }
    // 1 (Saturday) to 7 (Friday); 0 for an invalid date.
    int dayOfWeek() const;
    // An invalid date gives an invalid QDate.
    QDate toGregorian() const;
    PersianDate addDays(qint64 days) const;

    // "YYYY/MM/DD" (year padded to four digits); empty for an invalid date.
    QString toText() const;

    friend auto operator<=>(const PersianDate&, const PersianDate&) = default;

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};

// True when the text is a complete "YYYY/MM/DD" naming a real Persian day:
// "1403/12/30" is valid (1403 is a leap year), "1404/12/30" and "    /  /  " are not.
bool isValidPersianDate(QStringView text);

// Today's date text "YYYY/MM/DD" by the program's clock: the first ten
// characters of TFaDate(now).ToString().
QString persianToday();

// The Persian date text "YYYY/MM/DD" of a Gregorian date; empty for an invalid date.
QString persianDateText(const QDate& date);

} // namespace zz
