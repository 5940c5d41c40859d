#include "platform/Launch.h"

#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

namespace korva {

namespace {

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool startDetached(const QString &program, const QStringList &args, const QString &inputFile, QString *error)
{
    try {
        const QFileInfo info(program);
        if (program.isEmpty() || !info.exists())
            return failWith(error, QStringLiteral("Program not found: %1").arg(program));
        if (!info.isFile() || !info.isExecutable())
            return failWith(error, QStringLiteral("Program is not executable: %1").arg(program));
        QProcess process;
        process.setProgram(info.absoluteFilePath());
        process.setArguments(args);
        // Opened here, before the program starts: the program holds its own
        // descriptor when startDetached returns.
        process.setStandardInputFile(inputFile);
        if (!process.startDetached())
            return failWith(error, QStringLiteral("Cannot start %1: %2").arg(program, process.errorString()));
        if (error)
            error->clear();
        return true;
    } catch (const std::exception &e) {
        return failWith(error, QStringLiteral("Cannot start %1: %2").arg(program, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return failWith(error, QStringLiteral("Cannot start %1").arg(program));
    }
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool Launch::start(const QString &program, const QStringList &args, QString *error)
{
    return startDetached(program, args, QProcess::nullDevice(), error);
}

bool Launch::startWithInput(const QString &program, const QStringList &args, const QByteArray &input,
                            QString *error)
{
    // An anonymous file in memory, read by the program through a descriptor
    // of its own (opened by its /proc name); it is gone once both close it.
    const int fd = ::memfd_create("korva-input", MFD_CLOEXEC);
    if (fd < 0)
        return failWith(error, QStringLiteral("Cannot start %1: no input file: %2").arg(program, systemError()));
    for (qsizetype written = 0; written < input.size();) {
        const ssize_t n = ::write(fd, input.constData() + written, size_t(input.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = systemError();
            ::close(fd);
            return failWith(error, QStringLiteral("Cannot start %1: input not written: %2").arg(program, reason));
        }
        written += n;
    }
    const bool started = startDetached(program, args, QStringLiteral("/proc/self/fd/%1").arg(fd), error);
    ::close(fd);
    return started;
}

QString Launch::programPath(const QString &partsName)
{
    QString name = partsName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return ProgramFolder::resolve(name);
}

} // namespace korva
