// The chart window on what the real monitor logged: Korva runs against
// upssim, the mains fail, and the chart window in this process, on that
// program folder's databases, shows the power failure in the hour it
// happened at its second.

#include "TestProgram.h"
#include "UpsSimProcess.h"

#include "core/DataCenterConfig.h"
#include "core/DataCenterDatabase.h"
#include "core/Settings.h"
#include "history/ChartDrawing.h"
#include "history/Form3.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

constexpr int Port = 5;

// The moment of the first power failure in the folder's event log.
QDateTime powerFailure(const TestProgram &program)
{
    korva::Database events = korva::Database::open(program.path(QStringLiteral("database/Event.db")));
    auto rs = events.openRecordset(QStringLiteral("Select * From [allevent] Where [type] = 6"));
    if (!rs || rs->recordCount() == 0)
        return {};
    return rs->value(0).toDateTime();
}

} // namespace

class ChartEndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
        korva::Clock::useSystem();
        korva::ProgramFolder::setPath(QString());
        TestProgram::terminate(korva);
        sim.stop();
    }

    int readingRows() const { return int(program.readingTimes(QDate::currentDate()).size()); }

    UpsSimProcess sim;
    TestProgram program;
    QProcess korva;
};

TEST_F(ChartEndToEnd, APowerFailureShowsAsALineAtItsSecond)
{
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    program.mapPort(Port, sim.devicePath());
    DataCenter::Settings settings;
    settings.Celsius = true;
    settings.WebPort = 1888;
    program.writeFile(QStringLiteral("config.kvx"), DataCenter::ConfigText(settings, Port));
    ASSERT_TRUE(program.start(korva, QStringLiteral("Korva")));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(3) && readingRows() >= 3; }))
        << "no link to upssim";
    ASSERT_EQ(sim.control(QStringLiteral("mains fail")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(6); }));
    const QDateTime failure = powerFailure(program);
    ASSERT_TRUE(failure.isValid());
    const int before = readingRows();
    ASSERT_TRUE(waitFor([&] { return readingRows() >= before + 2; }));

    // While the monitor goes on logging, the window opens at the failure's
    // moment on the folder's databases.
    korva::ProgramFolder::setPath(program.folder());
    korva::Clock::setNow(failure);
    DataCenter::InitDatabase();
    Form3 &chart = korva::form<Form3>();
    chart.Show();
    QApplication::processEvents();

    const int second = QTime(failure.time().hour(), 0).secsTo(failure.time());
    const auto &events = chart.State.ChartEvents;
    const auto line = std::find_if(events.begin(), events.end(), [](const chart::ChartEvent &e) { return e.Type == 6; });
    ASSERT_NE(line, events.end());
    EXPECT_EQ(line->Offset, second);
    const auto &input = chart.State.ChartSeries[1];
    EXPECT_GE(std::count_if(input.begin(), input.end(), [](float v) { return v != chart::NoSample; }), 3)
        << "the logged readings";

    chart::ChartWindow &w = chart.State.Window;
    w = {second - 60.0, second + 60.0, 0, 300, 0, 0};
    w.respan();
    chart.RedrawChart();
    const double x = std::nearbyint(60 * chart.Picture1->ScaleWidth() / 120);
    EXPECT_EQ(chart.Picture1->Point(x, 10), chart::EventColor[5]);
}
