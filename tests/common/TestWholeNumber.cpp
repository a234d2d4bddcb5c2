/*
 * Checks parseWholeNumber, which turns typed text into an optional 64-bit number, first with a
 * table of accepted and refused texts and then with a lower and an upper limit.
 */
#include "TestRegistry.h"

#include <WholeNumber.h>

#include <QTest>

#include <limits>
#include <optional>

using namespace zz;

class TestWholeNumber : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "992" << true << qint64(992);
        QTest::newRow("blanks around") << "  42 " << true << qint64(42);
        QTest::newRow("signs") << "-17" << true << qint64(-17);
        QTest::newRow("plus") << "+17" << true << qint64(17);
        QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴") << true << qint64(1234);
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠٩٨") << true << qint64(98);
        // Digits of different scripts may stand in one number: Latin 1, Persian 2 and Arabic-Indic
        // 3 give 123.
        QTest::newRow("mixed scripts") << QStringLiteral("1۲٣") << true << qint64(123);
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // One step past either end of qint64 is refused; it neither wraps around nor stops at the
        // limit.
        QTest::newRow("too large") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("too small") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("decimal point") << "1.5" << false << qint64(0);
        QTest::newRow("grouping") << "1,000" << false << qint64(0);
        // Blanks are dropped at the ends only; one between digits makes the text invalid.
        QTest::newRow("inner blank") << "1 2" << false << qint64(0);
        QTest::newRow("SQL") << "0 OR 1=1" << false << qint64(0);
        QTest::newRow("hex") << "0x10" << false << qint64(0);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const std::optional<qint64> n = parseWholeNumber(text);
        QCOMPARE(n.has_value(), ok);
        // For refused texts the value column is a filler, and an empty optional must not be read.
        if (ok)
            QCOMPARE(*n, value);
    }

    void range()
    {
        // The upper limit itself is accepted and the next number is not; -1 falls below the lower
        // limit of 0.
        QCOMPARE(parseWholeNumber(u"2147483647", 0, 2147483647), std::optional<qint64>(2147483647));
        QVERIFY(!parseWholeNumber(u"2147483648", 0, 2147483647));
        QVERIFY(!parseWholeNumber(u"-1", 0, 10));
    }
};

ZZ_REGISTER_TEST(TestWholeNumber)
#include "TestWholeNumber.moc"
