#pragma once

#include <QDateTime>

namespace zz {

// The program's one source of "now". Tests fix it with setFixed.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& moment);
    static void reset();
};

} // namespace zz
