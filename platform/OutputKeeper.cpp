#include "platform/OutputKeeper.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// Everything below runs in a fork of a process with threads: only calls
// that are safe there (no memory allocated, no locks taken).

void closeRange(unsigned first, unsigned last)
{
    if (::close_range(first, last, 0) == 0)
        return;
    // A kernel without close_range: one by one, up to the limit of open files.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    for (unsigned fd = first; fd <= last && fd < limit.rlim_cur; ++fd)
        ::close(int(fd));
}

// Closes every descriptor but the three given: the keeper holds nothing
// else of the monitor (no other run's pipes, no lock, no socket).
void closeAllBut(int a, int b, int c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    unsigned from = 0;
    for (const int fd : {a, b, c}) {
        if (unsigned(fd) > from)
            closeRange(from, unsigned(fd) - 1);
        from = unsigned(fd) + 1;
    }
    closeRange(from, ~0U);
}

// The monitor's handlers and blocked signals are not the keeper's: a
// service stop's SIGTERM ends it as it ends any plain process.
void defaultSignals()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void keep(int lifeline, int first, int second)
{
    closeAllBut(lifeline, first, second);
    defaultSignals();
    ::prctl(PR_SET_NAME, "Korva keeper");
    char buffer[65536];
    // Nothing is written on the lifeline: the read returns once the monitor
    // has let go, or has ended.
    for (ssize_t n; (n = ::read(lifeline, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
    }
    ::close(lifeline);
    pollfd ends[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    for (int open = 2; open > 0;) {
        if (::poll(ends, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd &end : ends) {
            if (end.fd < 0 || end.revents == 0)
                continue;
            const ssize_t n = ::read(end.fd, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN)))
                continue;
            // Every writer has closed it (or it failed): nothing more to drop.
            ::close(end.fd);
            end.fd = -1;
            --open;
        }
    }
    ::_exit(0);
}

} // namespace

OutputKeeper::~OutputKeeper()
{
    release();
}

bool OutputKeeper::start(int first, int second)
{
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The keeper's parent ends at once: the keeper is then nobody's
        // child, and nobody has to wait for its end.
        const pid_t keeper = ::_Fork();
        if (keeper == 0)
            keep(lifeline[0], first, second);
        ::_exit(keeper < 0 ? 1 : 0);
    }
    const int forkError = errno;
    ::close(lifeline[0]);
    int status = 0;
    if (middle > 0) {
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (middle < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::close(lifeline[1]);
        errno = middle < 0 ? forkError : EAGAIN;
        return false;
    }
    m_lifeline = lifeline[1];
    return true;
}

void OutputKeeper::release()
{
    if (m_lifeline >= 0)
        ::close(m_lifeline);
    m_lifeline = -1;
}

} // namespace korva
