// Port switch and port search: USB first (up to 7 s, one query per 500 ms
// slot), then COM1 to COM16 through the port map at the link's settings.

#include "ClockDriver.h"
#include "PtyPair.h"
#include "UpsHidDevice.h"
#include "../tools/UpsSimProcess.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/PortSearch.h"
#include "core/UsbTransport.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#include <gtest/gtest.h>

using namespace DataCenter;
using korva::testing::UpsSimProcess;

namespace {


// Runs the program clock fast (50 ms a millisecond) until the search reaches
// the serial ports, where replies of real devices set the pace.
class FastClock
{
public:
    ~FastClock() { stop(); }
    void stop()
    {
        m_driver.stop();
        korva::Clock::useSystem();
    }

private:
    ClockDriver m_driver{50, 1};
};

class PortSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UPSReadings = UPSReadingsRecord{};
        korva::ErrorList::instance().clear();
        ups.devices.clear();
        ups.statusReply = NormalStatusReply;
        cycle.setUsbTransport(&usb);
        // No serial port exists unless a test maps one.
        for (int n = 1; n <= 16; ++n)
            folder.mapPort(n, QStringLiteral("/dev/korva-none-%1").arg(n));
        search.panel.show = [this] { events.append(QStringLiteral("show")); };
        search.panel.hide = [this] { events.append(QStringLiteral("hide")); };
        search.panel.setCaption = [this](const QString &text) {
            events.append(text);
            if (text.startsWith(QLatin1String("COM")))
                clock.stop();
        };
        search.panel.draw = [this](int percent) { bars.append(percent); };
    }

    TempProgramFolder folder;
    FastClock clock;
    UpsHidDevice ups;
    UsbTransport usb{ups};
    PollCycle cycle;
    PortSearch search{cycle, usb};
    QStringList events;
    QList<int> bars;
};

TEST_F(PortSearchTest, NothingAnywhereGivesZeroAfterBothPhases)
{
    PtyPair silent;
    folder.mapPort(5, silent.slavePath());
    EXPECT_EQ(search.findport(), PortSearch::NoPort);

    QStringList expected{QStringLiteral("show"), QStringLiteral("USB")};
    for (int n = 1; n <= 16; ++n)
        expected.append(QStringLiteral("COM%1").arg(n));
    expected.append(QStringLiteral("hide"));
    EXPECT_EQ(events, expected);
    // The bar: 0 to 50 during USB, then 53 (COM1) to 97 (COM16).
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(bars.first(), 0);
    EXPECT_TRUE(bars.contains(50));
    EXPECT_TRUE(bars.contains(53));
    EXPECT_EQ(bars.last(), 97);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    // One open attempt (two ids) per 500 ms slot at most: slots 0 .. 7000.
    EXPECT_LE(ups.openAttempts.size(), 2 * 15);
    EXPECT_GE(ups.openAttempts.size(), 2 * 10);
    // The probe wrote "Q1" on the one port that exists; the others failed to open.
    EXPECT_EQ(silent.received(), QByteArray("Q1\r"));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral(": the port search cannot open it: ")).filter(QStringLiteral("(error 8002)")).size(), 15);
}

TEST_F(PortSearchTest, UsbUpsIsFoundAlsoWhenTheDeviceWasNotOpen)
{
    ups.devices = {{QStringLiteral("/dev/hidraw0"), 0x0001, 0x0000}};
    ASSERT_EQ(usb.HidOpen, 0);
    EXPECT_EQ(search.findport(), PortSearch::UsbPort);
    EXPECT_EQ(usb.HidOpen, 1);
    EXPECT_EQ(events, QStringList({"show", "USB", "hide"}));
}

TEST_F(PortSearchTest, SerialUpsAnsweringOnlyAtTheLinkRateIsFound)
{
    UpsSimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--command"), QStringLiteral("baud 2400")})) << sim.errorText().toStdString();
    folder.mapPort(5, sim.devicePath());
    EXPECT_EQ(search.findport(), 5);
    EXPECT_EQ(bars.last(), 100);
    EXPECT_EQ(events.last(), QStringLiteral("hide"));
    EXPECT_FALSE(events.contains(QStringLiteral("COM6")));
    EXPECT_EQ(cycle.MSComm1.commPort(), 5);
    EXPECT_TRUE(sim.loggedCommands().contains(QStringLiteral("Q1")));
}

