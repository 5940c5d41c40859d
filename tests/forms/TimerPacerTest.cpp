#include "platform/forms/Timer.h"
#include "platform/forms/TimerPacer.h"

#include "WaitFor.h"

#include <QAbstractEventDispatcher>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace korva;

namespace {

// Numbers the event loop's wake-ups: what happens in one wake-up shares
// its number.
struct WakeCount
{
    WakeCount()
    {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &owner,
                         [this] { ++wakes; });
    }
    QObject owner;
    int wakes = 0;
};

struct Entry
{
    QString what;
    int wake;
};

// Checks that every entry `what` has `neighbour` at `offset` from it (-1
// before, 1 after), in the same wake-up; how many `what` there were.
int expectNeighbourInTheSameWake(const QList<Entry> &log, const QString &what, qsizetype offset,
                                 const QString &neighbour)
{
    int found = 0;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i].what != what)
            continue;
        ++found;
        if (i + offset < 0 || i + offset >= log.size()) {
            ADD_FAILURE() << what.toStdString() << " at entry " << i << " has no neighbour";
            continue;
        }
        EXPECT_EQ(log[i + offset].what, neighbour) << "at entry " << i;
        EXPECT_EQ(log[i + offset].wake, log[i].wake) << "at entry " << i << ": not in the same wake-up";
    }
    return found;
}

} // namespace

// Two timers of one pacer whose ticks fall together tick in one wake-up, in
// the order they were given; a timer stopped by the first in that wake-up
// does not tick in it.
TEST(TimerPacer, TicksThatFallTogetherShareAWakeUpInOrder)
{
    WakeCount count;
    QObject owner;
    TimerPacer pacer;
    auto *fast = new Timer(&owner, QStringLiteral("fast"));
    auto *slow = new Timer(&owner, QStringLiteral("slow"));
    QList<Entry> log;
    fast->onTimer = [&] { log.append({QStringLiteral("fast"), count.wakes}); };
    slow->onTimer = [&] { log.append({QStringLiteral("slow"), count.wakes}); };
    pacer.pace(fast);
    pacer.pace(slow);
    // The slow timer joins the fast one's grid where it starts within a
    // twentieth of its interval (10 ms) of a fast tick's moment. A loaded
    // machine can hold the test up longer than that between the two starts,
    // so both start again until the two starts came close together.
    for (int attempt = 1;; ++attempt) {
        const auto before = std::chrono::steady_clock::now();
        fast->setInterval(100);
        slow->setInterval(200);
        if (std::chrono::steady_clock::now() - before < std::chrono::milliseconds(5))
            break;
        ASSERT_LT(attempt, 1000) << "the two timers never started within 5 ms of each other";
        fast->setInterval(0);
        slow->setInterval(0);
    }
    ASSERT_TRUE(waitFor([&] { return log.size() >= 12; }));
    const int slowTicks =
        expectNeighbourInTheSameWake(log, QStringLiteral("slow"), -1, QStringLiteral("fast"));
    EXPECT_GE(slowTicks, 3);

    // The fast timer stops the slow one in a wake-up they share.
    const qsizetype before = log.size();
    fast->onTimer = [&] {
        log.append({QStringLiteral("fast"), count.wakes});
        slow->setInterval(0);
    };
    ASSERT_TRUE(waitFor([&] { return log.size() >= before + 4; }));
    for (qsizetype i = before + 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].what, QStringLiteral("fast"));
    EXPECT_FALSE(slow->isRunning());
}

// A tick its timer calls idle is not woken for: what passes it over runs
// just before the timer's next tick, in that tick's wake-up. Once the owner
// says that the tick has something to do after all, it comes at its time.
TEST(TimerPacer, AnIdleTickIsPassedOverUntilItHasSomethingToDo)
{
    WakeCount count;
    QObject owner;
    TimerPacer pacer;
    auto *cycle = new Timer(&owner, QStringLiteral("cycle"));
    // Every other tick is idle, as the send step of a quiet poll cycle.
    bool nextIsIdle = false;
    bool work = false;
    QList<Entry> log;
    cycle->nextTickIdle = [&] { return nextIsIdle && !work; };
    cycle->onPassedOver = [&] {
        log.append({QStringLiteral("passed over"), count.wakes});
        nextIsIdle = false;
    };
    cycle->onTimer = [&] {
        log.append({work && nextIsIdle ? QStringLiteral("idle tick") : QStringLiteral("tick"), count.wakes});
        nextIsIdle = !nextIsIdle;
    };
    pacer.pace(cycle);
    cycle->setInterval(50);
    ASSERT_TRUE(waitFor([&] { return log.size() >= 12; }));
    const int passes =
        expectNeighbourInTheSameWake(log, QStringLiteral("passed over"), 1, QStringLiteral("tick"));
    EXPECT_GE(passes, 4);

    const qsizetype before = log.size();
    work = true;
    pacer.rearm();
    ASSERT_TRUE(waitFor([&] { return log.size() >= before + 4; }));
    for (qsizetype i = before; i < log.size(); ++i)
        EXPECT_NE(log[i].what, QStringLiteral("passed over")) << "at entry " << i;
    EXPECT_TRUE(std::any_of(log.cbegin() + before, log.cend(),
                            [](const Entry &e) { return e.what == QLatin1String("idle tick"); }));
}

// A paced tick knows the moment it was due for: its place on the grid,
// however late the wake-up. A slow handler of another timer makes the
// wake-ups late, by more than an interval at times; the ticks run are still
// on the grid, each the latest one due when it runs.
TEST(TimerPacer, ATickIsDueOnItsGridThoughItsWakeUpIsLate)
{
    using namespace std::chrono;
    QObject owner;
    TimerPacer pacer;
    auto *rows = new Timer(&owner, QStringLiteral("rows"));
    auto *slow = new Timer(&owner, QStringLiteral("slow"));
    struct Tick
    {
        steady_clock::time_point due;
        steady_clock::time_point ran;
    };
    QList<Tick> ticks;
    rows->onTimer = [&] { ticks.append({rows->dueAt(), steady_clock::now()}); };
    slow->onTimer = [] { QThread::msleep(70); };
    pacer.pace(rows);
    pacer.pace(slow);
    rows->setInterval(50);
    slow->setInterval(120);
    ASSERT_TRUE(waitFor([&] { return ticks.size() >= 20; }));
    bool late = false;
    for (const Tick &tick : ticks) {
        const auto sinceFirst = duration_cast<microseconds>(tick.due - ticks.first().due);
        EXPECT_EQ(sinceFirst % milliseconds(50), microseconds(0)) << "off the grid";
        // The pacer runs ticks due within 2 ms of a wake-up in it.
        EXPECT_LE(tick.due, tick.ran + milliseconds(2));
        EXPECT_GT(tick.due, tick.ran - milliseconds(50)) << "not the latest tick due";
        late = late || tick.ran - tick.due > milliseconds(20);
    }
    EXPECT_TRUE(late) << "the slow handler made no wake-up late";
}
