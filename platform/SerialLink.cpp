#include "platform/SerialLink.h"

#include "platform/FailWith.h"
#include "platform/PortMap.h"
#include "platform/SystemError.h"

#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace korva {

namespace {
bool succeed(QString *error)
{
    if (error)
        error->clear();
    return true;
}

// Devices held open by links of this program, by canonical path. The lock
// of the serial port layer does not stop a second open by root, and the
// port search must never open the port the link holds.
QSet<QString> &devicesInUse()
{
    static QSet<QString> inUse;
    return inUse;
}

QString canonicalDevice(const QString &device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}
} // namespace

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
    parseSettings(m_settingsText, m_settings, nullptr);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink()
{
    closePort();
}

void SerialLink::closePort()
{
    m_received.clear();
    if (m_port.isOpen())
        m_port.close();
    if (!m_device.isEmpty()) {
        devicesInUse().remove(m_device);
        m_device.clear();
    }
}

bool SerialLink::setCommPort(int comNumber, QString *error)
{
    if (m_port.isOpen())
        return failWith(error, QStringLiteral("the port is open"));
    m_comNumber = comNumber;
    return succeed(error);
}

int SerialLink::commPort() const
{
    return m_comNumber;
}

bool SerialLink::parseSettings(const QString &text, Settings &out, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    const QString invalid = QStringLiteral("Invalid port settings: \"%1\"").arg(text);
    if (parts.size() != 4)
        return failWith(error, invalid);

    Settings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return failWith(error, invalid);

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.parity = QSerialPort::SpaceParity;
    else
        return failWith(error, invalid);

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return failWith(error, invalid);
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return failWith(error, invalid);

    out = s;
    return succeed(error);
}

bool SerialLink::setSettings(const QString &settings, QString *error)
{
    Settings parsed;
    if (!parseSettings(settings, parsed, error))
        return false;
    m_settings = parsed;
    m_settingsText = settings;
    return m_port.isOpen() ? applySettings(error) : succeed(error);
}

QString SerialLink::settings() const
{
    return m_settingsText;
}

bool SerialLink::applySettings(QString *error)
{
    const bool ok = m_port.setBaudRate(m_settings.baud) && m_port.setParity(m_settings.parity)
        && m_port.setDataBits(m_settings.dataBits) && m_port.setStopBits(m_settings.stopBits)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        return failWith(error, QStringLiteral("cannot apply the settings %1: %2").arg(m_settingsText, m_port.errorString()));
    return succeed(error);
}

bool SerialLink::setPortOpen(bool open, QString *error)
{
    if (!open) {
        closePort();
        m_port.clearError();
        return succeed(error);
    }
    if (m_port.isOpen())
        return failWith(error, QStringLiteral("the port is open already"));

    const QString device = PortMap::device(m_comNumber);
    if (device.isEmpty())
        return failWith(error, QStringLiteral("no device is mapped to this port number"));
    const QString held = canonicalDevice(device);
    if (devicesInUse().contains(held))
        return failWith(error, QStringLiteral("the device is in use by another link of this program"));
    m_port.setPortName(device);
    m_port.clearError();
    if (!m_port.open(QIODevice::ReadWrite))
        return failWith(error, m_port.errorString());
    devicesInUse().insert(held);
    m_device = held;
    if (!applySettings(error)) {
        closePort();
        return false;
    }
    m_port.clear(QSerialPort::AllDirections);
    stopReadWatch();
    return succeed(error);
}

void SerialLink::stopReadWatch()
{
    // The serial port layer watches the device for input and reads a reply
    // into its own buffer the moment it arrives, which wakes the monitor
    // once more for every exchange. The poll cycle takes its input at its
    // receive step only, so the device is read then, directly; a buffer the
    // layer filled after all is taken first (see readPending).
    for (QSocketNotifier *watch : m_port.findChildren<QSocketNotifier *>()) {
        if (watch->type() == QSocketNotifier::Read)
            watch->setEnabled(false);
    }
}

bool SerialLink::portOpen() const
{
    return m_port.isOpen();
}

bool SerialLink::output(const QString &text, QString *error)
{
    if (!m_port.isOpen())
        return failWith(error, QStringLiteral("the port is not open"));
    const QByteArray bytes = text.toLatin1();
    // Straight to the device when nothing waits before it: a command of a
    // few bytes goes out whole, with no write buffer and notifier round in
    // the event loop. Whatever it does not take goes the buffered way,
    // which also reports the failures.
    const qsizetype sent = m_port.bytesToWrite() == 0 ? writeDirect(bytes) : 0;
    if (sent == bytes.size())
        return succeed(error);
    if (m_port.write(bytes.mid(sent)) != bytes.size() - sent)
        return failWith(error, m_port.errorString());
    // Push the bytes out now instead of at the next turn of the event loop.
    m_port.flush();
    if (!m_port.isOpen())
        return failWith(error, QStringLiteral("the device went away while writing"));
    return succeed(error);
}

qsizetype SerialLink::writeDirect(const QByteArray &bytes)
{
    ssize_t n;
    do {
        n = ::write(int(m_port.handle()), bytes.constData(), size_t(bytes.size()));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : qsizetype(n);
}

bool SerialLink::hasInput() const
{
    pollfd readable{int(m_port.handle()), POLLIN, 0};
    int n;
    do {
        n = ::poll(&readable, 1, 0);
    } while (n < 0 && errno == EINTR);
    // A device that failed is read too, so that its failure is seen.
    return n != 0;
}

void SerialLink::readPending()
{
    if (!m_port.isOpen())
        return;
    // Whatever the serial port layer read by itself comes first.
    if (m_port.bytesAvailable() > 0) {
        m_received += m_port.readAll();
        stopReadWatch();
    }
    // Takes what the device holds now, without waiting, only while it has
    // something to give (or fails).
    char chunk[1024];
    while (hasInput()) {
        const ssize_t n = ::read(int(m_port.handle()), chunk, sizeof chunk);
        if (n > 0) {
            m_received.append(chunk, qsizetype(n));
            // Less than asked for: the device has given all it held.
            if (n < ssize_t(sizeof chunk))
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Readable but nothing to give, or a read error: the device went
        // away (unplugged, other end closed).
        deviceLost(n == 0 ? QStringLiteral("the device was hung up") : systemError());
        return;
    }
}

QString SerialLink::input()
{
    QString received;
    input(received);
    return received;
}

bool SerialLink::input(QString &received, QString *error)
{
    received.clear();
    if (!m_port.isOpen())
        return failWith(error, QStringLiteral("the port is not open"));
    readPending();
    if (!m_port.isOpen())
        return failWith(error, QStringLiteral("the device went away while reading"));
    received = QString::fromLatin1(m_received);
    m_received.clear();
    return succeed(error);
}

int SerialLink::inBufferCount()
{
    readPending();
    return int(m_received.size());
}

QString SerialLink::deviceName() const
{
    return m_port.isOpen() ? m_device : QString();
}

int SerialLink::handle() const
{
    return m_port.isOpen() ? int(m_port.handle()) : -1;
}

void SerialLink::onError(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::ResourceError)
        deviceLost(m_port.errorString());
}

void SerialLink::deviceLost(const QString &reason)
{
    // Closed so that a later open starts afresh.
    closePort();
    emit linkLost(reason);
}

} // namespace korva
