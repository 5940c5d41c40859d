#include "platform/WatchedRun.h"

#include "platform/Clock.h"
#include "platform/Launch.h"
#include "platform/StandardError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// How often the runs that wait are held against their patience.
constexpr int PatienceCheckMs = 10000;
// The end of a program's standard error that is kept and passed on.
constexpr qint64 StandardErrorKept = 16 * 1024;
// The longest reason told: it goes onto the message line.
constexpr qsizetype ReasonLength = 300;

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The name a child process opens an anonymous file of this process by
// (QProcess opens its redirections here, before the program starts).
QString openName(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// The last line that is not blank, cut to ReasonLength.
QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (trimmed.size() > ReasonLength)
            return trimmed.left(ReasonLength) + QStringLiteral("...");
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

QString durationText(qint64 ms)
{
    if (ms % 60000 == 0)
        return QStringLiteral("%1 minutes").arg(ms / 60000);
    return QStringLiteral("%1 s").arg(ms / 1000);
}

int runningCount = 0;

// The runs that still wait for their patience to run out.
QList<WatchedRun *> &waiting()
{
    static QList<WatchedRun *> runs;
    return runs;
}

QTimer &patienceTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(PatienceCheckMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] { WatchedRun::checkPatience(); });
    }
    return *timer;
}

} // namespace

bool WatchedRun::start(const QString &program, const QStringList &args, const QByteArray &input,
                       qint64 patienceMs, Failed failed, QString *error)
{
    if (!Launch::runnable(program, error))
        return false;
    auto *run = new WatchedRun(program, patienceMs, std::move(failed));
    if (!run->begin(args, input, error)) {
        delete run;
        return false;
    }
    ++runningCount;
    if (patienceMs > 0) {
        waiting().append(run);
        patienceTimer().start();
    }
    if (error)
        error->clear();
    return true;
}

void WatchedRun::checkPatience()
{
    const qint64 now = Clock::tickCount();
    // A run said here may start another (a message box lets events run).
    const QList<WatchedRun *> runs = waiting();
    for (WatchedRun *run : runs) {
        if (waiting().contains(run) && run->outlasted(now)) {
            waiting().removeOne(run);
            run->giveUp();
        }
    }
    if (waiting().isEmpty())
        patienceTimer().stop();
}

int WatchedRun::running()
{
    return runningCount;
}

WatchedRun::WatchedRun(const QString &program, qint64 patienceMs, Failed failed)
    : m_name(QFileInfo(program).fileName())
    , m_startedAt(Clock::tickCount())
    , m_patienceMs(patienceMs)
    , m_failed(std::move(failed))
{
    m_process.setProgram(QFileInfo(program).absoluteFilePath());
}

WatchedRun::~WatchedRun()
{
    waiting().removeOne(this);
    if (m_errorFile >= 0)
        ::close(m_errorFile);
}

bool WatchedRun::begin(const QStringList &args, const QByteArray &input, QString *error)
{
    const QString program = m_process.program();
    const int inputFile = ::memfd_create("korva-input", MFD_CLOEXEC);
    if (inputFile < 0)
        return failWith(error, QStringLiteral("Cannot start %1: no input file: %2").arg(program, systemError()));
    if (!writeAll(inputFile, input)) {
        const QString reason = systemError();
        ::close(inputFile);
        return failWith(error, QStringLiteral("Cannot start %1: input not written: %2").arg(program, reason));
    }
    m_errorFile = ::memfd_create("korva-errors", MFD_CLOEXEC);
    if (m_errorFile < 0) {
        const QString reason = systemError();
        ::close(inputFile);
        return failWith(error, QStringLiteral("Cannot start %1: no file for its errors: %2").arg(program, reason));
    }
    m_process.setArguments(args);
    m_process.setStandardInputFile(openName(inputFile));
    m_process.setStandardErrorFile(openName(m_errorFile));
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    connect(&m_process, &QProcess::finished, this, &WatchedRun::finished);
    m_process.start();
    const bool started = m_process.waitForStarted();
    // The program holds descriptors of its own.
    ::close(inputFile);
    if (!started)
        return failWith(error, QStringLiteral("Cannot start %1: %2").arg(program, m_process.errorString()));
    return true;
}

void WatchedRun::finished(int exitCode, QProcess::ExitStatus status)
{
    --runningCount;
    waiting().removeOne(this);
    const QByteArray errors = standardError();
    // Passed on line by line, made printable like the monitor's own lines:
    // what the program wrote may carry text from outside (a gateway's answer).
    const QStringList lines = QString::fromLocal8Bit(errors).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.isEmpty())
            StandardError::write(line);
    }
    if (m_failed && (status != QProcess::NormalExit || exitCode != 0)) {
        const Failed failed = std::exchange(m_failed, {});
        failed(failureReason(QString::fromLocal8Bit(errors), exitCode, status));
    }
    deleteLater();
}

QString WatchedRun::failureReason(const QString &errors, int exitCode, QProcess::ExitStatus status) const
{
    // A crash: the exit code is the signal's number.
    if (status != QProcess::NormalExit)
        return QStringLiteral("%1 ended by signal %2 (%3)")
            .arg(m_name)
            .arg(exitCode)
            .arg(QString::fromLocal8Bit(::strsignal(exitCode)));
    const QString last = lastLine(errors);
    if (!last.isEmpty())
        return last;
    return QStringLiteral("%1 ended with exit status %2").arg(m_name).arg(exitCode);
}

QByteArray WatchedRun::standardError() const
{
    struct stat file {};
    if (m_errorFile < 0 || ::fstat(m_errorFile, &file) != 0 || file.st_size <= 0)
        return QByteArray();
    const qint64 size = qMin<qint64>(file.st_size, StandardErrorKept);
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t read = ::pread(m_errorFile, bytes.data(), size_t(size), off_t(file.st_size - size));
    if (read <= 0)
        return QByteArray();
    bytes.truncate(read);
    // A cut text starts at a whole line.
    if (size < file.st_size)
        bytes.remove(0, bytes.indexOf('\n') + 1);
    return bytes;
}

bool WatchedRun::outlasted(qint64 now) const
{
    return m_patienceMs > 0 && now - m_startedAt >= m_patienceMs;
}

void WatchedRun::giveUp()
{
    if (!m_failed)
        return;
    const Failed failed = std::exchange(m_failed, {});
    failed(QStringLiteral("%1 has not ended after %2; it runs on, no longer watched")
               .arg(m_name, durationText(m_patienceMs)));
}

} // namespace korva
