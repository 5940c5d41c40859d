// The main window over the real poll cycle, driven by its 500 ms timer,
// against the UPS simulator on a pseudo-terminal reached through the port
// map: what the UPS reports reaches the icons and the panel, and a button
// reaches the UPS.
#include "CapturedOutput.h"
#include "MainWindowButtons.h"
#include "MainWindowFixture.h"
#include "WaitFor.h"
#include "../tools/UpsSimProcess.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/Form11.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "mainwindow/Form1.h"
#include "platform/ErrorList.h"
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
        korva::Clock::useSystem();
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

    void control(const QString &command) { ASSERT_EQ(sim.control(command), QStringLiteral("ok")) << command.toStdString(); }

    // The simulator's status reply: its output voltage and bit 1 (the UPS
    // holds a shutdown), as the UPS itself has them.
    bool upsOutputOn() { return sim.control(QStringLiteral("state")).split(u' ').value(3).toDouble() > 0; }
    bool upsHoldsShutdown()
    {
        const QString state = sim.control(QStringLiteral("state"));
        return state.size() >= 2 && state.at(state.size() - 2) == QLatin1Char('1');
    }

    // Linked, with the UPS's rating and identity in.
    void linked() { ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSVersion().isEmpty(); })); }

    // The main window's UPS shutdown button pressed over a live link, with
    // a one-minute UPS time: the UPS holds its shutdown.
    void upsShutdownFromTheMainWindow(Form1 &main)
    {
        DataCenter::settings().UPSShuntDownDelay = 1;
        main.Show();
        ASSERT_NO_FATAL_FAILURE(linked());
        press(main, 6);
        ASSERT_TRUE(waitFor([&] { return Form11::CommandSent && upsHoldsShutdown(); }));
    }

    // The UPS answers again after `fault` (a control command that ends it):
    // once linked, the first command steps have run (the rating query that
    // follows a new link comes only when no command waits). What the UPS
    // received since.
    QStringList answerAgain(const QString &fault)
    {
        const qsizetype from = sim.loggedCommands().size();
        control(fault);
        EXPECT_TRUE(waitFor([&] {
            const QStringList got = sim.loggedCommands().mid(from);
            return DataCenter::GetLinkOK() && got.contains(QStringLiteral("F")) && got.mid(got.lastIndexOf(QStringLiteral("F"))).count(QStringLiteral("Q1")) >= 2;
        })) << sim.loggedCommands().mid(from).join(u',').toStdString();
        return sim.loggedCommands().mid(from);
    }

    static bool said(const char *text)
    {
        return !korva::ErrorList::instance().lines().filter(QLatin1String(text)).isEmpty();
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

// The UPS shutdown button's command carried out by the UPS, whose answers
// then turn to noise until the link is lost; when they come back, the UPS
// holds the command (it is not sent again, and not called lost), or its
// output went off meanwhile (nothing is sent, and it is said with event 9).
// The simulated UPS runs its minute fast; Korva's clock is moved past the
// UPS's time as Korva reckons it, before which an output off would be no
// switch-off by the shutdown.
TEST_F(MainWindowLinkTest, TheShutdownButtonsCommandIsNeitherSentTwiceNorCalledLost)
{
    DataCenter::settings().UPSShuntDownDelay = 1;
    Form1 &main = korva::form<Form1>();
    main.Show();
    ASSERT_NO_FATAL_FAILURE(linked());
    for (const bool switchesOff : {false, true}) {
        SCOPED_TRACE(switchesOff ? "the UPS switches off meanwhile" : "the UPS stays on meanwhile");
        control(QStringLiteral("after S01R9999 garbage"));
        press(main, 6);
        ASSERT_TRUE(waitFor([] { return !DataCenter::GetLinkOK(); })) << "no link loss";
        if (switchesOff) {
            control(QStringLiteral("speed 600"));
            ASSERT_TRUE(waitFor([&] { return !upsOutputOn(); }));
            korva::Clock::advance(61'000);
        }
        const QStringList got = answerAgain(QStringLiteral("garbage off"));
        EXPECT_FALSE(got.contains(QStringLiteral("S01R9999"))) << got.join(u',').toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("C"))) << got.join(u',').toStdString();
        EXPECT_TRUE(upsHoldsShutdown());
        EXPECT_FALSE(said("never reached"));
        if (!switchesOff) {
            EXPECT_TRUE(Form11::CommandSent);
            EXPECT_TRUE(korva::forms().isLoaded(Form11::Number)) << "the countdown goes on";
            EXPECT_TRUE(said("had reached the UPS before the link was lost"));
            // Over the link again: the cancel reaches the UPS.
            press(main, 8);
            ASSERT_TRUE(waitFor([&] { return !upsHoldsShutdown() && !korva::forms().isLoaded(Form11::Number); }));
        } else {
            EXPECT_FALSE(upsOutputOn()) << "switched back on";
            EXPECT_FALSE(korva::forms().isLoaded(Form11::Number));
            EXPECT_TRUE(said("the UPS reports its output off: it has switched off"));
        }
    }
}

