/*
 * Tests the HID feature-report layer through the shared HidDevice interface, using both the
 * hidraw-backed device and the scripted fake. HidrawDevice takes a system root and a device
 * folder, so the tests build a small tree of uevent files in a temporary folder and check id
 * parsing, number-ordered enumeration and clear failures. FakeHidDevice records each report
 * written and answers reads from a queue of replies before falling back to one fixed reply. Every
 * failing call must leave the caller's buffer exactly as it was.
 */
#include "platform/FakeHidDevice.h"
#include "platform/HidDevice.h"

#include "TempProgramFolder.h"

#include <QDir>
#include <fcntl.h>
#include <gtest/gtest.h>

using korva::FakeHidDevice;
using korva::HidDevice;
using korva::HidrawDevice;

namespace {
// A 47-byte buffer whose byte 0 holds the report number 5 and whose other bytes are zero; tests
// compare against a fresh one to prove a failed call left the buffer alone.
QByteArray statusRequest()
{
    QByteArray report(47, '\0');
    report[0] = 5;
    return report;
}
} // namespace

TEST(HidrawDevice, ParsesTheIdsOfAUeventFile)
{
    quint16 vendor = 0;
    quint16 product = 0;
    // Of the three colon-separated HID_ID fields, the second and third are read as hex vendor and
    // product; other lines are skipped.
    EXPECT_TRUE(HidrawDevice::parseUevent("DRIVER=hid-generic\nHID_ID=0003:00000665:00005161\nHID_NAME=UPS\n", vendor, product));
    EXPECT_EQ(vendor, 0x0665);
    EXPECT_EQ(product, 0x5161);
    EXPECT_TRUE(HidrawDevice::parseUevent("HID_ID=0003:0000FFFF:0000ffff", vendor, product));
    EXPECT_EQ(vendor, 0xFFFF);
    EXPECT_EQ(product, 0xFFFF);
    // Rejected: empty text, no HID_ID line, a missing product field, non-hex digits, and a vendor
    // of 0x10000, which does not fit in 16 bits.
    for (const char *bad : {"", "HID_NAME=x", "HID_ID=0003:00000665", "HID_ID=0003:zz:0001", "HID_ID=0003:00010000:00000001"})
        EXPECT_FALSE(HidrawDevice::parseUevent(bad, vendor, product)) << bad;
}

TEST(HidrawDevice, EnumeratesAHidrawTreeInNumberOrder)
{
    TempProgramFolder sys;
    // hidraw10 is written before hidraw2 and still comes last, so the order follows the number and
    // not the text, which would put "hidraw10" first.
    sys.write(QStringLiteral("hidraw10/device/uevent"), "HID_ID=0003:00000665:00005161\n");
    sys.write(QStringLiteral("hidraw2/device/uevent"), "HID_ID=0003:0000046D:0000C52B\n");
    // A uevent without HID_ID (hidraw3) and a node with no uevent at all (hidraw4) are both
    // skipped.
    sys.write(QStringLiteral("hidraw3/device/uevent"), "HID_NAME=broken\n");
    QDir().mkpath(sys.filePath(QStringLiteral("hidraw4")));
    // The second argument is the folder that found paths are built in.
    HidrawDevice hid(sys.path(), QStringLiteral("/devtest"));
    const QList<HidDevice::Info> found = hid.enumerate();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, QStringLiteral("/devtest/hidraw2"));
    EXPECT_EQ(found[0].vendorId, 0x046D);
    EXPECT_EQ(found[1].path, QStringLiteral("/devtest/hidraw10"));
    EXPECT_EQ(found[1].productId, 0x5161);
}

TEST(HidrawDevice, AnEmptySystemHasNoDevicesAndOpeningFailsClearly)
{
    TempProgramFolder sys;
    // An empty root and one that does not exist both give no devices.
    for (const QString &root : {sys.path(), sys.filePath(QStringLiteral("missing"))}) {
        HidrawDevice hid(root);
        EXPECT_TRUE(hid.enumerate().isEmpty());
        EXPECT_FALSE(hid.open(0x0665, 0x5161));
        EXPECT_FALSE(hid.isOpen());
        // The ids are shown as four hex digits each.
        EXPECT_EQ(hid.errorString(), QStringLiteral("No HID device 0665:5161"));
    }
    HidrawDevice hid;
    EXPECT_FALSE(hid.openPath(QStringLiteral("/dev/hidraw-missing")));
    EXPECT_TRUE(hid.errorString().contains(QStringLiteral("/dev/hidraw-missing")));
    QByteArray report = statusRequest();
    EXPECT_FALSE(hid.setFeature(report));
    EXPECT_FALSE(hid.getFeature(report));
    EXPECT_EQ(report, statusRequest());
}

