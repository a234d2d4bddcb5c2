/*
 * Checks Persian (Jalali) calendar conversion, formatting, parsing and clock texts against two
 * references: Qt's own Jalali calendar for whole ranges of years, and fixed expected values for
 * single cases. The range tests walk 1300 to 1500 day by day in both directions and stop at the
 * first mismatch. The table tests feed rows from a "_data" slot to the slot of the same name,
 * often putting one date through TFaDate, Tmastdata and PersianDate so that the three must agree.
 * Tests that fix the global Clock rely on cleanup() to release it before the next one runs.
 */
#include "TestRegistry.h"

#include <Clock.h>
#include <ClockTexts.h>
#include <Mastdata.h>
#include <PersianDate.h>
#include <TFaDate.h>

#include <QCalendar>
#include <QLocale>
#include <QTest>

using namespace zz;

namespace {

// "YYYY/MM/DD" built by hand, independent of the code under test.
QString dateText(int y, int m, int d)
{
    // The year is not padded, so the text has ten characters only for years of four digits. Month
    // and day are split into tens and units, which holds for 0 to 99: month 7 gives '0' and '7'.
    // That also covers the day after a month's end, such as 32, which everyDayFromPersian() needs.
    QString s = QString::number(y);
    s += QLatin1Char('/');
    s += QLatin1Char(char('0' + m / 10));
    s += QLatin1Char(char('0' + m % 10));
    s += QLatin1Char('/');
    s += QLatin1Char(char('0' + d / 10));
    s += QLatin1Char(char('0' + d % 10));
    return s;
}

// Qt's day of week (Monday 1 .. Sunday 7) in the Persian week (Saturday 1 .. Friday 7).
int persianWeekDay(const QDate& date)
{
    // Indexed by Qt's number: Monday, 1, gives 3; Saturday, 6, gives 1; Sunday, 7, gives 2. Slot 0
    // is there because QDate::dayOfWeek() returns 0 for an invalid date.
    static const int map[8] = {0, 3, 4, 5, 6, 7, 1, 2};
    return map[date.dayOfWeek()];
}

const QCalendar& jalaliCalendar()
{
    // Built once on first use and shared, since the range tests ask it about tens of thousands of
    // days.
    static const QCalendar cal(QCalendar::System::Jalali);
    return cal;
}

} // namespace

