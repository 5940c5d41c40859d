// Outside programs started without waiting whose end is still learned: real
// scripts in a temporary folder, the Clock moved for the patience.

#include "platform/Clock.h"
#include "platform/OutputKeeper.h"
#include "platform/WatchedRun.h"

#include "CapturedOutput.h"
#include "TempProgramFolder.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using korva::Clock;
using korva::WatchedRun;

namespace {

QString writeScript(const TempProgramFolder &home, const QString &name, const QByteArray &body)
{
    const QString path = home.write(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the runs of a test were told: each failure's reason, in English.
struct Heard {
    QStringList reasons;
    QList<korva::RunEnd> ends;
    WatchedRun::Ended ended()
    {
        return [this](const korva::RunEnd &end) {
            ends << end;
            if (end.failed())
                reasons << end.text();
        };
    }
};

bool allEnded()
{
    return waitFor([] { return WatchedRun::running() == 0; });
}

// Runs `script` with `args` until it ended, heard by `heard`; what the run
// passed on to standard error, or nothing when it did not start or end.
std::optional<QByteArray> runToItsEnd(const QString &script, const QStringList &args, Heard &heard)
{
    captureStandardError();
    const bool ended = WatchedRun::start(script, args, QByteArray(), {}, heard.ended()) && allEnded();
    const QByteArray passedOn = QByteArray::fromStdString(capturedStandardError());
    return ended ? std::optional<QByteArray>(passedOn) : std::nullopt;
}

QString readLink(const QString &path)
{
    char target[256];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
}

// The processes that hold the pipe whose link reads `link` ("pipe:[n]").
QStringList holdersOf(const QString &link)
{
    QStringList holders;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (readLink(fds.filePath(fd)) == link) {
                holders << pid;
                break;
            }
        }
    }
    return holders;
}

// Handles (file descriptors) this process holds now.
int openHandles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// What /proc/<pid>/stat says after the program's name: its state first.
QList<QByteArray> statOf(const QString &pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

char stateOf(const QString &pid)
{
    const QByteArray state = statOf(pid).value(0);
    return state.isEmpty() ? '\0' : state.front();
}

QString parentOf(const QString &pid)
{
    return QString::fromLatin1(statOf(pid).value(1));
}

// The name a process was started under (its first argument).
QByteArray argv0Of(const QString &pid)
{
    const QByteArray line = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return line.left(line.indexOf('\0'));
}

QStringList childrenOf(const QString &parent)
{
    QStringList children;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.front().isDigit() && parentOf(pid) == parent)
            children << pid;
    }
    return children;
}

// Gone, or left for its parent to reap (not this process: the keeper is
// the system's to reap, which some machines' first process never does).
bool hasEnded(const QString &pid)
{
    return !QFile::exists(QStringLiteral("/proc/") + pid) || stateOf(pid) == 'Z';
}

} // namespace

// The line goes to the program on standard input, more of it than a pipe
// holds, so nothing depends on a reader being there.
TEST(WatchedRun, HandsTheInputOverOnStandardInput)
{
    TempProgramFolder home;
    const QString script = writeScript(home, QStringLiteral("Reader"), "cat > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n");
    const QString out = home.filePath(QStringLiteral("stdin.out"));
    const QByteArray input = QByteArray(300000, 'x') + QStringLiteral("[0][acct][pa+ss][\u96fb]\n").toUtf8();
    Heard heard;
    korva::RunEnd why;
    ASSERT_TRUE(WatchedRun::start(script, {out}, input, {}, heard.ended(), &why)) << why.text().toStdString();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(out); }));
    EXPECT_EQ(readFile(out), input);

    EXPECT_FALSE(WatchedRun::start(home.filePath(QStringLiteral("Missing")), {}, input, {}, heard.ended(), &why));
    EXPECT_EQ(why.cause, korva::RunEnd::NotFound);
    EXPECT_TRUE(why.text().contains(QLatin1String("Program not found"))) << why.text().toStdString();
    ASSERT_TRUE(allEnded());
    EXPECT_TRUE(heard.reasons.isEmpty());
}

