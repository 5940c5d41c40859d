/*
 * Implements the timer control over a precise QTimer, or over a TimerPacer once one paces it.
 * restart() alone decides which of the two counts and runs after every change of Interval or
 * Enabled. Ticks go through fireDue, which records the due time and then runs onTimer followed by
 * afterTick.
 */
#include "platform/forms/Timer.h"

#include "platform/forms/EventGuard.h"
#include "platform/forms/TimerPacer.h"

#include <QVariant>

namespace korva {

Timer::Timer(QObject *owner, const QString &name, int interval, int index)
    : QObject(owner), m_interval(interval), m_index(index)
{
    setObjectName(name);
    setProperty("korvaIndex", index);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::fire);
    restart();
}

Timer::~Timer()
{
    if (m_pacer)
        m_pacer->forget(this);
}

void Timer::setInterval(int ms)
{
    // Negative intervals become 0, which stops the timer.
    m_interval = ms < 0 ? 0 : ms;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    // An unchanged value does not restart, so the count is not started afresh.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::restart()
{
    if (m_pacer) {
        m_timer.stop();
        if (m_enabled && m_interval > 0)
            m_pacer->started(this);
        else
            m_pacer->stopped(this);
        return;
    }
    // In by-hand mode the QTimer stays stopped, so only fire() ticks.
    if (m_enabled && m_interval > 0 && !s_byHand)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void Timer::setFiredByHandOnly(bool byHand)
{
    s_byHand = byHand;
}

void Timer::fire()
{
    fireDue(std::chrono::steady_clock::now());
}

void Timer::fireDue(std::chrono::steady_clock::time_point due)
{
    // A tick that arrives while onTimer is still running is dropped.
    if (m_inHandler)
        return;
    m_due = due;
    m_inHandler = true;
    const auto handler = onTimer;   // the handler may replace itself
    runGuarded(this, "Timer", handler);
    // Cleared before afterTick, so a tick arriving during afterTick runs.
    m_inHandler = false;
    if (afterTick) {
        const auto after = afterTick;
        runGuarded(this, "Timer", after);
    }
}

} // namespace korva
