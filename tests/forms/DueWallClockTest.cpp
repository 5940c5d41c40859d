// The wall-clock times of a timer's ticks: mapped from their grid, and
// following a wall clock that was set.

#include "platform/forms/DueWallClock.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace std::chrono;

namespace {

// A timer on a one-second grid whose wake-ups come `late` after each tick;
// the wall clock reads whole milliseconds and may be set meanwhile.
struct SecondGrid
{
    // The wall-clock time of the next tick, as the row would take it.
    QDateTime next(microseconds late)
    {
        const DueWallClock::Instant due = start + seconds(ticks++);
        const microseconds wallAt = wall + duration_cast<microseconds>(due - start) + late;
        return clock.dueTime(due, due + late, wallStart.addMSecs(floor<milliseconds>(wallAt).count()));
    }

    DueWallClock clock;
    DueWallClock::Instant start{hours(50)};
    QDateTime wallStart{QDate(2024, 12, 15), QTime(14, 0)};
    // The wall clock at the first tick, after wallStart; moved by a step.
    microseconds wall{999500};
    int ticks = 0;
};

// Whole seconds from a's second to b's.
qint64 secondsBetween(const QDateTime &a, const QDateTime &b)
{
    return b.toSecsSinceEpoch() - a.toSecsSinceEpoch();
}

} // namespace

// The wall clock set forward or back is followed from the next tick on;
// a step too small to tell from the clocks' reading error is not.
TEST(DueWallClock, AWallClockSetIsFollowedFromTheNextTick)
{
    const struct {
        const char *name;
        milliseconds step;
        qint64 secondsAfter;   // from the last tick before to the first after
    } cases[] = {
        {"an hour forward", hours(1), 3601},
        {"ten seconds back", seconds(-10), -9},
        {"half a second forward", milliseconds(500), 2},
        {"a little less than the tolerance", milliseconds(DueWallClock::StepToleranceMs - 5), 1},
    };
    for (const auto &c : cases) {
        SecondGrid grid;
        QDateTime before;
        for (int i = 0; i < 5; ++i) {
            const QDateTime time = grid.next(microseconds(i * 700));
            if (before.isValid()) {
                EXPECT_EQ(secondsBetween(before, time), 1) << c.name;
            }
            before = time;
        }
        grid.wall += c.step;
        const QDateTime after = grid.next(microseconds(300));
        EXPECT_EQ(secondsBetween(before, after), c.secondsAfter) << c.name;
        EXPECT_EQ(secondsBetween(after, grid.next(microseconds(29000))), 1) << c.name;
    }
}
