// The reply wait on a serial port: returns as soon as the expected text is
// there, lets timers run while it waits, and ends at once on a closed port.
// Its time-out counts on the program's Clock, which the tests run fast: the
// times they check are the program's, however loaded the machine is.

#include "ClockDriver.h"
#include "PtyPair.h"
#include "WaitFor.h"

#include "core/DataCenterLink.h"
#include "platform/Clock.h"
#include "platform/SerialLink.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class WaitReplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ups.isValid());
        folder.mapPort(7, ups.slavePath());
        port.setCommPort(7);
        port.setSettings(QStringLiteral("9600,n,8,1"));
        QString error;
        ASSERT_TRUE(port.setPortOpen(true, &error)) << error.toStdString();
    }
    void TearDown() override { korva::Clock::useSystem(); }

    // Program milliseconds a reply wait took, with the Clock moving 10 ms
    // every 5 real ms.
    qint64 timed(const std::function<void()> &wait)
    {
        ClockDriver clock(10, 5);
        const qint64 start = korva::Clock::tickCount();
        wait();
        return korva::Clock::tickCount() - start;
    }

    TempProgramFolder folder;
    PtyPair ups;
    korva::SerialLink port;
};

TEST_F(WaitReplyTest, ReturnsAtOnceWhenTheLineIsAlreadyThere)
{
    ups.send("(230.0\r");
    ASSERT_TRUE(waitForInput(port, 7));
    const qint64 took = timed([&] {
        EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 1000), QStringLiteral("(230.0\r"));
    });
    EXPECT_LT(took, 200);
}

TEST_F(WaitReplyTest, CollectsALineThatArrivesInPiecesWhileTimersRun)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 2)
            ups.send("(230");
        if (ticks == 4)
            ups.send(".0\r");
    });
    timer.start(50);
    EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), GenerousWaitMs), QStringLiteral("(230.0\r"));
    EXPECT_GE(ticks, 4);
}

TEST_F(WaitReplyTest, SilentPortGivesEmptyTextAfterTheTimeOut)
{
    ups.send("no end of line");
    const qint64 took = timed([&] { EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 300), QString()); });
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 400);
}

TEST_F(WaitReplyTest, ClosedPortCostsNoWaitingTime)
{
    port.setPortOpen(false);
    const qint64 took = timed([&] { EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 1000), QString()); });
    EXPECT_LT(took, 100);
}

} // namespace
