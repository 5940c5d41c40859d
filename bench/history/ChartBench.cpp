// The chart window's budgets on a whole logged day (86,400 rows, six
// quantities, 240 events), with the chart 1200 x 450 pixels:
//  - loading 24 hours: at most 0.3 s;
//  - redrawing the whole day: at most 0.15 s, a 900-second window: 20 ms;
//  - drawing the overview of 24 hours: at most 60 ms;
// and the one-second readings writer losing no tick while the window
// loads, redraws and pans.
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "history/Form3.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

const QDate Day(2024, 5, 17);
constexpr QSize ChartPixels(1200, 450);

void makeFile(const QString &file, const QString &schema)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QFile sql(schema);
    if (!schema.isEmpty() && sql.open(QIODevice::ReadOnly))
        sqlite3_exec(db, sql.readAll().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A program folder with a whole day of readings and events, opened by the
// core as the monitor opens it.
class LoggedDay
{
public:
    LoggedDay()
    {
        korva::ProgramFolder::setPath(m_dir.path());
        korva::Clock::setNow(QDateTime(Day, QTime(12, 0)));
        QDir(m_dir.path()).mkpath(QStringLiteral("database"));
        makeFile(m_dir.filePath(QStringLiteral("database/data.db")), QString());
        makeFile(m_dir.filePath(QStringLiteral("database/Event.db")),
                 QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql"));
        DataCenter::InitDatabase();
        DataCenter::SetHasLoad(DataCenter::True);
        DataCenter::SetHasTemperature(DataCenter::True);
        fill();
    }
    ~LoggedDay() { DataCenter::CloseDatabase(); }

private:
    void fill()
    {
        korva::Database data = korva::Database::open(m_dir.filePath(QStringLiteral("database/data.db")));
        korva::Database events = korva::Database::open(m_dir.filePath(QStringLiteral("database/Event.db")));
        const QString table = Day.toString(QStringLiteral("yyyyMMdd"));
        data.execute(QStringLiteral("BEGIN"));
        for (int s = 0; s < 86400; ++s) {
            const double t = s / 86400.0 * 2 * M_PI;
            data.execute(QStringLiteral("INSERT INTO [%1] VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)").arg(table),
                         {korva::dbTimeOnly(QTime(0, 0).addSecs(s)), 230 + 8 * std::sin(7 * t) + (s % 13) * 0.25,
                          229.5 + 2 * std::sin(3 * t), int(40 + 25 * std::sin(t) + s % 5), 50 + 0.1 * std::sin(40 * t),
                          int(95 + 5 * std::cos(t)), 30 + 4 * std::sin(2 * t)});
        }
        data.execute(QStringLiteral("COMMIT"));
        events.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 240; ++i) {
            events.execute(QStringLiteral("INSERT INTO allevent VALUES (?1, ?2)"),
                           {korva::dbDateTime(QDateTime(Day, QTime(0, 0).addSecs(i * 360 + 17))), 1 + i % 12});
        }
        events.execute(QStringLiteral("COMMIT"));
    }

    QTemporaryDir m_dir;
};

// The chart window over the whole day, its chart 1200 x 450 pixels.
Form3 &dayChart()
{
    static LoggedDay day;
    Form3 &chart = korva::form<Form3>();
    if (!chart.isVisible()) {
        chart.setClientSize(ChartPixels.width() + 20, ChartPixels.height() + 95);
        chart.Show();
        QApplication::processEvents();
        for (int h = 0; h < 24; ++h)
            chart.List1->setSelected(h, true);
        chart.List1_Click();
    }
    return chart;
}

void showWindow(Form3 &chart, double xMin, double xMax)
{
    chart::ChartWindow &w = chart.State.Window;
    w = {xMin, xMax, 0, 300, 0, 0};
    w.respan();
}

void BM_LoadWholeDay(benchmark::State &state)
{
    Form3 &chart = dayChart();
    for (auto _ : state)
        chart.LoadChartData();
    const std::vector<float> &input = chart.State.ChartSeries[0];
    state.counters["samples"] = double(input.size() - size_t(std::count(input.begin(), input.end(), chart::NoSample)));
    state.counters["events"] = chart.State.ChartEventCount();
}
BENCHMARK(BM_LoadWholeDay)->Unit(benchmark::kMillisecond);

void BM_RedrawChart(benchmark::State &state)
{
    Form3 &chart = dayChart();
    const double span = double(state.range(0));
    showWindow(chart, 43200 - span / 2, 43200 + span / 2);
    for (auto _ : state)
        chart.RedrawChart();
    state.counters["width"] = chart.Picture1->ScaleWidth();
    state.counters["height"] = chart.Picture1->ScaleHeight();
}
BENCHMARK(BM_RedrawChart)->Arg(86400)->Arg(900)->Unit(benchmark::kMillisecond);

void BM_DrawOverviewWholeDay(benchmark::State &state)
{
    Form3 &chart = dayChart();
    for (auto _ : state)
        chart.DrawOverview();
}
BENCHMARK(BM_DrawOverviewWholeDay)->Unit(benchmark::kMillisecond);

// Loads, whole-day redraws and a stream of pans for six seconds while a
// one-second timer writes a readings row, as the monitor's writer does:
// "lost" counts the seconds that got no row.
void BM_WriterDuringChartWork(benchmark::State &state)
{
    Form3 &chart = dayChart();
    for (auto _ : state) {
        int ticks = 0;
        QTimer writer;
        writer.setInterval(1000);
        QObject::connect(&writer, &QTimer::timeout, [&ticks] {
            DataCenter::AddDataRecord();
            ++ticks;
        });
        QElapsedTimer clock;
        writer.start();
        clock.start();
        for (int step = 0; clock.elapsed() < 6000; ++step) {
            if (step % 20 == 0) {
                chart.LoadChartData();
                chart.DrawOverview();
                showWindow(chart, 0, 86400);
            } else {
                const double from = (step % 20) * 3600.0;
                showWindow(chart, from, from + 7200);
            }
            chart.RedrawChart();
            chart.RefreshOverview();
            QApplication::processEvents();
        }
        writer.stop();
        state.counters["lost"] = double(clock.elapsed() / 1000 - ticks);
    }
}
BENCHMARK(BM_WriterDuringChartWork)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
