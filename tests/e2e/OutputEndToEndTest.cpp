// The monitor's own standard error as a process sees it: a pipe whose
// reader goes away, one that is not read while alerts fail, one still full
// as the monitor ends. Real Korva on upssim; the test holds the pipe.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

// A pipe that becomes the monitor's standard error; the test reads it, or
// does not.
class ErrorPipe
{
public:
    ErrorPipe()
    {
        if (::pipe2(m_ends, O_CLOEXEC) == 0)
            ::fcntl(m_ends[0], F_SETFL, O_NONBLOCK);
    }
    ~ErrorPipe()
    {
        closeReader();
        closeWriter();
    }
    bool isOpen() const { return m_ends[0] >= 0; }

    // The process started next writes its standard error into the pipe.
    void becomeStandardErrorOf(QProcess &process) const
    {
        process.setChildProcessModifier([writer = m_ends[1]] { ::dup2(writer, STDERR_FILENO); });
    }
    // Once the monitor has started: it is the only writer left.
    void closeWriter() { closeEnd(1); }
    void closeReader() { closeEnd(0); }

    // Fills the pipe up (the monitor's lines then wait from its first on).
    void fill()
    {
        const int writer = ::fcntl(m_ends[1], F_DUPFD_CLOEXEC, 3);
        ::fcntl(writer, F_SETFL, O_NONBLOCK);
        const QByteArray page(4096, '-');
        while (::write(writer, page.constData(), size_t(page.size())) > 0) {
        }
        ::close(writer);
    }
    // True when a write into the pipe would wait: no room is left.
    bool isFull() const
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_ends[0]);
        const int writer = ::open(self.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        pollfd writable{writer, POLLOUT, 0};
        const bool full = writer >= 0 && ::poll(&writable, 1, 0) == 0;
        if (writer >= 0)
            ::close(writer);
        return full;
    }

    // Reads what is there now; false at the end (every writer gone).
    bool read()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(m_ends[0], buffer, sizeof buffer);
            if (n > 0)
                m_read.append(buffer, n);
            else if (n == 0)
                return false;
            else if (errno != EINTR)
                return true;
        }
    }
    // Reads (letting events run) until `line` has come whole.
    bool readUntilLine(const QByteArray &line)
    {
        return waitFor([&] {
            read();
            return lineCount(line) > 0;
        });
    }
    // Reads until every writer is gone.
    bool readToTheEnd()
    {
        return waitFor([&] { return !read(); });
    }
    const QByteArray &readSoFar() const { return m_read; }
    qsizetype lineCount(const QByteArray &line) const { return ('\n' + m_read).count('\n' + line + '\n'); }

private:
    void closeEnd(int i)
    {
        if (m_ends[i] >= 0)
            ::close(m_ends[i]);
        m_ends[i] = -1;
    }

    int m_ends[2] = {-1, -1};
    QByteArray m_read;
};

// The processor time (user and system) the process `pid` has used so far,
// in seconds; -1 once it cannot be read.
double processorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the name in parentheses: the state is the first field, the
    // times in clock ticks the twelfth and thirteenth.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// How often the main thread of the process `pid` has given the processor
// up to wait for something so far; -1 once it cannot be read.
long mainThreadWaits(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = "voluntary_ctxt_switches:";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().toLong();
    }
    return -1;
}

// What the monitor's end cost: processor time, and how often its main
// thread woke up to wait again.
struct EndCost {
    bool ended = false;
    double processorSeconds = 0;
    long waits = 0;
};

