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

} // namespace
