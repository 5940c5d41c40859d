/*
 * Converts a steady-clock due instant to wall time through one cached clock offset, which is
 * refreshed only when it shifts by more than StepToleranceMs.
 */
#include "platform/forms/DueWallClock.h"

namespace korva {

QDateTime DueWallClock::dueTime(Instant due, Instant now, const QDateTime &wallNow)
{
    using namespace std::chrono;
    const qint64 wallMs = wallNow.toMSecsSinceEpoch();
    const nanoseconds offset = milliseconds(wallMs) - now.time_since_epoch();
    if (!m_offset || abs(offset - *m_offset) > milliseconds(StepToleranceMs))
        m_offset = offset;
    // The due time is floored to whole milliseconds and applied to wallNow as a difference.
    const qint64 dueMs = floor<milliseconds>(due.time_since_epoch() + *m_offset).count();
    return wallNow.addMSecs(dueMs - wallMs);
}

} // namespace korva
