#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace korva {

class Timer;

// Ticks several timers from one wake-up: ticks that fall at the same moment
// come in the same wake-up, in the order the timers were given, and each
// timer keeps the grid its start set (a late wake-up does not move it). A
// timer may say that its next tick would do nothing but what its
// onPassedOver does; that tick is not woken for: onPassedOver runs at the
// timer's next wake-up, just before that tick. Whoever changes what such a
// tick would do calls rearm(), so that the tick is woken for after all.
class TimerPacer : public QObject
{
public:
    explicit TimerPacer(QObject *parent = nullptr);

    // `timer` ticks through this pacer from its next start on.
    void pace(Timer *timer);
    // Looks again at what the paced timers' next ticks would do.
    void rearm();

private:
    friend class Timer;
    using Instant = std::chrono::steady_clock::time_point;
    struct Paced
    {
        Timer *timer = nullptr;
        bool running = false;
        Instant next;          // the timer's next tick on its grid
        bool passOver = false; // that tick was found idle when the wake-up was set
        quint64 starts = 0;    // how often the timer was started
    };

    void started(Timer *timer);
    Instant firstTick(const Timer *timer) const;
    void stopped(Timer *timer);
    void forget(Timer *timer);
    // The timer runs still, as it did when its tick was found due.
    bool stillDue(Timer *timer, quint64 starts);
    Paced *find(Timer *timer);
    void wake();

    QList<Paced> m_paced;
    QTimer m_wake;
};

} // namespace korva
