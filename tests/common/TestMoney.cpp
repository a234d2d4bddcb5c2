/*
 * Checks Money, an amount held as a signed 64-bit count of ten-thousandths, from parsing and
 * printing through rounding and arithmetic to a round trip through PostgreSQL. In the table-driven
 * tests a _data method fills the rows and the method of the same name runs once per row, fetching
 * its columns by name. Amounts are mostly given in units, so 1.2345 is 12345 and no floating point
 * enters the expected values. Only the last test needs a database; the others work on values
 * alone.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <Money.h>

#include <QTest>

#include <cmath>
#include <limits>

using namespace zz;

namespace {
// The range is not symmetric: the largest amount is 922337203685477.5807 and the smallest
// -922337203685477.5808, so the smallest has no positive counterpart.
constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 kMinUnits = std::numeric_limits<qint64>::min();

// A local variable made by QFETCH(qint64, units) hides this helper, which is why the tests that
// fetch such a column call Money::fromUnits directly.
Money units(qint64 u)
{
    return Money::fromUnits(u);
}
} // namespace

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        auto ok = [](const char* name, const QString& text, qint64 u) {
            QTest::newRow(name) << text << true << u;
        };
        // The zero only fills the units column; parse() does not compare it for a rejected text.
        auto bad = [](const char* name, const QString& text) {
            QTest::newRow(name) << text << false << qint64(0);
        };

        ok("database numeric", "1234.5000", 12345000);
        // The integer part is zero here, so the sign has to be taken from the text and not from
        // the integer part.
        ok("smallest negative", "-0.0001", -1);
        ok("zero", "0", 0);
        ok("negative zero", "-0.0000", 0);
        ok("plain integer", "42", 420000);
        ok("plus sign", "+5", 50000);
        // Commas may be left out altogether, but once used they must split the integer part into
        // exact groups of three, with one to three digits in the first.
        ok("grouped", "1,234,567", 12345670000);
        ok("grouped with decimals", "-1,234,567.89", -12345678900);
        ok("blanks around", "  42.5 ", 425000);
        ok("no integer digits", ".5", 5000);
        ok("no decimal digits", "5.", 50000);
        ok("leading zeros", "0007.0100", 70100);
        // Digits past the fourth decimal are accepted only when they are zeros. 1.250000 gives
        // 12500 units, while 1.00001 is refused below instead of being rounded.
        ok("zeros past the fourth decimal", "1.250000", 12500);
        ok("one tenth", "0.1", 1000);
        ok("largest", "922337203685477.5807", kMaxUnits);
        // The magnitude of this value does not fit a positive qint64, so reading the digits as a
        // positive number and negating it afterwards would not reach it.
        ok("smallest", "-922337203685477.5808", kMinUnits);
        // Persian and Arabic-Indic digits are separate Unicode ranges, so each gets its own row:
        // the first reads as 123, the second as 45.5.
        ok("Persian digits", QString::fromUtf16(u"\u06f1\u06f2\u06f3"), 1230000);
        ok("Arabic-Indic digits", QString::fromUtf16(u"\u0664\u0665.\u0665"), 455000);

        bad("empty", "");
        bad("blank", "   ");
        bad("sign only", "-");
        bad("point only", ".");
        bad("letters", "abc");
        bad("trailing letter", "12a");
        bad("two points", "1.2.3");
        bad("exponent", "1e5");
        bad("not a number", "NaN");
        bad("blank after sign", "- 5");
        bad("inner blank", "1 234");
        bad("double sign", "--1");
        bad("hexadecimal", "0x10");
        bad("sign after point", "1.-5");
        bad("short group", "1,23");
        bad("long group", "12,3456");
        bad("long first group", "1234,567");
        bad("leading comma", ",123");
        bad("trailing comma", "123,");
        bad("double comma", "1,,234");
        bad("comma in decimals", "1.234,5");
        bad("fifth decimal", "1.00001");
        // One unit past either end is refused, neither clamped nor wrapped around.
        bad("one unit above the largest", "922337203685477.5808");
        bad("one unit below the smallest", "-922337203685477.5809");
        bad("far too large", "99999999999999999999");
        // A numeric(19,4) column can hold more than Money: this value would need
        // 9999999999999999999 units, above the qint64 maximum of 9223372036854775807.
        bad("numeric(19,4) maximum", "999999999999999.9999");
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<Money> m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        // A refused text gives an empty optional, so the units can be read only for valid rows.
        if (valid)
            QCOMPARE(m->units(), units);
    }

    // The plain form drops trailing zeros, and the point with them when nothing follows it; the
    // fixed form has four decimals throughout. 12345000 units give 1234.5 and 1234.5000.
    void text_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("zero") << qint64(0) << "0"
                              << "0.0000";
        QTest::newRow("one unit") << qint64(1) << "0.0001"
                                  << "0.0001";
        QTest::newRow("minus one unit") << qint64(-1) << "-0.0001"
                                        << "-0.0001";
        QTest::newRow("trailing zeros trimmed") << qint64(12345000) << "1234.5"
                                                << "1234.5000";
        QTest::newRow("whole") << qint64(10000) << "1"
                               << "1.0000";
        QTest::newRow("negative") << qint64(-12345678) << "-1234.5678"
                                  << "-1234.5678";
        QTest::newRow("largest") << kMaxUnits << "922337203685477.5807"
                                 << "922337203685477.5807";
        QTest::newRow("smallest") << kMinUnits << "-922337203685477.5808"
                                  << "-922337203685477.5808";
    }

    void text()
    {
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, fixed);
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toString(), plain);
        QCOMPARE(m.toFixedString(), fixed);
        // The variant carries the fixed text and not a number, so a bound value never passes
        // through a double.
        QCOMPARE(m.toVariant(), QVariant(fixed));
        // Both forms must parse back to the same amount, also at the two ends of the range.
        QCOMPARE(Money::parse(plain), std::optional<Money>(m));
        QCOMPARE(Money::parse(fixed), std::optional<Money>(m));
    }

    // In a pattern, 0 is a digit that is always printed and # one that is printed only when
    // needed. The digits after the point set the decimals to round to, and halves go to the even
    // neighbour.
    void format_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QString full = QStringLiteral("###,###,###,###,###,###,0");
        // This short pattern still prints 1,234,567 for larger amounts: its commas switch grouping
        // on, and the groups repeat every three digits beyond the pattern's length.
        const QString shorter = QStringLiteral("###,###,0");
        QTest::newRow("grouped") << qint64(12345670000) << full << "1,234,567";
        QTest::newRow("zero") << qint64(0) << full << "0";
        QTest::newRow("below a thousand") << qint64(9990000) << full << "999";
        QTest::newRow("exactly a thousand") << qint64(10000000) << shorter << "1,000";
        QTest::newRow("negative grouped") << qint64(-12345670000) << shorter << "-1,234,567";
        // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and 1.5
        // gives 2. One unit more, 2.5001, is no longer a half and gives 3.
        QTest::newRow("half rounds to even (down)") << qint64(25000) << shorter << "2";
        QTest::newRow("half rounds to even (up)") << qint64(35000) << shorter << "4";
        QTest::newRow("one half") << qint64(5000) << shorter << "0";
        QTest::newRow("one and a half") << qint64(15000) << shorter << "2";
        QTest::newRow("above half") << qint64(25001) << shorter << "3";
        QTest::newRow("negative half") << qint64(-25000) << shorter << "-2";
        // -0.4 rounds to zero, and the minus sign must go with it: the text is 0, not -0.
        QTest::newRow("negative rounding to zero") << qint64(-4000) << shorter << "0";
        // 999999.5 lies between the odd 999999 and the even 1000000, so it rounds up and gains a
        // digit and a comma. Grouping therefore has to follow rounding. 999998.5 in the next row
        // stays at 999,998.
        QTest::newRow("carry into a new group") << qint64(9999995000) << shorter << "1,000,000";
        QTest::newRow("even half below a group") << qint64(9999985000) << shorter << "999,998";
        // Rounded to a whole number, this amount would need 9223372036854780000 units, more than a
        // qint64 holds. format() still prints it, whereas roundedTo(0) throws MoneyOverflow for
        // the same amount.
        QTest::newRow("largest") << kMaxUnits << full << "922,337,203,685,478";
        QTest::newRow("smallest") << kMinUnits << full << "-922,337,203,685,478";
        QTest::newRow("two decimals") << qint64(12345678) << "#,##0.00"
                                      << "1,234.57";
        // 125 units are 0.0125, halfway between 0.01 and 0.02 when two decimals are kept, so the
        // even 0.01 wins. In the next row 0.0375 goes to 0.04 for the same reason.
        QTest::newRow("two decimals half even") << qint64(125) << "0.00"
                                                << "0.01";
        QTest::newRow("two decimals half even up") << qint64(375) << "0.00"
                                                   << "0.04";
        QTest::newRow("optional decimals absent") << qint64(50000) << "0.##"
                                                  << "5";
        QTest::newRow("optional decimals present") << qint64(55000) << "0.##"
                                                   << "5.5";
        QTest::newRow("more decimals than stored") << qint64(15000) << "0.000000"
                                                   << "1.500000";
        QTest::newRow("no grouping") << qint64(12345670000) << "0"
                                     << "1234567";
        QTest::newRow("least digits") << qint64(70000) << "000"
                                      << "007";
        // With no 0 in the pattern nothing has to be printed, so a zero amount gives an empty
        // text.
        QTest::newRow("zero with no required digit") << qint64(0) << "#"
                                                     << "";
        QTest::newRow("suffix kept") << qint64(12340000)
                                     << QString::fromUtf16(u"###,###,0 \u0631\u064a\u0627\u0644")
                                     << QString::fromUtf16(u"1,234 \u0631\u064a\u0627\u0644");
        // An empty pattern gives the plain form, as toString() does, with its decimals and without
        // grouping.
        QTest::newRow("empty pattern") << qint64(12345000) << ""
                                       << "1234.5";
    }

    void format()
    {
        QFETCH(qint64, units);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Money::fromUnits(units).format(pattern), expected);
    }

    void defaultFormatIsTheMoneyPattern()
    {
        // The amount is 1234567.5, so one value shows the grouping, the absence of decimals and
        // the rounding of a half to the even 1234568.
        QCOMPARE(units(12345675000).format(), QStringLiteral("1,234,568"));
    }

    // The rounded column depends on decimals and sends halves to the even neighbour. The floored
    // column ignores decimals and goes down to a whole amount, so -2.5 rounds to -2 but floors to
    // -3.
    void rounding_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("rounded");
        QTest::addColumn<qint64>("floored");
        QTest::newRow("1.5") << qint64(15000) << 0 << qint64(20000) << qint64(10000);
        QTest::newRow("2.5") << qint64(25000) << 0 << qint64(20000) << qint64(20000);
        QTest::newRow("-1.5") << qint64(-15000) << 0 << qint64(-20000) << qint64(-20000);
        QTest::newRow("-2.5") << qint64(-25000) << 0 << qint64(-20000) << qint64(-30000);
        QTest::newRow("-1") << qint64(-10000) << 0 << qint64(-10000) << qint64(-10000);
        // Floor goes toward minus infinity: a single unit below zero already gives -1, where
        // cutting off the decimals would give 0.
        QTest::newRow("-0.0001") << qint64(-1) << 0 << qint64(0) << qint64(-10000);
        QTest::newRow("0.9999") << qint64(9999) << 0 << qint64(10000) << qint64(0);
        QTest::newRow("0.015 to cents") << qint64(150) << 2 << qint64(200) << qint64(0);
        QTest::newRow("0.025 to cents") << qint64(250) << 2 << qint64(200) << qint64(0);
        QTest::newRow("-0.025 to cents") << qint64(-250) << 2 << qint64(-200) << qint64(-10000);
        // Not a half: 0.0135 lies below the midpoint 0.015, so it goes down to 0.01 whatever the
        // parity.
        QTest::newRow("0.0135 to cents") << qint64(135) << 2 << qint64(100) << qint64(0);
        QTest::newRow("four decimals unchanged") << qint64(12345) << 4 << qint64(12345) << qint64(10000);
    }

    void rounding()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QFETCH(qint64, rounded);
        QFETCH(qint64, floored);
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.roundedTo(decimals).units(), rounded);
        QCOMPARE(m.floor().units(), floored);
    }

    // The result is units × numerator ÷ denominator, rounded once to a whole unit with halves to
    // even. 10000 ÷ 3 is 3333.33 and gives 3333; 20000 ÷ 3 is 6666.67 and gives 6667.
    void products_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("a third of one") << qint64(10000) << qint64(1) << qint64(3) << qint64(3333);
        QTest::newRow("a third of two") << qint64(20000) << qint64(1) << qint64(3) << qint64(6667);
        QTest::newRow("half of 5 units") << qint64(5) << qint64(1) << qint64(2) << qint64(2);
        QTest::newRow("half of 7 units") << qint64(7) << qint64(1) << qint64(2) << qint64(4);
        // Negative amounts mirror positive ones: -2.5 units give -2 and -3.5 give -4.
        QTest::newRow("half of -5 units") << qint64(-5) << qint64(1) << qint64(2) << qint64(-2);
        QTest::newRow("half of -7 units") << qint64(-7) << qint64(1) << qint64(2) << qint64(-4);
        QTest::newRow("negative denominator") << qint64(10000) << qint64(1) << qint64(-3) << qint64(-3333);
        QTest::newRow("nothing") << qint64(12345) << qint64(0) << qint64(7) << qint64(0);
        // The product, 27670116110564327421, exceeds a qint64, but the quotient fits. Only a
        // result out of range may be refused, so the multiplication needs a wider intermediate.
        QTest::newRow("large intermediate")
            << kMaxUnits << qint64(3) << qint64(4) << qint64(6917529027641081855);
    }

    void products()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QFETCH(qint64, expected);
        QCOMPARE(Money::fromUnits(units).mulRatio(numerator, denominator).units(), expected);
    }

    void decimalFactors()
    {
        // 1.2345 × 0.5 = 0.61725: half to even gives 0.6172.
        QCOMPARE(units(12345).mulDecimal(units(5000)), units(6172));
        QCOMPARE(units(12355).mulDecimal(units(5000)), units(6178)); // 0.61775 -> 0.6178
        // The factor is itself counted in ten-thousandths, so the product is scaled back by 10000:
        // 20000 × 35000 ÷ 10000 is 70000, that is 2 × 3.5 = 7.
        QCOMPARE(units(20000).mulDecimal(units(35000)), units(70000));
        // 12.5 % of 100 is 12.5; 50 % of 3 units is 1.5 units -> 2; of 1 unit 0.5 -> 0.
        QCOMPARE(Money::fromWhole(100).percent(*Money::parse(u"12.5")), *Money::parse(u"12.5"));
        QCOMPARE(units(3).percent(Money::fromWhole(50)), units(2));
        QCOMPARE(units(1).percent(Money::fromWhole(50)), units(0));
        QCOMPARE(units(-3).percent(Money::fromWhole(50)), units(-2));
        // A zero denominator and more than four decimals are wrong arguments, reported as
        // std::invalid_argument, whereas a result out of range throws MoneyOverflow.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, units(1).mulRatio(1, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, units(1).roundedTo(5));
    }

    void arithmetic()
    {
        const Money a = *Money::parse(u"0.1");
        const Money b = *Money::parse(u"0.2");
        // Exact here, while in double arithmetic 0.1 + 0.2 is not equal to 0.3.
        QCOMPARE(a + b, *Money::parse(u"0.3"));
        QCOMPARE(a - b, *Money::parse(u"-0.1"));
        QCOMPARE(-a, *Money::parse(u"-0.1"));
        QCOMPARE(a * 3, *Money::parse(u"0.3"));
        QCOMPARE(3 * a, a * 3);
        // A default-constructed Money is zero, so it can start a sum. Ten additions of 0.1 must
        // reach exactly 1, which doubles miss.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += a;
        QCOMPARE(sum, Money::fromWhole(1));
        QVERIFY(a < b);
        QVERIFY(-b < -a);
        QVERIFY(Money() < units(1));
        QVERIFY(units(-1).isNegative());
        QVERIFY(Money().isZero());
    }

    void overflowIsRefused()
    {
        const Money max = units(kMaxUnits);
        const Money min = units(kMinUnits);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max + units(1));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, min - units(1));
        // Negating the smallest amount would give one unit more than the largest; the
        // multiplication by -1 below meets the same limit.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -min);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max * 2);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, min * -1);
        // kMaxUnits / 10000 is 922337203685477, the largest whole amount that fits; one more
        // overflows when scaled to units.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromWhole(kMaxUnits / 10000 + 1));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max.mulRatio(2, 1));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max.roundedTo(0)); // rounds up past the largest
        // Floor moves away from zero for negatives, so the smallest amount would become
        // -922337203685478, which is below the range.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, min.floor());
        Money m = max;
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, m += units(1));
        QCOMPARE(m, max); // unchanged after the refused addition
        // Just inside the range.
        QCOMPARE((max - units(1)) + units(1), max);
        // The integer division drops the .5807, so the expected value is 9223372036854770000 units
        // and not kMaxUnits.
        QCOMPARE(Money::fromWhole(kMaxUnits / 10000).units(), kMaxUnits / 10000 * 10000);
    }

    void variants_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::newRow("invalid variant is zero") << QVariant() << true << qint64(0);
        // A null variant that still has the type QString, unlike the invalid one above. Null means
        // zero, while the empty but non-null text further down is refused.
        QTest::newRow("database null is zero")
            << QVariant(QMetaType(QMetaType::QString)) << true << qint64(0);
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.3400")) << true << qint64(123400);
        QTest::newRow("negative numeric text") << QVariant(QStringLiteral("-0.0001")) << true << qint64(-1);
        QTest::newRow("bytes") << QVariant(QByteArray("1.5")) << true << qint64(15000);
        QTest::newRow("int") << QVariant(int(5)) << true << qint64(50000);
        QTest::newRow("long long") << QVariant(qlonglong(-7)) << true << qint64(-70000);
        QTest::newRow("unsigned") << QVariant(uint(3)) << true << qint64(30000);
        // The value is within qint64, but an integer counts whole amounts, and scaling this one by
        // 10000 overflows.
        QTest::newRow("whole too large") << QVariant(qlonglong(kMaxUnits)) << false << qint64(0);
        // The cast gives 18446744073709551615. Read as a signed number it would turn into -1 and
        // be accepted, so the unsigned type needs its own check.
        QTest::newRow("unsigned too large") << QVariant(qulonglong(-1)) << false << qint64(0);
        QTest::newRow("bad text") << QVariant(QStringLiteral("12,5")) << false << qint64(0);
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false << qint64(0);
        // The type decides, not the value: a double is refused even when it is a whole 2.0, and a
        // bool is not read as 1.
        QTest::newRow("double refused") << QVariant(0.1) << false << qint64(0);
        QTest::newRow("whole double refused") << QVariant(2.0) << false << qint64(0);
        QTest::newRow("bool refused") << QVariant(true) << false << qint64(0);
    }

    void variants()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<Money> m = Money::fromVariant(value);
        QCOMPARE(m.has_value(), valid);
        if (valid) {
            QCOMPARE(m->units(), units);
            // fromVariant() and fromField() must agree on what is valid; they differ in reporting,
            // an empty optional against a thrown MoneyError.
            QCOMPARE(Money::fromField(value).units(), units);
        } else {
            QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromField(value));
        }
    }

    void badFieldNamesTheValue()
    {
        try {
            Money::fromField(QVariant(QStringLiteral("abc")));
            // Reached only when fromField() does not throw, so accepting the text fails the test.
            QFAIL("accepted");
        } catch (const MoneyError& e) {
            QCOMPARE(e.text(), QStringLiteral("'abc' is not a valid money amount"));
        }
    }

    // Sums and FLOOR computed by PostgreSQL over numeric(19,4), read back as text,
    // equal the sums computed with Money, where a double would be off.
    void databaseRoundTrip()
    {
        test::TestDatabase::createFresh();
        // A temporary table belongs to one database session, so the inserts and the reads below
        // must use the same connection. The id keeps the insertion order for the row-by-row
        // comparison.
        Db::exec(
            QStringLiteral("CREATE TEMP TABLE t_money (id serial PRIMARY KEY, v numeric(19,4) NOT NULL)"));

        // Two large values that a double cannot hold, then a cycle of tenths whose
        // exact total is a whole number while a double total falls just below it.
        QStringList values = {QStringLiteral("123456789012345.6789"),
                              QStringLiteral("-123456789012345.6789")};
        // One cycle adds up to 1.3, because the last four values cancel out. The 800 values make
        // 100 cycles, 130 in total, and the two large values before them also cancel.
        const QStringList cycle = {"0.1",     "0.2",    "0.7",        "0.3",
                                   "-0.0001", "0.0001", "12345.6789", "-12345.6789"};
        for (int i = 0; i < 800; ++i)
            values << cycle.at(i % cycle.size());

        Money sum;
        double doubleSum = 0;
        {
            Transaction tx;
            for (const QString& text : values) {
                const Money m = *Money::parse(text);
                sum += m;
                doubleSum += text.toDouble();
                Db::exec(QStringLiteral("INSERT INTO t_money (v) VALUES (?)"), {m.toVariant()});
            }
            tx.commit();
        }
        QCOMPARE(sum, Money::fromWhole(130));
        // The fixture is only worth something if a double gets it wrong.
        QVERIFY(std::floor(doubleSum) != 130.0);
        // Near 1.2e14 neighbouring doubles are 1/64 apart, so four decimals cannot be kept and the
        // printed text differs from the original.
        QVERIFY(QString::number(123456789012345.6789, 'f', 4) != values.first());

        QSqlQuery q = Db::exec(QStringLiteral("SELECT SUM(v), FLOOR(SUM(v)) FROM t_money"));
        QVERIFY(q.next());
        // The sum must arrive as text: fromField() refuses a double, and the digits would already
        // be lost by then.
        QCOMPARE(q.value(0).typeId(), int(QMetaType::QString));
        QCOMPARE(Money::fromField(q.value(0)), sum);
        QCOMPARE(Money::fromField(q.value(1)), sum.floor());

        // Every row back exactly, and FLOOR of each (also of negatives) as Money::floor.
        QSqlQuery rows = Db::exec(QStringLiteral("SELECT v, FLOOR(v) FROM t_money ORDER BY id"));
        int i = 0;
        while (rows.next()) {
            const Money expected = *Money::parse(values.at(i));
            QCOMPARE(Money::fromField(rows.value(0)), expected);
            // PostgreSQL prints a numeric(19,4) with all four decimals, as toFixedString() does:
            // 0.1 comes back as 0.1000.
            QCOMPARE(rows.value(0).toString(), expected.toFixedString());
            QCOMPARE(Money::fromField(rows.value(1)), expected.floor());
            ++i;
        }
        // The loop would also pass with too few rows, so the count confirms that all 802 values
        // came back.
        QCOMPARE(i, values.size());

        // A null numeric reads as zero.
        QCOMPARE(Money::fromField(Db::scalar(QStringLiteral("SELECT SUM(v) FROM t_money WHERE id < 0"))),
                 Money());
        // The extremes of the range survive the trip.
        for (const qint64 u : {kMaxUnits, kMinUnits}) {
            // The cast alone sends each end of the range through the database type, without a
            // table.
            const QVariant back =
                Db::scalar(QStringLiteral("SELECT ?::numeric(19,4)"), {units(u).toVariant()});
            QCOMPARE(Money::fromField(back).units(), u);
        }
    }
};

ZZ_REGISTER_TEST(TestMoney)
#include "TestMoney.moc"
