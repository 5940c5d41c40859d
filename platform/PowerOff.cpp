#include "platform/PowerOff.h"

#include <QProcess>

#include <array>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace korva {

namespace {

constexpr int FinishTimeoutMs = 15000;
// What is kept of a failing command's standard error for its error line.
constexpr qsizetype ErrorTextKept = 1024;

std::array<int, PowerOff::ReserveHandles> reserve;
bool reserveKept = false;

void fillReserve()
{
    for (int &fd : reserve)
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void releaseReserve()
{
    for (int &fd : reserve) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

void PowerOff::keepReserve()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (!reserveKept)
        fillReserve();
    reserveKept = true;
}

QStringList PowerOff::command()
{
    QString text = qEnvironmentVariable("KORVA_POWEROFF_COMMAND").trimmed();
    if (text.isEmpty())
        text = QStringLiteral("systemctl poweroff");
    return QProcess::splitCommand(text);
}

bool PowerOff::run(QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QStringList parts = command();
    if (parts.isEmpty())
        return fail(QStringLiteral("No power-off command"));

    // On the heap: a power-off that is still running when we stop waiting
    // must not be killed by a destructor; it deletes itself when it ends.
    auto *process = new QProcess;
    process->setProgram(parts.first());
    process->setArguments(parts.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    // Its standard error goes into the failure's text (said once per streak
    // with it, however often the power-off is tried), not straight out.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    if (reserveKept)
        releaseReserve();
    process->start();
    const bool started = process->waitForStarted();
    if (reserveKept)
        fillReserve();
    if (!started) {
        const QString reason = process->errorString();
        delete process;
        return fail(QStringLiteral("Cannot run %1: %2").arg(parts.first(), reason));
    }
    if (!process->waitForFinished(FinishTimeoutMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        if (error)
            error->clear();
        return true;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    QStringList said;
    for (const QString &line : QString::fromLocal8Bit(process->readAllStandardError().right(ErrorTextKept)).split(u'\n'))
        if (!line.trimmed().isEmpty())
            said << line.trimmed();
    delete process;
    if (!ok)
        return fail(QStringLiteral("%1 failed (exit code %2)%3")
                        .arg(parts.join(QLatin1Char(' ')))
                        .arg(code)
                        .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said.join(QStringLiteral("; "))));
    if (error)
        error->clear();
    return true;
}

} // namespace korva
