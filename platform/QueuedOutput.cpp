#include "platform/QueuedOutput.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <poll.h>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korva {

namespace {

// Writes all of `bytes`, waiting as long as the reader does not read; the
// number of bytes written, fewer where the stream failed (a full disk, its
// reader gone), errno then telling why.
qsizetype writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EAGAIN) {
            // Another process made the shared descriptor non-blocking.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            if (n == 0)
                errno = EIO;
            break;
        }
    }
    return written;
}

QByteArray noteOf(const char *name, const char *why, qint64 count)
{
    return QByteArray(program_invocation_short_name) + ": lines for " + name + " dropped while " + why + ": "
           + QByteArray::number(count) + '\n';
}

} // namespace

// Shared by the stream and its thread, so that the thread, maybe blocked in
// a write for good, outlives the stream object safely.
struct QueuedOutput::State
{
    int fd;
    qsizetype bound;
    qsizetype ownRoom;
    const char *name;

    std::mutex mutex;
    std::condition_variable queuedSome;   // for the thread
    std::condition_variable wroteSome;    // for drain()
    std::deque<QByteArray> lines;
    qsizetype queuedBytes = 0;
    // Lines dropped at the bound since the queue was last empty.
    qint64 unread = 0;
    bool writing = false;
    bool threadStarted = false;
    bool closing = false;

    // Only where the lines are written (the thread): lines the stream
    // refused since the last one it took, the last reason, and whether a
    // line was left unfinished.
    qint64 refused = 0;
    int refusedWhy = 0;
    bool torn = false;

    // Under the lock.
    void queue(QByteArray line)
    {
        queuedBytes += line.size();
        lines.push_back(std::move(line));
    }
    // "<program>: lines for <stream> dropped while it was not read: <count>"
    void queueUnreadNote()
    {
        queue(noteOf(name, "it was not read", unread));
        unread = 0;
    }
    bool allWritten() const { return lines.empty() && !writing && unread == 0; }

    // Without the lock.
    void put(const QByteArray &line);
    // Writes `bytes` after ending a torn line; false when the stream
    // refused them (in part or whole).
    bool putWhole(const QByteArray &bytes);

    static void run(const std::shared_ptr<State> &state);
};

bool QueuedOutput::State::putWhole(const QByteArray &bytes)
{
    if (torn) {
        if (writeAll(fd, QByteArrayLiteral("\n")) != 1)
            return false;
        torn = false;
    }
    const qsizetype written = writeAll(fd, bytes);
    if (written == bytes.size())
        return true;
    torn = written > 0;
    return false;
}

void QueuedOutput::State::put(const QByteArray &line)
{
    if (!putWhole(line)) {
        ++refused;
        refusedWhy = errno;
        return;
    }
    if (refused == 0)
        return;
    // The stream takes lines again: how many it refused, and why.
    const std::string why = "it could not be written (" + std::generic_category().message(refusedWhy) + ")";
    if (putWhole(noteOf(name, why.c_str(), refused)))
        refused = 0;
}

void QueuedOutput::State::run(const std::shared_ptr<State> &state)
{
    State &s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.queuedSome.wait(lock, [&s] { return !s.lines.empty() || s.unread > 0 || s.closing; });
        // All that waited is out: the reader reads again, so the lines
        // dropped over the stall are said, once.
        if (s.lines.empty() && s.unread > 0)
            s.queueUnreadNote();
        if (s.lines.empty())
            return;   // closing
        QByteArray line = std::move(s.lines.front());
        s.lines.pop_front();
        s.writing = true;
        lock.unlock();
        s.put(line);
        lock.lock();
        s.writing = false;
        s.queuedBytes -= line.size();
        s.wroteSome.notify_all();
    }
}

QueuedOutput &QueuedOutput::standardError()
{
    static auto *stream = new QueuedOutput(STDERR_FILENO, BoundBytes, OwnRoomBytes, "standard error");
    return *stream;
}

QueuedOutput &QueuedOutput::standardOutput()
{
    static auto *stream = new QueuedOutput(STDOUT_FILENO, BoundBytes, OwnRoomBytes, "standard output");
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

// Every stream alive, so that a child made by fork() gets streams of its
// own. The fork takes the list's lock first, so the child copies a whole
// list, and the child's own copy of the lock is released.
struct LiveStreams
{
    std::mutex mutex;
    std::vector<QueuedOutput *> streams;
    // The parent's states, in a child: never destroyed, since threads the
    // child does not have may hold their lock or wait on them.
    std::vector<std::shared_ptr<QueuedOutput::State>> leftByFork;

    static LiveStreams &instance()
    {
        static LiveStreams *live = [] {
            auto *made = new LiveStreams;   // serves to the program's very end
            ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
            return made;
        }();
        return *live;
    }
    static void beforeFork() { instance().mutex.lock(); }
    static void afterForkInParent() { instance().mutex.unlock(); }
    static void afterForkInChild()
    {
        LiveStreams &live = instance();
        for (QueuedOutput *stream : live.streams) {
            live.leftByFork.push_back(stream->m_state);
            stream->startAfresh();
        }
        live.mutex.unlock();
    }
};

std::shared_ptr<QueuedOutput::State> QueuedOutput::newState(int fd, qsizetype bound, qsizetype ownRoom,
                                                            const char *name)
{
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->bound = bound;
    state->ownRoom = ownRoom;
    state->name = name;
    return state;
}

void QueuedOutput::startAfresh()
{
    m_state = newState(m_state->fd, m_state->bound, m_state->ownRoom, m_state->name);
}

QueuedOutput::QueuedOutput(int fd, qsizetype bound, qsizetype ownRoom, const char *name)
    : m_state(newState(fd, bound, ownRoom, name))
{
    LiveStreams &live = LiveStreams::instance();
    const std::lock_guard lock(live.mutex);
    live.streams.push_back(this);
}

QueuedOutput::~QueuedOutput()
{
    {
        LiveStreams &live = LiveStreams::instance();
        const std::lock_guard lock(live.mutex);
        live.streams.erase(std::find(live.streams.begin(), live.streams.end(), this));
    }
    const std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->queuedSome.notify_all();
}

void QueuedOutput::write(const QByteArray &line, Origin origin)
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
            s.put(line);
            return;
        }
    }
    // Where nothing waits, a line goes whatever its length; lines passed on
    // leave the program's own room free.
    const qsizetype limit = origin == Origin::Own ? s.bound : s.bound - s.ownRoom;
    if (s.queuedBytes > 0 && s.queuedBytes + line.size() > limit) {
        ++s.unread;
        return;
    }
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