// Qt Test runs the private slots as tests and finds the rows of a table test by name, so a slot
// and its "_data" partner must be renamed together. QFETCH likewise finds a column by the name and
// type given in addColumn.
class TestPersianCalendar : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each row of a table test, also when a
    // check failed and returned early. Without it a time set by todayFollowsTheClock() or
    // clockTexts() would stay in force for later tests.
    void cleanup() { Clock::reset(); }

    // Every day of 1300/01/01 .. 1500/12/29, Gregorian to Persian, against Qt's Jalali calendar.
    void everyDayFromGregorian()
    {
        const QCalendar& cal = jalaliCalendar();
        const QDate first = cal.dateFromParts(1300, 1, 1);
        const QDate last = cal.dateFromParts(1500, 12, 29);
        QVERIFY(first.isValid() && last.isValid());
        // UTC has no daylight saving changes, so noon exists on each day of the range and lies far
        // from both day borders.
        const QTime noon(12, 0);
        QString previousText;
        int days = 0;
        for (QDate d = first; d <= last; d = d.addDays(1), ++days) {
            const QCalendar::YearMonthDay p = cal.partsFromDate(d);
            const QString expected = dateText(p.year, p.month, p.day);

            // The three fields are compared as numbers first, so a wrong conversion is reported
            // apart from a wrong text form. QFAIL returns from the test, which limits the output
            // to the first bad day.
            const TFaDate fa(QDateTime(d, noon, Qt::UTC));
            if (fa.FaYear() != p.year || fa.FaMonth() != p.month || fa.FaDay() != p.day)
                QFAIL(qPrintable(QStringLiteral("TFaDate of %1 gives %2/%3/%4, expected %5")
                                     .arg(d.toString(Qt::ISODate))
                                     .arg(fa.FaYear())
                                     .arg(fa.FaMonth())
                                     .arg(fa.FaDay())
                                     .arg(expected)));
            const QString sdate = Tmastdata::sdate(d);
            if (sdate != expected)
                QFAIL(qPrintable(QStringLiteral("sdate of %1 gives %2, expected %3")
                                     .arg(d.toString(Qt::ISODate), sdate, expected)));
            // The expected value comes from the Gregorian date, not from the Persian one, so it
            // does not depend on the conversion being tested.
            if (fa.GetDayOfWeek() != persianWeekDay(d))
                QFAIL(qPrintable(QStringLiteral("day of week of %1 is %2, expected %3")
                                     .arg(expected)
                                     .arg(fa.GetDayOfWeek())
                                     .arg(persianWeekDay(d))));
            if (PersianDate::fromGregorian(d).toText() != expected)
                QFAIL(qPrintable(QStringLiteral("PersianDate of %1 differs").arg(expected)));
            // Dates are stored as text and compared as text: text order must be date order.
            if (!(previousText < expected))
                QFAIL(qPrintable(QStringLiteral("%1 does not sort after %2").arg(expected, previousText)));
            // Starts out empty, and an empty text sorts before any date, so the first day passes.
            // The comparison is strict: two days in a row with the same text fail too.
            previousText = expected;
        }
        // Guards against a loop that ended early and so proved little. 201 years of at least 365
        // days make 73365, less at most the one day left out at the end of 1500.
        QVERIFY(days > 73000);
    }

    // Every day of 1300/01/01 .. 1500/12/29, Persian to Gregorian, month lengths,
    // day of year and validity of the text form.
    void everyDayFromPersian()
    {
        const QCalendar& cal = jalaliCalendar();
        for (int y = 1300; y <= 1500; ++y) {
            // Counted up over the months and set back only with a new year, so it is an
            // independent day of year. For 1400/07/06 it is 6 * 31 + 6 = 192.
            int dayOfYear = 0;
            for (int m = 1; m <= 12; ++m) {
                const int length = cal.daysInMonth(m, y);
                // The last year stops at the 29th whatever its length, to end on the same day as
                // everyDayFromGregorian(). The month length itself is still checked against the
                // full value.
                const int lastDay = (y == 1500 && m == 12) ? 29 : length;
                for (int d = 1; d <= lastDay; ++d) {
                    ++dayOfYear;
                    const TFaDate fa(y, m, d);
                    const QDate expected = cal.dateFromParts(y, m, d);
                    // Only the date part is compared here; the time of day a Persian date turns
                    // into is checked in knownDates().
                    const QDate got = fa.ToGregorianDate().date();
                    if (got != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 goes to %2, expected %3")
                                             .arg(dateText(y, m, d), got.toString(Qt::ISODate),
                                                  expected.toString(Qt::ISODate))));
                    if (fa.GetDaysInMonth() != length)
                        QFAIL(qPrintable(QStringLiteral("%1: %2 days in the month, expected %3")
                                             .arg(dateText(y, m, d))
                                             .arg(fa.GetDaysInMonth())
                                             .arg(length)));
                    if (fa.GetDayOfYear() != dayOfYear)
                        QFAIL(qPrintable(QStringLiteral("%1: day of year %2, expected %3")
                                             .arg(dateText(y, m, d))
                                             .arg(fa.GetDayOfYear())
                                             .arg(dayOfYear)));
                    if (!isValidPersianDate(dateText(y, m, d)))
                        QFAIL(qPrintable(QStringLiteral("%1 is not accepted").arg(dateText(y, m, d))));
                }
                // The first day past the end must be refused: day 32 in a month of 31 days, day 30
                // in Esfand of a common year. Together with the loop above this pins the upper
                // limit of each month from both sides.
                if (isValidPersianDate(dateText(y, m, length + 1)))
                    QFAIL(qPrintable(QStringLiteral("%1 is accepted").arg(dateText(y, m, length + 1))));
            }
        }
    }

    void leapYears()
    {
        const QCalendar& cal = jalaliCalendar();
        for (int y = 1300; y <= 1500; ++y) {
            // Asked for directly, and then once more through the length of month 12, because the
            // leap day is the 30th of Esfand and the two answers must not drift apart.
            if (Tmastdata::ispleap(y) != cal.isLeapYear(y))
                QFAIL(qPrintable(QStringLiteral("ispleap(%1) is %2").arg(y).arg(Tmastdata::ispleap(y))));
            if (TFaDate(y, 12, 1).GetDaysInMonth() != (cal.isLeapYear(y) ? 30 : 29))
                QFAIL(qPrintable(QStringLiteral("Esfand %1 has the wrong length").arg(y)));
        }
        // The range holds century years of both kinds: 2000 is leap, while 1700, 1800, 1900 and
        // 2100 are not, so a plain test for division by four would fail.
        for (int y = 1582; y <= 2400; ++y) {
            if (Tmastdata::iseleap(y) != QDate::isLeapYear(y))
                QFAIL(qPrintable(QStringLiteral("iseleap(%1) is %2").arg(y).arg(Tmastdata::iseleap(y))));
        }
        // Around today: 1403 is leap, 1404 is not.
        QVERIFY(Tmastdata::ispleap(1399));
        QVERIFY(Tmastdata::ispleap(1403));
        QVERIFY(!Tmastdata::ispleap(1404));
        // The step from 1403 to 1408 is five years, not four, so a rule that takes each fourth
        // year would wrongly pick 1407.
        QVERIFY(Tmastdata::ispleap(1408));
    }

    void knownDates_data()
    {
        // Each row is used in both directions by knownDates(), so the Persian text must be a valid
        // date with leading zeros.
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("persian");
        QTest::newRow("new year 1400") << QDate(2021, 3, 21) << "1400/01/01";
        // This row and the one before it are neighbouring days across a year change, so an error
        // of one day in the length of 1399 shows up in one of them.
        QTest::newRow("last day of leap 1399") << QDate(2021, 3, 20) << "1399/12/30";
        QTest::newRow("first of January 2021") << QDate(2021, 1, 1) << "1399/10/12";
        QTest::newRow("autumn 1400") << QDate(2021, 9, 28) << "1400/07/06";
        QTest::newRow("Gregorian leap day") << QDate(2000, 2, 29) << "1378/12/10";
        QTest::newRow("new year 1403") << QDate(2024, 3, 20) << "1403/01/01";
        QTest::newRow("day before new year 1403") << QDate(2024, 3, 19) << "1402/12/29";
        QTest::newRow("Esfand 29 of leap 1403") << QDate(2025, 3, 19) << "1403/12/29";
        // Used to give 1403/12/29 as well (a 128-year leap rule placed the leap day in 1404).
        QTest::newRow("Esfand 30 of leap 1403") << QDate(2025, 3, 20) << "1403/12/30";
        QTest::newRow("new year 1404") << QDate(2025, 3, 21) << "1404/01/01";
        QTest::newRow("last day of common 1404") << QDate(2026, 3, 20) << "1404/12/29";
        // Used to give 1404/12/30.
        QTest::newRow("new year 1405") << QDate(2026, 3, 21) << "1405/01/01";
        // Used to give 1405/09/22 (one day behind from 21 March to the end of 2026).
        QTest::newRow("December 2026") << QDate(2026, 12, 14) << "1405/09/23";
        QTest::newRow("end of 2026") << QDate(2026, 12, 31) << "1405/10/10";
        QTest::newRow("first of the range") << QDate(1921, 3, 21) << "1300/01/01";
        // This is also the Persian date that nullDateTimeIsTheZeroDate() expects from sdate() for
        // a null date-time.
        QTest::newRow("zero date-time") << QDate(1899, 12, 30) << "1278/10/09";
    }

    void knownDates()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, persian);
        // A time other than midnight shows that the hour does not leak into the date texts.
        const QDateTime at(gregorian, QTime(9, 5));
        QCOMPARE(TFaDate(at).ToDateString(), persian);
        QCOMPARE(TFaDate::CreateByGregorianDate(gregorian.year(), gregorian.month(), gregorian.day())
                     .ToDateString(),
                 persian);
        QCOMPARE(Tmastdata::sdate(at), persian);
        // replace() changes the string it is called on, so it works on a copy; persian is still
        // needed unchanged below.
        QCOMPARE(Tmastdata::getpdate(QLatin1Char('-'), gregorian), QString(persian).replace('/', '-'));
        QCOMPARE(persianDateText(gregorian), persian);
        // Back to Gregorian, also from the text form.
        QCOMPARE(TFaDate(persian).ToGregorianDate(), QDateTime(gregorian, QTime(0, 0)));
        // fromText() gives an optional, read here without a check, so a row with a text it refuses
        // would be undefined behaviour and not a plain failure.
        QCOMPARE(PersianDate::fromText(persian)->toGregorian(), gregorian);
        // Both sides follow the locale of the machine, so the expected text is not fixed and must
        // not be replaced by a literal.
        QCOMPARE(TFaDate(persian).GetGregorianDateString(),
                 QLocale::system().toString(gregorian, QLocale::ShortFormat));
    }

    void nullDateTimeIsTheZeroDate()
    {
        // Null input has three different results, and all are pinned here: sdate() gives the zero
        // date as text, getpdate() gives an empty text, and TFaDate gives fields of 0.
        QCOMPARE(Tmastdata::sdate(QDateTime()), QStringLiteral("1278/10/09"));
        QCOMPARE(Tmastdata::getpdate(QLatin1Char('/'), QDate()), QString());
        // The braces matter: with round brackets the line would declare a function named zero
        // instead of an object.
        const TFaDate zero{QDateTime()};
        QCOMPARE(zero.FaYear(), 0);
        QCOMPARE(zero.FaMonth(), 0);
        QCOMPARE(zero.FaDay(), 0);
    }

    void timeOfDayIsKept()
    {
        // Seconds and milliseconds are not 0, so the checks below can tell fields that are kept
        // from fields that are only left out of the default text.
        const QDateTime at(QDate(2021, 3, 21), QTime(9, 5, 7, 250));
        const TFaDate fa(at);
        QCOMPARE(fa.ToString(), QStringLiteral("1400/01/01 09:05"));
        // The date takes the first ten characters, 4 + 1 + 2 + 1 + 2, so cutting there gives the
        // date alone.
        QCOMPARE(fa.ToString().left(10), QStringLiteral("1400/01/01"));
        QCOMPARE(fa.ToTimeString(), QStringLiteral("09:05"));
        QVERIFY(!fa.HasTimeData());
        QCOMPARE(fa.FaSecond(), 7);
        QCOMPARE(fa.FaMilliSecond(), 250);
        // The way back is exact to the millisecond, unlike the default text, which ends at the
        // minutes.
        QCOMPARE(fa.ToGregorianDate(), at);
        // Made from a Persian date: time fields 0.
        QCOMPARE(TFaDate(QStringLiteral("1400/01/01")).ToString(), QStringLiteral("1400/01/01 00:00"));
    }

    void dayOfWeek_data()
    {
        // The number counts from Saturday as 1. The names are written as character codes, so the
        // expected letters do not depend on the encoding of the source or on look-alike letters.
        QTest::addColumn<QString>("persian");
        QTest::addColumn<int>("dayOfWeek");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("smallName");
        QTest::newRow("Sunday") << "1400/01/01" << 2
                                << QString::fromUtf16(u"\u064a\u0643\u0634\u0646\u0628\u0647")
                                << QString::fromUtf16(u"\u064a\u0643");
        // For Friday and Saturday the short name equals the full one; for the other five days it
        // is only the first part of the name.
        QTest::newRow("Friday") << "1399/10/12" << 7 << QString::fromUtf16(u"\u062c\u0645\u0639\u0647")
                                << QString::fromUtf16(u"\u062c\u0645\u0639\u0647");
        QTest::newRow("Saturday") << "1405/01/01" << 1 << QString::fromUtf16(u"\u0634\u0646\u0628\u0647")
                                  << QString::fromUtf16(u"\u0634\u0646\u0628\u0647");
        QTest::newRow("Monday") << "1400/07/05" << 3
                                << QString::fromUtf16(u"\u062f\u0648 \u0634\u0646\u0628\u0647")
                                << QString::fromUtf16(u"\u062f\u0648");
        QTest::newRow("Tuesday") << "1400/07/06" << 4
                                 << QString::fromUtf16(u"\u0633\u0647 \u0634\u0646\u0628\u0647")
                                 << QString::fromUtf16(u"\u0633\u0647");
        QTest::newRow("Wednesday") << "1400/07/07" << 5
                                   << QString::fromUtf16(u"\u0686\u0647\u0627\u0631 \u0634\u0646\u0628\u0647")
                                   << QString::fromUtf16(u"\u0686\u0647\u0627\u0631");
        QTest::newRow("Thursday, Esfand 30 of 1403")
            << "1403/12/30" << 6 << QString::fromUtf16(u"\u067e\u0646\u062c \u0634\u0646\u0628\u0647")
            << QString::fromUtf16(u"\u067e\u0646\u062c");
    }

    void dayOfWeek()
    {
        QFETCH(QString, persian);
        QFETCH(int, dayOfWeek);
        QFETCH(QString, name);
        QFETCH(QString, smallName);
        const TFaDate fa(persian);
        // Number, full name and short name come from the same object, and PersianDate must count
        // the week the same way.
        QCOMPARE(fa.GetDayOfWeek(), dayOfWeek);
        QCOMPARE(fa.GetDayName(), name);
        QCOMPARE(fa.GetDaySmallName(), smallName);
        QCOMPARE(PersianDate::fromText(persian)->dayOfWeek(), dayOfWeek);
    }

    void monthNames_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        // Written with the Arabic yeh (U+064A), as stored in existing data and reports.
        const char16_t* names[12] = {
            u"\u0641\u0631\u0648\u0631\u062f\u064a\u0646",
            u"\u0627\u0631\u062f\u064a\u0628\u0647\u0634\u062a",
            u"\u062e\u0631\u062f\u0627\u062f",
            u"\u062a\u064a\u0631",
            u"\u0645\u0631\u062f\u0627\u062f",
            u"\u0634\u0647\u0631\u064a\u0648\u0631",
            u"\u0645\u0647\u0631",
            u"\u0622\u0628\u0627\u0646",
            u"\u0622\u0630\u0631",
            u"\u062f\u064a",
            u"\u0628\u0647\u0645\u0646",
            u"\u0627\u0633\u0641\u0646\u062f",
        };
        // Months count from 1 and the array from 0, hence m - 1. The month number goes into the
        // row name, so a failure says which month it was.
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("month %d", m) << m << QString::fromUtf16(names[m - 1]);
    }

    void monthNames()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        // The name is read through an object and through the static function, which must give the
        // same text.
        QCOMPARE(TFaDate(1400, month, 1).GetMonthName(), name);
        QCOMPARE(TFaDate::MonthName(month), name);
    }

    void namesUseArabicLetterForms()
    {
        // The Persian yeh (U+06CC) and keheh (U+06A9) would not match the stored texts.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(!TFaDate::MonthName(i).contains(QChar(0x06CC)));
        for (int i = 1; i <= 7; ++i) {
            for (const QString& n : {TFaDate::DayName(i), TFaDate::DaySmallName(i)}) {
                // Needed before the letter checks: an empty name contains no wrong letter and
                // would pass them.
                QVERIFY(!n.isEmpty());
                QVERIFY(!n.contains(QChar(0x06CC)) && !n.contains(QChar(0x06A9)));
            }
        }
        // Numbers just outside 1 to 12, and 8 for the days, give an empty text instead of reading
        // past a table or throwing.
        QVERIFY(TFaDate::MonthName(0).isEmpty());
        QVERIFY(TFaDate::MonthName(13).isEmpty());
        QVERIFY(TFaDate::DayName(8).isEmpty());
    }

    void pattern_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // 1400/07/06, a Tuesday in Mehr.
        const QDateTime a(QDate(2021, 9, 28), QTime(15, 1, 49, 123));
        // 1399/10/12, a Friday in Dey.
        const QDateTime b(QDate(2021, 1, 1), QTime(9, 5, 3, 7));
        // The names are spelled out here and not taken from TFaDate, so a wrong name cannot
        // confirm itself.
        const QString tuesday = QString::fromUtf16(u"\u0633\u0647 \u0634\u0646\u0628\u0647");
        const QString mehr = QString::fromUtf16(u"\u0645\u0647\u0631");
        QTest::newRow("default") << a << "yyyy/mm/dd HH:nn"
                                 << "1400/07/06 15:01";
        // Two letters give the last two digits of the year, padded: 1400 becomes "00". Three
        // letters already give the full year, as the next row shows.
        QTest::newRow("short year") << a << "yy"
                                    << "00";
        QTest::newRow("three y") << a << "yyy"
                                 << "1400";
        // A single letter gives the number without a leading zero, so the 6th of month 7 is "6/7".
        QTest::newRow("plain parts") << a << "d/m/yy"
                                     << "6/7/00";
        QTest::newRow("padded parts") << b << "dd/mm/yyyy"
                                      << "12/10/1399";
        QTest::newRow("names") << a << "dddd d mmmm yyyy" << tuesday + " 6 " + mehr + " 1400";
        // Five and six letters give the same full day name as four; only three give the short one.
        QTest::newRow("six d") << a << "dddddd" << tuesday;
        QTest::newRow("five d") << a << "ddddd" << tuesday;
        QTest::newRow("short day name") << a << "ddd" << QString::fromUtf16(u"\u0633\u0647");
        // Unlike the day names, the month has no short form: three letters give the same name as
        // four.
        QTest::newRow("mmm") << a << "mmm" << mehr;
        QTest::newRow("full time") << a << "hh:nn:ss.zzz"
                                   << "15:01:49.123";
        QTest::newRow("full time padded") << b << "hh:nn:ss.zzz"
                                          << "09:05:03.007";
        // Each part of b's time is below 10, so this row and the padded one before it differ in
        // each field.
        QTest::newRow("plain time") << b << "h:n:s.z"
                                    << "9:5:3.7";
        QTest::newRow("upper-case M is the minute") << b << "HH:MM"
                                                    << "09:05";
        QTest::newRow("upper-case single M") << b << "H.M"
                                             << "9.5";
        // Only the M changes meaning in capitals: Y and D still give year and day, but the middle
        // part is the minute, 05, and not the month, 10. A date pattern therefore needs a
        // lower-case "mm".
        QTest::newRow("upper-case date pattern") << b << "YYYY/MM/DD"
                                                 << "1399/05/12";
        QTest::newRow("literal text kept") << b << "/-/"
                                           << "/-/";
    }

    void pattern()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(TFaDate(at).ToString(pattern), expected);
    }

    void persianText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("plain") << "1400/07/06"
                               << "1400/07/06";
        // Reading is lenient about leading zeros, while the text written back always has them.
        // isValidPersianDate() is stricter and refuses one-digit parts.
        QTest::newRow("no leading zeros") << "1400/7/6"
                                          << "1400/07/06";
        QTest::newRow("final slash dropped") << "1400/01/01/"
                                             << "1400/01/01";
        QTest::newRow("extra parts ignored") << "1400/01/02/99"
                                             << "1400/01/02";
    }

    void persianText()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const TFaDate fa = TFaDate::CreateByPersianDate(text);
        QCOMPARE(fa.ToDateString(), date);
        // A date read from text has no time of its own and starts at midnight.
        QCOMPARE(fa.ToTimeString(), QStringLiteral("00:00"));
    }

    void badPersianText_data()
    {
        QTest::addColumn<QString>("text");
        // Separates the two kinds of error: true when the text does not split into three parts,
        // false when it does but a part is not a usable number.
        QTest::addColumn<bool>("formatError");
        QTest::addColumn<QString>("message");
        const QString format = QStringLiteral("Invalid persian date format!");
        QTest::newRow("two parts") << "1400/01" << true << format;
        // The final slash is dropped before the parts are counted, so this has two parts and not
        // three with an empty last one.
        QTest::newRow("two parts and a final slash") << "1400/01/" << true << format;
        QTest::newRow("empty") << "" << true << format;
        QTest::newRow("dashes") << "1400-01-01" << true << format;
        QTest::newRow("letters") << "1400/xx/01" << false << "'xx' is not a valid integer value";
        // An empty part in the middle does count, so the text passes the count and fails on the
        // number instead.
        QTest::newRow("empty middle part") << "1400//01" << false << "'' is not a valid integer value";
        // The year is converted first, so the message quotes its four blanks and not the two of
        // the month.
        QTest::newRow("blank mask") << "    /  /  " << false << "'    ' is not a valid integer value";
        // The split is at slashes only, so the time stays attached to the day and the whole of it
        // is quoted.
        QTest::newRow("date and time")
            << "1400/01/01 09:05" << false << "'01 09:05' is not a valid integer value";
        QTest::newRow("too large for the field")
            << "70000/01/01" << false << "'70000' is not a valid integer value";
    }

    void badPersianText()
    {
        QFETCH(QString, text);
        QFETCH(bool, formatError);
        QFETCH(QString, message);
        try {
            TFaDate fa(text);
            // Reached only if the constructor did not throw; the message shows what the bad text
            // was taken for.
            QFAIL(qPrintable("accepted as " + fa.ToDateString()));
        } catch (const DateFormatError& e) {
            QVERIFY(formatError);
            QCOMPARE(e.text(), message);
        } catch (const DateConvertError& e) {
            QVERIFY(!formatError);
            QCOMPARE(e.text(), message);
        }
        // Both are runtime errors that reach the default error box.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TFaDate::CreateByPersianDate(text));
    }

    void uncheckedNumbersAreHarmless()
    {
        // The constructor with three numbers does not check them, so month 13 and day 40 are
        // stored as given and each getter has to cope.
        const TFaDate fa(1400, 13, 40);
        QCOMPARE(fa.GetDaysInMonth(), 0);
        QCOMPARE(fa.GetMonthName(), QString());
        // All twelve months of the common year 1400 are counted, 186 + 150 + 29 = 365, and the day
        // is added on top: 405.
        QCOMPARE(fa.GetDayOfYear(), 365 + 40);
        QVERIFY(fa.GetDayOfWeek() >= 1 && fa.GetDayOfWeek() <= 7);
        QCOMPARE(fa.ToDateString(), QStringLiteral("1400/13/40"));
        QVERIFY(fa.ToGregorianDate().isValid());
    }

    void validPersianDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Esfand 30 of leap 1403") << "1403/12/30" << true;
        QTest::newRow("Esfand 30 of common 1404") << "1404/12/30" << false;
        QTest::newRow("Esfand 29 of common 1404") << "1404/12/29" << true;
        // The blank mask is what an edit field without input holds, and it counts as no date, like
        // the empty text.
        QTest::newRow("blank mask") << "    /  /  " << false;
        QTest::newRow("empty") << "" << false;
        // The first six months have 31 days and the next five have 30, so the 31st is valid in
        // month 6 and refused in month 7.
        QTest::newRow("31st of Shahrivar") << "1400/06/31" << true;
        QTest::newRow("31st of Mehr") << "1400/07/31" << false;
        QTest::newRow("month 13") << "1400/13/01" << false;
        QTest::newRow("month 0") << "1400/00/10" << false;
        QTest::newRow("day 0") << "1400/01/00" << false;
        QTest::newRow("one-digit month") << "1400/1/01" << false;
        QTest::newRow("dashes") << "1400-01-01" << false;
        QTest::newRow("leading blank") << " 1400/01/01" << false;
        QTest::newRow("year 0") << "0000/01/01" << false;
        // These characters are decimal digits to Unicode, so a general digit test would let them
        // through; stored dates use ASCII digits.
        QTest::newRow("Persian digits")
            << QString::fromUtf16(u"\u06f1\u06f4\u06f0\u06f0/\u06f0\u06f1/\u06f0\u06f1") << false;
    }

    void validPersianDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidPersianDate(text), valid);
        QCOMPARE(PersianDate::fromText(text).has_value(), valid);
        // The optional may be read only when it holds a value. A valid text must come back
        // unchanged, so there is exactly one text for a date.
        if (valid)
            QCOMPARE(PersianDate::fromText(text)->toText(), text);
    }

    void persianDateValue()
    {
        const PersianDate esfand30(1403, 12, 30);
        QVERIFY(esfand30.isValid());
        QVERIFY(esfand30.isLeapYear());
        QCOMPARE(esfand30.addDays(1).toText(), QStringLiteral("1404/01/01"));
        // Going back over the year end must land on the 30th, which exists only because 1403 is
        // leap.
        QCOMPARE(PersianDate(1404, 1, 1).addDays(-1), esfand30);
        QCOMPARE(PersianDate(1404, 12, 29).addDays(1).toText(), QStringLiteral("1405/01/01"));
        // Month and day are smaller on the right side, so this holds only if the year is compared
        // first.
        QVERIFY(PersianDate(1403, 12, 30) < PersianDate(1404, 1, 1));
        QVERIFY(!PersianDate(1404, 12, 30).isValid());
        // An invalid date is kept but gives an empty text, whereas TFaDate writes out the numbers
        // it was given, as in "1400/13/40".
        QCOMPARE(PersianDate(1404, 12, 30).toText(), QString());
        QVERIFY(!PersianDate().toGregorian().isValid());
    }

    void todayFollowsTheClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("today");
        // One second before midnight and midnight itself must give different days, here across a
        // year end.
        QTest::newRow("late on Esfand 30")
            << QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59)) << "1403/12/30";
        QTest::newRow("just after midnight") << QDateTime(QDate(2025, 3, 21), QTime(0, 0)) << "1404/01/01";
        QTest::newRow("December 2026") << QDateTime(QDate(2026, 12, 14), QTime(8, 0)) << "1405/09/23";
    }

    void todayFollowsTheClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, today);
        // Has to come before the calls below, which read the time from Clock; cleanup() sets it
        // back after each row.
        Clock::setFixed(now);
        QCOMPARE(persianToday(), today);
        QCOMPARE(PersianDate::today().toText(), today);
        QCOMPARE(Tmastdata::sdate(Clock::now()), today);
    }

    void clockTexts()
    {
        Clock::setFixed(QDateTime(QDate(2021, 9, 28), QTime(15, 1, 49, 123)));
        // The seconds are cut off, not rounded: 15:01:49 stays 15:01.
        QCOMPARE(currentTimeText(), QStringLiteral("15:01"));
        QCOMPARE(currentGregorianDateText(), QStringLiteral("2021/09/28"));
        // The parts are joined without padding or separators: 2021, 9, 28, 15, 1, 49, 123.
        QCOMPARE(currentTimeStamp(), QStringLiteral("202192815149123"));
        const QDateTime morning(QDate(2021, 3, 1), QTime(9, 5));
        // The clock is still fixed at 15:01, so 09:05 proves that a time passed in is used instead
        // of the clock.
        QCOMPARE(currentTimeText(morning), QStringLiteral("09:05"));
        QCOMPARE(currentGregorianDateText(morning), QStringLiteral("2021/03/01"));
        // No leading zeros: 1 November and 11 January give the same stamp.
        QCOMPARE(currentTimeStamp(QDateTime(QDate(2021, 11, 1), QTime(10, 0))),
                 currentTimeStamp(QDateTime(QDate(2021, 1, 11), QTime(10, 0))));
    }
};

// The generated moc file has to be included below because a class with Q_OBJECT is defined in a
// source file, and it must come after the class.
ZZ_REGISTER_TEST(TestPersianCalendar)
#include "TestPersianCalendar.moc"
