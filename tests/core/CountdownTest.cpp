// The computer and UPS shutdown countdowns: lengths, labels, the power-off
// at zero, the commands to the UPS, and starts and cancels that meet inside
// the UPS countdown's waits.

#include "CapturedOutput.h"
#include "EventsFixture.h"

#include "core/ComputerShutdown.h"
#include "core/CoreTexts.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/PowerOff.h"
#include "platform/StandardError.h"
#include "platform/forms/FormRegistry.h"

#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace DataCenter;
using eventtest::CommandRecorder;
using eventtest::DuringWait;
using eventtest::Launched;
using eventtest::ProgramFolderFixture;

namespace {

class CountdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eventtest::resetProgramState(QDateTime(QDate(2024, 12, 15), QTime(10, 0, 0)));
        InitDatabase();
        UPSReadings.LinkOK = True;
        UPSReadings.OutputVolt = 230;
    }
    void TearDown() override { coreTexts() = CoreTexts{}; }

    // A case of a table starts afresh: the clock at 10:00, no events, the
    // UPS linked with its output on.
    void freshCase()
    {
        eventtest::resetProgramState(QDateTime(QDate(2024, 12, 15), QTime(10, 0, 0)));
        folder.exec(folder.eventDb(), QStringLiteral("DELETE FROM allevent"));
        UPSReadings.LinkOK = True;
        UPSReadings.OutputVolt = 230;
    }

    // The times of the event 9 rows.
    QStringList upsShutdownTimes() const
    {
        return folder.query(folder.eventDb(), QStringLiteral("SELECT DateANDTime FROM allevent WHERE type = 9"));
    }

    static Form10 &computer() { return korva::form<Form10>(); }
    // Every power-off started has ended, and its end was heard.
    static bool powerOffEnded()
    {
        return waitFor([] { return !korva::PowerOff::running(); });
    }
    // An executable shell script of `body` in the program folder.
    QString writeScript(const QString &name, const QByteArray &body) const
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile script(path);
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path;
    }
    static bool loaded(int n) { return korva::forms().isLoaded(n); }
    static void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            computer().Timer1_Timer();
    }

    ProgramFolderFixture folder;
};

TEST_F(CountdownTest, ComputerCountdownKeepsTheShortestRequest)
{
    StartSysShuntDown(5);
    EXPECT_TRUE(computer().isVisible());
    EXPECT_TRUE(computer().Timer1->isRunning());
    EXPECT_EQ(computer().ShuntDown, 300);
    tick();
    EXPECT_EQ(computer().Label1->Caption(), QStringLiteral("04:59"));
    StartSysShuntDown(3);
    EXPECT_EQ(computer().ShuntDown, 180);
    StartSysShuntDown(10);
    EXPECT_EQ(computer().ShuntDown, 180);
}

TEST_F(CountdownTest, LateTicksOfABusyMachineAreMadeUp)
{
    // A tick that comes seconds late (the machine is busy) takes those
    // seconds off; a tick on time or early still takes one.
    StartSysShuntDown(5);
    korva::Clock::advance(1'000);
    tick();
    EXPECT_EQ(computer().ShuntDown, 299);
    korva::Clock::advance(1'000 + 7'400);   // the next tick is 7.4 s late
    tick();
    EXPECT_EQ(computer().ShuntDown, 291);
    korva::Clock::advance(600);              // what was left of the late tick, and on time
    tick();
    EXPECT_EQ(computer().ShuntDown, 290);
    korva::Clock::advance(400);              // early
    tick();
    EXPECT_EQ(computer().ShuntDown, 289);
    EXPECT_EQ(computer().Label1->Caption(), QStringLiteral("04:49"));
}

TEST_F(CountdownTest, LongDelaysAreCountedWholeAndImpossibleOnesRefused)
{
    StartSysShuntDown(200);
    tick();
    EXPECT_EQ(computer().Label1->Caption(), QStringLiteral("199:59")) << "not cut to 9999 s";
    StartSysShuntDown(32767);
    EXPECT_EQ(computer().ShuntDown, 11999);
    korva::forms().unload(Form10::Number);

    StartSysShuntDown(-1);
    EXPECT_FALSE(loaded(Form10::Number)) << "a negative delay would shut down at once";
    EXPECT_EQ(korva::ErrorList::instance().lines().size(), 1);

    Form11::SetUPSShuntDown(120, 1);   // "S120" is no command of the protocol
    Form11::SetUPSShuntDown(5, 10000);
    Form11::SetUPSShuntDown(5, -2);
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_TRUE(UserCommand().isEmpty());
    EXPECT_EQ(korva::ErrorList::instance().lines().size(), 4);
}

TEST_F(CountdownTest, DelaysTheCountdownsCannotCarryAreReportedAtTheStart)
{
    settings().PowerFailUPSTime = 120;
    settings().BatLowSysTime = -5;
    settings().UPSShuntDownDelay = 99;
    settings().PowerFailSysTime = 32767;
    ReportRefusedDelays();
    const QStringList lines = korva::ErrorList::instance().lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(QLatin1String("PowerFailUPSTime of 120 minutes")));
    EXPECT_TRUE(lines.join(u'\n').contains(QLatin1String("BatLowSysTime of -5 minutes")));
}

// Out of the box (the values of a missing configuration file) no computer
// shutdown is set for a power failure or a low battery: the start says so,
// once, on the message line in the user's language, where it stays, and on
// standard error. Either shutdown set, nothing is said.
TEST_F(CountdownTest, NoComputerShutdownSetIsSaidAtTheStart)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    QStringList said;
    korva::StandardError::setSink([&](const QString &line) { said << line; });
    const struct {
        bool powerFail;
        bool batteryLow;
        bool told;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.powerFail << c.batteryLow);
        MessageHistory::instance().clear();
        korva::ErrorList::instance().clear();
        said.clear();
        settings().PowerFailSysOn = c.powerFail;
        settings().BatLowSysOn = c.batteryLow;
        ReportNoComputerShutdown();
        EventProgramStart();
        const QString line = QStringLiteral("no computer shutdown is set for a power failure or a low battery");
        MessageHistory &history = MessageHistory::instance();
        const QString shown = history.lines().at(history.visibleIndex());
        EXPECT_EQ(shown.endsWith(QLatin1String("  [282]")), c.told) << shown.toStdString();
        EXPECT_EQ(said.filter(line).size(), c.told ? 1 : 0) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.filter(QStringLiteral("[282]")).isEmpty());
    }
    korva::StandardError::setSink({});
    coreTexts() = CoreTexts{};
}

