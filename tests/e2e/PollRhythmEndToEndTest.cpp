// The poll rhythm of the real controller (its paced timers, the poll cycle
// and the command slot) linked to the UPS simulator on a pseudo-terminal.
// What reached the UPS is read from the simulator's log. Each logged
// command is put on the controller's 500 ms grid by the send step that wrote
// it, so that the rhythm is judged in steps, however late a loaded machine
// runs them.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Form12.h"
#include "core/UserCommandSlot.h"
#include "platform/forms/FormRegistry.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

using korva::testing::LoggedCommand;
using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;
constexpr std::chrono::milliseconds Step = 500ms; // COMtime's interval
// Steps from one status query to the next while linked (2 s), and from a
// status query to the command step between (1 s).
constexpr qint64 LinkedCycle = 4;
constexpr qint64 ToCommandStep = 2;
// How far from a step's moment a command is given, and how far it must be
// from it for the test to know on which side of the step it came.
constexpr std::chrono::milliseconds GiveOffset = 200ms;
constexpr std::chrono::milliseconds ClearOfStep = 30ms;
// Further than this from the usual, a tick's time is out of line with the
// grid.
constexpr std::chrono::milliseconds OutOfLine = 100ms;
const QString StatusQuery = QStringLiteral("Q1");
// A command that changes nothing at the UPS: the cancel of a self-test.
const QString Command = QStringLiteral("CT");

// A tick of COMtime that the controller's pacer woke for.
struct Tick {
    Steady::time_point at; // its handler began
    QDateTime wall;        // the same moment on the clock of upssim's log
    bool send = false;     // a send step, else a receive step
    bool linked = false;   // the link was up after it
    bool nextIdle = false; // after it, the next step would send nothing
};

// A logged command and the step of the send tick that wrote it.
struct Written {
    QString text;
    qint64 step = -1;
};

enum class Side { Before, After };

class PollRhythmEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.writeConfig(false, 1);
        program.mapPort(1, sim.devicePath());
        program.applyEnvironment();
        Form12::hooks() = ControllerHooks{};
        controller = &korva::form<Form12>();
        // The timers run from the end of the start-up; the first COMtime tick
        // is a step away.
        PollCycle &poll = controller->pollCycle();
        const auto tick = controller->COMtime->onTimer;
        controller->COMtime->onTimer = [this, tick, &poll] {
            Tick seen;
            seen.at = Steady::now();
            seen.wall = QDateTime::currentDateTime();
            tick();
            seen.send = poll.TickPhase;
            seen.linked = poll.LinkFlag == 1;
            seen.nextIdle = poll.nextTickIdle();
            ticks.append(seen);
        };
        const auto passOver = controller->COMtime->onPassedOver;
        controller->COMtime->onPassedOver = [this, passOver] {
            passedOver.append(Steady::now());
            passOver();
        };
    }
    void TearDown() override
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
        Form12::hooks() = ControllerHooks{};
    }

    // The grid of COMtime's steps, from the ticks so far. A tick never comes
    // before its moment: the earliest any came after its step is the grid.
    // A tick more than half a step late seems early against the next step,
    // far from the others: it is left out.
    void fitGrid()
    {
        ASSERT_GE(ticks.size(), 8);
        const Steady::time_point first = ticks.first().at;
        QList<Steady::duration> offsets;
        for (const Tick &tick : ticks) {
            const std::chrono::duration<double> since = tick.at - first;
            offsets.append(tick.at - first - std::llround(since / Step) * Step);
        }
        std::sort(offsets.begin(), offsets.end());
        const Steady::duration usual = offsets[offsets.size() / 2];
        gridOrigin = first + *std::find_if(offsets.begin(), offsets.end(), [&](Steady::duration offset) {
            return offset >= usual - OutOfLine;
        });
    }
    // The step of a tick that began at `at`, one late by up to a step less
    // OutOfLine included.
    qint64 stepOf(Steady::time_point at) const
    {
        return qint64(std::floor(std::chrono::duration<double>(at - gridOrigin + OutOfLine) / Step));
    }
    Steady::time_point momentOf(qint64 step) const { return gridOrigin + step * Step; }

    // How many commands upssim has logged so far: where a later look at
    // the log starts. A place in the log, not a time: a command logged in
    // the millisecond the test reads the clock would count on both sides.
    qsizetype loggedSoFar() const { return sim.commandLog().size(); }

    // The commands upssim logged from place `from` on, each with its step.
    QList<Written> writtenSince(qsizetype from) const
    {
        QList<Written> written;
        for (const LoggedCommand &command : sim.commandLog().mid(from)) {
            const Tick *writer = nullptr;
            for (const Tick &tick : ticks)
                if (tick.send && tick.wall <= command.at)
                    writer = &tick;
            written.append({command.text, writer ? stepOf(writer->at) : -1});
        }
        return written;
    }
    qsizetype countSince(qsizetype from, const QString &text) const
    {
        const QList<LoggedCommand> commands = sim.commandLog().mid(from);
        return std::count_if(commands.cbegin(), commands.cend(),
                             [&](const LoggedCommand &command) { return command.text == text; });
    }
    static QList<qint64> stepsOf(const QList<Written> &written, const QString &text)
    {
        QList<qint64> steps;
        for (const Written &w : written)
            if (w.text == text)
                steps.append(w.step);
        return steps;
    }
    static std::string describe(const QList<Written> &written)
    {
        QStringList parts;
        for (const Written &w : written)
            parts.append(QStringLiteral("%1@%2").arg(w.text).arg(w.step));
        return parts.join(u' ').toStdString();
    }

    // Gives the command `side` of a command step the pacer passes over: once
    // a receive step has left nothing to send at the next step, at that
    // step's moment less or more GiveOffset. The step, or none when the give
    // did not come clearly on that side of it (it was given all the same).
    std::optional<qint64> giveBy(Side side)
    {
        const qsizetype seen = ticks.size();
        if (!waitFor([&] { return ticks.size() > seen && !ticks.last().send && ticks.last().nextIdle; }))
            return std::nullopt;
        const qsizetype receive = ticks.size();
        const qint64 step = stepOf(ticks.last().at) + 1;
        const Steady::time_point moment = momentOf(step);
        // The moment to give it is the point of the test: waited for on the
        // grid, and judged below by when the give came.
        const Steady::time_point target = side == Side::Before ? moment - GiveOffset : moment + GiveOffset;
        waitFor([&] { return Steady::now() >= target; });
        const Steady::time_point from = Steady::now();
        EXPECT_EQ(DataCenter::GiveUPSCommand(Command), DataCenter::CommandGiven::Waiting);
        const Steady::time_point to = Steady::now();
        // No tick came between the receive step and the give.
        if (ticks.size() != receive)
            return std::nullopt;
        const bool clear = side == Side::Before
                               ? to < moment - ClearOfStep
                               : from > moment + ClearOfStep && to < moment + Step - ClearOfStep;
        return clear ? std::optional<qint64>(step) : std::nullopt;
    }

    UpsSimProcess sim;
    TestProgram program;
    Form12 *controller = nullptr;
    QList<Tick> ticks;
    QList<Steady::time_point> passedOver;
    Steady::time_point gridOrigin;
};

