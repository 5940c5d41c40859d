// A power failure against the real monitor: Korva in a temporary program
// folder, upssim as the UPS on a pseudo-terminal, a recorder (or a slow,
// failing script) in place of the power-off. The cases run a real minute or
// two: the shortest computer delay the settings offer, and what follows it;
// Korva ended and started again during a failure or after it.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

const QByteArray Recorder = KORVA_SOURCE_DIR "/tests/support/poweroff-recorder";

class PowerFailEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startKorva(shortSettings(1))); }

    // The shortest delays: the computer shut down a minute after the mains
    // failed, the UPS `upsMinutes` after it.
    static DataCenter::Settings shortSettings(qint16 upsMinutes)
    {
        DataCenter::Settings s;
        s.SysShuntDownDelay = 5;
        s.UPSShuntDownDelay = 1;
        s.Celsius = true;
        s.WebPort = 1888;
        s.PowerFailSysOn = true;
        s.PowerFailSysTime = 1;
        s.PowerFailUPSOn = true;
        s.PowerFailUPSTime = upsMinutes;
        s.BatLowUPSOn = true;
        s.BatLowUPSTime = 2;
        return s;
    }

    // upssim, then Korva with settings `s` and the power-off `powerOff`,
    // linked to it.
    void startKorva(const DataCenter::Settings &s, const QByteArray &powerOff = Recorder)
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.mapPort(Port, sim.devicePath());
        program.writeFile(QStringLiteral("config.kvx"), DataCenter::ConfigText(s, Port));
        m_shutdownCommand = QStringLiteral("S%1R0001").arg(s.PowerFailUPSTime, 2, 10, QLatin1Char('0'));
        qputenv("KORVA_POWEROFF_COMMAND", powerOff);
        qputenv("KORVA_POWEROFF_RECORD", program.path(QStringLiteral("poweroff.log")).toLocal8Bit());
        ASSERT_NO_FATAL_FAILURE(startKorvaAgain());
    }

    // Korva started (again) on the folder and upssim set up, linked to it.
    void startKorvaAgain()
    {
        const int links = count(3);
        ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
        ASSERT_TRUE(waitFor([&] { return count(3) > links; })) << "no link to upssim";
    }

    void TearDown() override
    {
        TestProgram::terminate(korva);
        sim.stop();
    }

    // The power-off command was asked for (its record begun).
    bool poweredOff() const { return QFile::exists(program.path(QStringLiteral("poweroff.log"))); }

    // The wall-clock moment of the power-off's record; invalid before its
    // line is whole (the recorder's shell makes the file before it writes).
    QDateTime poweredOffAt() const
    {
        QFile record(program.path(QStringLiteral("poweroff.log")));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        const QByteArray line = record.readLine();
        const QList<QByteArray> fields = line.split(' ');
        return line.endsWith('\n') && fields.size() >= 2 ? QDateTime::fromSecsSinceEpoch(fields[1].toLongLong())
                                                          : QDateTime();
    }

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
        ASSERT_TRUE(waitFor([this] { return commandsSinceFailure().contains(m_shutdownCommand); }))
            << commandsSinceFailure().join(u',').toStdString();
        const QStringList sent = commandsSinceFailure();
        const qsizetype shutdown = sent.indexOf(m_shutdownCommand);
        EXPECT_GE(sent.lastIndexOf(QStringLiteral("C"), shutdown), 0) << "C before the shutdown command";
        EXPECT_FALSE(poweredOff());
    }

    UpsSimProcess sim;
    TestProgram program;
    QProcess korva;
    QElapsedTimer failedAt;
    qsizetype m_commandsBefore = 0;
    QString m_shutdownCommand;
};

