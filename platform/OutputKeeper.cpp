#include "platform/OutputKeeper.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    int lifeline[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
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
    m_process.setChildProcessModifier([from = std::array{lifeline[0], first, second}] {
        int copies[3];
        for (int i = 0; i < 3; ++i)
            copies[i] = ::fcntl(from[i], F_DUPFD_CLOEXEC, 3);
        for (int i = 0; i < 3; ++i)
            ::dup2(copies[i], i);
    });
    m_process.start();
    const bool started = m_process.waitForStarted();
    ::close(lifeline[0]);
    if (!started) {
        ::close(lifeline[1]);
        *error = m_process.errorString();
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

void OutputKeeper::whenEnded(QObject *context, const std::function<void()> &ended)
{
    if (m_process.state() == QProcess::NotRunning) {
        ended();
        return;
    }
    QObject::connect(&m_process, &QProcess::finished, context, [ended] { ended(); }, Qt::SingleShotConnection);
}

} // namespace korva
