/*
 * Stands in for a HID device in tests. open matches the vendor and product against the listed
 * devices, and setFeature records each report. getFeature answers from a queue kept for each
 * report id first, and from a sticky reply for that id second. Each failure stores its reason for
 * errorString, and the fail switches let a test force open, setFeature or getFeature to fail.
 */
#include "platform/FakeHidDevice.h"

namespace korva {

FakeHidDevice::FakeHidDevice()
    : m_devices{{QStringLiteral("/dev/hidraw0"), 0x0665, 0x5161}}
{
}

QList<HidDevice::Info> FakeHidDevice::enumerate()
{
    return m_devices;
}

bool FakeHidDevice::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool FakeHidDevice::open(quint16 vendor, quint16 product)
{
    // Every open attempt, whether it fails or not, first drops the previous open state.
    m_open = false;
    if (m_failOpen)
        return fail(QStringLiteral("Cannot open HID device: simulated failure"));
    for (const Info &info : m_devices) {
        if (info.vendorId == vendor && info.productId == product) {
            m_open = true;
            m_path = info.path;
            // openCount counts only successful opens, so a test can count reconnects.
            ++m_openCount;
            m_error.clear();
            return true;
        }
    }
    // Example: vendor 0x665 and product 0x5161, if not listed, give "No HID device 0665:5161".
    return fail(QStringLiteral("No HID device %1:%2")
                    .arg(vendor, 4, 16, QLatin1Char('0'))
                    .arg(product, 4, 16, QLatin1Char('0')));
}

bool FakeHidDevice::isOpen() const
{
    return m_open;
}

QString FakeHidDevice::devicePath() const
{
    return m_open ? m_path : QString();
}

bool FakeHidDevice::setFeature(const QByteArray &report)
{
    if (!m_open)
        return fail(QStringLiteral("HID device is not open"));
    // The not-open check comes first, so a closed device reports that reason even with the failure
    // switch on.
    if (m_failSet)
        return fail(QStringLiteral("Cannot send feature report: simulated failure"));
    m_written.append(report);
    return true;
}

bool FakeHidDevice::getFeature(QByteArray &report)
{
    if (!m_open)
        return fail(QStringLiteral("HID device is not open"));
    if (report.isEmpty())
        return fail(QStringLiteral("Empty feature report"));
    // The request is logged before the simulated failure, so featureRequests also holds reads that
    // failed.
    m_requests.append(report);
    if (m_failGet)
        return fail(QStringLiteral("Cannot read feature report: simulated failure"));
    const quint8 id = quint8(report.at(0));
    // operator[] adds an empty queue for an id seen for the first time.
    QList<QByteArray> &queue = m_queued[id];
    QByteArray reply;
    if (!queue.isEmpty())
        reply = queue.takeFirst();
    else if (m_sticky.contains(id))
        reply = m_sticky.value(id);
    else
        return fail(QStringLiteral("No reply for feature report %1").arg(id));
    // The report keeps the length asked for: a longer reply is cut, a
    // shorter one is followed by zero bytes.
    const qsizetype length = report.size();
    // Example: an 8-byte request with a 5-byte reply ends up as those 5 bytes followed by 3 zero
    // bytes.
    report = reply.left(length);
    if (report.size() < length)
        report.append(QByteArray(length - report.size(), '\0'));
    return true;
}

void FakeHidDevice::close()
{
    m_open = false;
}

QString FakeHidDevice::errorString() const
{
    return m_error;
}

void FakeHidDevice::setDevices(const QList<Info> &devices)
{
    m_devices = devices;
}

void FakeHidDevice::unplug()
{
    // The stored path stays, but devicePath returns empty because the device is no longer open.
    m_devices.clear();
    m_open = false;
}

void FakeHidDevice::queueFeatureReply(const QByteArray &reply)
{
    // An empty reply has no report id byte and is ignored, as it is in setFeatureReply.
    if (!reply.isEmpty())
        m_queued[quint8(reply.at(0))].append(reply);
}

void FakeHidDevice::setFeatureReply(const QByteArray &reply)
{
    // A later reply for the same id replaces the earlier sticky reply.
    if (!reply.isEmpty())
        m_sticky.insert(quint8(reply.at(0)), reply);
}

void FakeHidDevice::setFailOpen(bool fail)
{
    m_failOpen = fail;
}

void FakeHidDevice::setFailSetFeature(bool fail)
{
    m_failSet = fail;
}

void FakeHidDevice::setFailGetFeature(bool fail)
{
    m_failGet = fail;
}

const QList<QByteArray> &FakeHidDevice::writtenReports() const
{
    return m_written;
}

const QList<QByteArray> &FakeHidDevice::featureRequests() const
{
    return m_requests;
}

int FakeHidDevice::openCount() const
{
    return m_openCount;
}

} // namespace korva