TEST_F(PowerFailEndToEndTest, PowerFailureShutsTheComputerDownAfterTheDelay)
{
    failMains();
    ASSERT_TRUE(waitFor([this] { return poweredOffAt().isValid(); }, PowerOffWithinS * 1000 + GenerousWaitMs));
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

// The computer shutdown's power-off against the real monitor: the computer
// shut down a minute after the mains failed, the UPS three minutes after.
// Each test starts Korva with the power-off it needs.
class PowerOffEndToEndTest : public PowerFailEndToEndTest
{
protected:
    static constexpr qint16 UpsMinutes = 3;
    // The status query goes out every other second (a command, when one
    // waits, in the seconds between). The longest pause allowed between
    // two, on a loaded machine: far below the 15 s the monitor stood still
    // for while it waited for the power-off.
    static constexpr qint64 PollGapMs = 5000;
    static constexpr int QueryEveryMs = 2000;

    void SetUp() override {}

    void TearDown() override
    {
        PowerFailEndToEndTest::TearDown();
        // A slow power-off that a failed test left running.
        for (const PowerOffRun &run : powerOffRuns())
            if (!run.ended.isValid())
                ::kill(pid_t(run.pid), SIGTERM);
    }

    // A power-off that takes 25 s by the clock and then fails, as one whose
    // system manager does not answer: it writes its start and end into the
    // record. Short sleeps keep it quick to end; the clock, not their count,
    // ends it, since a loaded machine starts each sleep late.
    QByteArray slowFailingPowerOff()
    {
        const QString path = program.root() + QStringLiteral("/slow-poweroff");
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "start=$(date +%s%3N)\n"
                     "echo \"start $$ $start\" >> \"$KORVA_POWEROFF_RECORD\"\n"
                     "while [ \"$(date +%s%3N)\" -lt $((start + 25000)) ]; do sleep 0.1; done\n"
                     "echo \"end $$ $(date +%s%3N)\" >> \"$KORVA_POWEROFF_RECORD\"\n"
                     "echo 'Failed to power off system: Connection timed out' >&2\n"
                     "exit 1\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path.toLocal8Bit();
    }

    // One run of the slow power-off, as its record says.
    struct PowerOffRun {
        qint64 pid = 0;
        QDateTime started;
        QDateTime ended;   // invalid while it runs
    };
    QList<PowerOffRun> powerOffRuns() const
    {
        QFile record(program.path(QStringLiteral("poweroff.log")));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        QList<PowerOffRun> runs;
        for (const QByteArray &line : record.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3)
                continue;
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(fields[2].toLongLong());
            if (fields[0] == "start")
                runs.append({fields[1].toLongLong(), at, {}});
            for (PowerOffRun &run : runs)
                if (fields[0] == "end" && run.pid == fields[1].toLongLong())
                    run.ended = at;
        }
        return runs;
    }

    // Korva's standard error so far.
    QString errors()
    {
        m_errors += QString::fromLocal8Bit(korva.readAllStandardError());
        return m_errors;
    }

    // The times of the status queries upssim received from `from` on.
    QList<QDateTime> queriesSince(const QDateTime &from) const
    {
        QList<QDateTime> times;
        for (const auto &command : sim.commandLog())
            if (command.text == QLatin1String("Q1") && command.at >= from)
                times << command.at;
        return times;
    }

    // The status queries kept coming, never more than PollGapMs apart,
    // from `from` to `to`.
    void expectPollingThrough(const QDateTime &from, const QDateTime &to) const
    {
        QList<QDateTime> times{from};
        for (const QDateTime &at : queriesSince(from))
            if (at <= to)
                times << at;
        times << to;
        QStringList gaps;
        for (qsizetype i = 1; i < times.size(); ++i)
            gaps << QString::number(times[i - 1].msecsTo(times[i]));
        for (qsizetype i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i - 1].msecsTo(times[i]), PollGapMs) << "gaps (ms): " << gaps.join(u' ').toStdString();
    }

    // Waits for `count` more status queries than have come so far.
    bool waitForQueries(int count)
    {
        const qsizetype before = sim.loggedCommands().count(QStringLiteral("Q1"));
        return waitFor([&] { return sim.loggedCommands().count(QStringLiteral("Q1")) >= before + count; },
                       count * QueryEveryMs + GenerousWaitMs);
    }

    // "C" reached the UPS after the shutdown command.
    bool cancelAfterShutdown() const
    {
        const QStringList sent = commandsSinceFailure();
        return sent.indexOf(QStringLiteral("C"), sent.indexOf(m_shutdownCommand)) >= 0;
    }

    // The last commands upssim received, with their times.
    QString commandTail() const
    {
        QStringList lines;
        for (const auto &command : sim.commandLog())
            lines << command.at.toString(QStringLiteral("HH:mm:ss.zzz ")) + command.text;
        return lines.mid(qMax<qsizetype>(0, lines.size() - 30)).join(u'\n');
    }

    QString m_errors;
};

