#pragma once

#include <Money.h>

#include <QString>

#include <optional>

namespace zz::ClaimFieldRules {

// The oldest and newest row dates the claims window accepts without a warning.
inline const QString kOldestRowDate = QStringLiteral("1397/05/01");
inline const QString kNewestRowDate = QStringLiteral("1410/07/01");

// A date typed after today ("YYYY/MM/DD" compared as text).
bool isFutureDate(const QString& date, const QString& today);
// A row date outside kOldestRowDate..kNewestRowDate (an empty date too).
bool isOutsideAcceptedRange(const QString& date);
// A row date outside the registration window of sup_ins_itm_setting.
bool isOutsideRegistrationWindow(const QString& date, const QString& from, const QString& to);
// The message of the registration window: to + " > Date >  " + from.
QString registrationWindowText(const QString& from, const QString& to);

// An amount typed into a field: digits (ASCII or Persian), optional "," groups
// and up to four decimals. nullopt for anything else, an empty text included.
std::optional<Money> parseAmount(const QString& text);

// The edit mask of the amount preview for a text of this many characters
// ("9,999;0;" for 4 ... "999,999,999,999,999,999;0;" for 18); empty otherwise.
QString previewMask(int length);
// The preview text: the digits grouped by three as the mask shows them.
QString previewText(const QString& text);

// The indemnity after a deduction: (100 − percent) × damage / 100, rounded
// half to even at the fourth decimal.
Money deducted(const Money& damage, int percent);

} // namespace zz::ClaimFieldRules