// upssim on a pseudo-terminal at COM5, and the real monitor on it, its
// standard error into `errors`.
struct MonitorOnUpssim {
    ::testing::AssertionResult start()
    {
        if (!errors.isOpen())
            return ::testing::AssertionFailure() << "no pipe";
        if (!ups.start())
            return ::testing::AssertionFailure() << "upssim: " << ups.errorText().toStdString();
        program.mapPort(5, ups.devicePath());
        errors.becomeStandardErrorOf(monitor);
        const bool started = program.start(monitor, QStringLiteral("Korva"));
        errors.closeWriter();
        if (!started)
            return ::testing::AssertionFailure() << "the monitor did not start";
        if (!waitFor([&] { return program.eventTypes().contains(3); }))
            return ::testing::AssertionFailure() << "no link to upssim";
        return ::testing::AssertionSuccess();
    }
    // The monitor's orderly end; its exit code (-1 when it did not end).
    int end() { return TestProgram::terminate(monitor); }
    // Tells the monitor to end and waits for it, reading its standard error
    // and running `meanwhile` as it ends, but letting no events run (its
    // QProcess would take it away before its last use is read): what its
    // end cost, as far as it was seen before the monitor was gone.
    EndCost endCost(const std::function<void()> &meanwhile)
    {
        const qint64 pid = monitor.processId();
        const int exited = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (exited < 0)
            return {};
        const double processorBefore = processorSeconds(pid);
        const long waitsBefore = mainThreadWaits(pid);
        ::kill(pid_t(pid), SIGTERM);
        EndCost cost{false, processorBefore, waitsBefore};
        for (const QDeadlineTimer deadline(GenerousWaitMs); !cost.ended && !deadline.hasExpired();) {
            pollfd end{exited, POLLIN, 0};
            cost.ended = ::poll(&end, 1, 10) > 0;
            cost.processorSeconds = std::max(cost.processorSeconds, processorSeconds(pid));
            cost.waits = std::max(cost.waits, mainThreadWaits(pid));
            errors.read();
            meanwhile();
        }
        ::close(exited);
        cost.ended = cost.ended && processorBefore >= 0 && waitsBefore >= 0;
        cost.processorSeconds -= processorBefore;
        cost.waits -= waitsBefore;
        return cost;
    }

    qsizetype rows() const { return program.readingTimes(QDate::currentDate()).size(); }
    qsizetype statusQueries() const { return ups.loggedCommands().count(QStringLiteral("Q1")); }
    bool running() const { return monitor.state() == QProcess::Running; }

    ErrorPipe errors;
    UpsSimProcess ups;
    TestProgram program;
    QProcess monitor;
};