// A power-off that takes 25 s runs beside the monitor: the status queries go
// on every second, the mains' return is noticed while it runs, and its
// failure is said and tried again 10 s later. The mains came back during
// the second try, which held its cancel back; once that try fails too, the
// computer still runs on the mains, so the cancel goes out then and nothing
// is tried again.
TEST_F(PowerOffEndToEndTest, ASlowPowerOffHoldsNothingUpAndItsFailureIsSaidAndTriedAgain)
{
    const QByteArray powerOff = slowFailingPowerOff();
    ASSERT_NO_FATAL_FAILURE(startKorva(shortSettings(UpsMinutes), powerOff));
    ASSERT_NO_FATAL_FAILURE(failMains());
    const int firstEndsWithinMs = (PowerOffWithinS + 30) * 1000 + GenerousWaitMs;
    ASSERT_TRUE(waitFor([this] { return !powerOffRuns().isEmpty() && powerOffRuns()[0].ended.isValid(); },
                        firstEndsWithinMs));
    const PowerOffRun first = powerOffRuns()[0];
    EXPECT_GE(first.started.msecsTo(first.ended), 25000);
    expectPollingThrough(first.started, first.ended);
    const QString failed = QStringLiteral("the computer was not shut down: %1 failed (exit code 1): Failed to power off "
                                          "system: Connection timed out")
                               .arg(QString::fromLocal8Bit(powerOff));
    ASSERT_TRUE(waitFor([&] { return errors().contains(failed + QStringLiteral("; trying again every 10 s")); }))
        << errors().toStdString();
    EXPECT_FALSE(cancelAfterShutdown());

    // Tried again 10 s after the failure; the mains returns meanwhile.
    ASSERT_TRUE(waitFor([this] { return powerOffRuns().size() == 2; }, 10000 + GenerousWaitMs));
    const PowerOffRun second = powerOffRuns()[1];
    EXPECT_GE(first.ended.msecsTo(second.started), 9000) << "tried again after 10 s";
    control("mains ok");
    ASSERT_TRUE(waitFor([this] { return count(8) == 1; }));
    ASSERT_FALSE(powerOffRuns()[1].ended.isValid()) << "the mains' return came while the power-off ran";
    ASSERT_TRUE(waitFor([this] { return errors().contains(QStringLiteral("no cancel C is sent to the UPS")); }))
        << errors().toStdString();
    EXPECT_FALSE(cancelAfterShutdown());
    EXPECT_TRUE(upsHoldsShutdown());

    ASSERT_TRUE(waitFor([this] { return powerOffRuns()[1].ended.isValid(); }, 30000 + GenerousWaitMs));
    const QDateTime secondEnded = powerOffRuns()[1].ended;
    expectPollingThrough(second.started, secondEnded);
    ASSERT_TRUE(waitFor([this] { return cancelAfterShutdown(); })) << commandsSinceFailure().join(u',').toStdString();
    EXPECT_TRUE(waitFor([this] { return !upsHoldsShutdown(); })) << "the cancel took the UPS's shutdown back";
    EXPECT_TRUE(errors().contains(QStringLiteral("the cancel C held back is sent to the UPS now")))
        << errors().toStdString();
    EXPECT_EQ(errors().count(failed + QStringLiteral("\n")), 1) << errors().toStdString();

    // Ten seconds and more on: no third try.
    ASSERT_TRUE(waitForQueries(7)) << commandTail().toStdString();
    EXPECT_EQ(powerOffRuns().size(), 2);
    EXPECT_EQ(TestProgram::terminate(korva), 0);
}

// The mains returns 10 s after the computer shutdown's power-off ran: the
// UPS keeps its shutdown (no "C"), so that it switches the halted computer
// off and back on, and Korva says why.
TEST_F(PowerOffEndToEndTest, TheMainsBackAfterThePowerOffRanSendsNoCancel)
{
    ASSERT_NO_FATAL_FAILURE(startKorva(shortSettings(UpsMinutes)));
    ASSERT_NO_FATAL_FAILURE(failMains());
    ASSERT_TRUE(waitFor([this] { return poweredOffAt().isValid(); }, PowerOffWithinS * 1000 + GenerousWaitMs));
    ASSERT_TRUE(waitForQueries(10000 / QueryEveryMs));

    control("mains ok");
    ASSERT_TRUE(waitFor([this] { return count(8) == 1; }));
    const QString why = QStringLiteral("the mains is back after the computer shutdown command ran: no cancel C is "
                                       "sent to the UPS");
    ASSERT_TRUE(waitFor([&] { return errors().contains(why); })) << errors().toStdString();
    // The cancel would have gone out within a status query or two.
    ASSERT_TRUE(waitForQueries(4));
    EXPECT_FALSE(cancelAfterShutdown()) << commandsSinceFailure().join(u',').toStdString();
    EXPECT_TRUE(upsHoldsShutdown());
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    EXPECT_EQ(errors().count(why), 1) << errors().toStdString();
}

