/*
 * Runs a test body in a forked child whose file-changing system calls a seccomp filter hands to a
 * user-notification listener, served by a supervisor thread in the same child. The supervisor
 * turns each held call into a path, counts those under the test folder and writes a "call" or
 * "stop" line to a pipe. It lets the call go on, fails the n-th with EIO, or kills the process
 * before that call runs. The parent reads the pipe to its end, reaps the child and builds a Run,
 * which runStoppedAt and countedCalls reduce. The supervisor waits on a promise until the filter
 * has made the listener.
 */
#include "StoppedWrites.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <future>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korva::testing {

namespace {

// How a counted call names the path it acts on.
enum class Names {
    Fd,       // the file descriptor in argument 0
    Path,     // the path in `pathArg`, from the working folder
    At,       // the path in `pathArg`, from the folder descriptor in `dirArg`
    OpenAt,   // as At, counted only where the flags in `pathArg + 1` create or empty a file
};

// One call to hold: its number, the name used in reports (pwritev2 reports as pwritev, renameat as
// rename), how it names its path, and the argument indexes of the path and of the folder
// descriptor; a dirArg of -1 means relative paths start from the working folder.
struct Watched {
    long number;
    const char *name;
    Names names;
    int pathArg = 0;
    int dirArg = 0;
};

const std::vector<Watched> &watched()
{
    // The entries under #ifdef exist only where the system headers define those call numbers; open
    // is OpenAt with its flags in argument 1, while openat has them in argument 2.
    static const std::vector<Watched> calls{
        {__NR_write, "write", Names::Fd},
        {__NR_pwrite64, "pwrite", Names::Fd},
        {__NR_writev, "writev", Names::Fd},
        {__NR_pwritev, "pwritev", Names::Fd},
        {__NR_pwritev2, "pwritev", Names::Fd},
        {__NR_fsync, "fsync", Names::Fd},
        {__NR_fdatasync, "fdatasync", Names::Fd},
        {__NR_ftruncate, "ftruncate", Names::Fd},
        {__NR_fallocate, "fallocate", Names::Fd},
        {__NR_truncate, "truncate", Names::Path, 0},
        {__NR_renameat, "rename", Names::At, 3, 2},
        {__NR_renameat2, "rename", Names::At, 3, 2},
        {__NR_unlinkat, "unlink", Names::At, 1, 0},
        {__NR_openat, "open", Names::OpenAt, 1, 0},
#ifdef __NR_rename
        {__NR_rename, "rename", Names::Path, 1},
#endif
#ifdef __NR_unlink
        {__NR_unlink, "unlink", Names::Path, 0},
#endif
#ifdef __NR_creat
        {__NR_creat, "open", Names::Path, 0},
#endif
#ifdef __NR_open
        {__NR_open, "open", Names::OpenAt, 0, -1},
#endif
    };
    return calls;
}

QByteArray fdPath(long fd)
{
    char path[4096];
    // The supervisor shares the filtered thread's process, so the descriptor number names the same
    // file here; readlink does not end the text with a zero, hence the length n.
    const ssize_t n = ::readlink(("/proc/self/fd/" + QByteArray::number(qlonglong(fd))).constData(), path, sizeof path);
    return n > 0 ? QByteArray(path, n) : QByteArray();
}

// "<call> <path>" for a counted call on a path under `folder`; empty for any
// other call.
QByteArray describe(const seccomp_data &data, const QByteArray &folder)
{
    for (const Watched &call : watched()) {
        // The first entry with the call's number decides.
        if (call.number != data.nr)
            continue;
        QByteArray path;
        if (call.names == Names::Fd) {
            path = fdPath(long(data.args[0]));
        } else {
            // An open that neither creates nor empties changes nothing, so it is not counted:
            // openat(AT_FDCWD, "a", O_WRONLY) passes uncounted, O_WRONLY | O_TRUNC is counted.
            if (call.names == Names::OpenAt && !(data.args[call.pathArg + 1] & (O_CREAT | O_TRUNC)))
                return {};
            // The path pointer is read directly, as the supervisor runs in the same address space
            // as the thread that made the call.
            path = reinterpret_cast<const char *>(data.args[call.pathArg]);
            if (!path.startsWith('/')) {
                const bool fromWorkingFolder = call.names == Names::Path || call.dirArg < 0
                    || int(data.args[call.dirArg]) == AT_FDCWD;
                char cwd[4096] = {};
                const QByteArray base = fromWorkingFolder ? QByteArray(::getcwd(cwd, sizeof cwd) ? cwd : "")
                                                          : fdPath(long(data.args[call.dirArg]));
                // For example unlinkat(AT_FDCWD, "x") with working folder /tmp/t becomes
                // "/tmp/t/x".
                path = base + '/' + path;
            }
        }
        // The added '/' keeps a sibling such as /tmp/ab from counting as under /tmp/a.
        if (path != folder && !path.startsWith(folder + '/'))
            return {};
        return QByteArray(call.name) + ' ' + path;
    }
    return {};
}

void report(int fd, const QByteArray &line)
{
    qsizetype done = 0;
    // Writes the whole line, going on after short writes and EINTR; any other failure drops the
    // rest.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0 && errno != EINTR)
            return;
        done += std::max<ssize_t>(n, 0);
    }
}

