/*
 * Test waits built on korva::waitMs: waitFor checks its condition every 10 ms up to a deadline,
 * and the others wait a span or until a wall-clock moment.
 */
#include "WaitFor.h"

#include "platform/Wait.h"

#include <QDeadlineTimer>

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        korva::waitMs(10);
    }
    return true;
}

void letEventsRun(int ms)
{
    korva::waitMs(ms);
}

void letEventsRunUntil(const QDateTime &at)
{
    for (qint64 left = QDateTime::currentDateTime().msecsTo(at); left > 0;
         left = QDateTime::currentDateTime().msecsTo(at))
        korva::waitMs(int(qMin<qint64>(left, 50)));
}
