/*
 * Prepares SMS text for a GSM modem and reads caller-ID lines. The alphabet found by
 * fitsGsmAscii() sets the part length in splitMessage(), while the two hex functions are each
 * other's inverse. Only CallerIdParser keeps state: it gathers fields until NMBR completes the
 * record, so a NAME sent after NMBR is not in it.
 */
#include "ModemTexts.h"

#include <QRegularExpression>

namespace zz::ModemTexts {

bool fitsGsmAscii(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // '@' '$' '_' and the signs between 0x5B and 0x60 or above 0x7A are not
        // the same characters in the GSM default alphabet.
        if (u == '\n' || u == '\r')
            continue;
        if (u < 0x20 || u > 0x7A || u == '@' || u == '$' || u == '_' || (u >= 0x5B && u <= 0x60))
            return false;
    }
    return true;
}

// One character outside the GSM set puts the whole message at 70 per part. An empty text gives one
// empty part.
QStringList splitMessage(const QString& text)
{
    const int limit = fitsGsmAscii(text) ? 160 : 70;
    QStringList parts;
    QString rest = text;
    while (rest.size() > limit) {
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), limit - 1);
        // A blank in the first half is ignored, to avoid very short parts. With 200 GSM characters
        // and the last usable blank at 150, the parts have 150 and 49, the blank being dropped;
        // with no blank, 160 and 40.
        if (cut < limit / 2)
            cut = limit;
        parts << rest.left(cut);
        rest = rest.mid(cut);
        if (rest.startsWith(QLatin1Char(' ')) && cut < limit)
            rest.remove(0, 1);
    }
    if (!rest.isEmpty() || parts.isEmpty())
        parts << rest;
    return parts;
}

QByteArray ucs2Hex(const QString& text)
{
    QByteArray hex;
    // Padding matters: fromUcs2Hex() reads fixed groups of four, so "A" must become "0041".
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

std::optional<QString> fromUcs2Hex(const QByteArray& hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const uint unit = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        text += QChar(char16_t(unit));
    }
    return text;
}

std::optional<CallRecord> CallerIdParser::feed(const QByteArray& raw)
{
    static const QRegularExpression field(QStringLiteral("^\\s*(DATE|TIME|NMBR|NAME)\\s*=\\s*(.*?)\\s*$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9#*]{2,30}$"));
    const QRegularExpressionMatch m = field.match(QString::fromLatin1(raw));
    if (!m.hasMatch())
        return std::nullopt;
    const QString key = m.captured(1);
    const QString value = m.captured(2);
    if (key == QLatin1String("DATE")) {
        // Drops what is left of a call that never got its NMBR.
        m_current = CallRecord{};
        if (digits.match(value).hasMatch())
            m_current.date = value;
    } else if (key == QLatin1String("TIME")) {
        if (digits.match(value).hasMatch())
            m_current.time = value;
    } else if (key == QLatin1String("NAME")) {
        m_current.name = value.left(50);
    } else {
        // Cleared before the number is checked, so a garbled number such as "0912-345" also
        // discards its date and time.
        CallRecord record = m_current;
        m_current = CallRecord{};
        if (value == QLatin1String("P") || value == QLatin1String("O"))
            record.number.clear();
        else if (number.match(value).hasMatch())
            record.number = value;
        else
            return std::nullopt;
        return record;
    }
    return std::nullopt;
}

} // namespace zz::ModemTexts
