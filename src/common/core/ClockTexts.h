#pragma once

#include <QDateTime>
#include <QString>

namespace zz {

// "HH:mm" of the given moment (the program's clock by default).
QString currentTimeText(const QDateTime& moment = {});

// Gregorian "yyyy/MM/dd" of the given moment.
QString currentGregorianDateText(const QDateTime& moment = {});

// The Solar Hijri date and the time of day of a moment, as users read it:
// "1403/01/05 14:03:09" (an invalid moment gives an empty text).
QString persianDateTimeText(const QDateTime& moment);

// Year, month, day, hour, minute, second and millisecond in decimal without
// leading zeros, run together: names export files.
QString currentTimeStamp(const QDateTime& moment = {});

} // namespace zz
