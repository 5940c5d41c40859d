#pragma once

#include <QTimer>
#include <QtGlobal>

// Runs the program's Clock fast while events run: it is frozen at once, then
// moved on by stepMs every everyMs of real time, so waits on the Clock pass
// in a blink. A late timer is not fired twice to catch up: however loaded the
// machine is, the Clock moves at most one step per turn of the event loop.
// The Clock stays frozen afterwards.
class ClockDriver
{
public:
    explicit ClockDriver(qint64 stepMs = 200, int everyMs = 5);
    ~ClockDriver();
    ClockDriver(const ClockDriver &) = delete;
    ClockDriver &operator=(const ClockDriver &) = delete;

    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};
