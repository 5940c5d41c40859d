// Cost of the UPS link: parsing one status reply and evaluating the state
// code, and the processor time the poll cycle takes against the simulator
// (an idle monitor with no window). The polling run lasts
// KORVA_BENCH_POLL_SECONDS (default 60) and is reported per hour.

#include "core/DataCenterReadings.h"
#include "core/PollCycle.h"
#include "core/UpsProtocol.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Measures two link costs: dispatching one fixed status reply and reading back the UPS state, and
// the processor time an idle poll cycle spends against the simulator process. The polling run
// starts the simulator, reads its device path from the first output line, and writes a port map
// into a temporary program folder. It then ticks a PollCycle every 500 ms, scales the CPU time
// from getrusage to an hour and a percentage of wall time, and clears the folder path at the end.
const QString StatusReply = QStringLiteral("(230.0 000.0 230.0 025 50.0 2.27 25.0 00001001\r");

void BM_ParseStatusAndEvaluateState(benchmark::State &state)
{
    // Set once, outside the timed loop, so each iteration times only the dispatch and the state
    // read.
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    for (auto _ : state) {
        DataCenter::UpsProtocol::dispatchSerialReply(StatusReply);
        benchmark::DoNotOptimize(DataCenter::GetUPSState());
    }
}
BENCHMARK(BM_ParseStatusAndEvaluateState);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time; 1 s + 0.25 s user and 0 s + 0.25 s system give 1.5 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_PollingCpuPerHour(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("KORVA_BENCH_POLL_SECONDS")
                            ? qEnvironmentVariableIntValue("KORVA_BENCH_POLL_SECONDS")
                            : 60;
    QTemporaryDir folder;
    QProcess sim;
    sim.start(QStringLiteral(KORVA_UPSSIM_PATH), {});
    // If the simulator prints nothing within 5 s, the run is skipped before any folder path is
    // set.
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        state.SkipWithError("upssim did not start");
        return;
    }
    const QString device = QString::fromUtf8(sim.readLine()).trimmed();
    QFile map(folder.filePath(QStringLiteral("serialports.map")));
    map.open(QIODevice::WriteOnly);
    // The port 5 given to the cycle below is mapped here to the simulator's device.
    map.write(QStringLiteral("COM5=%1\n").arg(device).toUtf8());
    map.close();
    korva::ProgramFolder::setPath(folder.path());

    for (auto _ : state) {
        PollCycle cycle;
        cycle.MSComm1.setCommPort(5);
        cycle.ConnectType = PollCycle::SerialLinkType;
        cycle.ConnectPort = 5;
        QTimer COMtime;
        QObject::connect(&COMtime, &QTimer::timeout, &cycle, &PollCycle::tick);
        COMtime.start(500);
        const double cpuStart = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < seconds * 1000LL)
            korva::waitMs(100);
        const double cpu = cpuSeconds() - cpuStart;
        // For example, 0.6 s of CPU over 60 s of wall time reports 36 s per hour and 1 %.
        state.counters["cpu_s_per_hour"] = cpu * 3600.0 / (double(wall.elapsed()) / 1000.0);
        state.counters["cpu_percent"] = cpu * 100.0 / (double(wall.elapsed()) / 1000.0);
        state.counters["linked"] = DataCenter::GetLinkOK() ? 1 : 0;
    }
    sim.write("quit\n");
    sim.waitForFinished(3000);
    korva::ProgramFolder::setPath(QString());
}
BENCHMARK(BM_PollingCpuPerHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
