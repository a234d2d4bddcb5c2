/*
 * Converts between Persian and Gregorian dates by way of the Julian day, and parses and prints the
 * ten-character date text. The jalali functions do the arithmetic on plain numbers: a date becomes
 * a count of days from one fixed anchor, and the way back estimates the year and corrects it.
 * PersianDate wraps them and adds the validity check, returning a null date, an empty text or 0
 * where the input names no real day. The jalali functions themselves check little, so callers with
 * unchecked parts go through isValid() first.
 */
#include "PersianDate.h"

#include "Clock.h"
#include "TFaDate.h"

namespace zz {

namespace jalali {

namespace {

// The leap rule: year Y is leap when ((Y + 2346) * 683) mod 2820 < 683.
// Because 683 < 2820, the quotient floor((Y + 2346) * 683 / 2820) grows by one
// exactly at each leap year, so it counts the leap years in closed form.
constexpr qint64 kLeapStep = 683;
constexpr qint64 kCycleYears = 2820;
constexpr qint64 kYearShift = 2346;
constexpr qint64 kCycleDays = 365 * kCycleYears + kLeapStep; // 1,029,983

// 1400/01/01 is 2021-03-21.
constexpr int kAnchorYear = 1400;
// This pair must name the same day, as every conversion is measured from it; changing one alone
// shifts all dates.
constexpr qint64 kAnchorJulianDay = 2459295;

// Indexed by month - 1. The leap day ends month 12, so the first twelve entries hold in every
// year.
constexpr int kDaysBeforeMonth[13] = {0, 31, 62, 93, 124, 155, 186, 216, 246, 276, 306, 336, 365};

// C++ division rounds toward zero, but years far before the origin need rounding down: -1 / 2820
// is 0, while this gives -1.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Leap years among 1..year-1 relative to a fixed origin: differences are exact.
constexpr qint64 leapCount(qint64 year)
{
    // The quotient is 907 for 1403 and 908 for 1404, so 1403 has one leap day and 366 days.
    return floorDiv((year - 1 + kYearShift) * kLeapStep, kCycleYears);
}

// Days from a fixed origin to the first day of the year.
constexpr qint64 daysBeforeYear(qint64 year)
{
    return 365 * (year - 1) + leapCount(year);
}

} // namespace

bool isLeapYear(int year)
{
    // For 1403, 3749 * 683 leaves 7, which is below 683: leap. For 1404 the remainder is 690: not
    // leap.
    return floorMod((qint64(year) + kYearShift) * kLeapStep, kCycleYears) < kLeapStep;
}

int daysInYear(int year)
{
    return isLeapYear(year) ? 366 : 365;
}

int daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

int daysBeforeMonth(int month)
{
    if (month < 1)
        month = 1;
    if (month > 13)
        month = 13;
    return kDaysBeforeMonth[month - 1];
}

qint64 toJulianDay(int year, int month, int day)
{
    // Subtracting the anchor year's count cancels the arbitrary origin of daysBeforeYear(). Days
    // count from 1, hence the - 1: 1400/01/02 gives 2459296.
    return kAnchorJulianDay + (daysBeforeYear(year) - daysBeforeYear(kAnchorYear)) + daysBeforeMonth(month) +
           day - 1;
}

Ymd fromJulianDay(qint64 julianDay)
{
    const qint64 days = julianDay - kAnchorJulianDay + daysBeforeYear(kAnchorYear);
    // The average year length gives an estimate that can miss near a new year. The two loops then
    // settle it, so that daysBeforeYear(year) <= days < daysBeforeYear(year + 1).
    qint64 year = floorDiv(days * kCycleYears, kCycleDays) + 1;
    while (daysBeforeYear(year + 1) <= days)
        ++year;
    while (daysBeforeYear(year) > days)
        --year;
    const int dayOfYear = int(days - daysBeforeYear(year)); // 0-based
    Ymd r;
    r.year = int(year);
    // The first six months have 31 days, 186 together, and the later ones count in steps of 30.
    // Day 186 becomes 7/1, and day 365 of a leap year becomes 12/30.
    if (dayOfYear < 186) {
        r.month = dayOfYear / 31 + 1;
        r.day = dayOfYear % 31 + 1;
    } else {
        r.month = (dayOfYear - 186) / 30 + 7;
        r.day = (dayOfYear - 186) % 30 + 1;
    }
    return r;
}

Ymd fromGregorian(const QDate& date)
{
    if (!date.isValid())
        return {};
    return fromJulianDay(date.toJulianDay());
}

QDate toGregorian(int year, int month, int day)
{
    return QDate::fromJulianDay(toJulianDay(year, month, day));
}

} // namespace jalali

PersianDate PersianDate::fromGregorian(const QDate& date)
{
    if (!date.isValid())
        return {};
    const jalali::Ymd p = jalali::fromGregorian(date);
    return PersianDate(p.year, p.month, p.day);
}

std::optional<PersianDate> PersianDate::fromText(QStringView text)
{
    // The length is checked first, since the indexes used here and below rely on ten characters.
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return std::nullopt;
    // A character other than an ASCII digit makes the part -1, which isValid() then refuses, so no
    // separate error path is needed.
    auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const PersianDate d(number(0, 4), number(5, 2), number(8, 2));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

PersianDate PersianDate::today()
{
    return fromGregorian(Clock::today());
}

bool PersianDate::isValid() const
{
    return m_year >= 1 && m_year <= 9999 && m_month >= 1 && m_month <= 12 && m_day >= 1 &&
           m_day <= jalali::daysInMonth(m_year, m_month);
}

int PersianDate::dayOfWeek() const
{
    if (!isValid())
        return 0;
    // Qt counts Monday = 1 .. Sunday = 7; the Persian week starts on Saturday.
    return (toGregorian().dayOfWeek() + 1) % 7 + 1;
}

QDate PersianDate::toGregorian() const
{
    if (!isValid())
        return {};
    return jalali::toGregorian(m_year, m_month, m_day);
}

PersianDate PersianDate::addDays(qint64 days) const
{
    if (!isValid())
        return {};
    // Going through the Julian day carries over months and leap years. One day after 9999/12/29 is
    // 10000/01/01, which isValid() rejects.
    const jalali::Ymd p = jalali::fromJulianDay(jalali::toJulianDay(m_year, m_month, m_day) + days);
    return PersianDate(p.year, p.month, p.day);
}

QString PersianDate::toText() const
{
    if (!isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(m_year, 4, 10, QLatin1Char('0'))
        .arg(m_month, 2, 10, QLatin1Char('0'))
        .arg(m_day, 2, 10, QLatin1Char('0'));
}

bool isValidPersianDate(QStringView text)
{
    return PersianDate::fromText(text).has_value();
}

QString persianToday()
{
    return TFaDate(Clock::now()).ToString().left(10);
}

QString persianDateText(const QDate& date)
{
    return PersianDate::fromGregorian(date).toText();
}

} // namespace zz