TEST_F(CountdownTest, CountdownLabels)
{
    const struct {
        qint32 seconds;
        const char *text;
    } computerCases[] = {{299, "04:59"}, {65, "01:05"}, {9998, "166:38"}, {0, "00:00"}, {-1, "00:00"}, {60, "01:00"}};
    for (const auto &c : computerCases)
        EXPECT_EQ(Form10::FormatCountdown(c.seconds), QLatin1String(c.text)) << c.seconds;
    const struct {
        qint64 ms;
        const char *text;
    } upsCases[] = {{179'999, "02:59"}, {3'000, "00:03"}, {999, "00:00"}, {6'000'000, "100:00"}};
    for (const auto &c : upsCases)
        EXPECT_EQ(Form11::FormatRemain(c.ms), QLatin1String(c.text)) << c.ms;
    const struct {
        qint16 minutes, restore;
        const char *command;
    } commands[] = {{3, 1, "S03R0001"}, {2, -1, "S02"}, {5, 9999, "S05R9999"}, {0, 0, "S00R0000"}, {99, -1, "S99"}};
    for (const auto &c : commands)
        EXPECT_EQ(Form11::ShutdownCommand(c.minutes, c.restore), QLatin1String(c.command));
}

// The UPS countdown shows its length from the moment it opens, through the
// start's waits, never "00:00".
TEST_F(CountdownTest, TheUpsCountdownShowsItsTimeFromTheStart)
{
    QString shown;
    DuringWait look([] { return loaded(Form11::Number); }, [&] { shown = korva::form<Form11>().Label2->Caption(); });
    {
        ClockDriver driver;
        StartUPSShuntDown(5, 1);
    }
    EXPECT_TRUE(look.done());
    EXPECT_EQ(shown, QStringLiteral("05:00"));
}

TEST_F(CountdownTest, KestrumStartsOnceBelowTwoMinutes)
{
    settings().AutoSaveOn = true;
    StartSysShuntDown(2);
    tick();   // 119 s
    tick(3);
    EXPECT_EQ(folder.launches(1), (QList<Launched>{{"Kestrum", {}}}));
    korva::forms().unload(Form10::Number);
    folder.removeProgram(QStringLiteral("Kestrum"));
    StartSysShuntDown(1);
    tick();
    EXPECT_TRUE(computer().AutoSaveStarted) << "a fresh window starts it again";
    EXPECT_EQ(korva::ErrorList::instance().lines().size(), 1) << "a missing Kestrum is reported, nothing more";
}

TEST_F(CountdownTest, ZeroLogsTheShutdownsThenPowersOffOnce)
{
    CommandRecorder recorder;
    {
        ClockDriver driver;
        StartUPSShuntDown(5, 1);
    }
    ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S05R0001")); }));
    StartSysShuntDown(0);
    tick();
    EXPECT_EQ(folder.eventTypes(), (QList<int>{5, 9}));
    EXPECT_TRUE(ComputerShutdownCommandRan());
    ASSERT_TRUE(powerOffEnded());
    EXPECT_EQ(folder.powerOffs().size(), 1);
    EXPECT_TRUE(ComputerShutdownCommandRan()) << "it ended well";
    EXPECT_FALSE(computer().Timer1->isRunning());
    EXPECT_EQ(computer().Label1->Caption(), QStringLiteral("00:00"));

    // A new request after the stop asks again at the next tick.
    korva::forms().unload(Form11::Number);
    StartSysShuntDown(5);
    EXPECT_LE(computer().ShuntDown, 0);
    tick();
    EXPECT_EQ(folder.eventTypes(), (QList<int>{5, 9, 5}));
    ASSERT_TRUE(powerOffEnded());
    EXPECT_EQ(folder.powerOffs().size(), 2);
}

// A power-off that cannot start (no such command; on a machine, no handle
// left) or that fails (the system refuses it) is said on the error list,
// the message line and standard error, and tried again every 10 s until it
// works. What the command said on its standard error is part of that line,
// said once however often the power-off is tried.
TEST_F(CountdownTest, AFailedPowerOffIsSaidAndTriedAgain)
{
    const QString refusing = writeScript(QStringLiteral("refusing-poweroff"),
                                         "echo 'Failed to power off system: Access denied' >&2\nexit 1\n");
    struct Case {
        const char *name;
        QString command;
        const char *reason;
    };
    const Case cases[] = {
        {"no such command", folder.path() + QStringLiteral("/no-such-poweroff"), "Cannot run "},
        {"the system refuses it", refusing, "failed (exit code 1): Failed to power off system: Access denied; "},
    };
    const QByteArray recorder = qgetenv("KORVA_POWEROFF_COMMAND");
    int shutdowns = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++shutdowns;
        qputenv("KORVA_POWEROFF_COMMAND", c.command.toLocal8Bit());
        korva::ErrorList::instance().clear();
        StartSysShuntDown(0);
        captureStandardError();
        tick();
        ASSERT_TRUE(powerOffEnded());
        for (int retry = 0; retry < 3; ++retry) {
            computer().PowerOffRetry_Timer();
            ASSERT_TRUE(powerOffEnded());
        }
        const std::string errors = capturedStandardError();
        qputenv("KORVA_POWEROFF_COMMAND", recorder);
        const QString said = QStringLiteral("the computer was not shut down: ");
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(said).size(), 4);
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QLatin1String(c.reason)).size(), 4)
            << korva::ErrorList::instance().lines().join(u'\n').toStdString();
        EXPECT_TRUE(MessageHistory::instance().entry(0).contains(said));
        EXPECT_EQ(QString::fromStdString(errors).count(said), 1) << errors;
        EXPECT_EQ(QString::fromStdString(errors).count(QStringLiteral("Access denied")), c.command == refusing ? 1 : 0)
            << errors;
        EXPECT_EQ(computer().PowerOffRetry->Interval(), 10000);
        EXPECT_FALSE(ComputerShutdownCommandRan());
        EXPECT_EQ(folder.powerOffs().size(), shutdowns - 1);

        computer().PowerOffRetry_Timer();
        EXPECT_TRUE(ComputerShutdownCommandRan());
        EXPECT_EQ(computer().PowerOffRetry->Interval(), 0);
        ASSERT_TRUE(powerOffEnded());
        EXPECT_EQ(folder.powerOffs().size(), shutdowns);
        EXPECT_EQ(computer().PowerOffRetry->Interval(), 0);
        EXPECT_EQ(folder.eventTypes().count(5), shutdowns) << "each shutdown is logged once";
    }
}

