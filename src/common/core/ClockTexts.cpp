/*
 * Turns moments into texts for display and file names. The functions built on orNow take an
 * invalid moment, their default argument, as the present time of Clock, so a fixed clock governs
 * them too.
 */
#include "ClockTexts.h"

#include "Clock.h"
#include "PersianDate.h"

namespace zz {

namespace {
QDateTime orNow(const QDateTime& moment)
{
    return moment.isValid() ? moment : Clock::now();
}
} // namespace

QString currentTimeText(const QDateTime& moment)
{
    return orNow(moment).toString(QStringLiteral("HH:mm"));
}

QString persianDateTimeText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return persianDateText(moment.date()) + QLatin1Char(' ') +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QString currentGregorianDateText(const QDateTime& moment)
{
    return orNow(moment).toString(QStringLiteral("yyyy/MM/dd"));
}

QString currentTimeStamp(const QDateTime& moment)
{
    // Taken once, so that all parts belong to the same instant. Without padding, 2024-03-05
    // 09:07:02.004 gives "2024359724", and the length varies with the moment.
    const QDateTime m = orNow(moment);
    const QDate d = m.date();
    const QTime t = m.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second()) +
           QString::number(t.msec());
}

} // namespace zz
