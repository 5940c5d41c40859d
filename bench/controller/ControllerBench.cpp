// The monitor as a process against the simulated UPS on COM3:
//  - start-up: from exec to the first status query the UPS receives;
//  - resident memory of an idle monitor (no window shown) after 5 s.

#include "TestProgram.h"
#include "UpsSimProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

// The local time of the first "Q1" in upssim's command log.
QDateTime firstStatusQuery(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : log.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0 && line.mid(tab + 1) == "Q1")
            return QDateTime::fromString(QString::fromLatin1(line.left(tab)), Qt::ISODateWithMs);
    }
    return {};
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A monitor in its own program folder, set to a simulated UPS on COM3.
struct MonitorRun {
    UpsSimProcess ups;
    TestProgram program;
    QProcess monitor;

    bool prepare()
    {
        if (!ups.start())
            return false;
        program.writeConfig(false, 3);
        program.mapPort(3, ups.devicePath());
        monitor.setProcessEnvironment(program.environment());
        return true;
    }
};

void BM_StartUpToFirstStatusQuery(benchmark::State &state)
{
    for (auto _ : state) {
        MonitorRun run;
        if (!run.prepare()) {
            state.SkipWithError("upssim did not start");
            return;
        }
        UpsSimProcess &ups = run.ups;
        QProcess &monitor = run.monitor;
        const QDateTime started = QDateTime::currentDateTime();
        monitor.start(TestProgram::programPath("Korva"), {});
        QElapsedTimer t;
        t.start();
        QDateTime first;
        while (!(first = firstStatusQuery(ups.logPath())).isValid() && t.elapsed() < 20000)
            QThread::msleep(2);
        TestProgram::terminate(monitor);
        if (!first.isValid()) {
            state.SkipWithError("no status query arrived");
            return;
        }
        state.SetIterationTime(double(started.msecsTo(first)) / 1000.0);
    }
}
BENCHMARK(BM_StartUpToFirstStatusQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleMonitorResidentMemory(benchmark::State &state)
{
    qint64 kib = -1;
    for (auto _ : state) {
        MonitorRun run;
        if (!run.prepare()) {
            state.SkipWithError("upssim did not start");
            return;
        }
        QProcess &monitor = run.monitor;
        monitor.start(TestProgram::programPath("Korva"), {});
        QThread::sleep(5);
        kib = residentKiB(monitor.processId());
        TestProgram::terminate(monitor);
    }
    state.counters["RSS_KiB"] = double(kib);
}
BENCHMARK(BM_IdleMonitorResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
