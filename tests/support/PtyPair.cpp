#include "PtyPair.h"

#include "platform/SerialLink.h"

#include <QDeadlineTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    // The program reaches the pseudo-terminal through a link of our own: after
    // a hang-up the link is gone, so a reopen fails instead of finding the
    // same /dev/pts number given meanwhile to another test process.
    const QString device = QString::fromLocal8Bit(ptsname(m_master));
    m_slavePath = m_linkDir.filePath(QStringLiteral("ttyUPS"));
    if (!QFile::link(device, m_slavePath)) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    // Raw from the start, so nothing the UPS side sends before the program
    // opens the port is echoed or cooked.
    termios tio{};
    if (tcgetattr(m_master, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
    }
}

PtyPair::~PtyPair()
{
    hangUp();
}

bool PtyPair::send(const QByteArray &bytes)
{
    return m_master >= 0 && ::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray PtyPair::received(int waitMs)
{
    // Once something arrived, a command is read up to its CR, however slowly
    // a loaded machine delivers the rest.
    QByteArray all;
    while (m_master >= 0 && waitReadable(m_master, all.isEmpty() ? waitMs : (all.endsWith('\r') ? 5 : 1000))) {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        all.append(buf, n);
    }
    return all;
}

QByteArray PtyPair::receivedUntil(char end, int waitMs)
{
    QByteArray all;
    const QDeadlineTimer deadline(waitMs);
    while (m_master >= 0 && !all.contains(end)
           && waitReadable(m_master, int(qMax<qint64>(0, deadline.remainingTime())))) {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        all.append(buf, n);
    }
    const qsizetype at = all.indexOf(end);
    return at < 0 ? all : all.left(at);
}

void PtyPair::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    QFile::remove(m_slavePath);
}

bool waitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

bool waitForInput(korva::SerialLink &link, qsizetype count, int ms)
{
    return waitFor([&] { return link.inBufferCount() >= count; }, ms);
}
