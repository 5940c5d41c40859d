#include "platform/WatchedRun.h"

#include "platform/Clock.h"
#include "platform/PrintableLine.h"
#include "platform/QtMessages.h"
#include "platform/StandardError.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// How often the runs that wait are held against their patience.
constexpr int PatienceCheckMs = 10000;
// The longest reason told: it goes onto the message line.
constexpr qsizetype ReasonLength = 300;
// What a pipe is read in: one read, and the most read before the event
// loop has its turn again (a program that writes without pause must not
// hold the monitor up).
constexpr qsizetype ReadBytes = 65536;
constexpr qsizetype ReadPerTurn = 16 * ReadBytes;
// Stands where a line was cut.
const QString Cut = QStringLiteral("...");

RunEnd notStartedBecause(const QString &program, const QString &why)
{
    RunEnd end;
    end.cause = RunEnd::NotStarted;
    end.program = program;
    end.detail = why;
    return end;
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

// True for a line that says something of the program's own: not blank,
// and none of Qt's warnings that tell nothing (a Qt program run without
// the folders of a desktop session writes them on every run).
bool saysSomething(const QString &line)
{
    const QString trimmed = line.trimmed();
    return !trimmed.isEmpty() && !QtMessages::isKnownHarmless(trimmed);
}

// The last line that says something as it is shown (printable), cut to
// its last ReasonLength characters: the end of a long line is where a
// program says why.
QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!saysSomething(*line))
            continue;
        const QString trimmed = line->trimmed();
        const QString shown = printableLine(trimmed);
        return shown.size() > ReasonLength ? Cut + printableTail(trimmed, ReasonLength) : shown;
    }
    return QString();
}

// How long the end's wait for the programs waits at most between two looks
// at whether one has ended, where the system tells no program's end.
constexpr int EndLookMs = 20;

// The runs whose program has not ended yet.
QList<WatchedRun *> &active()
{
    static QList<WatchedRun *> runs;
    return runs;
}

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
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    m_fd = ends[0];
    // Only the monitor's reading end waits for nothing: the program's
    // writing end is a pipe like any other.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return ends[1];
}

void WatchedRun::Channel::watch(WatchedRun *run)
{
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, run);
    QObject::connect(m_notifier, &QSocketNotifier::activated, run, &WatchedRun::readOutput);
}

void WatchedRun::Channel::read()
{
    char buffer[ReadBytes];
    for (qsizetype taken = 0; m_fd >= 0 && taken < ReadPerTurn;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            append(buffer, n);
            taken += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;   // nothing more now
        } else {
            close();   // every writer has closed its end
        }
    }
}

void WatchedRun::Channel::close()
{
    if (m_notifier) {
        // It may be the one whose signal runs now.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void WatchedRun::Channel::append(const char *data, qsizetype size)
{
    const qsizetype taken = qMin(size, KeptBytes);
    m_bytes.append(data + size - taken, taken);
    if (size > taken || m_bytes.size() > KeptBytes) {
        m_bytes.remove(0, m_bytes.size() - KeptBytes);
        m_cut = true;
    }
}

QString WatchedRun::Channel::text() const
{
    if (!m_cut)
        return QString::fromLocal8Bit(m_bytes);
    // What is kept begins inside a line, maybe inside a character: from the
    // next whole character on, marked where it was cut.
    qsizetype start = 0;
    while (start < m_bytes.size() && (uchar(m_bytes[start]) & 0xC0) == 0x80)
        ++start;
    const QString rest = QString::fromLocal8Bit(m_bytes.mid(start));
    return rest.startsWith(QLatin1Char('\n')) ? rest : Cut + rest;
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
    active().append(run);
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
    return int(active().size());
}

QStringList WatchedRun::awaitRunning(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!active().isEmpty() && !deadline.hasExpired()) {
        // Sleeps until a program writes, closes a pipe or ends: a program
        // that closed its outputs and runs on costs nothing until the wait
        // is over.
        QList<pollfd> watched;
        bool lookAgain = false;
        for (WatchedRun *run : std::as_const(active())) {
            for (const Channel *channel : {&run->m_output, &run->m_errors}) {
                if (channel->fd() >= 0)
                    watched.append(pollfd{channel->fd(), POLLIN, 0});
            }
            if (const int end = run->endNotice(); end >= 0)
                watched.append(pollfd{end, POLLIN, 0});
            else
                lookAgain = true;
        }
        const qint64 remaining = deadline.remainingTime();
        ::poll(watched.data(), nfds_t(watched.size()), int(lookAgain ? qMin<qint64>(remaining, EndLookMs) : remaining));
        // A run that ends leaves the list.
        const QList<WatchedRun *> runs = active();
        for (WatchedRun *run : runs) {
            run->readOutput();
            run->learnEnd(deadline);
        }
    }
    QStringList left;
    for (const WatchedRun *run : std::as_const(active()))
        left << QStringLiteral("%1 (started %2)").arg(run->m_name, run->m_startedOn.toString(QStringLiteral("HH:mm:ss")));
    return left;
}

int WatchedRun::endNotice()
{
    if (!m_endNotice)
        m_endNotice = int(::syscall(SYS_pidfd_open, pid_t(m_process.processId()), 0));
    return *m_endNotice;
}

void WatchedRun::learnEnd(const QDeadlineTimer &deadline)
{
    if (!m_endNotice || *m_endNotice < 0) {
        m_process.waitForFinished(0);
        return;
    }
    // Once the notice tells the end, QProcess learns it at once.
    pollfd ended{*m_endNotice, POLLIN, 0};
    if (::poll(&ended, 1, 0) > 0)
        m_process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)));
}

WatchedRun::WatchedRun(const QString &program, const Watch &watch, Ended ended)
    : m_name(QFileInfo(program).fileName())
    , m_startedAt(Clock::tickCount())
    , m_startedOn(Clock::now())
    , m_watch(watch)
    , m_ended(std::move(ended))
{
    m_process.setProgram(QFileInfo(program).absoluteFilePath());
}

WatchedRun::~WatchedRun()
{
    waiting().removeOne(this);
    active().removeOne(this);
    if (m_endNotice && *m_endNotice >= 0)
        ::close(*m_endNotice);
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
    QString reason;
    if (errors < 0)
        reason = QStringLiteral("no pipe for its output: ") + systemError();
    else if (QString why; !m_keeper.start(m_output.fd(), m_errors.fd(), &why))
        reason = QStringLiteral("no keeper for its output: ") + why;
    if (!reason.isEmpty()) {
        ::close(inputFile);
        for (const int end : {output, errors}) {
            if (end >= 0)
                ::close(end);
        }
        return fail(reason);
    }
    m_output.watch(this);
    m_errors.watch(this);
    m_process.setArguments(args);
    m_process.setStandardInputFile(openName(inputFile));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // In the child, once its channels are set up: the pipes become its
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
    active().removeOne(this);
    waiting().removeOne(this);
    // All the program wrote is in the pipes now. What the programs it left
    // running still write is the keeper's to drop: the monitor lets go of
    // the pipes at once, holding nothing for them however long they run.
    m_output.read();
    m_errors.read();
    m_output.close();
    m_errors.close();
    m_keeper.release();
    passOn();
    tell(endOf(exitCode, status));
    // Only now: whoever heard the end may have let events run meanwhile.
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
            if (saysSomething(line))
                StandardError::passOn(line.startsWith(prefix) ? line : prefix + line);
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
