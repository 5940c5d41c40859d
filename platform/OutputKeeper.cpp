#include "platform/OutputKeeper.h"

#include "platform/SystemError.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// Standard input is the lifeline, standard output and standard error the
// two pipes. The first cat returns once the lifeline has ended; then both
// pipes are read at once (a writer that fills one while the other is read
// would wait for good), until their writers are done.
const QString Script = QStringLiteral("PATH=/usr/bin:/bin\n"
                                      "cat >/dev/null\n"
                                      "cat <&1 >/dev/null &\n"
                                      "exec cat <&2 >/dev/null 2>/dev/null\n");

// How long the end of a keeper that was let go is waited for when it is
// destroyed: it ends at once where nobody writes any more.
constexpr int EndWaitMs = 2000;

// A reading end of its own for the pipe whose reading end is `fd`: one that
// waits for data as any program's does, whatever the monitor set on its
// own (a program finding nothing to read on its input takes that for an
// error). The pipe has its writer here, so the opening does not wait.
int openAgain(int fd)
{
    return ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

OutputKeeper::~OutputKeeper()
{
    release();
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(EndWaitMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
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
        *error = systemError();
        closeAll();
        return false;
    }
    m_process.setProgram(QStringLiteral("/bin/sh"));
    m_process.setArguments({QStringLiteral("-c"), Script, QStringLiteral("Korva keeper")});
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // In the child, once its channels are set up (only descriptor calls
    // there): copies above the standard three first, so that none is
    // overwritten before it is moved; the copies close as the shell starts.
    m_process.setChildProcessModifier([from = std::array{ends[0], ends[2], ends[3]}] {
        int copies[3];
        for (int i = 0; i < 3; ++i)
            copies[i] = ::fcntl(from[i], F_DUPFD_CLOEXEC, 3);
        for (int i = 0; i < 3; ++i)
            ::dup2(copies[i], i);
    });
    m_process.start();
    const bool started = m_process.waitForStarted();
    m_lifeline = std::exchange(ends[1], -1);
    closeAll();
    if (!started) {
        *error = m_process.errorString();
        release();
        return false;
    }
    return true;
}

void OutputKeeper::release()
{
    if (m_lifeline >= 0)
        ::close(m_lifeline);
    m_lifeline = -1;
}

void OutputKeeper::whenEnded(QObject *context, const std::function<void()> &ended)
{
    if (m_process.state() == QProcess::NotRunning) {
        ended();
        return;
    }
    QObject::connect(&m_process, &QProcess::finished, context, [ended] { ended(); }, Qt::SingleShotConnection);
}

} // namespace korva
