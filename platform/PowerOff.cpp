#include "platform/PowerOff.h"

#include <QList>
#include <QProcess>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace korva {

namespace {

// What is kept of a failing command's standard error for its failure's text.
constexpr qsizetype ErrorTextKept = 1024;

std::array<int, PowerOff::ReserveHandles> reserve;
bool reserveKept = false;

// The commands started, until their end has been told and they are gone.
// Held here, never by an owner whose end would kill them: a power-off still
// running as the monitor ends goes on by itself. The list itself is never
// destroyed, so that it holds them to the very end.
QList<QProcess *> &startedCommands()
{
    static auto *commands = new QList<QProcess *>;
    return *commands;
}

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

// Why the command that ended so failed; empty when it ended well.
QString failureOf(const QStringList &parts, int code, QProcess::ExitStatus status, const QByteArray &errors)
{
    if (status == QProcess::NormalExit && code == 0)
        return QString();
    QStringList said;
    for (const QString &line : QString::fromLocal8Bit(errors).split(u'\n'))
        if (!line.trimmed().isEmpty())
            said << line.trimmed();
    const QString how = status == QProcess::NormalExit ? QStringLiteral("exit code %1").arg(code)
                                                       : QStringLiteral("ended by a signal");
    return QStringLiteral("%1 failed (%2)%3")
        .arg(parts.join(QLatin1Char(' ')), how,
             said.isEmpty() ? QString() : QStringLiteral(": ") + said.join(QStringLiteral("; ")));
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

bool PowerOff::running()
{
    return std::any_of(startedCommands().cbegin(), startedCommands().cend(),
                       [](const QProcess *process) { return process->state() != QProcess::NotRunning; });
}

bool PowerOff::start(const Ended &ended, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QStringList parts = command();
    if (parts.isEmpty())
        return fail(QStringLiteral("No power-off command"));

    auto *process = new QProcess;
    process->setProgram(parts.first());
    process->setArguments(parts.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    // Its standard error goes into the failure's text (said once per streak
    // with it, however often the power-off is tried), not straight out; of
    // a long one only the end, where the reason is.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
        *errors = (*errors + process->readAllStandardError()).right(ErrorTextKept);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, errors, parts, ended](int code, QProcess::ExitStatus status) {
                         *errors = (*errors + process->readAllStandardError()).right(ErrorTextKept);
                         process->deleteLater();
                         if (ended)
                             ended(failureOf(parts, code, status, *errors));
                     });
    startedCommands().append(process);
    QObject::connect(process, &QObject::destroyed, [process] { startedCommands().removeOne(process); });
    if (reserveKept)
        releaseReserve();
    process->start();
    // Only the start is waited for (the program is found and runs), not
    // its end.
    const bool started = process->waitForStarted();
    if (reserveKept)
        fillReserve();
    if (!started) {
        const QString reason = process->errorString();
        delete process;
        return fail(QStringLiteral("Cannot run %1: %2").arg(parts.first(), reason));
    }
    if (error)
        error->clear();
    return true;
}

} // namespace korva
