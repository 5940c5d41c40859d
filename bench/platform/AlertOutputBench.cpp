// What the monitor's own output and its alert programs' output cost it:
//  - alert programs that each leave a child behind holding only their
//    standard error: the monitor's handles and the processes of its
//    process group at the start, once the programs have been told ended
//    (their children still living), and once the children are done;
//  - a line for standard error while the reader reads it, and while the
//    reader has stopped reading (the pipe full): what the caller waits.

#include "platform/QueuedOutput.h"
#include "platform/StandardError.h"
#include "platform/WatchedRun.h"
#include "platform/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int openHandles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// The processes of this process group besides this one: those that run,
// and those ended but left unreaped by this process or by another of the
// group (a keeper's cat, say).
struct Processes {
    int running = 0;
    int unreaped = 0;
};

Processes groupProcesses()
{
    const QByteArray group = QByteArray::number(::getpgrp());
    QHash<QByteArray, QList<QByteArray>> stats;   // pid: state, parent, group
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2] == group)
            stats.insert(pid.toLatin1(), fields.mid(0, 3));
    }
    Processes processes;
    const QByteArray self = QByteArray::number(::getpid());
    for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
        if (it.key() == self)
            continue;
        if (it.value()[0] != "Z")
            ++processes.running;
        else if (stats.contains(it.value()[1]))
            ++processes.unreaped;
    }
    return processes;
}

bool waitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 60000)
            return false;
        korva::waitMs(10);
    }
    return true;
}

void BM_AlertsWhoseChildrenKeepStandardError(benchmark::State &state)
{
    const int runs = int(state.range(0));
    QTemporaryDir folder;
    const QString release = folder.filePath(QStringLiteral("release"));
    const QString program = folder.filePath(QStringLiteral("Sendrel"));
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    // The child waits for the end of the FIFO $1 (a writer that opens it
    // and closes it again).
    script.write("#!/bin/sh\n"
                 "(\n"
                 "  exec >/dev/null\n"
                 "  read line < \"$1\"\n"
                 ") &\n"
                 "echo '550 no such user' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    korva::StandardError::setSink([](const QString &) {});

    if (::mkfifo(QFile::encodeName(release).constData(), 0600) != 0) {
        state.SkipWithError("no FIFO");
        return;
    }
    for (auto _ : state) {
        const int handlesStart = openHandles();
        const Processes start = groupProcesses();
        int told = 0;
        for (int i = 0; i < runs; ++i)
            korva::WatchedRun::start(program, {release}, QByteArray(), {}, [&](const korva::RunEnd &) { ++told; });
        if (!waitUntil([&] { return told == runs; })) {
            state.SkipWithError("the runs were not told ended");
            break;
        }
        // The children live on; let the monitor's loop settle.
        korva::waitMs(500);
        const int handlesAfterRuns = openHandles();
        const Processes afterRuns = groupProcesses();
        ::close(::open(QFile::encodeName(release).constData(), O_WRONLY | O_CLOEXEC));
        waitUntil([&] {
            const Processes now = groupProcesses();
            return now.running <= start.running && now.unreaped <= start.unreaped;
        });
        const Processes end = groupProcesses();
        state.counters["handles_start"] = handlesStart;
        state.counters["handles_children_live"] = handlesAfterRuns;
        state.counters["handles_end"] = openHandles();
        state.counters["processes_start"] = start.running;
        state.counters["processes_children_live"] = afterRuns.running;
        state.counters["unreaped_children_live"] = afterRuns.unreaped;
        state.counters["processes_end"] = end.running;
        state.counters["unreaped_end"] = end.unreaped;
    }
    korva::StandardError::setSink({});
}
BENCHMARK(BM_AlertsWhoseChildrenKeepStandardError)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One line of about 200 bytes to a stream: read by its reader (into
// /dev/null), or into a pipe that is full and never read.
void BM_StandardErrorLine(benchmark::State &state)
{
    // As the program does: a write into a pipe nobody reads any more fails.
    korva::QueuedOutput::setUpStandardStreams();
    const bool stalled = state.range(0) == 1;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const int sink = stalled ? ends[1] : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (stalled) {
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        const QByteArray page(4096, '-');
        while (::write(ends[1], page.constData(), size_t(page.size())) > 0) {
        }
        ::fcntl(ends[1], F_SETFL, 0);
    }
    korva::QueuedOutput stream(sink, korva::QueuedOutput::BoundBytes, korva::QueuedOutput::OwnRoomBytes, "standard error");
    const QByteArray line = "Korva: Alert not sent: Power failure (E-mail alerts): " + QByteArray(140, 'x') + '\n';
    for (auto _ : state)
        stream.write(line);
    state.SetBytesProcessed(state.iterations() * line.size());
    // The stream's thread waits in its write while the pipe is full: the
    // pipe read no more ends that write, and what waited is lost.
    ::close(ends[0]);
    stream.drain(60000);
    ::close(ends[1]);
    if (!stalled)
        ::close(sink);
}
BENCHMARK(BM_StandardErrorLine)->ArgName("stalled")->Arg(0)->Arg(1);

} // namespace
