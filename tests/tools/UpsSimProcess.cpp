/*
 * Starts upssim with a command log and a pseudo-terminal link in the object's own folder, and
 * keeps the device path it prints first. control sends one line on its standard input and reads
 * one line back. commandLog parses the log the simulator writes, and stop asks it to quit before
 * terminating and then killing it.
 */
#include "UpsSimProcess.h"

#include <QDeadlineTimer>
#include <QFile>

namespace korva::testing {

UpsSimProcess::~UpsSimProcess()
{
    stop();
}

QString UpsSimProcess::programPath()
{
    return QStringLiteral(KORVA_UPSSIM_PATH);
}

QString UpsSimProcess::logPath() const
{
    return m_folder.filePath(QStringLiteral("commands.log"));
}

bool UpsSimProcess::start(const QStringList& arguments, int timeoutMs)
{
    QStringList all{QStringLiteral("--log"), logPath()};
    const qsizetype ownLink = arguments.indexOf(QStringLiteral("--link"));
    // A link the caller passes is kept, e.g. "--link /tmp/x" sets m_link to /tmp/x; otherwise a
    // link in the own folder is added.
    if (ownLink >= 0 && ownLink + 1 < arguments.size()) {
        m_link = arguments.at(ownLink + 1);
    } else {
        m_link = m_folder.filePath(QStringLiteral("ttyUPS"));
        all << QStringLiteral("--link") << m_link;
    }
    m_process.setProgram(programPath());
    m_process.setArguments(all + arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // The first line upssim prints is the device path; none means it ended or took too long, and
    // its standard error becomes the error text.
    m_terminal = readLine(timeoutMs);
    if (m_terminal.isEmpty()) {
        m_process.waitForFinished(timeoutMs);
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("upssim printed no device path");
        return false;
    }
    return true;
}

QString UpsSimProcess::readLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Returns only a whole line; empty when the process stopped or the time ran out first.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return {};
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString UpsSimProcess::control(const QString& command, int timeoutMs)
{
    if (m_process.state() != QProcess::Running)
        return {};
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    return readLine(timeoutMs);
}

QList<LoggedCommand> UpsSimProcess::commandLog() const
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = log.readAll();
    // Drops text after the last newline, such as a line the simulator is still writing.
    text.truncate(text.lastIndexOf('\n') + 1);
    QList<LoggedCommand> commands;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Each line is "time<TAB>command", the time in ISO form with milliseconds.
        if (tab >= 0)
            commands.append({QDateTime::fromString(QString::fromLatin1(line.left(tab)), Qt::ISODateWithMs),
                             QString::fromLatin1(line.mid(tab + 1))});
    }
    return commands;
}

QStringList UpsSimProcess::loggedCommands() const
{
    QStringList commands;
    for (const LoggedCommand& c : commandLog())
        commands << c.text;
    return commands;
}

int UpsSimProcess::stop(int timeoutMs)
{
    // Already ended: the exit code it left.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    // Asks politely first; each step below waits up to timeoutMs before the next, harsher one.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.terminate();
        if (!m_process.waitForFinished(timeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(timeoutMs);
        }
    }
    return m_process.exitCode();
}

} // namespace korva::testing