// Linked and idle, the status query goes every other second and nothing in
// the seconds between, which the controller does not wake for. A command
// given just before such a second's step, or just after it, is written at
// the next command step, and the status queries keep their seconds. A
// silent UPS is declared lost 4-5 s after the last status query it
// answered, and from then on the status query goes every second.
TEST_F(PollRhythmEndToEndTest, StatusEveryOtherSecondCommandsAtTheNextCommandStepAndEverySecondUnlinked)
{
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLinkOK() && !DataCenter::GetUPSCompany().isEmpty(); }));
    const qsizetype linkedFrom = loggedSoFar();
    const Steady::time_point idleFrom = Steady::now();
    ASSERT_TRUE(waitFor([&] { return countSince(linkedFrom, StatusQuery) >= 5; }));
    fitGrid();
    const QList<Written> idle = writtenSince(linkedFrom);
    const QList<qint64> idleQueries = stepsOf(idle, StatusQuery);
    EXPECT_EQ(idleQueries.size(), idle.size()) << "the seconds between status queries are silent: " << describe(idle);
    for (qsizetype i = 1; i < idleQueries.size(); ++i)
        EXPECT_EQ(idleQueries[i] - idleQueries[i - 1], LinkedCycle) << describe(idle);
    // The steps between were passed over, not woken for.
    EXPECT_GE(std::count_if(passedOver.begin(), passedOver.end(), [&](Steady::time_point at) { return at > idleFrom; }),
              idleQueries.size() - 1);

    for (const Side side : {Side::Before, Side::After}) {
        SCOPED_TRACE(side == Side::Before ? "given before the step" : "given after the step");
        std::optional<qint64> step;
        for (int attempt = 0; attempt < 8 && !step; ++attempt) {
            const qsizetype given = loggedSoFar();
            step = giveBy(side);
            ASSERT_TRUE(waitFor([&] { return countSince(given, Command) == 1; })) << "the command was never written";
            if (!step)
                continue;
            const QList<Written> written = writtenSince(given);
            const QList<qint64> at = stepsOf(written, Command);
            ASSERT_EQ(at.size(), 1);
            EXPECT_EQ(at.first(), side == Side::Before ? *step : *step + LinkedCycle)
                << "the step passed over is " << *step << ": " << describe(written);
        }
        ASSERT_TRUE(step) << "no command came clear of a step's moment";
    }

    // Every status query of the linked time kept its second, the command
    // steps between held nothing but the commands.
    ASSERT_EQ(sim.control(QStringLiteral("set load 37")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([] { return DataCenter::GetLoadPercent() == 37; }));
    ASSERT_EQ(sim.control(QStringLiteral("silent on")), QStringLiteral("ok"));
    const qsizetype silentFrom = loggedSoFar();
    const QList<Written> linked = writtenSince(linkedFrom);
    const QList<qint64> queries = stepsOf(linked, StatusQuery);
    ASSERT_FALSE(queries.isEmpty());
    for (qsizetype i = 1; i < queries.size(); ++i)
        EXPECT_EQ(queries[i] - queries[i - 1], LinkedCycle) << describe(linked);
    for (const Written &w : linked) {
        if (w.text != StatusQuery) {
            EXPECT_EQ((w.step - queries.first()) % LinkedCycle, ToCommandStep) << describe(linked);
        }
    }

    const qint64 lastAnswered = queries.last();
    ASSERT_TRUE(waitFor([] { return !DataCenter::GetLinkOK(); }));
    const auto lost = std::find_if(ticks.begin(), ticks.end(), [&](const Tick &tick) {
        return !tick.linked && stepOf(tick.at) > lastAnswered;
    });
    ASSERT_NE(lost, ticks.end());
    const qint64 lostAt = stepOf(lost->at);
    EXPECT_GE(lostAt - lastAnswered, 8) << "lost " << lostAt << ", last answered " << lastAnswered;
    EXPECT_LE(lostAt - lastAnswered, 10) << "lost " << lostAt << ", last answered " << lastAnswered;
    ASSERT_TRUE(waitFor([&] { return countSince(silentFrom, StatusQuery) >= 6; }));
    const QList<Written> silent = writtenSince(silentFrom);
    EXPECT_EQ(stepsOf(silent, StatusQuery).size(), silent.size()) << describe(silent);
    QList<qint64> unanswered, unlinked;
    for (const qint64 at : stepsOf(silent, StatusQuery))
        (at < lostAt ? unanswered : unlinked).append(at);
    EXPECT_EQ(unanswered, QList<qint64>({lastAnswered + LinkedCycle, lastAnswered + 2 * LinkedCycle})) << describe(silent);
    ASSERT_GE(unlinked.size(), 3) << describe(silent);
    EXPECT_EQ(unlinked.first(), lostAt + 1) << describe(silent);
    for (qsizetype i = 1; i < unlinked.size(); ++i)
        EXPECT_EQ(unlinked[i] - unlinked[i - 1], 2) << "unlinked, a status query every second: " << describe(silent);
}

} // namespace
