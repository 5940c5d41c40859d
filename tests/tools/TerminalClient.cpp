/*
 * Holds one terminal descriptor: open sets raw mode and 2400 baud, write sends bytes unchanged,
 * and the reading methods share one deadline loop, each giving its own condition for ending.
 */
#include "TerminalClient.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace korva::testing {

namespace {

speed_t speedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    // Any other rate maps to B0, which setBaud refuses.
    default: return B0;
    }
}

} // namespace

TerminalClient::~TerminalClient()
{
    close();
}

bool TerminalClient::open(const QString& device)
{
    // Any earlier descriptor is closed first.
    close();
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios settings{};
    // On failure here m_fd stays open; the next open, close or the destructor releases it.
    if (tcgetattr(m_fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    if (tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    return setBaud(2400);
}

void TerminalClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TerminalClient::setBaud(int baud)
{
    termios settings{};
    const speed_t code = speedCode(baud);
    if (m_fd < 0 || code == B0 || tcgetattr(m_fd, &settings) != 0)
        return false;
    cfsetispeed(&settings, code);
    cfsetospeed(&settings, code);
    return tcsetattr(m_fd, TCSANOW, &settings) == 0;
}

bool TerminalClient::write(const QByteArray& bytes)
{
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

QByteArray TerminalClient::exchange(const QByteArray& command, int timeoutMs)
{
    if (!write(command + '\r'))
        return {};
    return readLine(timeoutMs);
}

QByteArray TerminalClient::readLine(int timeoutMs)
{
    return read(timeoutMs, [](const QByteArray& received) { return received.endsWith('\r'); });
}

QByteArray TerminalClient::readAtLeast(qsizetype count, int timeoutMs)
{
    return read(timeoutMs, [count](const QByteArray& received) { return received.size() >= count; });
}

template <typename Done>
QByteArray TerminalClient::read(int timeoutMs, Done done)
{
    QByteArray received;
    const QDeadlineTimer deadline(timeoutMs);
    while (m_fd >= 0 && !done(received) && !deadline.hasExpired()) {
        pollfd fd{m_fd, POLLIN, 0};
        // At least 1 ms, so a deadline that is nearly over still gets one last poll; a poll with
        // nothing ready goes round to the deadline check.
        if (::poll(&fd, 1, static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[256];
        // The descriptor is non-blocking, so a failed read just goes round again; up to 256 bytes
        // come at once, so readAtLeast(5) may return more than 5.
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count > 0)
            received.append(buffer, static_cast<qsizetype>(count));
    }
    return received;
}

} // namespace korva::testing
