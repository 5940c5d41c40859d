// The real poll cycle, driven by a real 500 ms timer, against the UPS
// simulator on a pseudo-terminal reached through the port map.

#include "PtyPair.h"
#include "WaitFor.h"
#include "../tools/UpsSimProcess.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/Settings.h"
#include "platform/ErrorList.h"

#include <QDateTime>
#include <QTimer>
#include <gtest/gtest.h>

using namespace DataCenter;
using korva::testing::LoggedCommand;
using korva::testing::UpsSimProcess;

namespace {

class LinkEndToEndTest : public ::testing::Test
{
protected:
    static constexpr int Port = 5;

    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        folder.mapPort(Port, sim.devicePath());
        UPSReadings = UPSReadingsRecord{};
        settings().Celsius = true;
        korva::ErrorList::instance().clear();
        cycle.MSComm1.setCommPort(Port);
        cycle.ConnectType = PollCycle::SerialLinkType;
        cycle.ConnectPort = Port;
        // The time each tick begins, taken before the cycle runs it.
        QObject::connect(&COMtime, &QTimer::timeout, [this] { tickTimes.append(QDateTime::currentDateTime()); });
        QObject::connect(&COMtime, &QTimer::timeout, &cycle, &PollCycle::tick);
        COMtime.start(500);
    }

    bool linked() const { return GetLinkOK() == True; }
    bool identified() const { return linked() && !GetUPSCompany().isEmpty(); }

    void control(const QString &command) { ASSERT_EQ(sim.control(command), QStringLiteral("ok")) << command.toStdString(); }

    QStringList loggedTexts() const { return sim.loggedCommands(); }

    // The send tick (ticks 0, 2, 4, ...) that wrote a logged command: the
    // last one that began before upssim read it. Counting in ticks keeps the
    // rhythm exact however late a loaded machine fires the timer.
    int sendTickOf(const LoggedCommand &command) const
    {
        int tick = -1;
        for (int i = 0; i < tickTimes.size(); i += 2)
            if (tickTimes[i] <= command.at)
                tick = i;
        return tick;
    }

    UpsSimProcess sim;
    TempProgramFolder folder;
    PollCycle cycle;
    QTimer COMtime;
    QList<QDateTime> tickTimes;
};

TEST_F(LinkEndToEndTest, ReadingsMatchTheSimulatorAndStatusIsAskedEveryTwoSeconds)
{
    ASSERT_TRUE(waitFor([&] { return identified(); }));
    EXPECT_FLOAT_EQ(GetInputVolt(), 230.0f);
    EXPECT_FLOAT_EQ(UPSReadings.InputFaultVolt, 230.0f);
    EXPECT_FLOAT_EQ(GetOutputVolt(), 230.0f);
    EXPECT_EQ(GetLoadPercent(), 25);
    EXPECT_EQ(GetFrequencyText(), QStringLiteral("50"));
    EXPECT_FLOAT_EQ(GetBatteryVolt(), 2.27f);
    EXPECT_FLOAT_EQ(GetTemperature(), 25.0f);
    EXPECT_EQ(GetBeeperOn(), True);
    EXPECT_EQ(GetUtilityFail(), False);
    EXPECT_FLOAT_EQ(GetRatingVolt(), 230.0f);
    EXPECT_EQ(GetRatingCurrent(), 4);
    EXPECT_FLOAT_EQ(GetRatingBattery(), 24.0f);
    EXPECT_FLOAT_EQ(GetRatingFreq(), 50.0f);
    EXPECT_EQ(GetUPSCompany(), QStringLiteral("Korva Sim"));
    EXPECT_EQ(GetUPSModel(), QStringLiteral("SIM-1000"));
    EXPECT_EQ(GetUPSVersion(), QStringLiteral("1.00"));
    EXPECT_EQ(GetHasLoad(), True);
    EXPECT_EQ(GetHasTemperature(), True);
    EXPECT_EQ(GetUPSState(), StateNormal);

    control(QStringLiteral("mains fail"));
    ASSERT_TRUE(waitFor([] { return GetUtilityFail() == True; }));
    EXPECT_EQ(GetUPSState(), StateOnBattery);
    ASSERT_TRUE(waitFor([&] { return loggedTexts().count(QStringLiteral("Q1")) >= 6; }));

    // Unlinked "Q1", then the rhythm of the linked cycle: "Q1" every fourth
    // tick (2 s) with "F" and then "I" in the seconds between until they are
    // answered.
    const QList<LoggedCommand> commands = sim.commandLog();
    ASSERT_GE(commands.size(), 7) << loggedTexts().join(QLatin1Char(' ')).toStdString();
    const QStringList start = loggedTexts().mid(0, 6);
    EXPECT_EQ(start, QStringList({"Q1", "Q1", "F", "Q1", "I", "Q1"}));
    QList<int> statusQueries;
    for (const LoggedCommand &c : commands.mid(1))
        if (c.text == QLatin1String("Q1"))
            statusQueries.append(sendTickOf(c));
    ASSERT_GE(statusQueries.size(), 4);
    for (int i = 1; i < statusQueries.size(); ++i)
        EXPECT_EQ(statusQueries[i] - statusQueries[i - 1], 4) << "ticks between status queries " << i - 1 << " and " << i;
    EXPECT_EQ(sendTickOf(commands[2]) - sendTickOf(commands[1]), 2);   // Q1 .. F
    EXPECT_EQ(loggedTexts().count(QStringLiteral("F")), 1);
    EXPECT_EQ(loggedTexts().count(QStringLiteral("I")), 1);
    EXPECT_TRUE(korva::ErrorList::instance().lines().filter(QStringLiteral("(error ")).isEmpty());
}