// How a program ended, as its caller hears it, once: that it ended well,
// else the last line it wrote on standard error (printable, and cut to its
// end when long: it goes onto the message line), its exit status when it wrote none, or the
// signal that ended it. Whatever it wrote on standard output and standard
// error reaches ours line by line (blank lines left out), each line with
// its name in front (unless it put it there itself) and printable, so that
// none passes for the monitor's own.
TEST(WatchedRun, AFailedEndIsToldOnceWithTheProgramsReason)
{
    struct Case {
        const char *name;
        QByteArray body;
        QStringList told;
        QByteArray passedOn;
    };
    const Case cases[] = {
        {"EndsWell", "echo 'sent to ops' >&2\nexit 0\n", {}, "EndsWell: sent to ops\n"},
        {"SaysWhy", "echo 'connecting' >&2\necho 'no address set' >&2\necho >&2\nexit 2\n", {"no address set"},
         "SaysWhy: connecting\nSaysWhy: no address set\n"},
        {"SaysNothing", "exit 3\n", {"SaysNothing ended with exit status 3"}, ""},
        {"SaysTooMuch", "printf '%1000s\\n' '' | tr ' ' x >&2\nexit 1\n", {"..." + QString(300, u'x')},
         "SaysTooMuch: " + QByteArray(1000, 'x') + '\n'},
        // Cut as it is shown: each control byte takes four characters there.
        {"SaysInControlBytes", "printf '%1000s\\n' '' | tr ' ' '\\001' >&2\nexit 1\n",
         {"..." + QStringLiteral("\\x01").repeated(75)}, "SaysInControlBytes: " + QByteArray("\\x01").repeated(1000) + '\n'},
        {"IsKilled", "echo 'about to end' >&2\nkill -TERM $$\n", {"IsKilled ended by signal 15 (Terminated)"},
         "IsKilled: about to end\n"},
        {"Forges", "printf 'out\\033[2J\\n\\n'\necho 'Korva: Power restored' >&2\n"
                   "printf 'Forges: \\342\\200\\256sdrawkcab\\r\\n' >&2\n",
         {}, "Forges: out\\x1b[2J\nForges: Korva: Power restored\nForges: \\u202esdrawkcab\n"},
    };
    TempProgramFolder home;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = writeScript(home, QLatin1String(c.name), c.body);
        Heard heard;
        const std::optional<QByteArray> run = runToItsEnd(script, {}, heard);
        ASSERT_TRUE(run);
        const QByteArray &passedOn = *run;
        EXPECT_EQ(heard.ends.size(), 1);
        EXPECT_EQ(heard.reasons, c.told);
        EXPECT_EQ(passedOn, c.passedOn);
    }
}

// A program that floods its standard error: the monitor keeps only its
// end, and the system holds no file that grows for it, however
// much it writes; the last line is still its reason.
TEST(WatchedRun, WhatAProgramWritesIsKeptOnlyAtItsEnd)
{
    TempProgramFolder home;
    const QString held = home.filePath(QStringLiteral("held"));
    const QString script = writeScript(home, QStringLiteral("Floods"),
                                       "yes 'a line of the flood' | head -c 20000000 >&2\n"
                                       "yes 'a line on standard output' | head -c 3000000\n"
                                       "stat -L -c %s /proc/$$/fd/2 > \"$1\"\n"
                                       "echo 'the last word' >&2\nexit 1\n");
    Heard heard;
    const std::optional<QByteArray> run = runToItsEnd(script, {held}, heard);
    ASSERT_TRUE(run);
    const QByteArray &passedOn = *run;
    EXPECT_EQ(heard.reasons, QStringList{"the last word"});
    EXPECT_LE(readFile(held).trimmed().toLongLong(), WatchedRun::KeptBytes) << "the system held the flood";
    const QList<QByteArray> lines = passedOn.split('\n');
    EXPECT_EQ(lines.value(lines.size() - 2), "Floods: the last word");
    // Two channels' ends, each line named.
    EXPECT_LE(passedOn.size(), 2 * WatchedRun::KeptBytes * 2) << passedOn.size();
    EXPECT_TRUE(passedOn.contains("Floods: a line on standard output\n"));
    EXPECT_TRUE(passedOn.contains("Floods: a line of the flood\n"));
}