// The countdown window's Cancel with the link up: the "C" reaches the UPS,
// the window closes, and the UPS's confirmation is said, on standard error
// and on the message line. A new UPS shutdown then puts its own notice in
// place of the cancelled one, once the UPS takes its command.
TEST_F(MainWindowLinkTest, TheCountdownsCancelIsSaidAndTheNextShutdownTakesItsPlace)
{
    Form1 &main = korva::form<Form1>();
    ASSERT_NO_FATAL_FAILURE(upsShutdownFromTheMainWindow(main));
    const qsizetype cancelAt = sim.loggedCommands().size();
    captureStandardError();
    korva::form<Form11>().Command1->click();
    ASSERT_TRUE(waitFor([&] { return !upsHoldsShutdown() && !korva::forms().isLoaded(Form11::Number); }));
    EXPECT_TRUE(waitFor([] { return said("the UPS confirmed the cancel: the UPS shutdown is cancelled"); }));
    const std::string errors = capturedStandardError();
    EXPECT_NE(errors.find("the UPS confirmed the cancel: the UPS shutdown is cancelled"), std::string::npos) << errors;
    EXPECT_EQ(sim.loggedCommands().mid(cancelAt).count(QStringLiteral("C")), 1);
    const QString cancelled = QStringLiteral("  the UPS confirmed the cancel: the UPS shutdown is cancelled");
    EXPECT_TRUE(main.Combo1->Text().endsWith(cancelled)) << main.Combo1->Text().toStdString();

    press(main, 6);
    ASSERT_TRUE(waitFor([&] { return Form11::CommandSent && upsHoldsShutdown(); }));
    EXPECT_TRUE(waitFor([&] {
        return main.Combo1->Text().contains(QStringLiteral("  the UPS took the UPS shutdown command S01R9999"));
    })) << main.Combo1->Text().toStdString();
}

namespace {

// A way to cancel the UPS countdown, and whether the UPS's output goes off
// while the link is down.
struct SilentCancel {
    const char *name;
    std::function<void(Form1 &)> cancel;
    bool switchesOff;
};

const SilentCancel SilentCancels[] = {
    {"countdown_Cancel_output_stays_on", [](Form1 &) { korva::form<Form11>().Command1->click(); }, false},
    {"countdown_Cancel_output_goes_off", [](Form1 &) { korva::form<Form11>().Command1->click(); }, true},
    {"main_window_Cancel_output_goes_off", [](Form1 &main) { press(main, 8); }, true},
    {"close_box_output_stays_on", [](Form1 &) { korva::form<Form11>().close(); }, false},
    // The main window's Cancel while "Cancel not confirmed yet" shows: the
    // window waits on.
    {"countdown_Cancel_then_main_window_Cancel_output_stays_on",
     [](Form1 &main) {
         korva::form<Form11>().Command1->click();
         press(main, 8);
     },
     false},
};

class MainWindowSilentCancel : public MainWindowLinkTest, public ::testing::WithParamInterface<SilentCancel>
{
};

} // namespace

// A cancel given as the UPS falls silent is written into the silence: the
// UPS countdown's window stays, saying the cancel is not confirmed, and the
// UPS's word when the link returns decides. A UPS that still holds its
// shutdown with its output on gets the cancel; one whose output went off
// meanwhile never gets it (it would switch the load back on). The
// countdown's Cancel button, the main window's and the window's close box
// go the same way.
TEST_P(MainWindowSilentCancel, IsDecidedByTheUpsWhenItAnswersAgain)
{
    const SilentCancel &c = GetParam();
    Form1 &main = korva::form<Form1>();
    ASSERT_NO_FATAL_FAILURE(upsShutdownFromTheMainWindow(main));
    control(QStringLiteral("silent on"));
    c.cancel(main);
    ASSERT_TRUE(korva::forms().isLoaded(Form11::Number)) << "closed before the UPS answered the cancel";
    ASSERT_TRUE(waitFor([] { return !DataCenter::GetLinkOK(); })) << "no link loss";
    EXPECT_TRUE(korva::form<Form11>().Label3->isVisible());
    EXPECT_TRUE(said("may not have the cancel C"));
    if (c.switchesOff) {
        control(QStringLiteral("speed 600"));
        ASSERT_TRUE(waitFor([&] { return !upsOutputOn(); }));
        // Past the UPS's time as Korva reckons it (its minute runs fast at
        // the simulated UPS).
        korva::Clock::advance(61'000);
    }
    const QStringList got = answerAgain(QStringLiteral("silent off"));
    ASSERT_TRUE(waitFor([] { return !korva::forms().isLoaded(Form11::Number); }));
    if (c.switchesOff) {
        EXPECT_FALSE(got.contains(QStringLiteral("C"))) << got.join(u',').toStdString();
        EXPECT_FALSE(upsOutputOn()) << "switched back on by a late cancel";
        EXPECT_TRUE(said("the UPS switched off before the cancel reached it"));
    } else {
        EXPECT_TRUE(got.contains(QStringLiteral("C"))) << got.join(u',').toStdString();
        EXPECT_FALSE(upsHoldsShutdown());
        EXPECT_TRUE(said("the cancel C reached the UPS after the link returned: the UPS shutdown is cancelled"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cancels, MainWindowSilentCancel, ::testing::ValuesIn(SilentCancels),
                         [](const ::testing::TestParamInfo<SilentCancel> &info) { return std::string(info.param.name); });
