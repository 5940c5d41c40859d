// The main window over the real poll cycle, driven by its 500 ms timer,
// against the UPS simulator on a pseudo-terminal reached through the port
// map: what the UPS reports reaches the icons and the panel, and a button
// reaches the UPS.
#include "MainWindowFixture.h"
#include "WaitFor.h"
#include "../tools/UpsSimProcess.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/UserCommandSlot.h"
#include "mainwindow/Form1.h"
#include "platform/forms/FormRegistry.h"

#include <QFile>
#include <QTimer>

using korva::testing::UpsSimProcess;

namespace {

class MainWindowLinkTest : public MainWindowFixture
{
protected:
    static constexpr int Port = 5;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        QFile map(folder() + QStringLiteral("/serialports.map"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(QStringLiteral("COM%1=%2\n").arg(Port).arg(sim.devicePath()).toUtf8());
        map.close();
        cycle.MSComm1.setCommPort(Port);
        cycle.ConnectType = PollCycle::SerialLinkType;
        cycle.ConnectPort = Port;
        DataCenter::SetUserCommandSlot(&cycle.UserCommand);
        QObject::connect(&COMtime, &QTimer::timeout, &cycle, &PollCycle::tick);
        COMtime.start(500);
    }

    void TearDown() override
    {
        COMtime.stop();
        korva::forms().reset();
        DataCenter::SetUserCommandSlot(nullptr);
        cycle.MSComm1.setPortOpen(false);
        sim.stop();
        MainWindowFixture::TearDown();
    }

    static QColor centreOf(const korva::PictureBox &box)
    {
        return box.Image().pixelColor(box.Image().width() / 2, box.Image().height() / 2);
    }

    UpsSimProcess sim;
    PollCycle cycle;
    QTimer COMtime;
};

} // namespace

TEST_F(MainWindowLinkTest, ReadingsReachTheWindowAndTheSelfTestButtonReachesTheUps)
{
    Form1 &main = korva::form<Form1>();
    main.Show();
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSVersion().isEmpty(); }));
    // A tick of each of the window's timers.
    main.Timer2->fire();
    main.Timer4->fire();
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(main.Picture8(i)->Visible()) << i;
    EXPECT_EQ(centreOf(*main.Picture8(3)), colourOf(QStringLiteral("notest")));
    EXPECT_EQ(main.Label4(0)->Caption(), QStringLiteral("230V"));
    EXPECT_EQ(main.Label4(4)->Caption(), QStringLiteral("Korva Sim"));
    EXPECT_EQ(DataCenter::GetHasLoad(), DataCenter::True);
    EXPECT_EQ(main.PictureOut->Image().pixelColor(2, 2),
              colourOf(QStringLiteral("instrument") + QLatin1String(InstrumentGeometry::sizeClassFor(main.ScaleWidth()).tag)));

    main.Picture7(3)->onMouseDown(korva::vbLeftButton, 0, 5, 5);
    main.Picture7(3)->onMouseUp(korva::vbLeftButton, 0, 5, 5);
    ASSERT_TRUE(waitFor([&] { return sim.loggedCommands().contains(QStringLiteral("T")); }));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetTestOn() != 0; }));
    main.Timer2->fire();
    EXPECT_EQ(centreOf(*main.Picture8(3)), colourOf(QStringLiteral("testing")));
}

TEST_F(MainWindowLinkTest, SilentUpsHidesTheIconsAndLeavesOnlyTheBatteryBar)
{
    Form1 &main = korva::form<Form1>();
    main.Show();
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSVersion().isEmpty(); }));
    ASSERT_EQ(sim.control(QStringLiteral("silent on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([] { return !DataCenter::GetLinkOK(); }));
    main.Timer2->fire();
    main.Timer4->fire();
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(main.Picture8(i)->Visible()) << i;
    EXPECT_EQ(centreOf(*main.Picture8(0)), colourOf(QStringLiteral("disconnect")));
    EXPECT_EQ(DataCenter::GetHasLoad(), DataCenter::False);
    EXPECT_EQ(main.PictureOut->Image().pixelColor(2, 2),
              colourOf(QStringLiteral("NoLoadinstrument")
                       + QLatin1String(InstrumentGeometry::sizeClassFor(main.ScaleWidth()).tag)));
}