// A program that writes line after line, each in a write of its own, while
// the monitor reads: every line kept arrives whole, none cut short or lost,
// but the first, which may say where the kept end was cut.
TEST(WatchedRun, LinesWrittenOneByOneArriveWhole)
{
    TempProgramFolder home;
    const QString script = writeScript(home, QStringLiteral("Many"),
                                       "n=0\nwhile [ $n -lt 20000 ]; do echo \"line $n\"; n=$((n + 1)); done\n");
    Heard heard;
    const std::optional<QByteArray> run = runToItsEnd(script, {}, heard);
    ASSERT_TRUE(run);
    QList<QByteArray> lines = run->split('\n');
    lines.removeLast();
    ASSERT_GT(lines.size(), 100);
    if (lines.first().startsWith("Many: ...")) {
        const QByteArray cut = lines.takeFirst();
        EXPECT_TRUE(("line " + QByteArray::number(20000 - lines.size() - 1)).endsWith(cut.mid(9))) << cut.constData();
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "Many: line " + QByteArray::number(20000 - lines.size() + i)) << "line " << i;
}

// A program that does not end is said once when its patience has run out,
// on the program's Clock, and no longer watched: it is not killed, and its
// later end, even a failed one, is not told again.
TEST(WatchedRun, AProgramThatDoesNotEndIsToldOnceAndLeftRunning)
{
    TempProgramFolder home;
    const QString release = home.filePath(QStringLiteral("release"));
    const QString script = writeScript(home, QStringLiteral("Hangs"),
                                       "while [ ! -e \"$1\" ]; do sleep 0.05; done\n"
                                       "touch \"$1.seen\"\nexit 1\n");
    constexpr qint64 Patience = 5 * 60 * 1000;
    Clock::setTickCount(1000);
    Heard heard;
    ASSERT_TRUE(WatchedRun::start(script, {release}, QByteArray(), {Patience}, heard.ended()));

    Clock::advance(Patience - 1);
    WatchedRun::checkPatience();
    EXPECT_TRUE(heard.reasons.isEmpty());
    Clock::advance(1);
    WatchedRun::checkPatience();
    WatchedRun::checkPatience();
    EXPECT_EQ(heard.reasons, QStringList{"Hangs has not ended after 5 minutes; it runs on, no longer watched"});

    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(allEnded());
    EXPECT_TRUE(QFile::exists(release + QStringLiteral(".seen"))) << "the program was killed";
    EXPECT_EQ(heard.ends.size(), 1);
    Clock::useSystem();
}

namespace {

// What this thread has used so far: processor time, and how often it gave
// the processor up to wait for something.
struct ThreadUse {
    qint64 cpuUs = 0;
    long waits = 0;

