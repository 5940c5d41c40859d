// A power failure against the real monitor: Korva in a temporary program
// folder, upssim as the UPS on a pseudo-terminal, a recorder in place of the
// power-off. Both cases run a real minute, the shortest computer delay the
// settings offer.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

constexpr int Port = 5;
// The power-off comes one minute after the mains failed, a few seconds
// later on a loaded machine. The cancelled case watches this long for a
// power-off that must not come; the other waits a generous margin beyond it
// for the one that must.
constexpr int PowerOffWithinS = 75;

class PowerFailEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.mapPort(Port, sim.devicePath());
        DataCenter::Settings s;
        s.SysShuntDownDelay = 5;
        s.UPSShuntDownDelay = 1;
        s.Celsius = true;
        s.WebPort = 1888;
        s.PowerFailSysOn = true;
        s.PowerFailSysTime = 1;
        s.PowerFailUPSOn = true;
        s.PowerFailUPSTime = 1;
        s.BatLowUPSOn = true;
        s.BatLowUPSTime = 2;
        program.writeFile(QStringLiteral("config.kvx"), DataCenter::ConfigText(s, Port));
        qputenv("KORVA_POWEROFF_COMMAND", KORVA_SOURCE_DIR "/tests/support/poweroff-recorder");
        qputenv("KORVA_POWEROFF_RECORD", program.path(QStringLiteral("poweroff.log")).toLocal8Bit());

        ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
        ASSERT_TRUE(waitFor([this] { return program.eventTypes().contains(3); })) << "no link to upssim";
    }

    void TearDown() override
    {
        TestProgram::terminate(korva);
        sim.stop();
    }

    bool poweredOff() const { return QFile::exists(program.path(QStringLiteral("poweroff.log"))); }

    void control(const char *command) { ASSERT_EQ(sim.control(QLatin1String(command)), QStringLiteral("ok")) << command; }
    int count(int event) const { return int(program.eventTypes().count(event)); }
    // The simulator holds a shutdown (status bit 1).
    bool upsHoldsShutdown()
    {
        const QString state = sim.control(QStringLiteral("state"));
        return state.size() >= 2 && state.at(state.size() - 2) == QLatin1Char('1');
    }
    // Ends the fault that lost the link: once linked again, the first
    // command steps have run (the rating query comes only when no command
    // waits). What the UPS received since.
    QStringList answerAgain(const char *fault)
    {
        const int links = count(3);
        const qsizetype from = sim.loggedCommands().size();
        control(fault);
        EXPECT_TRUE(waitFor([&] {
            const QStringList got = sim.loggedCommands().mid(from);
            return count(3) > links && got.contains(QStringLiteral("F"))
                   && got.mid(got.indexOf(QStringLiteral("F"))).count(QStringLiteral("Q1")) >= 2;
        })) << sim.loggedCommands().mid(from).join(u',').toStdString();
        return sim.loggedCommands().mid(from);
    }

    // The commands of upssim's log after the mains failed.
    QStringList commandsSinceFailure() const
    {
        const QStringList all = sim.loggedCommands();
        return all.mid(m_commandsBefore);
    }

    // Fails the mains and waits for event 6 and for "C" then the shutdown
    // command to reach the UPS.
    void failMains()
    {
        m_commandsBefore = sim.loggedCommands().size();
        ASSERT_EQ(sim.control(QStringLiteral("mains fail")), QStringLiteral("ok"));
        failedAt.start();
        ASSERT_TRUE(waitFor([this] { return program.eventTypes().contains(6); }));
        ASSERT_TRUE(waitFor([this] { return commandsSinceFailure().contains(QStringLiteral("S01R0001")); }))
            << commandsSinceFailure().join(u',').toStdString();
        const QStringList sent = commandsSinceFailure();
        const qsizetype shutdown = sent.indexOf(QStringLiteral("S01R0001"));
        EXPECT_GE(sent.lastIndexOf(QStringLiteral("C"), shutdown), 0) << "C before the shutdown command";
        EXPECT_FALSE(poweredOff());
    }

    UpsSimProcess sim;
    TestProgram program;
    QProcess korva;
    QElapsedTimer failedAt;
    qsizetype m_commandsBefore = 0;
};

