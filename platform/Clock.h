#pragma once

#include <QDate>
#include <QDateTime>

namespace korva {

// Wall clock and monotonic millisecond count of the whole program. Tests
// freeze and move it; everything else only reads it.
class Clock
{
public:
    static QDateTime now();
    static QDate today();
    // Milliseconds on a monotonic clock (never goes back).
    static qint64 tickCount();

    // Freezes now() at the given moment; tickCount() becomes manual too.
    static void setNow(const QDateTime &moment);
    // Sets the manual tick count (freezes the clock first if needed).
    static void setTickCount(qint64 ms);
    // Moves now() and tickCount() forward (freezes the clock first if needed).
    static void advance(qint64 ms);
    // Back to the system's clocks.
    static void useSystem();
    static bool isManual();
};

} // namespace korva