TEST_F(LinkEndToEndTest, SilenceLosesTheLinkAfterAboutFourSecondsAndItReturns)
{
    ASSERT_TRUE(waitFor([&] { return linked() && GetRatingVolt() > 0; }));
    control(QStringLiteral("silent on"));
    const qsizetype silence = tickTimes.size();
    ASSERT_TRUE(waitFor([&] { return !linked(); }));
    // Eight ticks (4 s) after the receive step that took the last line; that
    // line answered the last status query before the silence, which went out
    // at most four ticks before it: five to nine ticks in all.
    const qsizetype ticks = tickTimes.size() - silence;
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 9);
    EXPECT_EQ(GetUPSState(), StateNoLink);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    EXPECT_EQ(GetInputVolt(), 0.0f);

    const qsizetype before = sim.commandLog().size();
    control(QStringLiteral("silent off"));
    ASSERT_TRUE(waitFor([&] { return identified(); }));
    const QStringList after = loggedTexts().mid(before);
    EXPECT_TRUE(after.contains(QStringLiteral("F")));
    EXPECT_TRUE(after.contains(QStringLiteral("I")));
    EXPECT_FLOAT_EQ(GetRatingVolt(), 230.0f);
}

TEST_F(LinkEndToEndTest, AnEchoingUpsIsReadAndNoiseLosesTheLink)
{
    // Every command comes back before its reply: the replies are read all
    // the same.
    control(QStringLiteral("echo on"));
    ASSERT_TRUE(waitFor([&] { return identified(); }));
    control(QStringLiteral("set input 199"));
    EXPECT_TRUE(waitFor([] { return GetInputVolt() == 199.0f; }));
    control(QStringLiteral("echo off"));

    // Replies replaced by noise: nothing is read and the link is lost.
    control(QStringLiteral("garbage on"));
    control(QStringLiteral("set input 215"));
    ASSERT_TRUE(waitFor([&] { return !linked(); }));
    EXPECT_EQ(GetInputVolt(), 0.0f);
    control(QStringLiteral("garbage off"));
    EXPECT_TRUE(waitFor([] { return GetInputVolt() == 215.0f; }));
}

TEST_F(LinkEndToEndTest, RepliesSplitAtABlankArePutTogether)
{
    // The status reply is split after its 23rd character, a blank; the second
    // half comes 700 ms later, after the receive step that took the first.
    control(QStringLiteral("split on 700 23"));
    control(QStringLiteral("set input 215"));
    EXPECT_TRUE(waitFor([] { return GetInputVolt() == 215.0f; }));
    EXPECT_EQ(GetLoadPercent(), 25);
    EXPECT_TRUE(linked());
}

TEST_F(LinkEndToEndTest, OnlyCommandsOfTheProtocolReachTheUps)
{
    ASSERT_TRUE(waitFor([&] { return linked(); }));
    cycle.UserCommand = QStringLiteral("T5\rS01");
    ASSERT_TRUE(waitFor([&] { return cycle.UserCommand.isEmpty(); })) << "dropped at the next command step";
    cycle.UserCommand = QStringLiteral(" T ");
    ASSERT_TRUE(waitFor([] { return GetTestOn() == True; }));
    const QStringList texts = loggedTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("T")));
    EXPECT_FALSE(texts.contains(QStringLiteral("S01")));
    EXPECT_FALSE(texts.contains(QStringLiteral("T5")));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral(": cannot send T5\\rS01: not a command of the protocol (error 5)")).size(), 1);
}

} // namespace