    static ThreadUse now()
    {
        rusage use {};
        ::getrusage(RUSAGE_THREAD, &use);
        const auto us = [](const timeval &t) { return qint64(t.tv_sec) * 1'000'000 + t.tv_usec; };
        return {us(use.ru_utime) + us(use.ru_stime), use.ru_nvcsw};
    }
    ThreadUse since(const ThreadUse &before) const { return {cpuUs - before.cpuUs, waits - before.waits}; }
};

// Writes a line into the FIFO `path` once a reader has it open.
bool writeLineInto(const QString &path)
{
    int fd = -1;
    const bool opened = waitFor([&] {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;
    });
    const bool written = opened && ::write(fd, "\n", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

} // namespace

// As the monitor ends it waits a bounded time for the programs it started,
// asleep until one writes or ends: one that has closed its outputs and
// runs on costs it nothing (it neither looks again and again nor spins),
// and is named once the time is up; one that ends within the time ends
// the wait at once and is told as any run.
TEST(WatchedRun, TheEndsWaitSleepsUntilAProgramEnds)
{
    TempProgramFolder home;
    const QString release = home.filePath(QStringLiteral("release"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(release).constData(), 0600), 0);
    const QString runsOn = writeScript(home, QStringLiteral("RunsOn"), "exec >&- 2>&-\nread line < \"$1\"\n");
    const QString endsSoon = writeScript(home, QStringLiteral("EndsSoon"), "exec >&- 2>&-\nsleep 0.2\n");
    constexpr int EndWaitMs = 1000;

    Heard heard;
    ASSERT_TRUE(WatchedRun::start(endsSoon, {}, QByteArray(), {}, heard.ended()));
    ThreadUse before = ThreadUse::now();
    EXPECT_EQ(WatchedRun::awaitRunning(GenerousWaitMs), QStringList());
    ThreadUse used = ThreadUse::now().since(before);
    ASSERT_EQ(heard.ends.size(), 1);
    EXPECT_FALSE(heard.ends.first().failed()) << heard.ends.first().text().toStdString();
    EXPECT_LT(used.waits, 10) << "woke up to look again and again";

    ASSERT_TRUE(WatchedRun::start(runsOn, {release}, QByteArray(), {}, heard.ended()));
    before = ThreadUse::now();
    const QStringList left = WatchedRun::awaitRunning(EndWaitMs);
    used = ThreadUse::now().since(before);
    ASSERT_TRUE(writeLineInto(release));
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(heard.ends.size(), 2);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RunsOn \\(started \\d\\d:\\d\\d:\\d\\d\\)$")).match(left.first()).hasMatch())
        << left.first().toStdString();
    EXPECT_LT(used.waits, 10) << "woke up to look again and again";
    EXPECT_LT(used.cpuUs, 100'000) << "the wait spun";
}

// An alert program writes its output as programs do, and finds it behaving
// as a pipe would under a shell: it opens its standard output and standard
// error again by name (also under set -e, where a failing open would end
// it before its work is done), sends one to the other, writes a megabyte in
// one write. The monitor keeps only the end of each, and its reason is the
// last line that says something, cut to its last part when long (never
// nothing, and never one of Qt's harmless warnings).
TEST(WatchedRun, AProgramWritesItsOutputAsIntoAPipe)
{
    const QString longEnd = QStringLiteral(" 550 mailbox unavailable");
    const QString qtWarning = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-korva'");
    struct Case {
        const char *name;
        QByteArray body;       // $1 names a file the case may make
        QStringList told;
        QList<QByteArray> passedOn;   // lines among those passed on
        bool marks = false;    // the program made the file $1: it did its work
    };
    const Case cases[] = {
        {"ByName", "echo 'connecting to smtp.example' > /dev/stdout\necho '550 no such user' > /dev/stderr\nexit 1\n",
         {"550 no such user"}, {"ByName: connecting to smtp.example\n", "ByName: 550 no such user\n"}},
        {"ByNameUnderSetE", "set -e\necho 'handing the mail on' > /dev/stderr\necho 'queued' > /proc/self/fd/1\ntouch \"$1\"\n",
         {}, {"ByNameUnderSetE: queued\n", "ByNameUnderSetE: handing the mail on\n"}, true},
        {"AllOnStandardError", "exec 1>&2\necho 'relay refused'\nexit 1\n", {"relay refused"},
         {"AllOnStandardError: relay refused\n"}},
        {"BothThroughTee", "sh -c \"echo 'sendmail: 451 try later' >&2\" 2>&1 | tee /dev/stderr\nexit 1\n",
         {"sendmail: 451 try later"}, {"BothThroughTee: sendmail: 451 try later\n"}},
        {"AMegabyteInOneWrite",
         "set -e\nhead -c 1048576 /dev/zero | tr '\\0' x > \"$1.big\"\n"
         "dd if=\"$1.big\" bs=1048576 count=1 status=none >&2\n"
         "dd if=\"$1.big\" bs=1048576 count=1 status=none > /dev/stdout\n"
         "printf '\\nthe reason after a megabyte\\n' >&2\ntouch \"$1\"\nexit 1\n",
         {"the reason after a megabyte"}, {"AMegabyteInOneWrite: the reason after a megabyte\n"}, true},
        {"BashEchoesThreeHundredKilobytes",
         "exec bash -c 'v=$(head -c 300000 /dev/zero | tr \"\\0\" y); echo \"$v\" >&2; echo \"after 300 KB\" >&2; exit 1'\n",
         {"after 300 KB"}, {"BashEchoesThreeHundredKilobytes: after 300 KB\n"}},
        {"ALastLineOfFiveThousand", "printf '%4976s' '' | tr ' ' z >&2\necho ' 550 mailbox unavailable' >&2\nexit 1\n",
         {"..." + QString(300 - longEnd.size(), u'z') + longEnd}, {}},
        {"AFloodWithoutABreakThenAReason", "printf '%102400s' '' | tr ' ' w >&2\nprintf '\\nshort reason\\n' >&2\nexit 1\n",
         {"short reason"}, {"AFloodWithoutABreakThenAReason: short reason\n"}},
        {"AFloodWithoutABreakEndingInAReason", "printf '%102400s' '' | tr ' ' w >&2\necho 'short reason' >&2\nexit 1\n",
         {"..." + QString(300 - 12, u'w') + "short reason"}, {}},
        {"QtWarnsAfterTheReason", "echo 'no route to host' >&2\necho \"" + qtWarning.toUtf8() + "\" >&2\nexit 2\n",
         {"no route to host"}, {"QtWarnsAfterTheReason: no route to host\n"}},
        {"QtOnlyWarns", "echo \"" + qtWarning.toUtf8() + "\" >&2\nexit 2\n", {"QtOnlyWarns ended with exit status 2"}, {}},
    };
    TempProgramFolder home;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = writeScript(home, QLatin1String(c.name), c.body);
        const QString mark = home.filePath(QLatin1String(c.name) + QStringLiteral(".done"));
        Heard heard;
        const std::optional<QByteArray> run = runToItsEnd(script, {mark}, heard);
        ASSERT_TRUE(run);
        const QByteArray &passedOn = *run;
        EXPECT_EQ(heard.reasons, c.told);
        for (const QByteArray &line : c.passedOn)
            EXPECT_TRUE(passedOn.contains(line)) << line.constData() << " not in\n" << passedOn.left(2000).constData();
        EXPECT_LE(passedOn.size(), 3 * WatchedRun::KeptBytes);
        EXPECT_FALSE(passedOn.contains("QStandardPaths")) << passedOn.constData();
        EXPECT_FALSE(passedOn.contains("No such device or address")) << passedOn.constData();
        EXPECT_EQ(QFile::exists(mark), c.marks);
    }
}

// A program that leaves a child behind holding only its standard error:
// its end is told when it ends, and from then on the monitor holds nothing
// for the child (its handles are as before the start), however long the
// child lives. The pipe is held by the keeper, named "Korva keeper" and no
// child of the monitor's, whose cat for standard output has ended and been
// reaped; the other reads and drops the two megabytes the child then
// writes (no write blocks or fails). Once the child is done, nobody holds
// the pipe and the keeper has ended.
TEST(WatchedRun, AChildKeepingTheOutputOpenHoldsNothingUp)
{
    TempProgramFolder home;
    const QString release = home.filePath(QStringLiteral("release"));
    const QString script = writeScript(home, QStringLiteral("Leaves"),
                                       "readlink /proc/$$/fd/2 > \"$1.pipe\"\n"
                                       "(\n"
                                       "  exec >/dev/null\n"
                                       "  while [ ! -e \"$1\" ]; do sleep 0.05; done\n"
                                       "  dd if=/dev/zero bs=1048576 count=2 status=none >&2\n"
                                       "  echo \"late writes: $?\" > \"$1.tmp\"\n"
                                       "  mv \"$1.tmp\" \"$1.done\"\n"
                                       ") &\n"
                                       "echo 'the reason, told at once' >&2\nexit 1\n");
    const int handlesBefore = openHandles();
    Heard heard;
    captureStandardError();
    ASSERT_TRUE(WatchedRun::start(script, {release}, QByteArray(), {}, heard.ended()));
    const bool told = waitFor([&] { return !heard.ends.isEmpty(); });
    const bool handlesBack = waitFor([&] { return openHandles() == handlesBefore; });
    const int handlesAfter = openHandles();
    const QString pipe = QString::fromUtf8(readFile(release + QStringLiteral(".pipe"))).trimmed();
    // The keeper: the parent of the cat holding the pipe beside the child.
    QString keeper;
    const bool keeperFound = waitFor([&] {
        for (const QString &holder : holdersOf(pipe)) {
            if (argv0Of(holder) == "cat" && argv0Of(parentOf(holder)) == korva::OutputKeeper::Name)
                keeper = parentOf(holder);
        }
        return !keeper.isEmpty();
    });
    const bool oneCatLeft = keeperFound && waitFor([&] { return childrenOf(keeper).size() == 1; });
    const QStringList keepersChildren = childrenOf(keeper);

    QFile(release).open(QIODevice::WriteOnly);
    const bool done = waitFor([&] { return QFile::exists(release + QStringLiteral(".done")); });
    const bool letGo = waitFor([&] { return holdersOf(pipe).isEmpty(); });
    const bool keeperEnded = keeperFound && waitFor([&] { return hasEnded(keeper); });
    const QByteArray passedOn = QByteArray::fromStdString(capturedStandardError());
    ASSERT_TRUE(told);
    EXPECT_EQ(heard.reasons, QStringList{"the reason, told at once"});
    EXPECT_EQ(WatchedRun::running(), 0);
    EXPECT_TRUE(handlesBack) << handlesAfter << " handles open, " << handlesBefore << " before the start";
    EXPECT_TRUE(pipe.startsWith(QLatin1String("pipe:["))) << pipe.toStdString();
    ASSERT_TRUE(keeperFound) << "holders: " << holdersOf(pipe).join(u' ').toStdString();
    EXPECT_NE(parentOf(keeper), QString::number(::getpid()));
    EXPECT_TRUE(oneCatLeft) << "the keeper's children: " << keepersChildren.join(u' ').toStdString();
    for (const QString &child : keepersChildren)
        EXPECT_NE(stateOf(child), 'Z') << child.toStdString() << " is left unreaped";
    ASSERT_TRUE(done);
    EXPECT_EQ(readFile(release + QStringLiteral(".done")), "late writes: 0\n");
    EXPECT_TRUE(letGo) << holdersOf(pipe).join(u' ').toStdString();
    EXPECT_TRUE(keeperEnded);
    EXPECT_EQ(passedOn, "Leaves: the reason, told at once\n");
}

namespace {

// Writes `size` bytes into a pipe, waiting as long as it is full; false
// when it stayed full for the whole generous wait, or a write failed.
bool writeInto(int fd, qsizetype size)
{
    const QByteArray chunk(1 << 20, 'k');
    for (qsizetype written = 0; written < size;) {
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, GenerousWaitMs) != 1)
            return false;
        const ssize_t n = ::write(fd, chunk.constData(), size_t(qMin(chunk.size(), size - written)));
        if (n < 0 && errno != EAGAIN)
            return false;
        written += qMax<ssize_t>(n, 0);
    }
    return true;
}

} // namespace