TEST_F(PortSearchTest, TheUpsOnTheLinkedPortCountsAsFound)
{
    PtyPair answering;
    folder.mapPort(5, answering.slavePath());
    cycle.ConnectType = PollCycle::SerialLinkType;
    cycle.ConnectPort = 5;
    cycle.MSComm1.setCommPort(5);
    cycle.tick();                               // send "Q1"
    EXPECT_EQ(answering.received(), QByteArray("Q1\r"));
    answering.send(NormalStatusReply);
    ASSERT_TRUE(waitForInput(cycle.MSComm1, NormalStatusReply.size()));
    cycle.tick();                               // receive: linked
    ASSERT_EQ(cycle.LinkFlag, 1);

    EXPECT_EQ(search.findport(), 5);
    // COM1 to COM4 do not exist; COM5 is found without the probe opening it.
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral(": the port search cannot open it: ")).size(), 4);
    EXPECT_TRUE(cycle.MSComm1.portOpen());
}

TEST_F(PortSearchTest, ASearchStartedInsideASearchReturnsZeroAtOnce)
{
    QList<qint16> nested;
    search.panel.draw = [&](int) {
        if (nested.isEmpty())
            nested.append(search.findport());
    };
    search.findport();
    EXPECT_EQ(nested, QList<qint16>({PortSearch::NoPort}));
}

TEST_F(PortSearchTest, TheOrderlyEndStopsTheSearch)
{
    bool closing = false;
    search.closing = [&] { return closing; };
    search.panel.draw = [&](int percent) {
        if (percent >= 20)
            closing = true;
    };
    EXPECT_EQ(search.findport(), PortSearch::NoPort);
    EXPECT_EQ(events, QStringList({"show", "USB", "hide"}));
}

TEST_F(PortSearchTest, SetPortSwitchesTransportAndLeavesTheLinkStateAlone)
{
    PtyPair port5;
    folder.mapPort(5, port5.slavePath());
    ups.devices = {{QStringLiteral("/dev/hidraw0"), 0xFFFF, 0x0000}};
    cycle.LinkFlag = 1;
    cycle.MissCount = 2;
    cycle.RxBuffer = QStringLiteral("(230");

    search.SetPort(5);
    EXPECT_EQ(cycle.ConnectType, PollCycle::SerialLinkType);
    EXPECT_EQ(cycle.ConnectPort, 5);
    EXPECT_TRUE(cycle.MSComm1.portOpen());

    search.SetPort(5);                          // the same port: nothing happens
    EXPECT_TRUE(cycle.MSComm1.portOpen());

    search.SetPort(800);
    EXPECT_FALSE(cycle.MSComm1.portOpen());
    EXPECT_EQ(cycle.ConnectType, PollCycle::UsbLinkType);
    EXPECT_EQ(cycle.ConnectPort, 800);
    EXPECT_EQ(usb.HidOpen, 1);

    const qsizetype attempts = ups.openAttempts.size();
    cycle.ConnectPort = 5;                      // as after working on a serial port
    search.SetPort(800);                        // the open device is closed and opened again
    EXPECT_EQ(ups.openAttempts.size(), attempts + 1);
    EXPECT_EQ(usb.HidOpen, 1);

    search.SetPort(0);
    EXPECT_EQ(usb.HidOpen, 0);
    EXPECT_EQ(cycle.ConnectType, PollCycle::UsbLinkType);
    EXPECT_EQ(cycle.ConnectPort, 800);

    EXPECT_EQ(cycle.LinkFlag, 1);
    EXPECT_EQ(cycle.MissCount, 2);
    EXPECT_EQ(cycle.RxBuffer, QStringLiteral("(230"));
}

TEST(Linepsent, CopiesTheLeftPartOfTheBarWithoutErasing)
{
    korva::Form panel(1, korva::ScaleMode::Pixels);
    korva::PictureBox Picture9(&panel, QStringLiteral("Picture9"));
    korva::PictureBox Picture13(&panel, QStringLiteral("Picture13"));
    Picture9.Move(0, 0, 420, 67);
    Picture9.setBackColor(Qt::white);
    Picture13.Move(0, 100, 372, 28);
    Picture13.setBackColor(Qt::red);

    PortSearch::linepsent(27, 27, 50, Picture9, Picture13);
    const QImage &image = Picture9.Image();
    EXPECT_EQ(image.pixelColor(27, 27), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(27 + 185, 27 + 26), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(27 + 186, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(26, 30), QColor(Qt::white));

    PortSearch::linepsent(27, 27, 10, Picture9, Picture13);   // a smaller bar after a larger one
    EXPECT_EQ(Picture9.Image().pixelColor(27 + 185, 30), QColor(Qt::red));
}

} // namespace
