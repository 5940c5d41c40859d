#include "platform/QueuedOutput.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace korva {

namespace {

// Writes all of `bytes`, waiting as long as the reader does not read;
// where the stream fails (its reader gone, say), the rest is lost.
void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EAGAIN) {
            // Another process made the shared descriptor non-blocking.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

} // namespace

// Shared by the stream and its thread, so that the thread, maybe blocked in
// a write for good, outlives the stream object safely.
struct QueuedOutput::State
{
    int fd;
    qsizetype bound;
    const char *name;

    std::mutex mutex;
    std::condition_variable queuedSome;   // for the thread
    std::condition_variable wroteSome;    // for drain()
    std::deque<QByteArray> lines;
    qsizetype queuedBytes = 0;
    qint64 dropped = 0;
    bool writing = false;
    bool threadStarted = false;
    bool closing = false;

    // Under the lock.
    void queue(QByteArray line)
    {
        queuedBytes += line.size();
        lines.push_back(std::move(line));
    }
    // "<program>: lines for <stream> dropped while it was not read: <count>"
    void queueNote()
    {
        queue(QByteArray(program_invocation_short_name) + ": lines for " + name + " dropped while it was not read: "
              + QByteArray::number(dropped) + '\n');
        dropped = 0;
    }
    bool allWritten() const { return lines.empty() && !writing && dropped == 0; }

    static void run(const std::shared_ptr<State> &state);
};

void QueuedOutput::State::run(const std::shared_ptr<State> &state)
{
    State &s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.queuedSome.wait(lock, [&s] { return !s.lines.empty() || s.dropped > 0 || s.closing; });
        // All that waited is out: the reader reads again, so the lines
        // dropped meanwhile are said.
        if (s.lines.empty() && s.dropped > 0)
            s.queueNote();
        if (s.lines.empty())
            return;   // closing
        QByteArray line = std::move(s.lines.front());
        s.lines.pop_front();
        s.writing = true;
        lock.unlock();
        writeAll(s.fd, line);
        lock.lock();
        s.writing = false;
        s.queuedBytes -= line.size();
        s.wroteSome.notify_all();
    }
}

QueuedOutput &QueuedOutput::standardError()
{
    static auto *stream = new QueuedOutput(STDERR_FILENO, BoundBytes, "standard error");
    return *stream;
}

QueuedOutput &QueuedOutput::standardOutput()
{
    static auto *stream = new QueuedOutput(STDOUT_FILENO, BoundBytes, "standard output");
    return *stream;
}

void QueuedOutput::setUpStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::atexit(drainStandardStreams);
}

void QueuedOutput::drainStandardStreams()
{
    QDeadlineTimer deadline(EndWaitMs);
    for (QueuedOutput *stream : {&standardError(), &standardOutput()})
        stream->drain(int(deadline.remainingTime()));
}

QueuedOutput::QueuedOutput(int fd, qsizetype bound, const char *name)
    : m_state(std::make_shared<State>())
{
    m_state->fd = fd;
    m_state->bound = bound;
    m_state->name = name;
}

QueuedOutput::~QueuedOutput()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->queuedSome.notify_all();
}

void QueuedOutput::write(const QByteArray &line)
{
    std::unique_lock lock(m_state->mutex);
    State &s = *m_state;
    if (!s.threadStarted) {
        try {
            std::thread(State::run, m_state).detach();
            s.threadStarted = true;
        } catch (const std::system_error &) {
            // No thread to be had (the system's limit): the line is written
            // here, as it comes.
            lock.unlock();
            writeAll(s.fd, line);
            return;
        }
    }
    // Where nothing waits, a line goes whatever its length.
    if (s.queuedBytes > 0 && s.queuedBytes + line.size() > s.bound) {
        ++s.dropped;
        return;
    }
    if (s.dropped > 0)
        s.queueNote();
    s.queue(line);
    s.queuedSome.notify_one();
}

bool QueuedOutput::drain(int ms)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->wroteSome.wait_for(lock, std::chrono::milliseconds(ms),
                                       [this] { return m_state->allWritten(); });
}

} // namespace korva
