#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>

// What every benchmark program does before and after its measurements.
namespace zz::bench {

// Before the application object is made: windows are drawn off screen unless
// QT_QPA_PLATFORM names a platform (a run on a real display, for a look).
inline void drawOffscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The median of timed runs (the upper one of an even count).
template <typename T> T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds on a timer, to the nanosecond.
inline double elapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// A goal's verdict as the last line of every benchmark says it.
inline QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

} // namespace zz::bench
