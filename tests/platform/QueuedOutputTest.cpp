// Lines written without waiting for their reader: a real pipe that is not
// read, read again later, or whose reader is gone.

#include "platform/QueuedOutput.h"

#include "WaitFor.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using korva::QueuedOutput;

namespace {

// A pipe of one page, so that a few lines fill it.
struct SmallPipe {
    int ends[2] = {-1, -1};
    SmallPipe()
    {
        if (::pipe2(ends, O_CLOEXEC) == 0)
            ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    }
    ~SmallPipe()
    {
        for (const int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    // Fills the pipe with whole lines of `filler`, without waiting.
    void fill(const QByteArray &filler)
    {
        const int flags = ::fcntl(ends[1], F_GETFL);
        ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
        while (::write(ends[1], filler.constData(), size_t(filler.size())) == filler.size()) {
        }
        ::fcntl(ends[1], F_SETFL, flags);
    }
    void closeReader()
    {
        ::close(ends[0]);
        ends[0] = -1;
    }
    // Whole lines read until the last one read is `last` (or a generous
    // wait ran out).
    QList<QByteArray> readUntil(const QByteArray &last)
    {
        return readWhile([&](const QByteArray &read) { return !read.endsWith(last); });
    }
    // Whole lines read until one holding `part` has come whole.
    QList<QByteArray> readUntilLineWith(const QByteArray &part)
    {
        return readWhile([&](const QByteArray &read) {
            const qsizetype at = read.indexOf(part);
            return at < 0 || read.indexOf('\n', at) < 0;
        });
    }
    QList<QByteArray> readWhile(const std::function<bool(const QByteArray &)> &more)
    {
        QByteArray read;
        char buffer[65536];
        while (more(read)) {
            pollfd readable{ends[0], POLLIN, 0};
            if (::poll(&readable, 1, GenerousWaitMs) != 1)
                break;
            const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            read.append(buffer, n);
        }
        QList<QByteArray> lines = read.split('\n');
        lines.removeLast();
        return lines;
    }
};

QByteArray numbered(int n)
{
    QByteArray line = "line " + QByteArray::number(n) + ' ';
    return line.leftJustified(1023, '.') + '\n';
}

const QByteArray Note = "lines for the test stream dropped while it was not read: ";

} // namespace

// Nobody reads (the pipe is full): every write returns at once, the lines
// wait up to the bound and the rest are dropped. The end of the program
// waits a bounded time for them, no longer. Once the reader reads, the
// lines that waited come in order, then the count of those dropped, then
// the later lines.
TEST(QueuedOutput, LinesWaitForAStalledReaderWithinTheBoundAndTheDroppedAreCounted)
{
    SmallPipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    const QByteArray filler = QByteArray(1023, '-') + '\n';
    pipe.fill(filler);
    constexpr int Lines = 100;
    constexpr int Kept = 16;
    QueuedOutput stream(pipe.ends[1], Kept * 1024, 0, "the test stream");
    for (int n = 1; n <= Lines; ++n)
        stream.write(numbered(n));
    EXPECT_FALSE(stream.drain(50)) << "a bounded wait";

    const QByteArray later = "the first line after the reader came back\n";
    QList<QByteArray> lines = pipe.readUntilLineWith(Note);
    stream.write(later);
    lines.removeAll(filler.chopped(1));
    ASSERT_EQ(lines.size(), Kept + 1);
    for (int i = 0; i < Kept; ++i)
        EXPECT_EQ(lines[i] + '\n', numbered(i + 1)) << "line " << i;
    EXPECT_EQ(lines.last(), QByteArray(program_invocation_short_name) + ": " + Note + QByteArray::number(Lines - Kept));
    EXPECT_EQ(pipe.readUntil(later), QList<QByteArray>{later.chopped(1)});
    EXPECT_TRUE(stream.drain(GenerousWaitMs));
}

// A reader that goes away costs the lines written after it, never the
// program (SIGPIPE is ignored as the program starts), and the end does not
// wait for lines nobody can read.
TEST(QueuedOutput, AReaderThatIsGoneCostsTheLinesNotTheProgram)
{
    QueuedOutput::setUpStandardStreams();
    SmallPipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    QueuedOutput stream(pipe.ends[1], QueuedOutput::BoundBytes, QueuedOutput::OwnRoomBytes, "the test stream");
    stream.write(numbered(1));
    EXPECT_EQ(pipe.readUntil(numbered(1)).size(), 1);
    pipe.closeReader();
    for (int n = 2; n <= 100; ++n)
        stream.write(numbered(n));
    EXPECT_TRUE(stream.drain(GenerousWaitMs));
    // The process is still here to say so, and a write of its own fails.
    errno = 0;
    EXPECT_EQ(::write(pipe.ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
}

// Lines passed on from other programs take the stream's room only up to
// what is kept for the program's own lines: with the reader stalled, the
// program's own lines still wait to be written while the others are
// dropped. However the drops and the lines that still fit alternate, the
// stall is said once, with its total, after all that waited.
TEST(QueuedOutput, TheProgramsOwnLinesHaveRoomThatLinesPassedOnCannotTake)
{
    SmallPipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    const QByteArray filler = QByteArray(1023, '-') + '\n';
    pipe.fill(filler);
    QueuedOutput stream(pipe.ends[1], 16 * 1024, 4 * 1024, "the test stream");
    const auto passOn = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            stream.write(numbered(n), QueuedOutput::Origin::PassedOn);
    };
    passOn(1, 100);   // 12 wait, 88 are dropped
    stream.write(numbered(1001));
    passOn(101, 150);
    for (int n = 1002; n <= 1004; ++n)
        stream.write(numbered(n));
    stream.write(numbered(1005));   // no room left at all

    QList<QByteArray> lines = pipe.readUntilLineWith(Note);
    lines.removeAll(filler.chopped(1));
    QList<QByteArray> expected;
    for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1001, 1002, 1003, 1004})
        expected << numbered(n).chopped(1);
    expected << QByteArray(program_invocation_short_name) + ": " + Note + QByteArray::number(88 + 50 + 1);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(stream.drain(GenerousWaitMs));
}

// A file that takes no more (here: the file size limit, as a full disk
// would): the line that meets the limit is written in part, the lines
// after it are refused and never wait. Once the file takes lines again, the
// torn line is ended first, and after the first line written comes how many
// were lost, and why.
TEST(QueuedOutput, LinesAFileRefusesAreCountedAndATornLineIsEnded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("errors")));
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    QueuedOutput stream(file, QueuedOutput::BoundBytes, QueuedOutput::OwnRoomBytes, "the test stream");
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = 2500;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        for (int n = 1; n <= 5; ++n)
            stream.write(numbered(n));
        EXPECT_TRUE(stream.drain(GenerousWaitMs)) << "refused lines wait for nothing";
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    stream.write("again\n");
    EXPECT_TRUE(stream.drain(GenerousWaitMs));
    ::close(file);

    QFile written(folder.filePath(QStringLiteral("errors")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray third = numbered(3).left(2500 - 2 * 1024);
    EXPECT_EQ(written.readAll(), numbered(1) + numbered(2) + third + "\nagain\n" + program_invocation_short_name
                                     + ": lines for the test stream dropped while it could not be written (File too "
                                       "large): 3\n");
}

// A child made by fork() has no writing thread of the parent's: its lines
// go out all the same, and the lines the parent queued before the fork
// (the reader stalled then) are written once, by the parent.
TEST(QueuedOutput, AForkedChildWritesItsOwnLinesAndNotTheParents)
{
    SmallPipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    QueuedOutput stream(pipe.ends[1], QueuedOutput::BoundBytes, QueuedOutput::OwnRoomBytes, "the test stream");
    stream.write("the parent's first line\n");
    ASSERT_EQ(pipe.readUntil("the parent's first line\n").size(), 1);
    const QByteArray filler = QByteArray(1023, '-') + '\n';
    pipe.fill(filler);
    stream.write("queued before the fork\n");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        stream.write("the child's line\n");
        ::_exit(stream.drain(GenerousWaitMs) ? 0 : 1);
    }
    QList<QByteArray> lines = pipe.readWhile([](const QByteArray &read) {
        return !read.contains("queued before the fork\n") || !read.contains("the child's line\n");
    });
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's line was not written";
    EXPECT_TRUE(stream.drain(GenerousWaitMs));
    pollfd readable{pipe.ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&readable, 1, 0), 0) << "more was written: a line twice";
    lines.removeAll(filler.chopped(1));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QByteArray>{"queued before the fork", "the child's line"}));
}
