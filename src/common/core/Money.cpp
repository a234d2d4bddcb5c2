/*
 * Does exact decimal arithmetic on amounts held as 64-bit counts of ten-thousandths, and converts
 * them from and to text and database values. Products and sums are computed in a 128-bit integer,
 * rounded half to even where a division is needed, and then narrowed by checked(), which throws
 * rather than wraps. Reading goes through parse() for text, which reports bad input as nullopt;
 * fromField() turns that into an exception. The text functions work on the magnitude and add the
 * sign separately, so the most negative value needs no special case.
 */
#include "Money.h"

#include <limits>

namespace zz {

namespace {

using Wide = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Narrows a wide result to the stored type. The range test has to come before the cast, which
// would otherwise drop the high bits silently.
qint64 checked(Wide value)
{
    if (value > kMax || value < kMin)
        throw MoneyOverflow();
    return qint64(value);
}

// numerator / denominator rounded half to even.
Wide divRoundHalfEven(Wide numerator, Wide denominator)
{
    // Moves the sign to the numerator, so that the comparisons below can rely on a positive
    // denominator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Wide q = numerator / denominator; // truncated toward zero
    const Wide r = numerator % denominator;
    // Comparing twice the remainder with the denominator finds the half without fractions. 25/10
    // has q 2 and a tie, and stays 2 because 2 is even; -15/10 has q -1 and a tie, and moves to
    // -2.
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        q += (numerator < 0) ? -1 : 1;
    return q;
}

// C++ division truncates toward zero, so an inexact quotient with operands of different sign is
// one too high: -15000 / 10000 gives -1 and is lowered to -2.
Wide floorDiv(Wide a, Wide b)
{
    Wide q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// pow10(0) is 1, so rounding to all four decimals uses a step of one unit and changes nothing.
Wide pow10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Value of a decimal digit: ASCII, Persian (U+06F0..) or Arabic-Indic (U+0660..); -1 otherwise.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    return -1;
}

// Magnitude of a (possibly most negative) value.
quint64 magnitude(qint64 units)
{
    // Negating in unsigned arithmetic is defined for the smallest qint64 too, giving 2^63, where
    // negating the signed value would overflow.
    return units < 0 ? 0 - quint64(units) : quint64(units);
}

// Expects bare digits without a sign. A comma goes in wherever a multiple of three digits remains:
// "1234567" gets one with 6 left and one with 3 left, giving "1,234,567".
QString groupByThree(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

Money Money::fromWhole(qint64 whole)
{
    return Money(checked(Wide(whole) * kScale));
}

// Builds the whole part and the fraction separately, then joins them as whole * 10000 + fraction.
// "1,234.5" gives 1234 and 5, the fraction is filled up to 5000, and the result is 12345000 units.
// ".5" and "5." are accepted; a lone sign or a lone "." is not.
std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    // The limit of the magnitude: 2^63 - 1 units, or 2^63 for a negative value.
    const Wide limit = negative ? -Wide(kMin) : Wide(kMax);
    Wide whole = 0;
    int digits = 0;
    int groupDigits = 0; // digits since the last ","
    bool grouped = false;
    for (; i < n && text[i] != u'.'; ++i) {
        if (text[i] == u',') {
            // A separator needs 1..3 digits before the first one and exactly 3 between them.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        const int d = digitValue(text[i]);
        if (d < 0)
            return std::nullopt;
        whole = whole * 10 + d;
        // Testing after each digit also keeps the wide integer itself from overflowing on very
        // long input.
        if (whole * kScale > limit)
            return std::nullopt;
        ++digits;
        ++groupDigits;
    }
    // The last group must be complete as well: "1,234" passes and "1,23" does not.
    if (grouped && groupDigits != 3)
        return std::nullopt;

    Wide fraction = 0;
    int fractionDigits = 0;
    if (i < n) { // at the "."
        ++i;
        for (; i < n; ++i) {
            const int d = digitValue(text[i]);
            if (d < 0)
                return std::nullopt;
            if (fractionDigits < kDecimals)
                fraction = fraction * 10 + d;
            else if (d != 0)
                return std::nullopt; // not representable exactly
            ++fractionDigits;
        }
    }
    if (digits == 0 && fractionDigits == 0)
        return std::nullopt;
    // Scales a short fraction to ten-thousandths: "25" becomes 2500.
    for (int k = fractionDigits; k < kDecimals; ++k)
        fraction *= 10;

    const Wide units = whole * kScale + fraction;
    // The test in the loop covered the whole part alone; the fraction can still carry the sum over
    // the limit.
    if (units > limit)
        return std::nullopt;
    return Money(qint64(negative ? -units : units));
}

// Text goes to parse(), and integers are taken as whole amounts and scaled. An integer too large
// for the scale gives nullopt here, unlike fromWhole(), which throws.
std::optional<Money> Money::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    switch (value.typeId()) {
    case QMetaType::QString:
        return parse(value.toString());
    case QMetaType::QByteArray:
        return parse(QString::fromLatin1(value.toByteArray()));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const Wide units = Wide(value.toLongLong()) * kScale;
        if (units > kMax || units < kMin)
            return std::nullopt;
        return Money(qint64(units));
    }
    // Unsigned 64-bit values are read separately because those above 2^63 - 1 do not fit the
    // signed read. They need no lower bound.
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const Wide units = Wide(value.toULongLong()) * kScale;
        if (units > kMax)
            return std::nullopt;
        return Money(qint64(units));
    }
    default:
        // Floating-point values are refused: they cannot hold amounts such as 0.1.
        return std::nullopt;
    }
}