// The keeper takes nothing while the monitor reads; once it is let go (or
// the monitor is gone), what is written is dropped however much it is, no
// writer meets a pipe without a reader, and when the writers are done the
// keeper ends. It is named in the process list, and no child of the
// monitor's: the monitor holds nothing of it but its lifeline.
TEST(OutputKeeper, HoldsWhileTheMonitorReadsThenDropsWhatComesUntilTheWritersAreDone)
{
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const QString pipe = readLink(QStringLiteral("/proc/self/fd/%1").arg(out[0]));
    // The monitor's reading ends wait for nothing.
    for (const int fd : {out[0], err[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int handlesBefore = openHandles();
    korva::OutputKeeper keeper;
    QString why;
    ASSERT_TRUE(keeper.start(out[0], err[0], &why)) << why.toStdString();
    EXPECT_EQ(openHandles(), handlesBefore + 1) << "the lifeline";
    ASSERT_EQ(::write(out[1], "kept", 4), 4);
    char read[8] = {};
    EXPECT_EQ(::read(out[0], read, sizeof read), 4);
    EXPECT_STREQ(read, "kept");
    QStringList holders = holdersOf(pipe);
    holders.removeOne(QString::number(::getpid()));
    ASSERT_EQ(holders.size(), 1) << "this process and the keeper";
    const QString pid = holders.first();
    EXPECT_EQ(argv0Of(pid), korva::OutputKeeper::Name);
    EXPECT_NE(parentOf(pid), QString::number(::getpid()));

    // The monitor gone.
    ::close(out[0]);
    ::close(err[0]);
    keeper.release();
    const auto noSignal = std::signal(SIGPIPE, SIG_IGN);   // a write without a reader fails, not the test
    for (const int fd : {out[1], err[1]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    EXPECT_TRUE(writeInto(out[1], 10 << 20));
    EXPECT_TRUE(writeInto(err[1], 10 << 20));
    std::signal(SIGPIPE, noSignal);
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_TRUE(waitFor([&] { return hasEnded(pid); }));
    EXPECT_TRUE(waitFor([&] { return holdersOf(pipe).isEmpty(); })) << holdersOf(pipe).join(u' ').toStdString();
}
