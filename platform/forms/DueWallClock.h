#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace korva {

// The wall-clock time of the moment a timer's tick was due for (Timer::dueAt).
// The ticks of a paced timer lie on a grid of the monotonic clock; a tick
// that reads the wall clock when it wakes gets the second of its wake-up,
// and where the grid lies near a whole second a few milliseconds of
// lateness move it to the next one: one second twice, the one before
// skipped. Mapped from the grid by one offset between the two clocks,
// ticks an interval apart are exactly that far apart on the wall clock too.
// The offset is taken afresh when the wall clock was set (it moved against
// the monotonic clock by more than StepToleranceMs), so the times follow
// a clock that was stepped.
class DueWallClock
{
public:
    using Instant = std::chrono::steady_clock::time_point;
    // Far above the reading error of the two clocks (a millisecond), far
    // below any step worth following.
    static constexpr qint64 StepToleranceMs = 100;

    // The wall-clock time of `due`, read when the monotonic clock says
    // `now` and the wall clock (Clock::now()) says `wallNow`.
    QDateTime dueTime(Instant due, Instant now, const QDateTime &wallNow);

private:
    // The wall clock less the monotonic clock.
    std::optional<std::chrono::nanoseconds> m_offset;
};

} // namespace korva
