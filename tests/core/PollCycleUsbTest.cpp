// The poll cycle over USB, tick by tick, against a UPS HID device double.

#include "UpsHidDevice.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/Settings.h"
#include "core/UsbTransport.h"
#include "platform/ErrorList.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataCenter;

namespace {

const QByteArray Rating = "#220.0 003 12.00 50.0\r";
const QByteArray Info = "#ACME POWER      MODEL-1000 V2.1      \r";

class PollCycleUsbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UPSReadings = UPSReadingsRecord{};
        settings().Celsius = true;
        korva::ErrorList::instance().clear();
        ups.statusReply = NormalStatusReply;
        ups.ratingReply = Rating;
        ups.infoReply = Info;
        cycle.setUsbTransport(&usb);
        cycle.ConnectType = PollCycle::UsbLinkType;
        cycle.ConnectPort = 800;
    }

    // The command texts written since the last call ("Q1", "F", ...).
    QStringList sent()
    {
        QStringList texts;
        for (const QByteArray &report : ups.written)
            texts.append(QString::fromLatin1(report.mid(3, report.at(2) - 1)));
        ups.written.clear();
        return texts;
    }

    // One second: a send tick and a receive tick.
    QStringList second()
    {
        cycle.tick();
        cycle.tick();
        return sent();
    }

    UpsHidDevice ups;
    UsbTransport usb{ups};
    PollCycle cycle;
};

TEST_F(PollCycleUsbTest, LinksOpensAndPollsStatusRatingAndIdentity)
{
    cycle.tick();                                  // send: open, "Q1", link up
    EXPECT_EQ(usb.HidOpen, 1);
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_EQ(GetInputVolt(), 0.0f);               // the linking reply is not parsed
    cycle.tick();                                  // receive: status query parsed
    EXPECT_FLOAT_EQ(GetInputVolt(), 230.0f);
    EXPECT_EQ(sent(), QStringList({"Q1", "Q1"}));
    EXPECT_EQ(second(), QStringList({"F"}));       // the send step does nothing while linked
    EXPECT_FLOAT_EQ(GetRatingVolt(), 220.0f);
    EXPECT_EQ(second(), QStringList({"Q1"}));
    EXPECT_EQ(second(), QStringList({"I"}));
    EXPECT_EQ(GetUPSCompany(), QStringLiteral("ACME POWER"));
    EXPECT_EQ(second(), QStringList({"Q1"}));
    EXPECT_EQ(second(), QStringList());
}

TEST_F(PollCycleUsbTest, ShutdownCommandsAreSplitByThePositionOfR)
{
    cycle.tick();
    cycle.tick();
    sent();
    const std::pair<const char *, QByteArray> cases[] = {
        {"S05", QByteArray("S05\r")},
        {"S05R0010", QByteArray("S05R0010\r")},
        {" T01 ", QByteArray("T01\r")},
        {"T99", QByteArray("T99\r")},
    };
    for (const auto &[command, expected] : cases) {
        // Each to a UPS that holds no shutdown (none goes on top of one).
        cycle.ShutdownClock = UpsClock();
        cycle.UserCommand = QString::fromLatin1(command);
        cycle.tick();
        cycle.tick();                              // command step
        ASSERT_FALSE(ups.written.isEmpty()) << command;
        EXPECT_EQ(ups.written.last().mid(3, ups.written.last().at(2)), expected) << command;
        EXPECT_EQ(ups.written.last().at(1), 2) << command;
        EXPECT_TRUE(cycle.UserCommand.isEmpty());
        sent();
        second();                                  // status step
    }
    EXPECT_EQ(usb.SRMinS, 5);
    EXPECT_EQ(usb.SRMinR, 10);
    EXPECT_EQ(usb.ShotDownTime, 5);
}

TEST_F(PollCycleUsbTest, CommandsTheProtocolCannotCarryAreDroppedWithAnErrorLine)
{
    cycle.tick();
    cycle.tick();
    sent();
    const char *texts[] = {"S120", "S120R0001", "T5\rS01", "S05R10000", "T5", "T00"};
    for (const char *text : texts) {
        korva::ErrorList::instance().clear();
        cycle.UserCommand = QString::fromLatin1(text);
        EXPECT_EQ(second(), QStringList()) << text;   // nothing written
        EXPECT_TRUE(cycle.UserCommand.isEmpty());
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("USB port 800 (/dev/hidraw3): cannot send ")).filter(QStringLiteral(": not a command of the protocol (error 5)")).size(), 1) << text;
        second();
    }
}

