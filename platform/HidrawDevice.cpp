/*
 * Finds hidraw nodes by reading the HID_ID line in each sysfs entry's device/uevent, then opens
 * the matching node under m_devDir and exchanges feature reports with it through the hidraw
 * ioctls. enumerate feeds open, which tries each match through openPath in node order; setFeature
 * and getFeature need the descriptor openPath leaves in m_fd. Each failure goes through fail,
 * which stores the text for errorString and returns false, so a method can end with return
 * fail(...).
 */
#include "platform/HidrawDevice.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korva {

HidrawDevice::HidrawDevice(const QString &sysClassDir, const QString &devDir)
    : m_sysClassDir(sysClassDir)
    , m_devDir(devDir)
{
}

HidrawDevice::~HidrawDevice()
{
    // The object is the descriptor's only holder, since copying is deleted, so it is closed here.
    close();
}

bool HidrawDevice::parseUevent(const QByteArray &uevent, quint16 &vendor, quint16 &product)
{
    // Only the first HID_ID line counts: a malformed one returns false rather than letting the
    // loop look further.
    for (const QByteArray &line : uevent.split('\n')) {
        if (!line.startsWith("HID_ID="))
            continue;
        // Drops the 7 characters of "HID_ID="; "HID_ID=0003:00000665:00005161" gives bus 0003,
        // vendor 00000665 and product 00005161, read as hex below (0x665 and 0x5161).
        const QList<QByteArray> ids = line.mid(7).trimmed().split(':');
        if (ids.size() != 3)
            return false;
        bool okV = false;
        bool okP = false;
        const uint v = ids[1].toUInt(&okV, 16);
        const uint p = ids[2].toUInt(&okP, 16);
        // The fields are 8 hex digits wide, so a value above 0xFFFF is refused rather than cut to
        // 16 bits.
        if (!okV || !okP || v > 0xFFFF || p > 0xFFFF)
            return false;
        vendor = quint16(v);
        product = quint16(p);
        return true;
    }
    return false;
}

QList<HidDevice::Info> HidrawDevice::enumerate()
{
    QList<Info> result;
    const QDir dir(m_sysClassDir);
    // Dirs, Files and System together list an entry whatever kind of entry it is.
    QStringList names = dir.entryList(QStringList{QStringLiteral("hidraw*")}, QDir::Dirs | QDir::Files | QDir::System);
    // hidraw2 before hidraw10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter names first, then by text. open() takes the first match that opens, so this
        // order decides which of two equal devices is used.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &name : names) {
        QFile uevent(dir.filePath(name + QLatin1String("/device/uevent")));
        // An entry without a readable uevent or without a valid HID_ID is skipped without a
        // report.
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        Info info;
        if (!parseUevent(uevent.readAll(), info.vendorId, info.productId))
            continue;
        // The node is taken to have the sysfs entry's name under m_devDir, e.g. /dev/hidraw3 for
        // entry hidraw3.
        info.path = m_devDir + QLatin1Char('/') + name;
        result.append(info);
    }
    return result;
}

bool HidrawDevice::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool HidrawDevice::openPath(const QString &path)
{
    // Whatever was open is closed first, so a failed open leaves the object closed, not on the old
    // node.
    close();
    const QByteArray native = QFile::encodeName(path);
    // Read-write because both feature ioctls go through this descriptor; O_CLOEXEC keeps it out of
    // started programs.
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(path, systemError()));
    m_fd = fd;
    m_path = path;
    // A success clears the text of any earlier failure.
    m_error.clear();
    return true;
}

bool HidrawDevice::open(quint16 vendor, quint16 product)
{
    close();
    // The list holds only this call's attempts.
    m_openFailures.clear();
    for (const Info &info : enumerate()) {
        if (info.vendorId != vendor || info.productId != product)
            continue;
        // A node this user may not open (another device with the same ids,
        // a node without access rights) does not hide the next one.
        if (openPath(info.path))
            return true;
        // openPath's fail left its reason in m_error; it is kept here before the next try
        // overwrites it.
        m_openFailures.append(m_error);
    }
    // When matches existed but none opened, the error joins every reason with "; " instead of the
    // not-found text.
    if (!m_openFailures.isEmpty())
        return fail(m_openFailures.join(QStringLiteral("; ")));
    // Ids are shown as four hex digits with leading zeros: vendor 0x665 and product 0x5161 give
    // "No HID device 0665:5161".
    return fail(QStringLiteral("No HID device %1:%2")
                    .arg(vendor, 4, 16, QLatin1Char('0'))
                    .arg(product, 4, 16, QLatin1Char('0')));
}

int HidrawDevice::handle() const
{
    return m_fd;
}

bool HidrawDevice::isOpen() const
{
    return m_fd >= 0;
}

bool HidrawDevice::setFeature(const QByteArray &report)
{
    if (m_fd < 0)
        return fail(QStringLiteral("HID device is not open"));
    if (report.isEmpty())
        return fail(QStringLiteral("Empty feature report"));
    // The ioctl needs a writable buffer, and its size goes into the request code as the report
    // length.
    QByteArray buffer = report;
    if (::ioctl(m_fd, HIDIOCSFEATURE(buffer.size()), buffer.data()) < 0)
        return fail(QStringLiteral("Cannot send feature report %1: %2")
                        .arg(quint8(report.at(0)))
                        .arg(systemError()));
    return true;
}

bool HidrawDevice::getFeature(QByteArray &report)
{
    if (m_fd < 0)
        return fail(QStringLiteral("HID device is not open"));
    if (report.isEmpty())
        return fail(QStringLiteral("Empty feature report"));
    // Working on a copy leaves `report` as it was when the ioctl fails.
    QByteArray buffer = report;
    const int got = ::ioctl(m_fd, HIDIOCGFEATURE(buffer.size()), buffer.data());
    if (got < 0)
        return fail(QStringLiteral("Cannot read feature report %1: %2")
                        .arg(quint8(report.at(0)))
                        .arg(systemError()));
    // The report keeps its length; bytes the device did not send read 0.
    if (got < buffer.size())
        std::memset(buffer.data() + got, 0, size_t(buffer.size() - got));
    report = buffer;
    return true;
}

void HidrawDevice::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // -1 marks closed for isOpen, handle and the feature calls, and keeps a second close from
        // closing the number again.
        m_fd = -1;
    }
    // The path is cleared even when nothing was open, so devicePath is empty after any close.
    m_path.clear();
}

QString HidrawDevice::errorString() const
{
    return m_error;
}

} // namespace korva