// Counts every entry of the real class folder, so it holds on a machine with no hidraw nodes as
// well.
TEST(HidrawDevice, TheSystemsOwnListMatchesItsHidrawNodes)
{
    HidrawDevice hid;
    const QStringList nodes = QDir(QStringLiteral("/sys/class/hidraw")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(hid.enumerate().size(), nodes.size());
}

TEST(HidrawDevice, ANodeThatIsNoHidDeviceRefusesReportsAndKeepsTheBuffer)
{
    TempProgramFolder dev;
    // A regular file opens like a node, but feature reports on it fail.
    const QString fake = dev.write(QStringLiteral("hidraw0"), "x");
    HidrawDevice hid;
    ASSERT_TRUE(hid.openPath(fake));
    // The handle is close-on-exec, so programs started later do not inherit it.
    EXPECT_TRUE(::fcntl(hid.handle(), F_GETFD) & FD_CLOEXEC);
    QByteArray report = statusRequest();
    EXPECT_FALSE(hid.setFeature(report));
    // The error names the report number taken from byte 0.
    EXPECT_TRUE(hid.errorString().startsWith(QStringLiteral("Cannot send feature report 5"))) << hid.errorString().toStdString();
    EXPECT_FALSE(hid.getFeature(report));
    EXPECT_EQ(report, statusRequest());
    hid.close();
    EXPECT_FALSE(hid.isOpen());
}

TEST(FakeHidDevice, RecordsReportsByteForByteAndAnswersFromItsScript)
{
    FakeHidDevice hid;
    // The fake offers exactly one device by default, the one opened below.
    ASSERT_EQ(hid.enumerate().size(), 1);
    EXPECT_FALSE(hid.setFeature(statusRequest())); // not open yet
    ASSERT_TRUE(hid.open(0x0665, 0x5161));

    QByteArray command = statusRequest();
    // Changing inner bytes and the last byte to 0xFF shows the write is recorded byte for byte.
    command.replace(1, 3, "Q1\r");
    command[46] = char(0xFF);
    ASSERT_TRUE(hid.setFeature(command));
    ASSERT_EQ(hid.writtenReports().size(), 1);
    EXPECT_EQ(hid.writtenReports()[0], command);

    // The queued reply is used once, before the fixed reply takes over.
    hid.queueFeatureReply(QByteArray("\x05(230.0 229.0\r", 15));
    hid.setFeatureReply(QByteArray("\x05(sticky", 8));
    QByteArray reply = statusRequest();
    ASSERT_TRUE(hid.getFeature(reply));
    // The reply is copied over the start of the caller's buffer, which keeps its 47 bytes.
    EXPECT_EQ(reply.size(), 47);
    EXPECT_EQ(reply.left(15), QByteArray("\x05(230.0 229.0\r", 15));
    EXPECT_EQ(reply.mid(15), QByteArray(32, '\0'));
    reply = statusRequest();
    ASSERT_TRUE(hid.getFeature(reply));
    EXPECT_TRUE(reply.startsWith("\x05(sticky"));
    reply = statusRequest();
    ASSERT_TRUE(hid.getFeature(reply));
    EXPECT_TRUE(reply.startsWith("\x05(sticky"));
    // Each read request is recorded as passed in: three so far.
    EXPECT_EQ(hid.featureRequests().size(), 3);
    EXPECT_EQ(hid.featureRequests()[0], statusRequest());

    QByteArray other(8, '\0');
    other[0] = 6;
    // Both scripted replies start with 5, so a request for report 6 fails and keeps its number.
    EXPECT_FALSE(hid.getFeature(other)); // nothing scripted for report 6
    EXPECT_EQ(other.at(0), 6);
}

TEST(FakeHidDevice, SimulatesFailuresAndUnplugging)
{
    FakeHidDevice hid;
    EXPECT_FALSE(hid.open(0x0001, 0x0002));
    EXPECT_FALSE(hid.errorString().isEmpty());

    hid.setFailOpen(true);
    EXPECT_FALSE(hid.open(0x0665, 0x5161));
    hid.setFailOpen(false);
    ASSERT_TRUE(hid.open(0x0665, 0x5161));
    // Only the open that succeeded is counted.
    EXPECT_EQ(hid.openCount(), 1);

    hid.setFeatureReply(QByteArray("\x05(x", 3));
    // A forced send failure records nothing.
    hid.setFailSetFeature(true);
    EXPECT_FALSE(hid.setFeature(statusRequest()));
    EXPECT_TRUE(hid.writtenReports().isEmpty());
    hid.setFailGetFeature(true);
    QByteArray report = statusRequest();
    EXPECT_FALSE(hid.getFeature(report));
    EXPECT_EQ(report, statusRequest()); // a failed read leaves [5, 0, 0, ...]
    hid.setFailSetFeature(false);
    hid.setFailGetFeature(false);

    // Unplugging closes the device and empties the list until setDevices gives one back.
    hid.unplug();
    EXPECT_FALSE(hid.isOpen());
    EXPECT_TRUE(hid.enumerate().isEmpty());
    EXPECT_FALSE(hid.setFeature(statusRequest()));
    EXPECT_FALSE(hid.open(0x0665, 0x5161));

    hid.setDevices({{QStringLiteral("/dev/hidraw3"), 0x0665, 0x5161}});
    EXPECT_TRUE(hid.open(0x0665, 0x5161));
    EXPECT_EQ(hid.openCount(), 2);
}