// Answers the notifications of the filtered thread: counts its calls on
// the folder, reports each, stops the n-th (0: none) and lets all others
// go through.
void supervise(int listener, int reportFd, const QByteArray &folder, int n, StopBy how)
{
    seccomp_notif_sizes sizes{};
    // The kernel's structures may be larger than these headers know, so both buffers take the
    // larger size; no sizes means no filtering, hence 77.
    if (::syscall(__NR_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        ::_exit(77);
    std::vector<char> request(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> response(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    int counted = 0;
    for (;;) {
        std::fill(request.begin(), request.end(), 0);
        auto *req = reinterpret_cast<seccomp_notif *>(request.data());
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, req) != 0) {
            // A receive cut short by a signal, or whose call vanished first, is simply retried;
            // any other error ends supervision.
            if (errno == EINTR || errno == ENOENT)
                continue;
            return;
        }
        const QByteArray call = describe(req->data, folder);
        // counted starts at 0 and is raised before the compare, so n = 0 never matches and nothing
        // is stopped.
        const bool stop = !call.isEmpty() && ++counted == n;
        if (!call.isEmpty())
            report(reportFd, (stop ? "stop " : "call ") + call + '\n');
        if (stop && how == StopBy::Kill) {
            // The call stays held until the process is gone.
            ::kill(::getpid(), SIGKILL);
            for (;;)
                ::pause();
        }
        std::fill(response.begin(), response.end(), 0);
        auto *resp = reinterpret_cast<seccomp_notif_resp *>(response.data());
        resp->id = req->id;
        // With Failure the kernel returns -EIO as the call's result without running it; every
        // other call continues as made.
        if (stop) {
            resp->error = -EIO;
        } else {
            resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        // ENOENT means the held call went away before the answer; any other failure exits with 77.
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, resp) != 0 && errno != ENOENT)
            ::_exit(77);
    }
}

// The filter: every watched call goes to the supervisor, all others through.
std::vector<sock_filter> filter()
{
    // Loads the call number; each watched number adds a JEQ that falls into RET USER_NOTIF or
    // skips over it, then ALLOW ends the program: the 14 unconditional entries alone give 1 + 28 +
    // 1 = 30 instructions.
    std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const Watched &call : watched()) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call.number), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

struct Run {
    // Stays -1 unless the child exits normally, so a killed child or a failed fork or pipe reports
    // -1.
    int status = -1;
    QStringList calls;
    QString stopped;
};

Run run(const QString &given, int n, StopBy how, const std::function<int()> &body)
{
    // As the system names the files: every link followed.
    const QString folder = QFileInfo(given).canonicalFilePath();
    int pipeFds[2];
    // O_CLOEXEC keeps programs the body starts from holding the write end, which would stop the
    // parent's read from reaching its end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(pipeFds[0]);
        // The supervisor is made before the filter, which binds only the
        // thread that sets it (and threads it makes later): its own calls
        // go through unfiltered.
        std::promise<int> listenerMade;
        std::thread supervisor([&listenerMade, &pipeFds, &folder, n, how] {
            // Blocks until the filtering thread has made the listener.
            const int listener = listenerMade.get_future().get();
            supervise(listener, pipeFds[1], QFile::encodeName(folder), n, how);
        });
        // Detached: the child ends by _exit, never joining it.
        supervisor.detach();
        std::vector<sock_filter> program = filter();
        const sock_fprog prog{static_cast<unsigned short>(program.size()), program.data()};
        // Installing a filter without privileges requires no_new_privs.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            ::_exit(77);
        const long listener = ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
        if (listener < 0)
            ::_exit(77);
        // From here on every watched call of body waits for the supervisor's answer.
        listenerMade.set_value(int(listener));
        ::_exit(body() & 0xFF);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    char buffer[4096];
    for (;;) {
        // Reads until every write end is closed, that is, until the child has ended.
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        said.append(buffer, got);
    }
    ::close(pipeFds[0]);
    Run result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // "stop " and "call " are both five bytes, so mid(5) strips either; the stopped call is also
    // listed in calls.
    for (const QByteArray &line : said.split('\n')) {
        if (line.startsWith("stop "))
            result.stopped = QFile::decodeName(line.mid(5));
        if (!line.isEmpty())
            result.calls << QFile::decodeName(line.mid(5));
    }
    return result;
}

} // namespace

StoppedRun runStoppedAt(const QString &folder, int n, StopBy how, const std::function<int()> &body)
{
    const Run done = run(folder, n, how, body);
    return {done.status, done.stopped};
}

QStringList countedCalls(const QString &folder, const std::function<int()> &body)
{
    // n = 0 stops nothing, so every counted call goes through and is listed.
    const Run done = run(folder, 0, StopBy::Failure, body);
    return done.status == 77 ? QStringList() : done.calls;
}

} // namespace korva::testing
