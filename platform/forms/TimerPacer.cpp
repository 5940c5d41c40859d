#include "platform/forms/TimerPacer.h"

#include "platform/forms/EventGuard.h"
#include "platform/forms/Timer.h"

#include <QPointer>

namespace korva {

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Ticks due this close after the wake-up come in it: timers started one
// after the other in the same handler share their wake-ups.
constexpr std::chrono::microseconds SameMoment{2000};

milliseconds intervalOf(const Timer *timer)
{
    return milliseconds(timer->Interval());
}
} // namespace

TimerPacer::TimerPacer(QObject *parent) : QObject(parent)
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, [this] { wake(); });
}

void TimerPacer::pace(Timer *timer)
{
    if (!find(timer)) {
        Paced paced;
        paced.timer = timer;
        m_paced.append(paced);
    }
    timer->m_pacer = this;
    timer->restart();
}

TimerPacer::Paced *TimerPacer::find(Timer *timer)
{
    for (Paced &paced : m_paced)
        if (paced.timer == timer)
            return &paced;
    return nullptr;
}

void TimerPacer::started(Timer *timer)
{
    if (Paced *paced = find(timer)) {
        paced->running = true;
        paced->next = firstTick(timer);
        paced->passOver = false;
        ++paced->starts;
    }
    rearm();
}

TimerPacer::Instant TimerPacer::firstTick(const Timer *timer) const
{
    const Instant now = steady_clock::now();
    const milliseconds interval = intervalOf(timer);
    const Instant first = now + interval;
    // A timer started next to another (in the same handler, say) joins its
    // grid where a tick of it lies within a twentieth of the interval of
    // the first tick, so that the two share their wake-ups from the start.
    const auto window = std::chrono::duration_cast<steady_clock::duration>(interval) / 20;
    for (const Paced &other : m_paced) {
        if (!other.running || other.timer == timer)
            continue;
        const auto step = std::chrono::duration_cast<steady_clock::duration>(intervalOf(other.timer));
        if (step.count() <= 0)
            continue;
        // The other's ticks around the first one.
        const qint64 steps = (first - other.next) / step;
        for (const qint64 k : {steps - 1, steps, steps + 1}) {
            const Instant tick = other.next + k * step;
            if (tick > now && (tick > first ? tick - first : first - tick) <= window)
                return tick;
        }
    }
    return first;
}

void TimerPacer::forget(Timer *timer)
{
    m_paced.removeIf([timer](const Paced &paced) { return paced.timer == timer; });
    rearm();
}

bool TimerPacer::stillDue(Timer *timer, quint64 starts)
{
    const Paced *paced = find(timer);
    return paced && paced->running && paced->starts == starts;
}

void TimerPacer::stopped(Timer *timer)
{
    if (Paced *paced = find(timer))
        paced->running = false;
    rearm();
}

void TimerPacer::rearm()
{
    const Instant now = steady_clock::now();
    bool any = false;
    Instant earliest;
    for (Paced &paced : m_paced) {
        if (!paced.running)
            continue;
        // A tick passed over when its moment came stays passed over.
        if (!(paced.passOver && paced.next <= now))
            paced.passOver = paced.timer->nextTickIdle && paced.timer->nextTickIdle();
        const Instant wakeAt = paced.passOver ? paced.next + intervalOf(paced.timer) : paced.next;
        if (!any || wakeAt < earliest)
            earliest = wakeAt;
        any = true;
    }
    if (!any) {
        m_wake.stop();
        return;
    }
    // Rounded up: the wake-up never comes before the tick.
    const auto wait = std::chrono::ceil<milliseconds>(earliest - now);
    m_wake.start(int(qMax<qint64>(wait.count(), 0)));
}

void TimerPacer::wake()
{
    const Instant now = steady_clock::now();
    const Instant due = now + SameMoment;
    struct Step
    {
        QPointer<Timer> timer;
        quint64 starts = 0;
        bool passedOver = false;
        Instant tickDue;   // the tick's place on the grid
    };
    QList<Step> steps;
    for (Paced &paced : m_paced) {
        if (!paced.running)
            continue;
        const milliseconds interval = intervalOf(paced.timer);
        bool passedOver = false;
        if (paced.passOver && paced.next + interval <= due) {
            passedOver = true;
            paced.next += interval;
        }
        if (paced.next > due)
            continue;
        // Ticks missed (a wake-up late by more than an interval) are not
        // made up; the grid stays, and the tick run is the latest one due.
        Instant tick;
        do {
            tick = paced.next;
            paced.next += interval;
        } while (paced.next <= now);
        paced.passOver = false;
        steps.append(Step{paced.timer, paced.starts, passedOver, tick});
    }
    // Armed before the handlers run: ticks keep coming inside their waits.
    rearm();
    // A timer stopped or started afresh by an earlier handler of this
    // wake-up does not tick in it.
    for (const Step &step : steps) {
        if (!step.timer || !stillDue(step.timer, step.starts))
            continue;
        if (step.passedOver && step.timer->onPassedOver) {
            const auto passOver = step.timer->onPassedOver;
            runGuarded(step.timer, "Timer", passOver);
        }
        if (step.timer && stillDue(step.timer, step.starts))
            step.timer->fireDue(step.tickDue);
    }
    // What the ticks did may have changed what the next ones would do.
    rearm();
}

} // namespace korva
