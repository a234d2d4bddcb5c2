/*
 * Keeps a Persian calendar date and a time of day in 16-bit fields and converts between them,
 * Gregorian QDateTime values and text. The two setters first clear the object, then fill it: an
 * unusable Gregorian date leaves it cleared, while a bad Persian text throws. The calendar
 * arithmetic is left to the jalali functions, and ToString() builds text by replacing pattern
 * letters one kind after another.
 */
#include "TFaDate.h"

#include "PersianDate.h"

#include <QLocale>
#include <QStringList>

namespace zz {

namespace {

// Names as the program has always written them (Arabic yeh and kaf).
const char16_t* const kMonthNames[] = {
    u"فروردين", u"ارديبهشت", u"خرداد", u"تير", u"مرداد", u"شهريور",
    u"مهر",     u"آبان",     u"آذر",   u"دي",  u"بهمن",  u"اسفند",
};

// Index 0 is Saturday, so GetDayOfWeek() less 1 picks the entry.
const char16_t* const kDayNames[] = {
    u"شنبه", u"يكشنبه", u"دو شنبه", u"سه شنبه", u"چهار شنبه", u"پنج شنبه", u"جمعه",
};

const char16_t* const kDaySmallNames[] = {
    u"شنبه", u"يك", u"دو", u"سه", u"چهار", u"پنج", u"جمعه",
};

// The width is a minimum: pad(5, 2) gives 05, while pad(123, 2) keeps all of 123.
QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Strict integer of a date part: optional blanks around an optional sign and
// decimal digits, fitting the 16-bit field.
quint16 partToInt(const QString& part)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok, 10);
    // An empty part fails toInt(), and 65536 would wrap to 0 in the field, so both throw.
    if (!ok || value < 0 || value > 0xFFFF)
        throw DateConvertError(part);
    return quint16(value);
}

} // namespace

TFaDate::TFaDate(const QDateTime& dateTime)
{
    setFromGregorian(dateTime);
}

TFaDate::TFaDate(const QString& persianText)
{
    setFromPersianText(persianText);
}

// The caller must pass values in range: they are narrowed to 16 bits and stored unchecked, so a
// month of 13 stays 13.
TFaDate::TFaDate(int year, int month, int day)
    : fFaYear(quint16(year)), fFaMonth(quint16(month)), fFaDay(quint16(day))
{
}

TFaDate TFaDate::CreateByGregorianDate(const QDateTime& dateTime)
{
    return TFaDate(dateTime);
}

