// Lines written without waiting for their reader: a real pipe that is not
// read, read again later, or whose reader is gone.

#include "platform/QueuedOutput.h"

#include "WaitFor.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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
    QueuedOutput stream(pipe.ends[1], Kept * 1024, "the test stream");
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
    QueuedOutput stream(pipe.ends[1], QueuedOutput::BoundBytes, "the test stream");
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
