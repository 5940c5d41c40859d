#include "platform/OutputKeeper.h"

#include "platform/FailWith.h"
#include "platform/SystemError.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// Run by a shell that ends at once: the keeper is the group it leaves
// running in the background, so that the monitor, which waits only for that
// shell, never has the keeper for a child. The lifeline is descriptor 3
// (the keeper's standard input is empty, as for every background group),
// the two pipes standard output and standard error. `read` returns once
// the lifeline has ended; then both pipes are read at once (a writer that
// fills one while the other is read would wait for good) by a cat each,
// which holds only its own pipe, until their writers are done; the keeper
// waits for both, so neither is left unreaped.
const char Script[] = "PATH=/usr/bin:/bin\n"
                      "{\n"
                      "  read line <&3\n"
                      "  exec 3<&-\n"
                      "  cat <&1 >/dev/null 2>&- &\n"
                      "  cat <&2 >/dev/null 2>&- &\n"
                      "  exec >/dev/null 2>&-\n"
                      "  wait\n"
                      "} &\n";

// A reading end of its own for the pipe whose reading end is `fd`: one that
// waits for data as any program's does, whatever the monitor set on its
// own (a program finding nothing to read on its input takes that for an
// error). The pipe has its writer here, so the opening does not wait.
int openAgain(int fd)
{
    return ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDONLY | O_CLOEXEC);
}

// Runs the shell that starts the keeper with `ends` (lifeline, first,
// second) and waits for it (it ends at once). 0, or the error number.
int runStarter(const std::array<int, 3> &ends)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Every descriptor is 3 or above: none is overwritten before it moves.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[2], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 3);
    // Nothing else of the monitor's: no lock, port or socket of its own
    // outlives it in a keeper.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // The signals as a program starts with them (the monitor ignores
    // SIGPIPE).
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string name = OutputKeeper::Name;
    std::string option = "-c";
    std::string script = Script;
    char *const argv[] = {name.data(), option.data(), script.data(), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    // The shell could not start the keeper (no process to be had).
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EAGAIN;
}

} // namespace

OutputKeeper::~OutputKeeper()
{
    release();
}

bool OutputKeeper::start(int first, int second, QString *error)
{
    // The lifeline's two ends, then the keeper's own ends of the pipes.
    std::array<int, 4> ends{-1, -1, -1, -1};
    const auto closeAll = [&ends] {
        for (const int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    };
    if (::pipe2(ends.data(), O_CLOEXEC) != 0 || (ends[2] = openAgain(first)) < 0 || (ends[3] = openAgain(second)) < 0) {
        const QString why = systemError();
        closeAll();
        return failWith(error, why);
    }
    const int started = runStarter({ends[0], ends[2], ends[3]});
    m_lifeline = std::exchange(ends[1], -1);
    closeAll();
    if (started != 0) {
        release();
        return failWith(error, systemError(started));
    }
    return true;
}

void OutputKeeper::release()
{
    if (m_lifeline >= 0)
        ::close(m_lifeline);
    m_lifeline = -1;
}

} // namespace korva