// Which countdowns a power failure starts: its own, or those of a battery
// that goes low as the mains fails (the low battery's alone are on). Either
// way the computer is shut down 2 minutes after it began, the UPS 3 minutes
// after (S03R0001).
struct Failure {
    const char *name;
    bool batteryLow;
};

const Failure Failures[] = {
    {"power_failure", false},
    {"battery_low", true},
};

// A power failure across Korva's end and start, a real minute or two each.
class PowerFailAcrossARestartTest : public PowerFailEndToEndTest, public ::testing::WithParamInterface<Failure>
{
protected:
    void SetUp() override
    {
        const bool low = GetParam().batteryLow;
        DataCenter::Settings s = shortSettings(3);
        s.PowerFailSysOn = !low;
        s.PowerFailUPSOn = !low;
        s.BatLowSysOn = low;
        s.BatLowUPSOn = low;
        s.PowerFailSysTime = s.BatLowSysTime = 2;
        s.PowerFailUPSTime = s.BatLowUPSTime = 3;
        ASSERT_NO_FATAL_FAILURE(startKorva(s));
    }

    // The mains fails (and the battery goes low, where the case says so):
    // the UPS takes the failure's shutdown, with a "C" before it.
    void fail()
    {
        m_commandsBefore = sim.loggedCommands().size();
        failedWall = QDateTime::currentDateTime();
        control("mains fail");
        if (GetParam().batteryLow)
            control("battery low");
        ASSERT_TRUE(waitFor([this] { return count(GetParam().batteryLow ? 7 : 6) == 1; }));
        ASSERT_TRUE(waitFor([this] { return commandsSinceFailure().contains(m_shutdownCommand) && upsHoldsShutdown(); }))
            << commandsSinceFailure().join(u',').toStdString();
        const QStringList sent = commandsSinceFailure();
        EXPECT_EQ(sent.indexOf(QStringLiteral("C")), sent.lastIndexOf(QStringLiteral("C"), sent.indexOf(m_shutdownCommand)))
            << "one C, before the shutdown command: " << sent.join(u',').toStdString();
        shutdownTaken = sim.commandLog().at(m_commandsBefore + sent.indexOf(m_shutdownCommand)).at;
    }

    // Korva ends; its standard error is kept.
    void endKorva()
    {
        EXPECT_EQ(TestProgram::terminate(korva), 0);
        firstRun = korva.readAllStandardError();
    }

    // Korva's standard error in this run so far.
    QByteArray said()
    {
        m_said += korva.readAllStandardError();
        return m_said;
    }

    // The first time of day "HH:mm:ss" that `pattern` gives in place of its
    // "%T" in this run's standard error; invalid where it is not said.
    QTime timeSaid(const QString &pattern)
    {
        const QStringList parts = pattern.split(QStringLiteral("%T"));
        const QRegularExpression line(QRegularExpression::escape(parts.value(0)) + QStringLiteral("(\\d\\d:\\d\\d:\\d\\d)")
                                      + QRegularExpression::escape(parts.value(1)));
        return QTime::fromString(line.match(QString::fromUtf8(said())).captured(1), QStringLiteral("HH:mm:ss"));
    }

    // The moment of the day `time` nearest to `near`.
    static QDateTime onTheDayOf(const QTime &time, const QDateTime &near)
    {
        QDateTime at(near.date(), time);
        if (at.secsTo(near) > 12 * 3600)
            at = at.addDays(1);
        else if (near.secsTo(at) > 12 * 3600)
            at = at.addDays(-1);
        return at;
    }

    QDateTime failedWall;
    QDateTime shutdownTaken;
    QByteArray firstRun;
    QByteArray m_said;
};

