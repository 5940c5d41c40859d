// Scheduled actions through the whole chain to the UPS simulator, with the
// controller loaded in this process: the clock set, its schedule timer
// fired by hand.

#include "../core/EventsFixture.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form12.h"
#include "core/TrayIcon.h"
#include "scheduler/ScheduleStore.h"
#include "scheduler/SchedulerStart.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

constexpr int Port = 5;

class SilentTray : public TrayBackend
{
public:
    bool add(const QIcon &, const QString &) override { return true; }
    void modify(const QIcon &, const QString &) override {}
    void remove() override {}
};

class ScheduleControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        program.mapPort(Port, sim.devicePath());
        program.writeConfig(false, Port);   // the computer's delay 5 minutes
        QStringList lines = program.configLines();
        lines[3] = QStringLiteral("2");      // the UPS's delay
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        store.setDatabaseName(program.path(QStringLiteral("database/Event.db")));
    }

    void TearDown() override
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
        TrayIcon::instance().setBackend(nullptr);
        Form12::hooks() = ControllerHooks{};
        korva::Clock::useSystem();
        sim.stop();
    }

    void add(const QString &date, const QString &time, const QString &event, const QString &note = QString())
    {
        QString error;
        ASSERT_TRUE(store.add({0, date, time, event, QStringLiteral("Null"), note}, &error)) << error.toStdString();
    }

    // The commands upssim received from the n-th on.
    QStringList commandsFrom(qsizetype n) const { return sim.loggedCommands().mid(n); }

    UpsSimProcess sim;
    TestProgram program;
    schedule::ScheduleStore store;
};

TEST_F(ScheduleControllerTest, TickOfTheControllerSendsTheScheduledCommands)
{
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:00"), QStringLiteral("T"));
    add(QStringLiteral("2024/3/15"), QStringLiteral("08:01"), QStringLiteral("B0120"), QStringLiteral("010:03"));
    program.applyEnvironment();
    TrayIcon::instance().setBackend(std::make_unique<SilentTray>());
    Form12::hooks() = ControllerHooks{};
    scheduler::connectCore(Form12::hooks());
    scheduler::registerForms();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(7, 59, 30)));

    Form12 &controller = korva::form<Form12>();
    ASSERT_TRUE(waitFor([] { return DataCenter::GetOutputVolt() > 0; })) << "no link to upssim";

    qsizetype before = sim.loggedCommands().size();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 0, 30)));
    controller.ScheduleTimer->fire();
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("T"); }))
        << commandsFrom(before).join(u',').toStdString();

    before = sim.loggedCommands().size();
    korva::Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(8, 1, 30)));
    {
        ClockDriver driver;
        korva::form<Form12>().ScheduleTimer->fire();
    }
    ASSERT_TRUE(waitFor([&] { return commandsFrom(before).contains("S02R0120"); }))
        << commandsFrom(before).join(u',').toStdString();
    const QStringList sent = commandsFrom(before);
    EXPECT_LT(sent.indexOf("C"), sent.indexOf("S02R0120")) << sent.join(u',').toStdString();
    EXPECT_FALSE(sent.contains("T"));
    // The computer countdown of 300 s counts real seconds meanwhile.
    ASSERT_TRUE(korva::forms().isLoaded(Form10::Number));
    EXPECT_LE(korva::form<Form10>().ShuntDown, 300);
    EXPECT_GT(korva::form<Form10>().ShuntDown, 240);
}

} // namespace