TEST_F(PowerFailEndToEndTest, PowerFailureShutsTheComputerDownAfterTheDelay)
{
    failMains();
    ASSERT_TRUE(waitFor([this] { return poweredOff(); }, PowerOffWithinS * 1000 + GenerousWaitMs));
    EXPECT_GE(failedAt.elapsed() / 1000, 58) << "powered off before the minute";

    QList<int> types = program.eventTypes();
    ASSERT_GE(types.size(), 5);
    EXPECT_EQ(types.mid(0, 5), (QList<int>{1, 3, 6, 5, 9}))
        << "event 5, then event 9 while the UPS countdown runs, before the power-off";
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    types = program.eventTypes();
    EXPECT_EQ(types.last(), 2);
    QFile record(program.path(QStringLiteral("poweroff.log")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll().count('\n'), 1) << "one power-off request";
    // Without a display and without XDG_RUNTIME_DIR, as the service runs:
    // Qt's warnings that tell nothing (the countdown window cannot be
    // raised, no runtime folder) stay out of the journal.
    const QByteArray errors = korva.readAllStandardError();
    EXPECT_FALSE(errors.contains("This plugin does not support raise()")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("XDG_RUNTIME_DIR")) << errors.toStdString();
}

TEST_F(PowerFailEndToEndTest, MainsBackWithinTheMinuteCancelsEverything)
{
    failMains();
    const qsizetype before = commandsSinceFailure().size();
    ASSERT_EQ(sim.control(QStringLiteral("mains ok")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([this] { return program.eventTypes().contains(8); }));
    ASSERT_TRUE(waitFor([&] { return commandsSinceFailure().mid(before).contains(QStringLiteral("C")); }));

    // Past the minute, as long as a power-off may take: nothing was powered off.
    letEventsRun(int(qMax<qint64>(0, PowerOffWithinS * 1000 - failedAt.elapsed())));
    EXPECT_FALSE(poweredOff());
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 3, 6, 8, 2}));

    // The readings rows went on through the failure, in order. (That none
    // is lost while the UPS-shutdown start waits two seconds inside the
    // status evaluation, bench/controller measures: on a loaded machine
    // seconds pass without the monitor running at all.)
    const QList<QTime> times = program.readingTimes(QDate::currentDate());
    ASSERT_GE(times.size(), 10);
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_LE(times[i - 1], times[i]) << "row " << i;
}

// The countdowns of a power failure and of a low battery go through the
// rule every UPS shutdown goes through: the power failure's command carried
// out by the UPS whose answers then turn to noise is not sent again when
// they come back; the low battery's command, written into the silence after
// its "C" reached the UPS, goes out again (once) when the UPS answers, behind
// a cancel of its own (the UPS may hold it already); the mains' return
// cancels it over the link.
TEST_F(PowerFailEndToEndTest, TheCountdownsCommandsThroughALinkLossFollowTheUpsWord)
{
    control("after S01R0001 garbage");
    m_commandsBefore = sim.loggedCommands().size();
    control("mains fail");
    ASSERT_TRUE(waitFor([this] { return count(4) == 1; })) << "no link loss";
    QStringList got = answerAgain("garbage off");
    EXPECT_FALSE(got.contains(QStringLiteral("S01R0001"))) << got.join(u',').toStdString();
    EXPECT_FALSE(got.contains(QStringLiteral("C"))) << got.join(u',').toStdString();
    EXPECT_TRUE(upsHoldsShutdown());

    control("after C silent");
    control("battery low");
    ASSERT_TRUE(waitFor([this] { return count(4) == 2; })) << "no link loss";
    got = answerAgain("silent off");
    EXPECT_EQ(got.count(QStringLiteral("S02R0001")), 1) << got.join(u',').toStdString();
    EXPECT_EQ(got.count(QStringLiteral("C")), 1) << got.join(u',').toStdString();
    EXPECT_LT(got.indexOf(QStringLiteral("C")), got.indexOf(QStringLiteral("S02R0001"))) << got.join(u',').toStdString();
    EXPECT_TRUE(upsHoldsShutdown());

    control("battery ok");
    control("mains ok");
    ASSERT_TRUE(waitFor([this] { return count(8) == 1; }));
    EXPECT_TRUE(waitFor([this] { return !upsHoldsShutdown(); })) << "the cancel never reached the UPS";
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    const QByteArray errors = korva.readAllStandardError();
    EXPECT_FALSE(errors.contains("never reached")) << errors.toStdString();
}

} // namespace
