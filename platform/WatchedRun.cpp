#include "platform/WatchedRun.h"

#include "platform/Clock.h"
#include "platform/StandardError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// How often the runs that wait are held against their patience.
constexpr int PatienceCheckMs = 10000;
// The longest reason told: it goes onto the message line.
constexpr qsizetype ReasonLength = 300;

RunEnd notStartedBecause(const QString &program, const QString &why)
{
    RunEnd end;
    end.cause = RunEnd::NotStarted;
    end.program = program;
    end.detail = why;
    return end;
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

WatchedRun::Channel::~Channel()
{
    close();
}

int WatchedRun::Channel::open()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    m_fd = ends[0];
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return ends[1];
}

void WatchedRun::Channel::read()
{
    while (m_fd >= 0) {
        // The next datagram's whole length, looked at without taking it: a
        // buffer sized before a datagram arrives would cut that datagram
        // short, and the rest of a datagram is lost.
        const ssize_t length = ::recv(m_fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            return;   // nothing more now
        QByteArray datagram(qMax<qsizetype>(length, 1), Qt::Uninitialized);
        const ssize_t n = ::recv(m_fd, datagram.data(), size_t(datagram.size()), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        datagram.truncate(n);
        append(datagram);
    }
}

void WatchedRun::Channel::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void WatchedRun::Channel::append(const QByteArray &bytes)
{
    m_bytes += bytes.right(KeptBytes);
    if (m_bytes.size() > KeptBytes || bytes.size() > KeptBytes) {
        m_bytes.remove(0, m_bytes.size() - KeptBytes);
        m_cut = true;
    }
}

QString WatchedRun::Channel::text() const
{
    QByteArray bytes = m_bytes;
    if (m_cut)
        bytes.remove(0, bytes.indexOf('\n') + 1);
    return QString::fromLocal8Bit(bytes);
}

bool WatchedRun::start(const QString &program, const QStringList &args, const QByteArray &input, const Watch &watch,
                       Ended ended, RunEnd *notStarted)
{
    const RunEnd why = RunEnd::beforeStart(program);
    if (why.failed()) {
        if (notStarted)
            *notStarted = why;
        return false;
    }
    auto *run = new WatchedRun(program, watch, std::move(ended));
    if (!run->begin(args, input, notStarted)) {
        delete run;
        return false;
    }
    ++runningCount;
    if (watch.patienceMs > 0) {
        waiting().append(run);
        patienceTimer().start();
    }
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

WatchedRun::WatchedRun(const QString &program, const Watch &watch, Ended ended)
    : m_name(QFileInfo(program).fileName())
    , m_startedAt(Clock::tickCount())
    , m_watch(watch)
    , m_ended(std::move(ended))
{
    m_process.setProgram(QFileInfo(program).absoluteFilePath());
}

WatchedRun::~WatchedRun()
{
    waiting().removeOne(this);
}

bool WatchedRun::begin(const QStringList &args, const QByteArray &input, RunEnd *notStarted)
{
    const QString program = m_process.program();
    const auto fail = [&](const QString &why) {
        if (notStarted)
            *notStarted = notStartedBecause(program, why);
        return false;
    };
    const int inputFile = ::memfd_create("korva-input", MFD_CLOEXEC);
    if (inputFile < 0)
        return fail(QStringLiteral("no input file: ") + systemError());
    if (!writeAll(inputFile, input)) {
        const QString reason = systemError();
        ::close(inputFile);
        return fail(QStringLiteral("input not written: ") + reason);
    }
    const int output = m_output.open();
    const int errors = output < 0 ? -1 : m_errors.open();
    if (errors < 0) {
        const QString reason = systemError();
        ::close(inputFile);
        if (output >= 0)
            ::close(output);
        return fail(QStringLiteral("no socket for its output: ") + reason);
    }
    for (const Channel *channel : {&m_output, &m_errors}) {
        auto *notifier = new QSocketNotifier(channel->fd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &WatchedRun::readOutput);
    }
    m_process.setArguments(args);
    m_process.setStandardInputFile(openName(inputFile));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // In the child, once its channels are set up: the sockets become its
    // standard output and standard error (dup2 is safe there).
    m_process.setChildProcessModifier([output, errors] {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
    });
    connect(&m_process, &QProcess::finished, this, &WatchedRun::finished);
    m_process.start();
    const bool started = m_process.waitForStarted();
    // The program holds descriptors of its own.
    ::close(inputFile);
    ::close(output);
    ::close(errors);
    if (!started)
        return fail(m_process.errorString());
    return true;
}

void WatchedRun::readOutput()
{
    m_output.read();
    m_errors.read();
}

void WatchedRun::finished(int exitCode, QProcess::ExitStatus status)
{
    --runningCount;
    waiting().removeOne(this);
    readOutput();
    // What the programs it started may still write has nowhere to go.
    qDeleteAll(findChildren<QSocketNotifier *>());
    m_output.close();
    m_errors.close();
    passOn();
    tell(endOf(exitCode, status));
    deleteLater();
}

RunEnd WatchedRun::endOf(int exitCode, QProcess::ExitStatus status) const
{
    RunEnd end;
    end.program = m_process.program();
    if (status != QProcess::NormalExit) {
        // A crash: the exit code is the signal's number.
        end.cause = RunEnd::Signal;
        end.number = exitCode;
    } else if (exitCode != 0) {
        end.detail = lastLine(m_errors.text());
        end.cause = end.detail.isEmpty() ? RunEnd::ExitStatus : RunEnd::SaidWhy;
        end.number = exitCode;
    }
    if (m_watch.givesOwnWords)
        end.ownWords = lastLine(m_output.text());
    return end;
}

void WatchedRun::passOn() const
{
    // Line by line, with the program's name in front (unless the program
    // put it there itself), made printable like the monitor's own lines:
    // what the program wrote may carry text from outside (a gateway's
    // answer) and must not pass for the monitor's own words.
    const QString prefix = m_name + QStringLiteral(": ");
    for (const Channel *channel : {&m_output, &m_errors}) {
        const QStringList lines = channel->text().split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.trimmed().isEmpty())
                StandardError::write(line.startsWith(prefix) ? line : prefix + line);
        }
    }
}

bool WatchedRun::outlasted(qint64 now) const
{
    return m_watch.patienceMs > 0 && now - m_startedAt >= m_watch.patienceMs;
}

void WatchedRun::giveUp()
{
    RunEnd end;
    end.cause = RunEnd::NotEnded;
    end.program = m_process.program();
    end.number = m_watch.patienceMs;
    tell(end);
}

void WatchedRun::tell(const RunEnd &end)
{
    if (const Ended ended = std::exchange(m_ended, {}))
        ended(end);
}

} // namespace korva