// A command of the protocol that does not reach the device (a refused
// report, a closed device) leaves an error line as on the serial link; a
// cancel or a shutdown stays for the next command step.
TEST_F(PollCycleUsbTest, ACommandThatDoesNotReachTheDeviceLeavesAnErrorLine)
{
    cycle.tick();
    cycle.tick();
    sent();
    struct Case {
        const char *command;
        std::function<void()> prepare;
        const char *line;
        bool kept;
    };
    const Case cases[] = {
        {"T", [this] { ups.refuseWrites = true; }, "USB port 800 (/dev/hidraw3): cannot send T: the report was refused (error 8010)", false},
        {"C", [this] { ups.refuseWrites = true; }, "USB port 800 (/dev/hidraw3): cannot send C: the report was refused (error 8010)", true},
        {"CT", [this] { usb.close(); }, "USB port 800 (/dev/hidraw3): cannot send CT: the device is not open (error 8018)", false},
    };
    for (const Case &c : cases) {
        korva::ErrorList::instance().clear();
        c.prepare();
        cycle.UserCommand = QString::fromLatin1(c.command);
        EXPECT_EQ(second(), QStringList()) << c.command;
        EXPECT_EQ(cycle.UserCommand.isEmpty(), !c.kept) << c.command;
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QString::fromUtf8(c.line)).size(), 1) << c.command;
        ups.refuseWrites = false;
        second();
        if (c.kept) {
            EXPECT_EQ(second(), QStringList{QString::fromLatin1(c.command)}) << "sent at the next command step";
            second();
        }
    }
}

// Without a link the command steps leave the slot alone: a shutdown waits
// for the link and goes out once the device answers.
TEST_F(PollCycleUsbTest, AShutdownWaitsForTheLinkAndGoesOutOnceTheDeviceAnswers)
{
    const QList<korva::HidDevice::Info> present = ups.devices;
    ups.devices.clear();
    cycle.UserCommand = QStringLiteral("S05");
    second();                      // send: no device; receive: status query, "Not Link"
    second();                      // receive: command step
    EXPECT_EQ(cycle.UserCommand, QStringLiteral("S05"));
    EXPECT_TRUE(ups.written.isEmpty());
    EXPECT_EQ(GetLinkOK(), False);
    ups.devices = present;
    QStringList written = second();
    written += second();
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_TRUE(written.contains(QStringLiteral("S05"))) << written.join(u',').toStdString();
    EXPECT_TRUE(cycle.UserCommand.isEmpty());
}

TEST_F(PollCycleUsbTest, ThreeFailedStatusExchangesLoseTheLinkAndItComesBack)
{
    cycle.tick();
    cycle.tick();
    second();
    second();
    second();
    second();
    ASSERT_EQ(GetLinkOK(), True);
    ASSERT_FALSE(GetUPSCompany().isEmpty());
    ups.silent = true;
    int lostAt = 0;
    for (int s = 1; s <= 8 && !lostAt; ++s) {
        second();
        if (GetLinkOK() == False)
            lostAt = s;
    }
    // Status exchanges fail in seconds 2, 4 and 6; the third gives the device
    // up and the next receive step (second 7) declares the loss.
    EXPECT_EQ(lostAt, 7);
    EXPECT_EQ(usb.HidOpen, 0);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    ups.silent = false;
    second();                      // send: reopen and link
    EXPECT_EQ(GetLinkOK(), True);
    EXPECT_EQ(usb.HidOpen, 1);
}

// Over USB a damaged status reply is a failed exchange: no reading, no
// link, and the third in a row gives the device up as silence does. A
// damaged rating reply is not read, and the rating is asked again. Each
// is said.
TEST_F(PollCycleUsbTest, DamagedRepliesAreFailedExchangesAndNoReading)
{
    QByteArray withNul = NormalStatusReply;
    withNul[30] = '\0';   // inside the battery voltage
    const auto saidDamaged = [] {
        return korva::ErrorList::instance().lines().filter(QStringLiteral(": a damaged reply was dropped")).size();
    };
    ups.statusReply = withNul;
    ups.ratingReply = "#2x0.0 003 12.00 50.0\r";
    cycle.tick();                                  // send: open, "Q1"
    EXPECT_EQ(GetLinkOK(), False);
    cycle.tick();
    EXPECT_EQ(GetInputVolt(), 0.0f);
    EXPECT_EQ(saidDamaged(), 2);

    sent();
    ups.statusReply = NormalStatusReply;
    EXPECT_EQ(second(), QStringList({"Q1", "F"}));   // linked; the rating asked
    ASSERT_EQ(GetLinkOK(), True);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    EXPECT_EQ(saidDamaged(), 3);
    ups.ratingReply = Rating;
    EXPECT_EQ(second(), QStringList({"Q1"}));
    EXPECT_EQ(second(), QStringList({"F"}));         // asked again
    EXPECT_FLOAT_EQ(GetRatingVolt(), 220.0f);

    ups.statusReply = "(000.0 000.0 000.0 025 50.0 2.27 25.0 1000x001\r";
    int lostAt = 0;
    for (int s = 1; s <= 8 && !lostAt; ++s) {
        second();
        if (GetLinkOK() == False) {
            lostAt = s;
        } else {
            EXPECT_EQ(GetUtilityFail(), False) << "second " << s;
        }
    }
    // Status exchanges fail in seconds 1, 3 and 5; the third gives the device
    // up and the next receive step declares the loss.
    EXPECT_EQ(lostAt, 6);
    EXPECT_EQ(usb.HidOpen, 0);
}

} // namespace
