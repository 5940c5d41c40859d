/*
 * Keeps one process-wide clock state that is either live or frozen. The first setNow, setTickCount
 * or advance captures the current system time and tick count. After that, both values change only
 * through those calls until useSystem returns to the system's clocks.
 */
#include "platform/Clock.h"

#include "platform/LocalZone.h"

#include <QElapsedTimer>

namespace korva {

namespace {
struct ClockState {
    bool manual = false;
    QDateTime now;
    qint64 ticks = 0;
};

ClockState &state()
{
    static ClockState s;
    return s;
}

qint64 systemTicks()
{
    // The elapsed timer starts on the first call, so system ticks count from that call.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void freeze()
{
    ClockState &s = state();
    // When the clock is already frozen, the captured values stay, so a later setNow does not reset
    // the tick count.
    if (s.manual)
        return;
    s.now = QDateTime::currentDateTime();
    s.ticks = systemTicks();
    s.manual = true;
}
} // namespace

QDateTime Clock::now()
{
    if (state().manual)
        return state().now;
    // Only the live path refreshes the local zone; a frozen clock returns its stored moment as it
    // stands.
    LocalZone::keepCurrent();
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

qint64 Clock::tickCount()
{
    return state().manual ? state().ticks : systemTicks();
}

void Clock::setNow(const QDateTime &moment)
{
    freeze();
    state().now = moment;
}

void Clock::setTickCount(qint64 ms)
{
    freeze();
    state().ticks = ms;
}

void Clock::advance(qint64 ms)
{
    freeze();
    state().now = state().now.addMSecs(ms);
    state().ticks += ms;
}

void Clock::useSystem()
{
    state().manual = false;
}

bool Clock::isManual()
{
    return state().manual;
}

} // namespace korva