// The polling goes on: more status queries reach the UPS and more rows are
// written than now.
::testing::AssertionResult pollingGoesOn(MonitorOnUpssim &run)
{
    const qsizetype queries = run.statusQueries();
    const qsizetype rows = run.rows();
    if (waitFor([&] { return run.statusQueries() >= queries + 3 && run.rows() >= rows + 3; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status queries " << queries << " -> " << run.statusQueries()
                                         << ", rows " << rows << " -> " << run.rows();
}

// The line the monitor writes for its program end (event 2).
const QByteArray ProgramClosed = "Korva: Program closed";

// Alerts on the events whose flag is T (event 1 first): mail by `mail`,
// SMS by `sms`; the language of the table chosen.
::testing::AssertionResult chooseAlerts(TestProgram &program, const char *mail, const char *sms)
{
    if (!program.chooseLanguage(0))
        return ::testing::AssertionFailure() << "no language table";
    QStringList lines = program.configLines();
    lines[11] = QLatin1String(mail);
    lines[30] = QLatin1String(sms);
    program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return ::testing::AssertionSuccess();
}

// `script` as the alert program `name` (Sendrel, TXTSEND) of the folder.
void writeAlertProgram(TestProgram &program, const QString &name, const QByteArray &script)
{
    program.writeFile(name, "#!/bin/sh\n" + script);
    QFile(program.path(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// An alert program that writes `bytes` bytes on each of its outputs and
// fails.
QByteArray failingAfter(int bytes)
{
    const QByteArray n = QByteArray::number(bytes);
    return "head -c " + n + " /dev/zero | tr '\\0' o; echo\n"
           "head -c " + n + " /dev/zero | tr '\\0' e >&2; echo >&2\n"
           "exit 1\n";
}

// Whether process `pid` still runs (a zombie has ended).
bool processRuns(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

// At the end of a test's run, however it ends: the alert programs of the
// folder that noted their process ids in "pids" get their "answer", and the
// run waits until each of them has ended, so that it leaves none running.
class AnswerAtTheEnd
{
public:
    explicit AnswerAtTheEnd(TestProgram &program) : m_program(program) {}
    AnswerAtTheEnd(const AnswerAtTheEnd &) = delete;
    AnswerAtTheEnd &operator=(const AnswerAtTheEnd &) = delete;
    ~AnswerAtTheEnd()
    {
        m_program.writeFile(QStringLiteral("answer"), "");
        QFile file(m_program.path(QStringLiteral("pids")));
        const QByteArray pids = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        QList<QByteArray> running;
        EXPECT_TRUE(waitFor([&] {
            running.clear();
            for (const QByteArray &pid : pids.split('\n'))
                if (!pid.isEmpty() && processRuns(pid))
                    running << pid;
            return running.isEmpty();
        })) << "alert programs still running: " << running.join(' ').constData();
    }

private:
    TestProgram &m_program;
};

} // namespace

// Standard error into a pipe whose reader goes away after two lines (as
// `Korva 2>&1 >/dev/null | head -n 2` does): the monitor loses the later
// lines, nothing else. It polls, writes rows, logs the power failure and
// its end, and ends in order.
TEST(OutputProcess, AReaderThatGoesAwayCostsLinesNotTheMonitor)
{
    MonitorOnUpssim run;
    run.program.writeConfig(false, 5);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitFor([&] {
        run.errors.read();
        return run.errors.readSoFar().count('\n') >= 2;
    })) << run.errors.readSoFar().constData();
    run.errors.closeReader();

    for (const auto &[control, event] : {std::pair{"mains fail", 6}, std::pair{"mains ok", 8}}) {
        ASSERT_EQ(run.ups.control(QLatin1String(control)), QStringLiteral("ok"));
        EXPECT_TRUE(waitFor([&] { return run.program.eventTypes().contains(event); })) << control;
    }
    EXPECT_TRUE(pollingGoesOn(run));
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.end(), 0);
    EXPECT_EQ(run.program.eventTypes().value(run.program.eventTypes().size() - 1), 2) << "program closed";
}

// Standard error into a pipe nobody reads (a paused terminal, a stuck log
// pipe) while every alert fails, its programs writing 27 KB on each output:
// the pipe fills and far more than 256 KiB of lines come after. The monitor
// goes on polling, writing rows and raising the events (and their alerts),
// each of which needs the polling. The programs' output passed on never
// takes the room of the monitor's own lines: every event is said. Once the
// pipe is read again, the lines that waited come, then, once, how many
// were dropped over the whole stall; at its end, "Program closed".
TEST(OutputProcess, AStandardErrorNobodyReadsHoldsNothingUp)
{
    MonitorOnUpssim run;
    TestProgram &program = run.program;
    program.writeConfig(false, 5);
    ASSERT_TRUE(chooseAlerts(program, "TTTTTTTTTTTT", "TTTTTTTTTTTT"));
    for (const QString &name : {QStringLiteral("Sendrel"), QStringLiteral("TXTSEND")})
        writeAlertProgram(program, name, failingAfter(27000));
    ASSERT_TRUE(run.start());

    // Each cycle raises five events (power failure, battery low, self-test,
    // UPS fault, overload) and the power's return: twelve failed alerts,
    // about 100 KiB of lines passed on.
    constexpr int Cycles = 5;
    bool fullBefore = false;
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        fullBefore = fullBefore || run.errors.isFull();
        for (const char *control : {"set bits 11010101", "overload on"})
            ASSERT_EQ(run.ups.control(QLatin1String(control)), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] {
            const QList<int> events = program.eventTypes();
            return events.count(6) == cycle && events.count(7) == cycle && events.count(10) == cycle
                   && events.count(11) == cycle && events.count(12) == cycle;
        }));
        for (const char *control : {"set bits 00000001", "overload off"})
            ASSERT_EQ(run.ups.control(QLatin1String(control)), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] { return program.eventTypes().count(8) == cycle; }));
    }
    EXPECT_TRUE(fullBefore) << "the pipe was never full";
    EXPECT_TRUE(run.errors.isFull());
    EXPECT_TRUE(pollingGoesOn(run));

    const QRegularExpression dropped(QStringLiteral("\nKorva: lines for standard error dropped while it was not read: "
                                                    "(\\d+)\n"));
    EXPECT_TRUE(waitFor([&] {
        run.errors.read();
        return dropped.match(QString::fromUtf8(run.errors.readSoFar())).hasMatch();
    })) << run.errors.readSoFar().right(2000).constData();
    EXPECT_EQ(run.end(), 0);
    ASSERT_TRUE(run.errors.readToTheEnd());
    const QString read = QString::fromUtf8(run.errors.readSoFar());
    auto said = dropped.globalMatch(read);
    ASSERT_TRUE(said.hasNext());
    EXPECT_GT(said.next().captured(1).toInt(), 0);
    EXPECT_FALSE(said.hasNext()) << "the stall said in more than one count";
    for (const char *line : {"Korva: Power failure", "Korva: Power restored"})
        EXPECT_EQ(run.errors.lineCount(line), Cycles) << line;
    EXPECT_EQ(run.errors.lineCount(ProgramClosed), 1);
}

