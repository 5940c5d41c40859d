// The real program against the UPS simulator: a row for the minute of the
// program's first minute tick reaches the UPS in that minute. Runs a real
// minute.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include "scheduler/ScheduleStore.h"

#include <QProcess>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::LoggedCommand;
using korva::testing::UpsSimProcess;

namespace {

constexpr int Port = 5;

class ScheduleEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.writeConfig(false, Port);
        program.mapPort(Port, sim.devicePath());
        store.setDatabaseName(program.path(QStringLiteral("database/Event.db")));
    }

    UpsSimProcess sim;
    TestProgram program;
    schedule::ScheduleStore store;
};

TEST_F(ScheduleEndToEndTest, FirstMinuteTickRunsTheRowOfItsMinute)
{
    // The first tick comes a minute after the start-up: at the minute of
    // now + 60 s, or the one after when the start-up takes its time.
    const QDateTime started = QDateTime::currentDateTime();
    const QDateTime first = started.addSecs(60);
    QList<QDateTime> rowMinutes;
    for (const QDateTime &moment : {first, first.addSecs(60)}) {
        rowMinutes.append(QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute())));
        QString error;
        ASSERT_TRUE(store.add({0, moment.toString(QStringLiteral("yyyy/M/d")), moment.toString(QStringLiteral("HH:mm")),
                               QStringLiteral("T"), QStringLiteral("Null"), QString()},
                              &error))
            << error.toStdString();
    }

    QProcess korva;
    ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
    QDateTime sentAt;
    waitFor([&] {
        for (const LoggedCommand &c : sim.commandLog())
            if (c.text == QLatin1String("T"))
                sentAt = c.at;
        return sentAt.isValid();
    }, 150000);
    EXPECT_EQ(TestProgram::terminate(korva), 0);
    ASSERT_TRUE(sentAt.isValid()) << "no T reached the UPS";
    EXPECT_GE(started.secsTo(sentAt), 59) << "not before the first tick";
    const QDateTime minute(sentAt.date(), QTime(sentAt.time().hour(), sentAt.time().minute()));
    EXPECT_TRUE(rowMinutes.contains(minute)) << minute.toString().toStdString();
}

// A scheduled UPS shutdown goes through the rule every UPS shutdown goes
// through: its command, carried out by a UPS whose answers then turn to
// noise until the link is lost, is not sent again when they come back.
TEST_F(ScheduleEndToEndTest, AScheduledShutdownsCommandIsNotSentTwiceAfterALinkLoss)
{
    const QDateTime first = QDateTime::currentDateTime().addSecs(60);
    for (const QDateTime &moment : {first, first.addSecs(60)}) {
        QString error;
        ASSERT_TRUE(store.add({0, moment.toString(QStringLiteral("yyyy/M/d")), moment.toString(QStringLiteral("HH:mm")),
                               QStringLiteral("S"), QStringLiteral("Null"), QString()},
                              &error))
            << error.toStdString();
    }
    const QString shutdown = QStringLiteral("S%1R9999").arg(program.configLines().at(3).toInt(), 2, 10, QLatin1Char('0'));
    ASSERT_EQ(sim.control(QStringLiteral("after %1 garbage").arg(shutdown)), QStringLiteral("ok"));
    QProcess korva;
    ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
    ASSERT_TRUE(waitFor([&] { return sim.loggedCommands().contains(shutdown); }, 150000)) << "no scheduled shutdown";
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(4); })) << "no link loss";
    const qsizetype back = sim.loggedCommands().size();
    ASSERT_EQ(sim.control(QStringLiteral("garbage off")), QStringLiteral("ok"));
    // Once linked again, the first command steps have run: the rating
    // query comes only when no command waits.
    ASSERT_TRUE(waitFor([&] {
        const QStringList got = sim.loggedCommands().mid(back);
        return got.contains(QStringLiteral("F")) && got.mid(got.indexOf(QStringLiteral("F"))).count(QStringLiteral("Q1")) >= 2;
    }));
    const QStringList got = sim.loggedCommands().mid(back);
    EXPECT_FALSE(got.contains(shutdown)) << got.join(u',').toStdString();
    EXPECT_FALSE(got.contains(QStringLiteral("C"))) << got.join(u',').toStdString();
    const QString state = sim.control(QStringLiteral("state"));
    EXPECT_EQ(state.at(state.size() - 2), QLatin1Char('1')) << "the UPS holds its shutdown";
    EXPECT_EQ(TestProgram::terminate(korva), 0);
}

} // namespace