Money Money::fromField(const QVariant& value)
{
    if (const auto m = fromVariant(value))
        return *m;
    throw MoneyError(value.toString());
}

QString Money::toString() const
{
    const quint64 mag = magnitude(m_units);
    // The sign is taken from the units, because an amount such as -0.5 has a whole part of 0 that
    // cannot show it.
    QString s = m_units < 0 ? QStringLiteral("-") : QString();
    s += QString::number(mag / quint64(kScale));
    quint64 fraction = mag % quint64(kScale);
    if (fraction != 0) {
        QString f = QStringLiteral("%1").arg(fraction, kDecimals, 10, QLatin1Char('0'));
        // The loop ends because the fraction is not zero, so a non-zero digit remains: 5000
        // becomes "5".
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return s;
}

QString Money::toFixedString() const
{
    const quint64 mag = magnitude(m_units);
    return (m_units < 0 ? QStringLiteral("-") : QString()) + QString::number(mag / quint64(kScale)) +
           QLatin1Char('.') +
           QStringLiteral("%1").arg(mag % quint64(kScale), kDecimals, 10, QLatin1Char('0'));
}

QVariant Money::toVariant() const
{
    return QVariant(toFixedString());
}

QString Money::format(QStringView pattern) const
{
    if (pattern.isEmpty())
        return toString();
    auto isPlaceholder = [](QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; };
    qsizetype first = 0;
    while (first < pattern.size() && !isPlaceholder(pattern[first]))
        ++first;
    // Without a placeholder there is no place for the number, and the pattern comes back
    // unchanged.
    if (first == pattern.size())
        return pattern.toString();
    qsizetype last = pattern.size() - 1;
    while (!isPlaceholder(pattern[last]))
        --last;
    const QStringView prefix = pattern.left(first);
    const QStringView suffix = pattern.mid(last + 1);
    const QStringView body = pattern.mid(first, last - first + 1);

    const qsizetype point = body.indexOf(u'.');
    const QStringView intPattern = point < 0 ? body : body.left(point);
    const QStringView fracPattern = point < 0 ? QStringView() : body.mid(point + 1);
    const bool grouping = intPattern.contains(u',');
    const int minInt = int(intPattern.count(u'0'));
    const int fracMin = int(fracPattern.count(u'0'));
    const int fracMax = fracMin + int(fracPattern.count(u'#'));
    // Storage has four decimals, so rounding stops there even if the pattern shows more; the extra
    // places are filled with zeros below.
    const int decimals = std::min(fracMax, kDecimals);

    // Round half to even to the shown decimals, in a wide integer (no overflow).
    const Wide step = pow10(kDecimals - decimals);
    const Wide rounded = divRoundHalfEven(Wide(m_units), step) * step;
    const Wide mag = rounded < 0 ? -rounded : rounded;

    QString intDigits = QString::number(qulonglong(mag / kScale));
    // Without a "0" in the integer part a zero is not shown: 0.5 with "#.##" gives ".5".
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    if (intDigits.size() < minInt)
        intDigits.prepend(QString(minInt - intDigits.size(), QLatin1Char('0')));
    // Grouping comes after the zero padding, so added zeros are grouped too: 7 with "0,000" gives
    // "0,007".
    if (grouping)
        intDigits = groupByThree(intDigits);

    QString frac = QStringLiteral("%1").arg(qulonglong(mag % kScale), kDecimals, 10, QLatin1Char('0'));
    // This cut loses nothing, as rounding has already made the dropped digits zero.
    frac.truncate(decimals);
    if (fracMax > frac.size())
        frac += QString(fracMax - frac.size(), QLatin1Char('0'));
    // Removes zeros in the optional places only: 1.25 with "0.0##" has "250" here and ends as
    // "1.25".
    while (frac.size() > fracMin && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    // The sign follows the rounded value, so -0.4 shown without decimals is "0" and not "-0". It
    // stands before the prefix.
    QString out = rounded < 0 ? QStringLiteral("-") : QString();
    out += prefix;
    out += intDigits;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    out += suffix;
    return out;
}

// Divides by the step, rounds and multiplies back. To two decimals the step is 100: 1.2250 gives
// 1.22 and 1.2350 gives 1.24. Rounding away from zero near the ends of the range can throw
// MoneyOverflow.
Money Money::roundedTo(int decimals) const
{
    if (decimals < 0 || decimals > kDecimals)
        throw std::invalid_argument("Money::roundedTo: decimals must be 0..4");
    const Wide step = pow10(kDecimals - decimals);
    return Money(checked(divRoundHalfEven(Wide(m_units), step) * step));
}

// Goes down for negative amounts as well: -1.5 becomes -2. Close to the lower end of the range the
// result may not fit, and checked() throws.
Money Money::floor() const
{
    return Money(checked(floorDiv(Wide(m_units), kScale) * kScale));
}

// Multiplies before dividing, so there is a single rounding: 10 × 1/3 is 100000 / 3 units, which
// gives 3.3333. The product of two 64-bit values fits the wide integer.
Money Money::mulRatio(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        throw std::invalid_argument("Money::mulRatio: zero denominator");
    return Money(checked(divRoundHalfEven(Wide(m_units) * numerator, denominator)));
}

Money Money::mulDecimal(const Money& factor) const
{
    // Both operands carry the scale, so the product carries it twice and one is divided out: 2.5 ×
    // 0.35 is 25000 * 3500 / 10000 = 8750 units, or 0.875.
    return Money(checked(divRoundHalfEven(Wide(m_units) * factor.m_units, kScale)));
}

Money Money::percent(const Money& rate) const
{
    // Removes the extra scale and the percent in one division, so rounding happens once: 12.5
    // percent of 200 is 2000000 * 125000 / 1000000 = 250000 units, or 25.
    return Money(checked(divRoundHalfEven(Wide(m_units) * rate.m_units, Wide(kScale) * 100)));
}

Money Money::operator-() const
{
    // Widening first matters for the smallest value, whose opposite does not fit 64 bits; it
    // throws MoneyOverflow.
    return Money(checked(-Wide(m_units)));
}

Money Money::operator+(const Money& other) const
{
    return Money(checked(Wide(m_units) + other.m_units));
}

Money Money::operator-(const Money& other) const
{
    return Money(checked(Wide(m_units) - other.m_units));
}

Money Money::operator*(qint64 factor) const
{
    return Money(checked(Wide(m_units) * factor));
}

} // namespace zz
