// The reply wait on a serial port: returns as soon as the expected text is
// there, lets timers run while it waits, and ends at once on a closed port.

#include "PtyPair.h"

#include "core/DataCenterLink.h"
#include "platform/SerialLink.h"

#include <QElapsedTimer>
#include <QTimer>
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

    TempProgramFolder folder;
    PtyPair ups;
    korva::SerialLink port;
};

TEST_F(WaitReplyTest, ReturnsAtOnceWhenTheLineIsAlreadyThere)
{
    ups.send("(230.0\r");
    waitReadable(port.handle(), 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 1000), QStringLiteral("(230.0\r"));
    EXPECT_LT(clock.elapsed(), 200);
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
    EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 1000), QStringLiteral("(230.0\r"));
    EXPECT_GE(ticks, 4);
}

TEST_F(WaitReplyTest, SilentPortGivesEmptyTextAfterTheTimeOut)
{
    ups.send("no end of line");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 300), QString());
    // Both clocks count whole milliseconds, so 300 can read as 299 here; the
    // upper bound only says that the wait ends, also on a loaded machine.
    EXPECT_GE(clock.elapsed(), 299);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(WaitReplyTest, ClosedPortCostsNoWaitingTime)
{
    port.setPortOpen(false);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(DataCenter::WaitReply(port, QStringLiteral("\r"), 1000), QString());
    EXPECT_LT(clock.elapsed(), 100);
}

} // namespace
