#pragma once

#include "platform/forms/TimerPacer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace korva {

// The timer control: ticks every Interval milliseconds while Enabled and
// Interval > 0 (Interval 0 = stopped). Setting a non-zero Interval or
// enabling it starts the count afresh. Ticks come from the event loop only
// (also inside waits and message boxes), missed ticks are not made up, and a
// tick that arrives while the previous tick's handler still runs (inside a
// wait) is dropped. The handler runs guarded. A TimerPacer may tick it
// instead, together with other timers.
class Timer : public QObject
{
    Q_OBJECT
public:
    Timer(QObject *owner, const QString &name, int interval = 0, int index = -1);
    ~Timer() override;

    std::function<void()> onTimer;
    // Runs after each tick's handler, in the same wake-up, once the timer
    // may tick again: a tick that comes while it waits is not dropped.
    std::function<void()> afterTick;

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Index() const { return m_index; }
    // True while the timer counts (Enabled and Interval > 0).
    bool isRunning() const { return m_pacer || s_byHand ? m_enabled && m_interval > 0 : m_timer.isActive(); }
    // Runs the handler now, as a tick would (tests).
    void fire();
    // From now on no timer ticks by itself: only fire() runs a handler. For
    // tests that drive the program's clock themselves and tick its timers
    // in their own order, so that no real time decides what happens.
    static void setFiredByHandOnly(bool byHand);
    // The moment the tick running now was due for: a paced tick's place on
    // its grid, however late the wake-up that runs it; otherwise the moment
    // it was fired.
    std::chrono::steady_clock::time_point dueAt() const { return m_due; }

    // For a timer ticked by a TimerPacer: the next tick would do nothing
    // but what onPassedOver does, so it need not be woken for.
    std::function<bool()> nextTickIdle;
    std::function<void()> onPassedOver;

private:
    friend class TimerPacer;
    void restart();
    void fireDue(std::chrono::steady_clock::time_point due);

    QTimer m_timer;
    QPointer<TimerPacer> m_pacer;  // ticks this timer instead of m_timer
    std::chrono::steady_clock::time_point m_due;
    int m_interval;
    int m_index;
    bool m_enabled = true;
    bool m_inHandler = false;
    static inline bool s_byHand = false;
};

} // namespace korva
