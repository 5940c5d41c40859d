// The main window's cost: one paint tick of the instrument panel, and the
// CPU time of the window open for a minute (KORVA_BENCH_SECONDS to change)
// with its own timers (panel every 150 ms, status icons every second) and a
// simulated UPS whose readings change every second.
#include "core/DataCenterReadings.h"
#include "mainwindow/Form1.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A linked on-line UPS whose readings wander a little on every call.
void simulateReadings(int second)
{
    auto &r = DataCenter::UPSReadings;
    r.LinkOK = DataCenter::True;
    r.UPSVersion = QStringLiteral("VER 3.12");
    r.RatingVolt = 230;
    r.InputVolt = 228.0f + 4.0f * float(std::sin(second / 7.0));
    r.OutputVolt = 230.0f + float(second % 3) * 0.1f;
    r.Frequency = 49.9f + float(second % 3) * 0.1f;
    r.BatteryVolt = 2.15f + 0.05f * float(std::sin(second / 11.0));
    r.LoadPercent = qint16(40 + second % 25);
    r.UPSTemp = 35.0f + float(second % 5);
}

Form1 &openMainWindow(int width, int height)
{
    korva::ProgramFolder::setPath(QStringLiteral(KORVA_PROGRAM_DIR));
    Form1 &main = korva::form<Form1>();
    main.Show();
    main.setState(korva::FormState::Normal);
    main.resize(width, height);
    QApplication::processEvents();
    return main;
}

void BM_PanelPaintTick(benchmark::State &state)
{
    simulateReadings(0);
    Form1 &main = openMainWindow(1366, 705);
    int second = 0;
    for (auto _ : state) {
        simulateReadings(++second);
        main.Timer4->fire();
    }
    korva::forms().reset();
}
BENCHMARK(BM_PanelPaintTick)->Unit(benchmark::kMicrosecond);

void BM_MainWindowOpenOneMinute(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("KORVA_BENCH_SECONDS")
                            ? qEnvironmentVariableIntValue("KORVA_BENCH_SECONDS")
                            : 60;
    for (auto _ : state) {
        int second = 0;
        simulateReadings(second);
        openMainWindow(1366, 705);
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&second] { simulateReadings(++second); });
        feed.start(1000);
        const double cpuStart = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < seconds * 1000LL)
            korva::waitMs(100);
        const double cpu = cpuSeconds() - cpuStart;
        const double elapsed = double(wall.elapsed()) / 1000.0;
        state.counters["cpu_s_per_minute"] = cpu * 60.0 / elapsed;
        state.counters["cpu_percent"] = cpu * 100.0 / elapsed;
        korva::forms().reset();
    }
}
BENCHMARK(BM_MainWindowOpenOneMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
