#include "WholeNumber.h"

#include <limits>

namespace zz {

namespace {

// The value of a digit of any of the three scripts, -1 for anything else.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9) // Persian
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic
        return u - 0x0660;
    return -1;
}

} // namespace

std::optional<qint64> parseWholeNumber(QStringView text, qint64 min, qint64 max)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = t.front() == QLatin1Char('-');
    if (negative || t.front() == QLatin1Char('+'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the smallest value.
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const int d = digitValue(t.at(i));
        if (d < 0)
            return std::nullopt;
        if (value < (std::numeric_limits<qint64>::min() + d) / 10)
            return std::nullopt;
        value = value * 10 - d;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace zz
