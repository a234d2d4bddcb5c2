#pragma once

#include <QStringView>
#include <QtGlobal>

#include <limits>

#include <optional>

namespace zz {

// The one reading of a typed whole number (a code, a count): blanks around it
// ignored, an optional sign, then digits only; Persian (۰-۹) and Arabic-Indic
// (٠-٩) digits count as the ASCII ones, since that is what the Persian
// keyboard and pasted text bring. Nothing else: no decimal point, no grouping,
// no exponent. nullopt for anything else or outside [min, max].
std::optional<qint64> parseWholeNumber(QStringView text, qint64 min = std::numeric_limits<qint64>::min(),
                                       qint64 max = std::numeric_limits<qint64>::max());

} // namespace zz