// The mains fails, Korva ends 30 s later, the mains returns 10 s after that
// and Korva starts again 10 s later: it finds its own shutdown for the
// failure held, and the failure over, so it sends the mains' return's "C"
// before the UPS's time and logs event 8; the UPS never cuts the load.
TEST_P(PowerFailAcrossARestartTest, TheMainsBackWhileKorvaWasNotRunningCancelsItsShutdown)
{
    ASSERT_NO_FATAL_FAILURE(fail());
    letEventsRunUntil(failedWall.addSecs(30));
    endKorva();
    letEventsRunUntil(failedWall.addSecs(40));
    control("mains ok");
    letEventsRunUntil(failedWall.addSecs(50));
    const qsizetype restart = sim.loggedCommands().size();
    ASSERT_NO_FATAL_FAILURE(startKorvaAgain());

    EXPECT_TRUE(waitFor([this] { return count(8) == 1; })) << "no Power restored:\n" << said().toStdString();
    ASSERT_TRUE(waitFor([&] { return sim.loggedCommands().mid(restart).contains(QStringLiteral("C")); }))
        << sim.loggedCommands().mid(restart).join(u',').toStdString() << "\n" << said().toStdString();
    const qsizetype cancel = restart + sim.loggedCommands().mid(restart).indexOf(QStringLiteral("C"));
    const QDateTime cancelled = sim.commandLog().at(cancel).at;
    EXPECT_LT(cancelled, shutdownTaken.addSecs(3 * 60 - 2)) << "the cancel came within the UPS's guard";
    EXPECT_TRUE(waitFor([this] { return !upsHoldsShutdown(); })) << "the UPS keeps its shutdown";
    EXPECT_GT(sim.control(QStringLiteral("state")).split(u' ').value(3).toDouble(), 0) << "the load went off";
    EXPECT_TRUE(waitFor([this] { return !QFile::exists(program.path(QStringLiteral("database/UpsShutdown.rec"))); }))
        << "the record of a shutdown cancelled and a failure over is kept";
    EXPECT_EQ(sim.loggedCommands().mid(restart).count(m_shutdownCommand), 0);
    EXPECT_FALSE(poweredOff());
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    EXPECT_TRUE(said().contains("the UPS confirmed the cancel: the UPS shutdown is cancelled")) << m_said.toStdString();
    EXPECT_EQ(count(8), 1);
    EXPECT_EQ(count(9), 0);
}

// Korva ends 30 s into the failure and starts again at once: it says when
// the mains failed, counts the computer's 2 minutes from then (the power-off
// comes 120 s after the failure Korva first saw, give or take a few
// seconds), keeps the UPS's shutdown for the failure (no second C or S), and
// logs it once at the computer shutdown, with the UPS's switch-off time.
TEST_P(PowerFailAcrossARestartTest, ARestartDuringTheFailureTakesTheCountdownsUpFromItsStart)
{
    ASSERT_NO_FATAL_FAILURE(fail());
    letEventsRunUntil(failedWall.addSecs(30));
    endKorva();
    ASSERT_NO_FATAL_FAILURE(startKorvaAgain());

    // The failure as the first run saw it: a status reply or two after the
    // UPS's mains failed.
    const QString fromThen =
        QStringLiteral("the mains failed at %T, before Korva started: the shutdown countdowns count from then");
    ASSERT_TRUE(waitFor([&] { return timeSaid(fromThen).isValid(); })) << said().toStdString();
    const QDateTime failureSeen = onTheDayOf(timeSaid(fromThen), failedWall);
    EXPECT_GE(failedWall.secsTo(failureSeen), -1) << said().toStdString();
    EXPECT_LE(failedWall.secsTo(failureSeen), 4) << said().toStdString();
    ASSERT_TRUE(waitFor([this] { return poweredOffAt().isValid(); }, 150 * 1000)) << said().toStdString();
    const qint64 afterFailure = failureSeen.secsTo(poweredOffAt());
    EXPECT_GE(afterFailure, 119) << "powered off before the computer's 2 minutes:\n" << said().toStdString();
    EXPECT_LE(afterFailure, 125) << "powered off late: the countdown started anew?\n" << said().toStdString();

    const QString switchesOff = QStringLiteral("the UPS switches off at about %T");
    EXPECT_TRUE(waitFor([&] { return count(9) == 1 && timeSaid(switchesOff).isValid(); })) << said().toStdString();
    EXPECT_LE(qAbs(onTheDayOf(timeSaid(switchesOff), shutdownTaken).secsTo(shutdownTaken.addSecs(3 * 60))), 2)
        << said().toStdString();
    const QStringList sent = commandsSinceFailure();
    EXPECT_EQ(sent.count(QStringLiteral("C")), 1) << sent.join(u',').toStdString();
    EXPECT_EQ(sent.count(m_shutdownCommand), 1) << sent.join(u',').toStdString();
    EXPECT_TRUE(upsHoldsShutdown());
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    EXPECT_EQ(count(9), 1) << "event 9 once";
    EXPECT_FALSE(firstRun.contains("the mains failed at")) << firstRun.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, PowerFailAcrossARestartTest, ::testing::ValuesIn(Failures),
                         [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

} // namespace
