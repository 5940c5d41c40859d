// The real poll cycle, driven by a real 500 ms timer, against the UPS
// simulator on a pseudo-terminal reached through the port map.

#include "PtyPair.h"
#include "../tools/UpsSimProcess.h"

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/Settings.h"
#include "platform/ErrorList.h"
#include "platform/Wait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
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
        QObject::connect(&COMtime, &QTimer::timeout, &cycle, &PollCycle::tick);
        COMtime.start(500);
    }

    // Lets the program run until condition holds or ms have passed.
    bool runUntil(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            korva::waitMs(20);
        }
        return true;
    }

    void runFor(int ms) { runUntil([] { return false; }, ms); }

    bool linked() const { return GetLinkOK() == True; }
    bool identified() const { return linked() && !GetUPSCompany().isEmpty(); }

    void control(const QString &command) { ASSERT_EQ(sim.control(command), QStringLiteral("ok")) << command.toStdString(); }

    QList<LoggedCommand> log() const { return sim.commandLog(); }

    QStringList loggedTexts() const
    {
        QStringList texts;
        for (const LoggedCommand &c : log())
            texts.append(c.text);
        return texts;
    }

    UpsSimProcess sim;
    TempProgramFolder folder;
    PollCycle cycle;
    QTimer COMtime;
};

TEST_F(LinkEndToEndTest, ReadingsMatchTheSimulatorAndStatusIsAskedEveryTwoSeconds)
{
    ASSERT_TRUE(runUntil([&] { return identified(); }, 8000));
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
    ASSERT_TRUE(runUntil([] { return GetUtilityFail() == True; }, 3000));
    EXPECT_EQ(GetUPSState(), StateOnBattery);
    runFor(3000);

    // Unlinked "Q1", then the rhythm of the linked cycle: "Q1" every 2 s with
    // "F" and then "I" in the seconds between until they are answered.
    const QList<LoggedCommand> commands = log();
    ASSERT_GE(commands.size(), 7) << loggedTexts().join(QLatin1Char(' ')).toStdString();
    const QStringList start = loggedTexts().mid(0, 6);
    EXPECT_EQ(start, QStringList({"Q1", "Q1", "F", "Q1", "I", "Q1"}));
    QList<QDateTime> statusQueries;
    for (const LoggedCommand &c : commands.mid(1))
        if (c.text == QLatin1String("Q1"))
            statusQueries.append(c.at);
    ASSERT_GE(statusQueries.size(), 4);
    for (int i = 1; i < statusQueries.size(); ++i) {
        const qint64 gap = statusQueries[i - 1].msecsTo(statusQueries[i]);
        EXPECT_NEAR(gap, 2000, 250) << "between status queries " << i - 1 << " and " << i;
    }
    EXPECT_NEAR(commands[1].at.msecsTo(commands[2].at), 1000, 250);   // Q1 .. F
    EXPECT_EQ(loggedTexts().count(QStringLiteral("F")), 1);
    EXPECT_EQ(loggedTexts().count(QStringLiteral("I")), 1);
    EXPECT_TRUE(korva::ErrorList::instance().lines().filter(QStringLiteral("form12")).isEmpty());
}

TEST_F(LinkEndToEndTest, SilenceLosesTheLinkAfterAboutFourSecondsAndItReturns)
{
    ASSERT_TRUE(runUntil([&] { return linked() && GetRatingVolt() > 0; }, 8000));
    control(QStringLiteral("silent on"));
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(runUntil([&] { return !linked(); }, 7000));
    // 4 s after the receive step that took the last line; that reply
    // answered a query sent between 0.5 s before and 1.5 s after the
    // silence began.
    EXPECT_GE(silence.elapsed(), 2400);
    EXPECT_LE(silence.elapsed(), 4700);
    EXPECT_EQ(GetUPSState(), StateNoLink);
    EXPECT_EQ(GetRatingVolt(), 0.0f);
    EXPECT_EQ(GetInputVolt(), 0.0f);

    const qsizetype before = log().size();
    control(QStringLiteral("silent off"));
    ASSERT_TRUE(runUntil([&] { return identified(); }, 8000));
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
    ASSERT_TRUE(runUntil([&] { return identified(); }, 8000));
    control(QStringLiteral("set input 199"));
    EXPECT_TRUE(runUntil([] { return GetInputVolt() == 199.0f; }, 4000));
    control(QStringLiteral("echo off"));

    // Replies replaced by noise: nothing is read and the link is lost.
    control(QStringLiteral("garbage on"));
    control(QStringLiteral("set input 215"));
    ASSERT_TRUE(runUntil([&] { return !linked(); }, 8000));
    EXPECT_EQ(GetInputVolt(), 0.0f);
    control(QStringLiteral("garbage off"));
    EXPECT_TRUE(runUntil([] { return GetInputVolt() == 215.0f; }, 4000));
}

TEST_F(LinkEndToEndTest, RepliesSplitAtABlankArePutTogether)
{
    // The status reply is split after its 23rd character, a blank; the second
    // half comes 700 ms later, after the receive step that took the first.
    control(QStringLiteral("split on 700 23"));
    control(QStringLiteral("set input 215"));
    EXPECT_TRUE(runUntil([] { return GetInputVolt() == 215.0f; }, 6000));
    EXPECT_EQ(GetLoadPercent(), 25);
    EXPECT_TRUE(linked());
}

TEST_F(LinkEndToEndTest, OnlyCommandsOfTheProtocolReachTheUps)
{
    ASSERT_TRUE(runUntil([&] { return linked(); }, 5000));
    cycle.UserCommand = QStringLiteral("T5\rS01");
    runFor(2100);
    EXPECT_TRUE(cycle.UserCommand.isEmpty());
    cycle.UserCommand = QStringLiteral(" T ");
    ASSERT_TRUE(runUntil([] { return GetTestOn() == True; }, 4000));
    const QStringList texts = loggedTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("T")));
    EXPECT_FALSE(texts.contains(QStringLiteral("S01")));
    EXPECT_FALSE(texts.contains(QStringLiteral("T5")));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("form12傳送資料發生5錯誤")).size(), 1);
}

} // namespace
