#pragma once

#include <QDateTime>
#include <QString>

namespace zz {

// "HH:mm" of the given moment (the program's clock by default).
QString currentTimeText(const QDateTime& moment = {});

// Gregorian "yyyy/MM/dd" of the given moment.
QString currentGregorianDateText(const QDateTime& moment = {});

// Year, month, day, hour, minute, second and millisecond in decimal without
// leading zeros, run together: names export files.
QString currentTimeStamp(const QDateTime& moment = {});

} // namespace zz
