/*
 * Brings typed or pasted text to one form by mapping it character by character. Two small maps,
 * one for digits and one for letters, do the work; the public functions apply one or both, and
 * searchKey() also drops separators. forColumn() picks the map by column name, so stored values
 * and searches have to use matching functions to meet.
 */
#include "PersianInput.h"

#include <QMetaType>

namespace zz::PersianInput {

namespace {

constexpr char16_t kPersianZero = 0x06F0; // ۰
constexpr char16_t kArabicZero = 0x0660;  // ٠
constexpr char16_t kArabicYeh = 0x064A;   // ي
constexpr char16_t kPersianYeh = 0x06CC;  // ی
constexpr char16_t kArabicKaf = 0x0643;   // ك
constexpr char16_t kPersianKaf = 0x06A9;  // ک

// Both digit blocks run in order from their zero, so the distance from it is the digit: U+06F5 is
// 5 past U+06F0 and becomes '5'.
char16_t digitOf(char16_t c)
{
    if (c >= kPersianZero && c <= kPersianZero + 9)
        return u'0' + (c - kPersianZero);
    if (c >= kArabicZero && c <= kArabicZero + 9)
        return u'0' + (c - kArabicZero);
    return c;
}

char16_t letterOf(char16_t c)
{
    if (c == kArabicYeh)
        return kPersianYeh;
    if (c == kArabicKaf)
        return kPersianKaf;
    return c;
}

// The person columns whose values are numbers kept as text.
constexpr const char* kNumberLikeColumns[] = {
    "national_id",  "up_national_id", "economical_id", "mobil",   "tel",   "fax",
    "postal_code1", "postal_code2",   "acc_num",       "ins_num", "sdate", "edate",
    "birthdate",    "marriagedate",   "regdate",       "country", // country holds the legal (payroll) code
};

} // namespace

QString digits(QStringView text)
{
    // The mapping is one to one, so the length is known and the loop fills every position of the
    // uninitialized string.
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(digitOf(text[i].unicode()));
    return out;
}

QString letters(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(letterOf(text[i].unicode()));
    return out;
}

QString searchText(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    // The two maps touch different characters, so their order does not matter.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(letterOf(digitOf(text[i].unicode())));
    return out;
}

QString searchKey(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Just these two characters are dropped; a tab or another kind of space stays in the key.
        if (c == kHalfSpace || c == QLatin1Char(' '))
            continue;
        out += QChar(letterOf(digitOf(c.unicode())));
    }
    return out;
}

bool isNumberLikeColumn(QStringView column)
{
    for (const char* name : kNumberLikeColumns)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString forColumn(QStringView column, const QString& text)
{
    // One map is applied, not both: Persian digits inside an ordinary text column stay as typed.
    return isNumberLikeColumn(column) ? digits(text) : letters(text);
}

QVariant forColumn(QStringView column, const QVariant& value)
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    // toString() gives a QString, so this calls the text overload and not itself.
    return forColumn(column, value.toString());
}

} // namespace zz::PersianInput