// The monitor ends while its standard error is full: what waits (its last
// line "Program closed" too) still goes out where the reader reads during
// the end, and where nobody reads, the end is not held up beyond a bounded
// try.
TEST(OutputProcess, TheEndGivesTheWaitingLinesABoundedTry)
{
    for (const bool readerReads : {true, false}) {
        SCOPED_TRACE(readerReads ? "read at the end" : "never read");
        MonitorOnUpssim run;
        run.program.writeConfig(false, 5);
        run.errors.fill();
        ASSERT_TRUE(run.start());
        EXPECT_TRUE(pollingGoesOn(run));
        ::kill(pid_t(run.monitor.processId()), SIGTERM);
        if (readerReads) {
            EXPECT_TRUE(run.errors.readToTheEnd());
            EXPECT_EQ(run.errors.lineCount(ProgramClosed), 1) << run.errors.readSoFar().right(2000).constData();
        }
        EXPECT_EQ(run.end(), 0) << "ended in time";
    }
}

// Standard error into a file (`Korva 2> file`) on a file system that fills
// up (a small tmpfs of a private mount namespace): the line that meets the
// full disk is written in part, the lines after it are refused. Once there
// is room again, the next line begins on a line of its own, and a line says
// how many were lost and why.
TEST(OutputProcess, LinesLostToAFullDiskAreCountedAndATornLineIsEnded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a tmpfs in a private mount namespace";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "unshare -m (a private mount namespace) is not available here";
    UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    program.writeConfig(false, 5);
    program.mapPort(5, ups.devicePath());
    // The mail of a power failure fails with more on standard error than
    // one page of the disk holds.
    ASSERT_TRUE(chooseAlerts(program, "FFFFFTFFFFFF", "FFFFFFFFFFFF"));
    writeAlertProgram(program, QStringLiteral("Sendrel"), "head -c 6000 /dev/zero | tr '\\0' x >&2\nexit 1\n");
    const QString disk = program.path(QStringLiteral("journal"));
    ASSERT_TRUE(QDir().mkpath(disk));

    QProcess monitor;
    monitor.setProcessEnvironment(program.environment());
    monitor.start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" && exec \"$2\" 2> \"$1/errors\""),
                   QStringLiteral("sh"), disk, TestProgram::programPath(QStringLiteral("Korva"))});
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(3); })) << "no link to upssim";
    // The file system as the monitor sees it.
    const QString seen = QStringLiteral("/proc/%1/root%2").arg(monitor.processId()).arg(disk);
    QFile errors(seen + QStringLiteral("/errors"));
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    ASSERT_TRUE(waitFor([&] { return errors.size() % page != 0; })) << "the journal ends on a page";

    // Fills the disk: only the rest of the journal's last page is left.
    {
        QFile filler(seen + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, '-');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_EQ(ups.control(QStringLiteral("mains fail")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(6); }));
    EXPECT_TRUE(waitFor([&] { return errors.size() % page == 0; })) << "the page was never filled";

    // Room again: the next line written is followed by the count.
    ASSERT_TRUE(QFile::remove(seen + QStringLiteral("/filler")));
    ASSERT_EQ(ups.control(QStringLiteral("mains ok")), QStringLiteral("ok"));
    const QRegularExpression note(QStringLiteral("\n[^\n]+\nKorva: lines for standard error dropped while it could not "
                                                 "be written \\(No space left on device\\): (\\d+)\n"));
    QByteArray journal;
    QRegularExpressionMatch said;
    EXPECT_TRUE(waitFor([&] {
        errors.open(QIODevice::ReadOnly);
        journal = errors.readAll();
        errors.close();
        said = note.match(QString::fromUtf8(journal));
        return said.hasMatch() && ('\n' + journal).contains("\nKorva: Power restored\n");
    })) << journal.right(2000).constData();
    EXPECT_GT(said.captured(1).toInt(), 0);
    // Every line has one speaker, at its start: no line was glued to the
    // one torn before it.
    for (const QByteArray &line : journal.split('\n')) {
        for (const QByteArray &speaker : {QByteArray("Korva: "), QByteArray("Sendrel: ")})
            EXPECT_LE(line.indexOf(speaker), 0) << line.left(200).constData() << "..." << line.right(100).constData();
    }
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
}

