/*
 * Checks and converts what is typed into claim fields, without database or stored state. Dates are
 * compared as text, which follows the calendar only while year, month and day are zero-padded.
 */
#include "ClaimFieldRules.h"

namespace zz::ClaimFieldRules {

bool isFutureDate(const QString& date, const QString& today)
{
    return date > today;
}

bool isOutsideAcceptedRange(const QString& date)
{
    return date < kOldestRowDate || date > kNewestRowDate;
}

bool isOutsideRegistrationWindow(const QString& date, const QString& from, const QString& to)
{
    return date < from || date > to;
}

QString registrationWindowText(const QString& from, const QString& to)
{
    return to + QStringLiteral(" > Date >  ") + from;
}

std::optional<Money> parseAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QString t = text.trimmed();
    t.replace(QChar(0x066C), QLatin1Char(',')); // Arabic thousands separator
    t.replace(QChar(0x066B), QLatin1Char('.')); // Arabic decimal separator
    // Commas are dropped wherever they stand, so "1,250.5" and "12,50.5" both reach the parser as
    // "1250.5".
    t.remove(QLatin1Char(','));
    return Money::parse(t);
}

QString previewMask(int length)
{
    if (length < 4 || length > 18)
        return {};
    QString digits;
    for (int i = 0; i < length; ++i) {
        // A comma goes in where the count of digits left is a multiple of three: for length 5 that
        // is at i = 2, giving "99,999".
        if (i > 0 && (length - i) % 3 == 0)
            digits += QLatin1Char(',');
        digits += QLatin1Char('9');
    }
    return digits + QStringLiteral(";0;");
}

QString previewText(const QString& text)
{
    const QString t = text.trimmed();
    // An empty mask serves as the length test, so text under 4 or over 18 characters comes back
    // ungrouped. The grouping counts characters, whatever they are.
    if (previewMask(int(t.size())).isEmpty())
        return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (i > 0 && (t.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += t.at(i);
    }
    return out;
}

Money deducted(const Money& damage, int percent)
{
    // A damage of 1000 with 20 percent gives 1000 × 80 / 100 = 800.
    return damage.mulRatio(100 - percent, 100);
}

} // namespace zz::ClaimFieldRules
