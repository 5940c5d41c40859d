/*
 * Tests the clock that can be frozen and the waits that keep the event loop running. setNow or
 * advance puts the clock in manual mode, in which the wall time and a 64-bit millisecond tick
 * count move only when told to; useSystem goes back to real time. waitMs, Delay and doEvents let
 * timers and sockets run while they wait, but never re-enter a timer's handler from inside itself.
 */
#include "platform/Clock.h"
#include "platform/Wait.h"

#include "WaitFor.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korva;

namespace {
// Puts the system clock back when the scope ends, even if a test stops early.
struct SystemClockAfter {
    ~SystemClockAfter() { Clock::useSystem(); }
};
} // namespace

TEST(Clock, SetNowFreezesAndAdvanceMovesBothClocks)
{
    SystemClockAfter restore;
    const QDateTime moment(QDate(2026, 3, 1), QTime(23, 59, 30));
    // Frozen: the 20 ms wait below changes neither the time nor the tick count.
    Clock::setNow(moment);
    const qint64 ticks = Clock::tickCount();
    waitMs(20);
    EXPECT_EQ(Clock::now(), moment);
    EXPECT_EQ(Clock::tickCount(), ticks);

    // 45000 ms from thirty seconds before midnight crosses into the next day at 00:00:15, and the
    // tick count moves by the same amount.
    Clock::advance(45000);
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 15)));
    EXPECT_EQ(Clock::today(), QDate(2026, 3, 2));
    EXPECT_EQ(Clock::tickCount(), ticks + 45000);

    Clock::setTickCount(0x7FFFFFF0LL);
    // 0x7FFFFFF0 + 0x20 = 0x80000010: the count passes the signed 32-bit limit without wrapping.
    Clock::advance(0x20);
    EXPECT_EQ(Clock::tickCount(), 0x80000010LL);
}

TEST(Clock, SystemClockRunsAndTickCountNeverGoesBack)
{
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, QDateTime::currentDateTime());
    EXPECT_EQ(Clock::today(), QDate::currentDate());
    const qint64 first = Clock::tickCount();
    waitMs(30);
    const qint64 second = Clock::tickCount();
    // 29 rather than 30 allows for millisecond rounding.
    EXPECT_GE(second - first, 29);

    // Advancing a running clock freezes it where it stood and moves it on.
    SystemClockAfter restore;
    // Advancing the running clock switches it to manual mode, starting from the current ticks, so
    // the result is at least second + 60000.
    Clock::advance(60000);
    EXPECT_TRUE(Clock::isManual());
    EXPECT_GE(Clock::tickCount(), second + 60000);
}

// How often a timer fires during a wait depends on how much of it the
// process gets to run: on a loaded machine perhaps once, at its end. A wait
// that blocks the thread fires it never.
TEST(Wait, TimersFireDuringWaitMs)
{
    int fired = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    QElapsedTimer elapsed;
    elapsed.start();
    waitMs(200);
    // 199 allows for millisecond rounding; the firing count is only required to be at least 1, as
    // the comment above explains.
    EXPECT_GE(elapsed.elapsed(), 199);
    EXPECT_GE(fired, 1);
}

TEST(Wait, ATimerIsNotReenteredByAWaitInsideItsOwnHandler)
{
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    // The handler waits 40 ms, longer than the 5 ms interval. A maxDepth of 1 shows that the
    // nested wait never delivered this same timer's timeout again.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        waitMs(40);
        --depth;
    });
    timer.start();
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    timer.stop();
    EXPECT_EQ(maxDepth, 1);
}

TEST(Wait, SocketsWorkDuringAWait)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        // The server side appends each chunk as it arrives, because the request may come in
        // pieces.
        QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QObject::connect(&client, &QTcpSocket::connected, [&] { client.write("GET / HTTP/1.0\r\n\r\n"); });
    // 18 is the request's length in bytes; the waitFor result is not asserted, because the
    // comparison below catches a shortfall.
    waitFor([&] { return received.size() >= 18; });
    EXPECT_EQ(received, QByteArray("GET / HTTP/1.0\r\n\r\n"));
}

TEST(Wait, DelayLastsOneSecondAndKeepsTimersTicking)
{
    int fired = 0;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    QElapsedTimer elapsed;
    elapsed.start();
    Delay();
    // 999 allows for rounding; the 100 ms timer must fire at least once during the one-second
    // Delay.
    EXPECT_GE(elapsed.elapsed(), 999);
    EXPECT_GE(fired, 1);
}

TEST(Wait, DoEventsRunsWhatIsPending)
{
    bool ran = false;
    // A zero-delay single shot is only queued; doEvents runs it with no waiting.
    QTimer::singleShot(0, [&] { ran = true; });
    doEvents();
    EXPECT_TRUE(ran);
}