// Once the computer shutdown command has run, the mains' return sends no
// cancel: the UPS must switch the halted computer off and back on. It says
// why. A command that fails first leaves the mains' return its cancel; one
// that fails after it has the cancel sent then, the computer still running
// on the mains, and is not tried again (the countdown has ended).
TEST_F(CountdownTest, TheMainsReturnSendsNoCancelOnceTheComputerShutdownCommandRan)
{
    const QString refusing = writeScript(QStringLiteral("refusing-poweroff"), "echo 'Access denied' >&2\nexit 1\n");
    const QString slow = writeScript(QStringLiteral("slow-poweroff"),
                                     "i=0; while [ ! -e \"$0.release\" ] && [ $i -lt 600 ]; do sleep 0.05; "
                                     "i=$((i+1)); done\necho 'Transaction timed out' >&2\nexit 1\n");
    const QByteArray recorderCommand = qgetenv("KORVA_POWEROFF_COMMAND");
    const struct {
        const char *name;
        QString command;
        bool endedAtMainsReturn;   // the command's end comes before the mains' return
        bool ran;                  // ComputerShutdownCommandRan() at the mains' return
    } cases[] = {
        {"the command ended well", QString::fromLocal8Bit(recorderCommand), true, true},
        {"the command failed first", refusing, true, false},
        {"the command still runs, and fails after", slow, false, true},
    };
    const QString heldBack = QStringLiteral("the mains is back after the computer shutdown command ran: no cancel C");
    const QString sentLate = QStringLiteral("the cancel C held back is sent to the UPS now");
    const auto mains = [](bool failed) {
        UPSReadings.StatusUtilityFail = Flag(failed);
        ClockDriver driver;
        CheckUPSState();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        CommandRecorder recorder;
        eventtest::ComputerCountdownHold hold;   // ticked below
        Settings &s = settings();
        s.PowerFailSysOn = s.PowerFailUPSOn = true;
        s.PowerFailSysTime = 0;
        s.PowerFailUPSTime = 3;
        qputenv("KORVA_POWEROFF_COMMAND", c.command.toLocal8Bit());
        mains(true);
        ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S03R0001")); }));
        tick();
        ASSERT_TRUE(folder.eventTypes().contains(5)) << "the countdown reached zero";
        if (c.endedAtMainsReturn)
            ASSERT_TRUE(powerOffEnded());
        else
            ASSERT_TRUE(korva::PowerOff::running());
        EXPECT_EQ(ComputerShutdownCommandRan(), c.ran);

        const qsizetype before = recorder.sent.size();
        korva::ErrorList::instance().clear();
        mains(false);
        recorder.waitTurns();
        EXPECT_EQ(folder.eventTypes().count(8), 1);
        EXPECT_FALSE(loaded(Form10::Number)) << "the mains' return ends the computer countdown";
        const QStringList lines = korva::ErrorList::instance().lines();
        if (!c.ran) {
            EXPECT_EQ(recorder.sent.mid(before), QStringList{QStringLiteral("C")});
            EXPECT_TRUE(lines.filter(heldBack).isEmpty()) << lines.join(u'\n').toStdString();
            continue;
        }
        EXPECT_TRUE(recorder.sent.mid(before).isEmpty()) << recorder.sent.join(u',').toStdString();
        EXPECT_TRUE(loaded(Form11::Number)) << "the UPS countdown goes on to the switch-off";
        EXPECT_EQ(lines.filter(heldBack).size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(MessageHistory::instance().entry(0).contains(heldBack));
        if (c.endedAtMainsReturn)
            continue;

        QFile(slow + QStringLiteral(".release")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(powerOffEnded());
        recorder.waitTurns();
        EXPECT_FALSE(ComputerShutdownCommandRan());
        EXPECT_EQ(recorder.sent.mid(before), QStringList{QStringLiteral("C")});
        const QStringList after = korva::ErrorList::instance().lines();
        EXPECT_EQ(after.filter(QStringLiteral("the computer was not shut down: ")).size(), 1)
            << after.join(u'\n').toStdString();
        EXPECT_EQ(after.filter(QStringLiteral("Transaction timed out")).size(), 1);
        EXPECT_TRUE(after.filter(QStringLiteral("trying again")).isEmpty()) << "the countdown has ended";
        EXPECT_EQ(after.filter(sentLate).size(), 1) << after.join(u'\n').toStdString();
        QFile::remove(slow + QStringLiteral(".release"));
    }
    qputenv("KORVA_POWEROFF_COMMAND", recorderCommand);
}

TEST_F(CountdownTest, CancelButtonStopsTheComputerCountdownOnly)
{
    StartSysShuntDown(5);
    computer().Command1->click();
    EXPECT_FALSE(loaded(Form10::Number));
    EXPECT_FALSE(korva::forms().FormOpen(Form10::Number));
    EXPECT_TRUE(UserCommand().isEmpty());
}

// The countdown shows the UPS's own time once its command was written; at
// its end the window closes, and the record logs event 9 only once the UPS
// reports its output off.
TEST_F(CountdownTest, UpsCountdownSendsCancelThenTheCommandAndFollowsTheUps)
{
    CommandRecorder recorder;
    {
        ClockDriver driver;
        StartUPSShuntDown(3, 1);
    }
    Form11 &ups = korva::form<Form11>();
    EXPECT_TRUE(ups.isVisible());
    EXPECT_EQ(Form11::UPSShuntDown, 180);
    EXPECT_EQ(Form11::TimeEnd, 180'000);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.size() == 2; }));
    EXPECT_EQ(recorder.sent, (QStringList{"C", "S03R0001"}));
    EXPECT_TRUE(waitFor([&] { return ups.Label2->Caption() == QStringLiteral("03:00"); }));

    // The UPS's time, counted from the command's write.
    korva::Clock::setTickCount(*UpsShutdownClock().switchOffAt());
    ups.Timer1_Timer();
    EXPECT_EQ(ups.Label2->Caption(), QStringLiteral("00:00"));
    korva::Clock::advance(1);
    ups.Timer1_Timer();
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_EQ(folder.eventTypes(), QList<int>{}) << "nothing heard of the UPS yet";
    UpsShutdownClock().heard(CommandSlot::UpsWord{false, false});
    EXPECT_EQ(folder.eventTypes(), QList<int>{9});
}

// Nothing took the slot: the UPS never got its shutdown command, so neither
// the UPS countdown's end nor the computer's shutdown logs a UPS shutdown;
// the user is told instead. Over a live link the end waits for a command on
// its way; once the link is lost it waits no more.
TEST_F(CountdownTest, Event9OnlyWhenTheShutdownCommandLeft)
{
    {
        ClockDriver driver;
        StartUPSShuntDown(1, 1);
    }
    StartSysShuntDown(0);
    tick();
    EXPECT_EQ(folder.eventTypes(), QList<int>{5});
    Form11 &ups = korva::form<Form11>();
    korva::Clock::advance(61'000);
    ups.Timer1_Timer();
    EXPECT_TRUE(loaded(Form11::Number)) << "the command on its way over the link is waited for";
    UPSReadings.LinkOK = False;
    ups.Timer1_Timer();
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_TRUE(UserCommand().isEmpty()) << "withdrawn with its C, never sent later";
    EXPECT_EQ(folder.eventTypes(), QList<int>{5});
    const QString told = QStringLiteral("the UPS was not told to shut down");
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(told).size(), 2);
    EXPECT_TRUE(MessageHistory::instance().entry(0).contains(told)) << MessageHistory::instance().entry(0).toStdString();
}

// A UPS delay its command cannot carry is said on the message line at the
// start and again at the power failure that cannot send it.
TEST_F(CountdownTest, AUpsDelayTheCommandCannotCarryIsSaidOnTheMessageLine)
{
    settings().PowerFailUPSOn = true;
    settings().PowerFailUPSTime = 120;
    ReportRefusedDelays();
    EXPECT_TRUE(MessageHistory::instance().entry(0).contains(QLatin1String("PowerFailUPSTime of 120 minutes")));
    UPSReadings.StatusUtilityFail = True;
    CheckUPSState();
    EXPECT_EQ(folder.eventTypes(), QList<int>{6});
    EXPECT_FALSE(loaded(Form11::Number));
    const QStringList lines = MessageHistory::instance().lines();
    EXPECT_EQ(lines.filter(QStringLiteral("UPS shutdown of 120 minutes (restore 1) refused")).size(), 1)
        << lines.join(u'\n').toStdString();
}

TEST_F(CountdownTest, ShutdownCommandWaitsForAFreeSlot)
{
    {
        ClockDriver driver;
        StartUPSShuntDown(2, -1);
    }
    Form11 &ups = korva::form<Form11>();
    EXPECT_EQ(UserCommand(), QStringLiteral("C")) << "nobody took the C yet";
    ups.Timer1_Timer();
    EXPECT_EQ(UserCommand(), QStringLiteral("C"));
    UserCommand().clear();
    ups.Timer1_Timer();
    EXPECT_EQ(UserCommand(), QStringLiteral("S02"));
}

// The UPS's word in a status reply: it holds a shutdown, its output on; it
// holds none, its output on; its output is off (by the shutdown it holds).
constexpr CommandSlot::UpsWord Held{true, true};
constexpr CommandSlot::UpsWord Free{false, true};
constexpr CommandSlot::UpsWord Off{true, false};

// Plays the poll cycle for the slot, as far as the countdowns need it: the
// next command written, a status reply after it, the link lost and back.
struct Link {
    static void write()
    {
        ASSERT_TRUE(UserCommand().readyToWrite());
        if (const std::optional<CommandSlot::Settled> arrived = UserCommand().written())
            UserCommandSettled(*arrived);
    }
    static void answer(const CommandSlot::UpsWord &word)
    {
        // As the poll cycle: the receive step settles what the UPS answered
        // and the record hears its word; the next command step judges what
        // waits.
        UserCommand().statusQueried();
        UserCommand().heard(word);
        for (const CommandSlot::Settled &settled : UserCommand().answered())
            UserCommandSettled(settled);
        UpsShutdownClock().heard(word);
        for (const CommandSlot::Settled &settled : UserCommand().screen())
            UserCommandSettled(settled);
    }
    static void lose()
    {
        UPSReadings.LinkOK = False;
        UPSReadings.OutputVolt = 0;   // cleared with the link
        TellKeptForLink(UserCommand().loseLink().kept);
        UpsShutdownClock().linkLost();
    }
    static void back(const CommandSlot::UpsWord &word)
    {
        UPSReadings.LinkOK = True;
        UPSReadings.OutputVolt = word.outputOn ? 230 : 0;
        answer(word);
    }
};

// The message line's line on show, without its time.
QString shownLine()
{
    const MessageHistory &history = MessageHistory::instance();
    return history.lines().at(history.visibleIndex()).section(QStringLiteral("  "), 1);
}

int linesWith(const char *text)
{
    return int(korva::ErrorList::instance().lines().filter(QLatin1String(text)).size());
}

// The UPS countdown's "C" and its shutdown command given, written and
// answered as the link allows: `answeredC` the C answered, `writtenS` the
// command written after it (and answered when `answeredS`).
void startCountdown(qint16 minutes, qint16 restore, bool answeredC, bool writtenS, bool answeredS)
{
    {
        ClockDriver driver;
        StartUPSShuntDown(minutes, restore);
    }
    Link::write();
    if (answeredC)
        Link::answer(Free);
    if (!writtenS)
        return;
    Link::write();
    if (answeredS)
        Link::answer(Held);
}

// The shutdown command written, the link lost before the UPS answered: the
// UPS's first word after the link returns decides. A command the UPS holds
// is not written again, and the UPS counts from its first arrival; one it
// does not report holding goes out again behind a cancel (a UPS that never
// reports bit 1 may hold it), and the countdown and its line move to the
// UPS's new time; an output off before the UPS's time is no switch-off by
// the shutdown, which the window counts on to: the UPS switches off at its
// time (event 9, stamped then).
TEST_F(CountdownTest, TheUpsWordOnACommandWrittenBeforeALinkLossDecides)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    for (const CommandSlot::UpsWord &word : {Held, Free, Off}) {
        SCOPED_TRACE(testing::Message() << "holds " << word.holdsShutdown << ", output " << word.outputOn);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(startCountdown(2, -1, true, true, false));
        const qint64 started = Form11::TimeStart;
        Link::lose();
        EXPECT_EQ(shownLine(), QStringLiteral("[317]"));
        korva::Clock::setNow(QDateTime(QDate(2024, 12, 15), QTime(10, 1, 30)));
        Link::back(word);
        if (word.outputOn && !word.holdsShutdown) {
            // Not known at the UPS: written again, behind a cancel of its own.
            EXPECT_EQ(UserCommand(), QStringLiteral("C"));
            Link::write();
            Link::answer(Free);
            EXPECT_EQ(UserCommand(), QStringLiteral("S02"));
            Link::write();
            Link::answer(Held);
            EXPECT_EQ(Form11::TimeStart, korva::Clock::tickCount()) << "the UPS counts from the late arrival";
            EXPECT_EQ(shownLine(), QStringLiteral("[318] 10:03:30"));
            EXPECT_EQ(linesWith("reached the UPS late, after the link returned: the UPS switches off at about 10:03:30"), 1);
        }
        EXPECT_TRUE(UserCommand().isEmpty());
        if (!word.outputOn) {
            EXPECT_TRUE(loaded(Form11::Number));
            EXPECT_TRUE(folder.eventTypes().isEmpty());
            korva::Clock::advance(*UpsShutdownClock().switchOffAt() - korva::Clock::tickCount() + 1'000);
            Link::answer(word);
            EXPECT_EQ(upsShutdownTimes().size(), 1);
            EXPECT_EQ(shownLine(), QStringLiteral("[343]"));
            korva::form<Form11>().Timer1_Timer();
            EXPECT_FALSE(loaded(Form11::Number));
            continue;
        }
        EXPECT_TRUE(Form11::CommandSent);
        if (word.holdsShutdown) {
            EXPECT_EQ(Form11::TimeStart, started) << "the UPS counts from the first arrival";
            EXPECT_EQ(linesWith("had reached the UPS before the link was lost"), 1);
            EXPECT_TRUE(shownLine().startsWith(QStringLiteral("[318] 10:0")));
        }
        // A cancel over the link, answered: the line of the UPS's time gives
        // way to the cancel.
        CancelShuntDown();
        EXPECT_TRUE(loaded(Form11::Number)) << "the window waits for the UPS's answer to the cancel";
        Link::write();
        Link::answer(Free);
        EXPECT_FALSE(loaded(Form11::Number));
        EXPECT_EQ(shownLine(), QStringLiteral("[321]"));
        EXPECT_TRUE(folder.eventTypes().isEmpty());
    }
}

// A cancel while the UPS is not connected is kept and said, whichever way
// it comes, while the UPS may hold the shutdown command: the window counts
// on, saying in itself that the cancel is not confirmed, until the UPS's
// word after the link returns. Where the command never left and the UPS
// held no shutdown when last heard, nothing is kept and nothing said.
TEST_F(CountdownTest, ACancelWithoutALinkIsKeptAndSaid)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    int titleRows = 0;
    coreTexts().setLanguageText = [&](int form) {
        if (form == Form11::Number)
            titleRows = Form11::TitleRow();
    };
    const std::function<CancelSent()> cancels[] = {
        [] {
            korva::form<Form11>().Command1->click();
            return CancelSent::WaitsForLink;
        },
        [] { return CancelShuntDown().sent; }};
    for (const bool commandLeft : {false, true}) {
        for (const auto &cancel : cancels) {
            SCOPED_TRACE(commandLeft ? "the command left" : "the command never left");
            UserCommand() = CommandSlot();
            UpsShutdownClock() = UpsClock();
            MessageHistory::instance().clear();
            UPSReadings.LinkOK = True;
            UPSReadings.OutputVolt = 230;
            ASSERT_NO_FATAL_FAILURE(startCountdown(2, -1, true, commandLeft, false));
            Link::lose();
            const CancelSent sent = cancel();
            EXPECT_EQ(loaded(Form11::Number), commandLeft);
            if (!commandLeft) {
                EXPECT_TRUE(UserCommand().isEmpty()) << "the UPS held no shutdown when last heard";
                EXPECT_TRUE(sent == CancelSent::WaitsForLink || sent == CancelSent::NothingHeld);
                EXPECT_NE(shownLine(), QStringLiteral("[315]"));
                continue;
            }
            EXPECT_EQ(UserCommand(), QStringLiteral("C"));
            EXPECT_EQ(shownLine(), QStringLiteral("[315]"));
            Form11 &window = korva::form<Form11>();
            EXPECT_TRUE(Form11::CancelWaiting);
            EXPECT_EQ(titleRows, CancelWaitingTitleRow);
            EXPECT_EQ(window.Label3->Caption(), QStringLiteral("[316]"));
            EXPECT_FALSE(window.Label3->isHidden());
            EXPECT_FALSE(window.Command1->isEnabled());
            Link::back(Held);
            Link::write();
            Link::answer(Free);
            EXPECT_FALSE(loaded(Form11::Number)) << "the cancel reached the UPS";
            EXPECT_EQ(shownLine(), QStringLiteral("[324]"));
        }
    }
    EXPECT_TRUE(folder.eventTypes().isEmpty());
}

// The UPS's time runs out while its cancel waits for the link: the window
// closes, saying that it is not known whether the UPS switched off; the
// cancel stays for the UPS's word, and is never sent past the UPS's time
// (off at %1, back on at %2 below), where it would switch the load back on:
// it is said as too late. The UPS's word tells the rest: switched off, or,
// without bit 1 and its output on, switched off and back on unseen.
TEST_F(CountdownTest, TheUpsTimeRunsOutWhileTheCancelWaits)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    const struct {
        const char *name;
        CommandSlot::UpsWord word;
        int backAfterMs;   // from the countdown's end
        const char *shown;
        const char *event9;   // its time, or none
    } cases[] = {
        // The record's switch-off, then the cancel's line; or the cancel's,
        // then what the UPS's word shows.
        {"the UPS switched off", Off, 0, "[322]", "%1"},
        {"the UPS still holds it", Held, 0, "[370] %1", nullptr},
        {"the UPS switched off and back on", Free, 60'000, "[349] %1 %2", "%1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(startCountdown(1, 1, true, true, true));
        // The UPS counts from the command's write, which its answer confirmed.
        const auto atTheUps = [](const char *text) {
            const QDateTime written = korva::Clock::now().addMSecs(Form11::TimeStart - korva::Clock::tickCount());
            return QString::fromLatin1(text).arg(written.addSecs(60).toString(QStringLiteral("HH:mm:ss")),
                                                 written.addSecs(120).toString(QStringLiteral("HH:mm:ss")));
        };
        const QString shown = atTheUps(c.shown);
        const QString event9 = c.event9 ? atTheUps(c.event9) : QString();
        Link::lose();
        CancelShuntDown();
        ASSERT_TRUE(Form11::CancelWaiting);
        // The main window's Cancel again: the window waits on.
        CancelShuntDown();
        EXPECT_TRUE(loaded(Form11::Number));
        EXPECT_TRUE(Form11::CancelWaiting);
        korva::Clock::advance(61'000);
        korva::form<Form11>().Timer1_Timer();
        EXPECT_FALSE(loaded(Form11::Number));
        EXPECT_EQ(shownLine(), QStringLiteral("[342]"));
        EXPECT_TRUE(folder.eventTypes().isEmpty()) << "not known yet";
        korva::Clock::advance(c.backAfterMs);
        Link::back(c.word);
        // Played out: the cancel goes, and cancels nothing.
        if (c.word.outputOn && !c.word.holdsShutdown) {
            Link::write();
            Link::answer(Free);
        }
        EXPECT_FALSE(UserCommand().readyToWrite());
        EXPECT_TRUE(UserCommand().isEmpty());
        EXPECT_EQ(shownLine(), shown);
        EXPECT_EQ(upsShutdownTimes(), c.event9 ? QStringList{QStringLiteral("2024-12-15 ") + event9} : QStringList{});
    }
}

// The countdown ends, at the UPS's time for its command (10:01:05 here),
// while it is not known whether the UPS got it (written, no answer, the
// link lost): that is said, not that the UPS was not told; the countdown's
// own "C" is never sent after it, and the UPS's word when the link returns
// is told, with event 9 where it switched off, stamped at the UPS's time. A
// UPS that reports no shutdown and its output on past that time may have
// switched off and back on unseen, or never report bit 1; one that reports
// it past its time holds it still. Before that time its word shows
// nothing: the UPS may hold the command, and only its output heard on well
// past the time shows that it was not carried out.
TEST_F(CountdownTest, ACommandWhoseFateIsUnknownAtTheEndIsToldOnTheLinksReturn)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    const struct {
        const char *restore;
        CommandSlot::UpsWord word;
        int backAfterMs;   // from the countdown's end
        const char *shown;
        const char *event9;   // its time, or none
    } cases[] = {
        {"R9999", Off, 9'000, "[343]", "10:01:05"},
        {"R9999", Held, 9'000, "[339]", nullptr},
        {"R9999", Free, 9'000, "[350] 10:01:05", "10:01:05"},
        {"R0001", Free, 70'000, "[349] 10:01:05 10:02:05", "10:01:05"},
        {"R9999", Free, -3'000, "[338]", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.restore << " " << c.shown);
        freshCase();
        {
            ClockDriver driver;
            StartUPSShuntDown(1, QByteArray(c.restore).mid(1).toShort());
        }
        // The countdown runs from 10:00:02; the command goes out 3 s later.
        Link::write();
        Link::answer(Free);
        korva::Clock::advance(3'000);
        Link::write();
        Link::lose();
        const qint64 off = *UpsShutdownClock().switchOffAt();
        korva::Clock::setNow(QDateTime(QDate(2024, 12, 15), QTime(10, 1, 5)));
        korva::Clock::setTickCount(off);
        korva::form<Form11>().Timer1_Timer();
        EXPECT_TRUE(loaded(Form11::Number)) << "counting the UPS's time to its end";
        korva::Clock::advance(1);
        korva::form<Form11>().Timer1_Timer();
        EXPECT_FALSE(loaded(Form11::Number));
        EXPECT_EQ(shownLine(), QStringLiteral("[338]"));
        EXPECT_EQ(linesWith("never reached"), 0);
        korva::Clock::advance(c.backAfterMs);
        Link::back(c.word);
        EXPECT_FALSE(UserCommand().readyToWrite()) << "neither the C nor the command goes out";
        EXPECT_TRUE(UserCommand().isEmpty());
        EXPECT_EQ(shownLine(), QLatin1String(c.shown));
        EXPECT_EQ(upsShutdownTimes(), c.event9 ? QStringList{QStringLiteral("2024-12-15 ") + QLatin1String(c.event9)} : QStringList{});
        EXPECT_EQ(folder.eventTypes(), c.event9 ? QList<int>{9} : QList<int>{});
        if (c.backAfterMs < 0) {
            // Its output heard on well past the time: not carried out.
            for (int s = 0; s < 6; ++s) {
                korva::Clock::advance(2'000);
                Link::answer(c.word);
            }
            EXPECT_EQ(shownLine(), QStringLiteral("[369] 10:01:05 S01R9999"));
            EXPECT_TRUE(folder.eventTypes().isEmpty());
        }
    }
}

// Closing the window from the window manager is its Cancel button: never a
// countdown dropped without a word. While the cancel is not confirmed the
// window stays.
TEST_F(CountdownTest, ClosingTheWindowIsItsCancel)
{
    const quint64 cancelsBefore = ShutdownCancelCount();
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "the command was written" : "the command not written yet");
        freshCase();
        ASSERT_NO_FATAL_FAILURE(startCountdown(2, 1, true, written, written));
        Form11 &window = korva::form<Form11>();
        window.close();
        EXPECT_EQ(loaded(Form11::Number), written);
        EXPECT_EQ(UserCommand(), QStringLiteral("C"));
        EXPECT_EQ(UserCommand().unsettled().size(), 1) << "the command not written was taken back";
        if (!written)
            continue;
        window.close();
        EXPECT_TRUE(loaded(Form11::Number)) << "the cancel is not confirmed yet";
        Link::write();
        Link::answer(Free);
        EXPECT_FALSE(loaded(Form11::Number));
    }
    EXPECT_EQ(ShutdownCancelCount() - cancelsBefore, 2u);
    EXPECT_TRUE(folder.eventTypes().isEmpty());
}

// Korva ends while a shutdown or a cancel has not been confirmed: standard
// error and the message line say what the UPS may still do.
// Also where the UPS holds a shutdown whose word is known: Korva's or one it
// did not give (status bit 1 heard). A cancel of a UPS that may hold no
// shutdown (the one the mains' return sends) leaves nothing to say.
TEST_F(CountdownTest, EndingKorvaSaysWhatTheUpsMayStillDo)
{
    const struct {
        const char *name;
        std::function<void()> before;
        const char *said;   // nothing said where none
    } cases[] = {
        {"the command not written",
         [] {
             startCountdown(2, 1, true, false, false);
             Link::lose();
         },
         "Korva ends before the UPS shutdown command S02R0001 went out: the UPS was not told to shut down"},
        {"the command not answered",
         [] {
             startCountdown(2, 1, true, true, false);
             Link::lose();
         },
         "Korva ends before the UPS confirmed the UPS shutdown command S02R0001: the UPS may switch off at about 10:02:0"},
        {"a cancel not answered",
         [] {
             startCountdown(2, 1, true, true, false);
             Link::lose();
             CancelShuntDown();
         },
         "Korva ends before the cancel C reached the UPS: the UPS may still switch off at about 10:02:0"},
        {"the command held", [] { startCountdown(2, 1, true, true, true); },
         "Korva ends while the UPS holds the UPS shutdown command S02R0001: it switches off at about 10:02:0"},
        {"a shutdown Korva did not give",
         [] {
             Link::answer(Free);
             Link::answer(Held);
         },
         "Korva ends while the UPS holds a UPS shutdown: it switches off at its own time"},
        {"the mains' return's cancel",
         [] {
             Link::answer(Free);
             Form11::CancelForMainsReturn();
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_NO_FATAL_FAILURE(c.before());
        korva::ErrorList::instance().clear();
        TellCommandsLeftAtEnd();
        const QStringList lines = korva::ErrorList::instance().lines().filter(QStringLiteral("Korva ends"));
        if (!c.said) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().contains(QLatin1String(c.said))) << lines.first().toStdString();
        EXPECT_TRUE(shownLine().startsWith(QStringLiteral("Korva ends"))) << shownLine().toStdString();
    }
}

// A shutdown the UPS holds is watched wherever it came from: one Korva did
// not give (bit 1 seen, at the start or later) is said and shown pending
// with its time not known, one of Korva's taken by a UPS that never reports
// bit 1 with its time; the output going off logs event 9 once, said, and
// the output back on ends it.
TEST_F(CountdownTest, TheUpsShutdownIsWatchedWhereverItCameFrom)
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    for (const bool korvas : {false, true}) {
        SCOPED_TRACE(korvas ? "Korva's, the UPS never reporting bit 1" : "one Korva did not give");
        freshCase();
        Link::answer(Free);
        if (korvas) {
            {
                ClockDriver driver;
                StartUPSShuntDown(1, 1);
            }
            Link::write();
            Link::answer(Free);
            Link::write();
            Link::answer(Free);
            korva::forms().unload(Form11::Number);
            EXPECT_EQ(UPSShutdownLeft(), QStringLiteral("01:00")) << "the UPS's time, without the window";
        } else {
            Link::answer(Held);
            EXPECT_EQ(shownLine(), QStringLiteral("[351]"));
            EXPECT_EQ(UPSShutdownLeft(), QStringLiteral("--:--"));
            Link::answer(Held);
            EXPECT_EQ(linesWith("that Korva did not give"), 1) << "said once";
        }
        // Off at the UPS's time (an output off before it is no switch-off
        // by the shutdown).
        if (korvas)
            korva::Clock::advance(60'000);
        const CommandSlot::UpsWord off{!korvas, false};
        Link::answer(off);
        Link::answer(off);
        EXPECT_EQ(folder.eventTypes(), QList<int>{9});
        EXPECT_EQ(shownLine(), QStringLiteral("[343]"));
        EXPECT_EQ(UPSShutdownLeft(), std::nullopt);
        Link::answer(Free);
        EXPECT_FALSE(UpsShutdownClock().mayHoldShutdown()) << "back on";
    }
}

// The countdown's own C, whose status reply came damaged (a miss), is
// answered only after its S: that answer says nothing of a cancel of the S
// (the UPS got the C first), whether or not bit 1 shows the S held. The C is
// not written again, and the record follows the S.
TEST_F(CountdownTest, TheStartsCancelAnsweredOnlyAfterItsShutdownCancelsNothing)
{
    for (const bool bit1 : {false, true}) {
        SCOPED_TRACE(bit1 ? "the UPS reports bit 1" : "the UPS never reports bit 1");
        freshCase();
        Link::answer(Free);
        {
            ClockDriver driver;
            StartUPSShuntDown(2, 1);
        }
        Link::write();
        UserCommand().statusQueried();
        korva::Clock::advance(2'000);
        Link::write();
        korva::Clock::advance(1'000);
        Link::answer(bit1 ? Held : Free);
        EXPECT_EQ(UserCommand(), QString()) << "the C written again";
        EXPECT_TRUE(UpsShutdownClock().mayHoldShutdown());
        EXPECT_EQ(UpsShutdownClock().phase(), UpsClock::Phase::Held);
        EXPECT_EQ(linesWith("cancelled"), 0);
        EXPECT_EQ(linesWith("the UPS took the UPS shutdown command S02R0001"), 1);
    }
}

TEST_F(CountdownTest, NoOutputVoltageStartsNothingButCancelStillCloses)
{
    UPSReadings.OutputVolt = 0;
    UpsShutdownClock().heard(CommandSlot::UpsWord{false, false});
    StartUPSShuntDown(3, 1);
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_TRUE(UserCommand().isEmpty());

    StartSysShuntDown(5);
    CancelShuntDown();
    EXPECT_FALSE(loaded(Form10::Number));
    EXPECT_TRUE(UserCommand().isEmpty());

    UPSReadings.OutputVolt = 230;
    UpsShutdownClock().heard(CommandSlot::UpsWord{false, true});
    CancelShuntDown();
    EXPECT_EQ(UserCommand(), QStringLiteral("C"));
}

TEST_F(CountdownTest, DelayEndsAtTheNextChangeOfTheClocksSecond)
{
    // The clock moves 599 ms, then 1 ms onto the next second; a further 5 s
    // jump follows only ten mover ticks later. A late timer is not fired
    // twice to catch up, so however loaded the machine is, the mover ticks
    // at most a few times within one slice of the wait: a wait that ends at
    // the change of the second has seen it long before the 5 s jump, and a
    // wait that counts real time or a whole second from its start has not.
    korva::Clock::setTickCount(1'000'400);
    QList<qint64> jumps{599, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000};
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (!jumps.isEmpty())
            korva::Clock::advance(jumps.takeFirst());
    });
    mover.start(20);
    Form11::Delay(1);
    EXPECT_EQ(korva::Clock::tickCount(), 1'001'000);
    EXPECT_TRUE(jumps.contains(5000)) << "the wait went on past the change of the second";
}

TEST_F(CountdownTest, CancelDuringEitherWaitLeavesNothingToSend)
{
    for (bool secondWait : {false, true}) {
        SCOPED_TRACE(secondWait ? "the C gone" : "nothing taken yet");
        CommandRecorder recorder;
        // Before the slot was taken, or once its "C" had gone.
        DuringWait cancel([&] { return loaded(Form11::Number) && recorder.sent.size() == (secondWait ? 1 : 0); },
                          [] { Form11::Command1_Click(); });
        {
            ClockDriver driver;
            StartUPSShuntDown(3, 1);
        }
        ASSERT_TRUE(cancel.done());
        recorder.waitTurns();
        korva::Clock::advance(200'000);
        recorder.waitTurns();
        // The start's "C" and the cancel's (one when the cancel came before
        // the slot was taken), and no shutdown command.
        EXPECT_FALSE(recorder.sent.isEmpty());
        EXPECT_EQ(recorder.sent.count(QStringLiteral("C")), recorder.sent.size()) << recorder.sent.join(u',').toStdString();
        EXPECT_FALSE(loaded(Form11::Number));
        EXPECT_FALSE(Form11::CommandPending);
        EXPECT_TRUE(folder.eventTypes().isEmpty()) << "no event 9 for a cancelled countdown";
    }
}

TEST_F(CountdownTest, NewerStartInsideTheWaitsWins)
{
    for (bool secondWait : {false, true}) {
        SCOPED_TRACE(secondWait ? "the C gone" : "nothing taken yet");
        korva::forms().unload(Form11::Number);
        CommandRecorder recorder;
        // Before the slot was taken, or once its "C" had gone.
        DuringWait newer([&] { return loaded(Form11::Number) && recorder.sent.size() == (secondWait ? 1 : 0); },
                         [] { StartUPSShuntDown(5, -1); });
        {
            ClockDriver driver;
            StartUPSShuntDown(10, 9999);
        }
        ASSERT_TRUE(newer.done());
        ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S05")); }));
        recorder.waitTurns();
        EXPECT_FALSE(recorder.sent.contains(QStringLiteral("S10R9999"))) << recorder.sent.join(u',').toStdString();
        EXPECT_EQ(Form11::UPSShuntDown, 300);
        EXPECT_EQ(Form11::TimeEnd, 300'000);
        EXPECT_TRUE(korva::form<Form11>().Timer1->isRunning());
    }
}

TEST_F(CountdownTest, SecondStartRestartsTheRunningCountdown)
{
    CommandRecorder recorder;
    ClockDriver driver;
    StartUPSShuntDown(5, 1);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.size() == 2; }));
    korva::Clock::advance(120'000);
    StartUPSShuntDown(2, 1);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.size() == 4; }));
    EXPECT_EQ(recorder.sent, (QStringList{"C", "S05R0001", "C", "S02R0001"}));
    EXPECT_EQ(Form11::UPSShuntDown, 120);
}

} // namespace