// The SMS of the power's return is still on its way when the monitor is
// told to end, and the end sends one of its own. The end waits a bounded
// time for the alert programs it started: those that end within it have
// their lines passed on before the program's end; those that do not are
// named, also a program that has closed its outputs and runs on, and the
// end is not held up beyond the bound. Either way the wait costs little
// processor time and wakes up little (it sleeps until a program writes or
// ends, never looking again and again), "Program closed" is the last line,
// after the programs' lines and their names, and the end leaves nothing in
// the runtime folder.
TEST(OutputProcess, TheEndWaitsForItsAlertProgramsOrNamesThem)
{
    // A gateway that answers once the test lets it: each message is noted
    // as it starts (its process in "pids"), and said as sent once "answer"
    // is there. It gives up once its folder is gone.
    const QByteArray noted = "cd \"$(dirname \"$0\")\"\n"
                             "echo $$ >> pids\n"
                             "echo \"$2\" >> started\n";
    const QByteArray answered = "while [ ! -e answer ]; do [ -d \"$PWD\" ] || exit 1; sleep 0.05; done\n"
                                "echo \"TXTSEND: sent: $2\" >&2\n";
    const struct {
        const char *what;
        QByteArray script;
        bool programsEnd;
    } cases[] = {
        {"the programs end in time", noted + answered, true},
        {"the programs go on", noted + answered, false},
        {"the programs closed their outputs and go on", noted + "exec >&- 2>&-\n" + answered, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MonitorOnUpssim run;
        TestProgram &program = run.program;
        program.writeConfig(false, 5);
        // SMS on the program's end (event 2) and the power's return (event 8).
        ASSERT_TRUE(chooseAlerts(program, "FFFFFFFFFFFF", "FTFFFFFTFFFF"));
        writeAlertProgram(program, QStringLiteral("TXTSEND"), c.script);
        // Whatever becomes of the test, its alert programs end with it.
        const AnswerAtTheEnd answerAtTheEnd(program);
        const auto started = [&](const QByteArray &about) {
            QFile file(program.path(QStringLiteral("started")));
            return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(about);
        };
        ASSERT_TRUE(run.start());
        for (const auto &[control, event] : {std::pair{"mains fail", 6}, std::pair{"mains ok", 8}}) {
            ASSERT_EQ(run.ups.control(QLatin1String(control)), QStringLiteral("ok"));
            ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(event); })) << control;
        }
        ASSERT_TRUE(waitFor([&] { return started("Power restored"); }));

        const EndCost cost = run.endCost([&] {
            if (c.programsEnd && started("Program closed") && !QFile::exists(program.path(QStringLiteral("answer"))))
                program.writeFile(QStringLiteral("answer"), "");
        });
        EXPECT_TRUE(run.errors.readToTheEnd()) << "the end was held up";
        EXPECT_EQ(run.end(), 0);
        program.writeFile(QStringLiteral("answer"), "");
        EXPECT_TRUE(cost.ended) << "the monitor's end was not seen";
        EXPECT_LT(cost.processorSeconds, 1.0) << "seconds of processor time the end took";
        // Looking every 20 ms for the 3 s would be 150 waits.
        EXPECT_LT(cost.waits, 90) << "the end woke up to look again and again";
        const QByteArray &read = run.errors.readSoFar();
        EXPECT_TRUE(read.endsWith("\n" + ProgramClosed + "\n")) << read.right(2000).constData();
        if (c.programsEnd) {
            for (const char *line : {"TXTSEND: sent: Power restored", "TXTSEND: sent: Program closed"})
                EXPECT_EQ(run.errors.lineCount(line), 1) << line << "\n" << read.right(2000).constData();
            EXPECT_FALSE(read.contains("still running")) << read.constData();
        } else {
            const QRegularExpression named(QStringLiteral("\nKorva: still running as the program ends, their lines are "
                                                          "not passed on: TXTSEND \\(started [0-9:]+\\), TXTSEND "
                                                          "\\(started [0-9:]+\\)\n"));
            EXPECT_TRUE(named.match(QString::fromUtf8(read)).hasMatch()) << read.right(2000).constData();
            EXPECT_FALSE(read.contains("TXTSEND: sent")) << read.constData();
        }
        EXPECT_EQ(QDir(program.runtimeFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