TFaDate TFaDate::CreateByGregorianDate(int year, int month, int day)
{
    return TFaDate(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

TFaDate TFaDate::CreateByPersianDate(const QString& persianText)
{
    return TFaDate(persianText);
}

TFaDate TFaDate::CreateByPersianDate(int year, int month, int day)
{
    return TFaDate(year, month, day);
}

void TFaDate::setFromGregorian(const QDateTime& dateTime)
{
    *this = TFaDate();
    const QDate date = dateTime.date();
    // An impossible date, such as 30 February given to CreateByGregorianDate(), ends here with the
    // cleared object.
    if (!date.isValid())
        return;
    const jalali::Ymd p = jalali::fromGregorian(date);
    if (p.year < 0 || p.year > 0xFFFF)
        return;
    fFaYear = quint16(p.year);
    fFaMonth = quint16(p.month);
    fFaDay = quint16(p.day);
    const QTime time = dateTime.time();
    fFaHour = quint16(time.hour());
    fFaMinute = quint16(time.minute());
    fFaSecond = quint16(time.second());
    fFaMilliSecond = quint16(time.msec());
}

void TFaDate::setFromPersianText(const QString& persianText)
{
    *this = TFaDate();
    QStringList parts = persianText.split(QLatin1Char('/'));
    // One closing slash is allowed: 1402/05/17/ splits into four parts and loses the empty last
    // one, while 1402/05/ is left with two and throws. Parts after the third are ignored.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() < 3)
        throw DateFormatError();
    // All three are read before any is stored, so a bad part leaves the date at zero.
    const quint16 year = partToInt(parts.at(0));
    const quint16 month = partToInt(parts.at(1));
    const quint16 day = partToInt(parts.at(2));
    fFaYear = year;
    fFaMonth = month;
    fFaDay = day;
}

QString TFaDate::ToString() const
{
    return ToString(QStringLiteral("yyyy/mm/dd HH:nn"));
}

QString TFaDate::ToDateString() const
{
    return ToString(QStringLiteral("yyyy/mm/dd"));
}

QString TFaDate::ToTimeString() const
{
    return ToString(QStringLiteral("HH:nn"));
}

QString TFaDate::ToString(const QString& pattern) const
{
    const QString year = QString::number(fFaYear);
    const QString dayName = GetDayName();
    const QString monthName = GetMonthName();
    const auto ci = Qt::CaseInsensitive;
    const auto cs = Qt::CaseSensitive;

    QString s = pattern;
    // Longer tokens go before shorter ones, or yy would eat into yyyy. Inserted digits and Persian
    // names hold no pattern letters, so later steps leave them alone. There is no quoting: a
    // literal d or s in the pattern is replaced too.
    s.replace(QStringLiteral("yyyy"), year, ci);
    s.replace(QStringLiteral("yyy"), year, ci);
    // The third and fourth digits: 1402 gives 02, and a year of one or two digits gives nothing.
    s.replace(QStringLiteral("yy"), year.mid(2, 2), ci);
    s.replace(QStringLiteral("dddddd"), dayName, ci);
    s.replace(QStringLiteral("ddddd"), dayName, ci);
    s.replace(QStringLiteral("dddd"), dayName, ci);
    s.replace(QStringLiteral("ddd"), GetDaySmallName(), ci);
    s.replace(QStringLiteral("dd"), pad(fFaDay, 2), ci);
    s.replace(QStringLiteral("d"), QString::number(fFaDay), ci);
    s.replace(QStringLiteral("mmmm"), monthName, ci);
    s.replace(QStringLiteral("mmm"), monthName, ci);
    // For one or two letters case decides: mm is the month and MM the minute, while three or four
    // in either case have already become the month name. So yyyy/mm/dd HH:MM can give 1402/05/07
    // 09:30.
    s.replace(QStringLiteral("mm"), pad(fFaMonth, 2), cs);
    s.replace(QStringLiteral("m"), QString::number(fFaMonth), cs);
    s.replace(QStringLiteral("hh"), pad(fFaHour, 2), ci);
    s.replace(QStringLiteral("h"), QString::number(fFaHour), ci);
    s.replace(QStringLiteral("nn"), pad(fFaMinute, 2), ci);
    s.replace(QStringLiteral("n"), QString::number(fFaMinute), ci);
    s.replace(QStringLiteral("MM"), pad(fFaMinute, 2), cs);
    s.replace(QStringLiteral("M"), QString::number(fFaMinute), cs);
    s.replace(QStringLiteral("ss"), pad(fFaSecond, 2), ci);
    s.replace(QStringLiteral("s"), QString::number(fFaSecond), ci);
    s.replace(QStringLiteral("zzz"), pad(fFaMilliSecond, 3), ci);
    s.replace(QStringLiteral("z"), QString::number(fFaMilliSecond), ci);
    return s;
}

int TFaDate::GetDaysInMonth() const
{
    return jalali::daysInMonth(fFaYear, fFaMonth);
}

int TFaDate::GetDayOfYear() const
{
    // Day 10 of month 2 gives 31 + 10 = 41, as the first Persian month has 31 days.
    return jalali::daysBeforeMonth(fFaMonth) + fFaDay;
}

int TFaDate::GetDayOfWeek() const
{
    // Julian day 0 was a Monday; the Persian week starts on Saturday.
    const qint64 jd = jalali::toJulianDay(fFaYear, fFaMonth, fFaDay);
    // Adding 2 brings Saturday to 0: day 0, a Monday, gives 2 + 1 = 3, and day 5, a Saturday,
    // gives 0 + 1 = 1. The extra + 7 and % 7 keep negative day numbers within 1 to 7, since C++
    // leaves their remainder negative.
    return int(((jd + 2) % 7 + 7) % 7) + 1;
}

QString TFaDate::GetDayName() const
{
    return DayName(GetDayOfWeek());
}

QString TFaDate::GetDaySmallName() const
{
    return DaySmallName(GetDayOfWeek());
}

QString TFaDate::GetMonthName() const
{
    return MonthName(fFaMonth);
}

QDateTime TFaDate::ToGregorianDate() const
{
    return QDateTime(jalali::toGregorian(fFaYear, fFaMonth, fFaDay),
                     QTime(fFaHour, fFaMinute, fFaSecond, fFaMilliSecond));
}

QString TFaDate::GetGregorianDateString() const
{
    // The form follows the machine's locale, so the text differs between machines.
    return QLocale::system().toString(jalali::toGregorian(fFaYear, fFaMonth, fFaDay), QLocale::ShortFormat);
}

QString TFaDate::MonthName(int month)
{
    // A cleared date has month 0, which would index before the start of the table.
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(kMonthNames[month - 1]);
}

QString TFaDate::DayName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf16(kDayNames[dayOfWeek - 1]);
}

QString TFaDate::DaySmallName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf16(kDaySmallNames[dayOfWeek - 1]);
}

} // namespace zz
