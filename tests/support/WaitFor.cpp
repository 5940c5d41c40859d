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
