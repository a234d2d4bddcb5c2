#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

namespace zz {

// What users type, made one form before it is stored or searched.
//
// The Persian keyboard types the digits ۰–۹, pasted text brings the
// Arabic-Indic digits ٠–٩ and the Arabic letters ي and ك, and a half-space
// (U+200C) or a blank joins the parts of many names. Stored rows hold ASCII
// digits in number-like columns and the Persian letters ی and ک in texts, so
// a national id typed in Persian digits finds the stored one and a name typed
// with an Arabic yeh finds the Persian one. Every entry point that writes or
// searches goes through here; the migration that introduced it brought the
// stored rows to the same form, and the database function zz_search_key does
// in SQL what searchKey does here.
namespace PersianInput {

inline constexpr QChar kHalfSpace = QChar(0x200C);

// ۰–۹ and ٠–٩ become 0–9; nothing else changes.
QString digits(QStringView text);
// ي becomes ی and ك becomes ک; nothing else changes.
QString letters(QStringView text);
// Both of the above: the form of a searched text (any column).
QString searchText(QStringView text);
// The form of a name in the search key column: searchText without
// half-spaces and blanks, so «مهرآیین», «مهر آیین» and «مهر‌آیین» agree.
QString searchKey(QStringView text);

// True for the person columns that hold numbers kept as text (national ids,
// codes, telephones, account numbers, dates): their digits become ASCII.
bool isNumberLikeColumn(QStringView column);
// The stored form of a value typed into a column: number-like columns get
// digits(), every other text letters(); values that are not texts (and null
// values) come back as they are.
QVariant forColumn(QStringView column, const QVariant& value);
QString forColumn(QStringView column, const QString& text);

} // namespace PersianInput

} // namespace zz
