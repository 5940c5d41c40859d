// The monitor as a process against the simulated UPS on COM3:
//  - start-up: from exec to the first status query the UPS receives;
//  - resident memory of an idle monitor (no window shown) after 5 s;
//  - a second start while the monitor runs: from exec to its end;
//  - the "Show" command of a second start with nobody listening;
//  - the service's stop during the first-run search: from SIGTERM to the end;
//  - the readings rows while the UPS-shutdown start waits its two seconds
//    after a power failure: the widest step between two rows (1 s while
//    the writer keeps up);
//  - the poll cycle while standard error is read, and while it is a pipe
//    nobody reads, through eight power failures whose mail alerts fail,
//    the mail program writing 27 KB on standard error each time: the
//    widest step between two status queries the UPS received (2 s while
//    the polling goes on) and between two rows.

#include "TestProgram.h"
#include "UpsSimProcess.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"
#include "core/SingleInstance.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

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

// Polls until the condition holds or timeoutMs pass; true when it held.
bool until(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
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
    // prepare(), with a config.kvx of `settings` (its UPS shutdown delay a
    // minute).
    bool prepare(DataCenter::Settings settings)
    {
        if (!prepare())
            return false;
        settings.UPSShuntDownDelay = 1;
        settings.WebPort = 1888;
        program.writeFile(QStringLiteral("config.kvx"), DataCenter::ConfigText(settings, 3));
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
        QDateTime first;
        until([&] { return (first = firstStatusQuery(ups.logPath())).isValid(); });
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

// A plain second start while a monitor runs: it hands "Show" to the
// running monitor and ends.
void BM_SecondStartWhileTheMonitorRuns(benchmark::State &state)
{
    MonitorRun run;
    if (!run.prepare() || !run.program.start(run.monitor, QStringLiteral("Korva"))) {
        state.SkipWithError("the monitor did not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int exitCode = -1;
        if (!run.program.run(QStringLiteral("Korva"), {}, &exitCode) || exitCode != 0) {
            state.SkipWithError("the second start did not end well");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    TestProgram::terminate(run.monitor);
}
BENCHMARK(BM_SecondStartWhileTheMonitorRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShowCommandToNobodyListening(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString server = folder.filePath(QStringLiteral("run/korva/") + SingleInstance::DefaultName);
    for (auto _ : state)
        SingleInstance::sendCommand(server, QStringLiteral("Show"));
}
BENCHMARK(BM_ShowCommandToNobodyListening)->Unit(benchmark::kMicrosecond);

// SIGTERM while the first run searches every port for the UPS (none
// answers), to the monitor's end.
void BM_StopDuringTheFirstRunSearch(benchmark::State &state)
{
    for (auto _ : state) {
        TestProgram program;
        program.writeConfig(true, 0);
        // Started just before the search.
        program.writeFile(QStringLiteral("Dalvoro"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/dalvoro.ran\"\n");
        QFile(program.path(QStringLiteral("Dalvoro"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcess monitor;
        if (!program.start(monitor, QStringLiteral("Korva"))
            || !until([&] { return QFile::exists(program.path(QStringLiteral("dalvoro.ran"))); })) {
            state.SkipWithError("the search did not begin");
            return;
        }
        QElapsedTimer t;
        t.start();
        if (TestProgram::terminate(monitor) != 0) {
            state.SkipWithError("the monitor did not end cleanly");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StopDuringTheFirstRunSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The widest step in seconds between two readings rows in table order.
int widestGapSeconds(const QList<QTime> &times)
{
    int widest = 0;
    for (qsizetype i = 1; i < times.size(); ++i)
        widest = std::max(widest, times[i - 1].secsTo(times[i]));
    return widest;
}

// The mains fail; the UPS-shutdown start waits two seconds inside the status
// evaluation before its command goes out, while the writer should go on
// adding a row a second.
void BM_ReadingsWhileTheUpsShutdownStarts(benchmark::State &state)
{
    int widest = 0;
    for (auto _ : state) {
        DataCenter::Settings settings;
        settings.PowerFailUPSOn = true;
        settings.PowerFailUPSTime = 1;
        MonitorRun run;
        if (!run.prepare(settings)) {
            state.SkipWithError("upssim did not start");
            return;
        }
        TestProgram &program = run.program;
        UpsSimProcess &ups = run.ups;
        const QDate today = QDate::currentDate();
        const bool failed = program.start(run.monitor, QStringLiteral("Korva"))
                            && until([&] { return program.eventTypes().contains(3); })
                            && ups.control(QStringLiteral("mains fail")) == QStringLiteral("ok")
                            && until([&] { return ups.loggedCommands().contains(QStringLiteral("S01R0001")); });
        const qsizetype rows = program.readingTimes(today).size();
        const bool logged = failed && until([&] { return program.readingTimes(today).size() >= rows + 3; });
        TestProgram::terminate(run.monitor);
        if (!logged) {
            state.SkipWithError("no shutdown command or no rows after it");
            return;
        }
        widest = std::max(widest, widestGapSeconds(program.readingTimes(today)));
    }
    state.counters["widest_gap_s"] = widest;
}
BENCHMARK(BM_ReadingsWhileTheUpsShutdownStarts)->Unit(benchmark::kSecond)->Iterations(3);

// The widest step in seconds between two status queries in upssim's log,
// the last one measured up to now.
double widestQueryGapSeconds(const QList<korva::testing::LoggedCommand> &log)
{
    double widest = 0;
    QDateTime previous;
    for (const korva::testing::LoggedCommand &c : log) {
        if (c.text != QStringLiteral("Q1"))
            continue;
        if (previous.isValid())
            widest = std::max(widest, double(previous.msecsTo(c.at)) / 1000.0);
        previous = c.at;
    }
    if (previous.isValid())
        widest = std::max(widest, double(previous.msecsTo(QDateTime::currentDateTime())) / 1000.0);
    return widest;
}

void BM_PollingWhileStandardErrorIsNotRead(benchmark::State &state)
{
    const bool stalled = state.range(0) == 1;
    constexpr int PowerFailures = 8;
    double widestQuery = 0;
    int widestRow = 0;
    int failures = 0;
    for (auto _ : state) {
        DataCenter::Settings settings;
        settings.MailOn[5] = settings.MailOn[7] = true;   // power failure, power restored
        MonitorRun run;
        if (!run.prepare(settings)) {
            state.SkipWithError("upssim did not start");
            return;
        }
        TestProgram &program = run.program;
        program.writeFile(QStringLiteral("Sendrel"), "#!/bin/sh\nhead -c 27000 /dev/zero | tr '\\0' e >&2\n"
                                                     "echo ' relay refused' >&2\nexit 1\n");
        QFile(program.path(QStringLiteral("Sendrel"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Standard error: a pipe nobody reads, or the null device.
        int ends[2] = {-1, -1};
        const int errors = stalled && ::pipe2(ends, O_CLOEXEC) == 0 ? ends[1] : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        run.monitor.setChildProcessModifier([errors] { ::dup2(errors, STDERR_FILENO); });
        UpsSimProcess &ups = run.ups;
        const QDate today = QDate::currentDate();
        const bool linked = program.start(run.monitor, QStringLiteral("Korva"))
                            && until([&] { return program.eventTypes().contains(3); });
        ::close(errors);
        failures = 0;
        for (int n = 1; linked && n <= PowerFailures; ++n) {
            if (ups.control(QStringLiteral("mains fail")) != QStringLiteral("ok")
                || !until([&] { return program.eventTypes().count(6) == n; })
                || ups.control(QStringLiteral("mains ok")) != QStringLiteral("ok")
                || !until([&] { return program.eventTypes().count(8) == n; }))
                break;
            failures = n;
        }
        widestQuery = std::max(widestQuery, widestQueryGapSeconds(ups.commandLog()));
        widestRow = std::max(widestRow, widestGapSeconds(program.readingTimes(today)));
        TestProgram::terminate(run.monitor);
        if (ends[0] >= 0)
            ::close(ends[0]);
        if (!linked) {
            state.SkipWithError("the monitor did not start");
            return;
        }
    }
    state.counters["power_failures_seen"] = failures;
    state.counters["widest_query_gap_s"] = widestQuery;
    state.counters["widest_row_gap_s"] = widestRow;
}
BENCHMARK(BM_PollingWhileStandardErrorIsNotRead)->ArgName("stalled")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
