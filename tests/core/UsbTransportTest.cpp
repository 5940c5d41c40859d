// The USB transport: report bytes of every command text, the reply of all
// 47 bytes, the shared failure count and the vendor id fallback.

#include "UpsHidDevice.h"

#include "TempProgramFolder.h"

#include "core/UsbTransport.h"
#include "platform/ErrorList.h"
#include "platform/HidrawDevice.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {


// Builds an expected report from byte values, padded by UpsHidDevice::padded so it can be compared
// with the whole written report, whose size the test checks against UsbTransport::ReportLength.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return UpsHidDevice::padded(b);
}

class UsbTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The normal status reply is set before opening, so Q1 exchanges succeed unless a test
        // swaps the reply.
        ups.statusReply = NormalStatusReply;
        // Every test starts from an opened device; a failed open would make all later checks
        // meaningless.
        usb.Action();
        ASSERT_EQ(usb.HidOpen, 1);
    }

    // ups is declared before usb, so it is constructed first and destroyed last; usb is built on
    // it.
    UpsHidDevice ups;
    UsbTransport usb{ups};
};

TEST_F(UsbTransportTest, EachKnownTextHasItsReport)
{
    // With shutdown minutes 5 and restore minutes 5 and 10, S becomes S05 and SR becomes S05R0010:
    // two-digit and four-digit fields with leading zeros.
    usb.ShotDownTime = 5;
    usb.SRMinS = 5;
    usb.SRMinR = 10;
    const std::pair<const char *, QByteArray> cases[] = {
        {"Q1", bytes({5, 0, 3, 'Q', '1', 13})},
        {"I", bytes({5, 0, 2, 'I', 13})},
        {"F", bytes({5, 0, 2, 'F', 13})},
        {"T", bytes({5, 2, 2, 'T', 13})},
        {"TL", bytes({5, 2, 3, 'T', 'L', 13})},
        {"T01", bytes({5, 2, 4, 'T', '0', '1', 13})},
        {"T99", bytes({5, 2, 4, 'T', '9', '9', 13})},
        {"Q", bytes({5, 2, 2, 'Q', 13})},
        {"S", bytes({5, 2, 4, 'S', '0', '5', 13})},
        {"SR", bytes({5, 2, 9, 'S', '0', '5', 'R', '0', '0', '1', '0', 13})},
        {"C", bytes({5, 2, 2, 'C', 13})},
        {"CT", bytes({5, 2, 3, 'C', 'T', 13})},
    };
    for (const auto &[text, report] : cases) {
        // Cleared each round so each text is shown to cause exactly one write.
        ups.written.clear();
        usb.SentCommand(QString::fromLatin1(text));
        ASSERT_EQ(ups.written.size(), 1) << text;
        EXPECT_EQ(ups.written.first(), report) << text;
        EXPECT_EQ(ups.written.first().size(), UsbTransport::ReportLength) << text;
    }
}

TEST_F(UsbTransportTest, UnknownTextsAndMinutesThatDoNotFitAreRefused)
{
    // Only the two-digit forms T01 to T99 pass among the T texts here, case and trailing spaces
    // matter, and S05 is refused because S takes its minutes from ShotDownTime.
    const char *unknown[] = {"T5", "T1", "T00", "T100", "q1", "Q1 ", "S05", "X", ""};
    for (const char *text : unknown)
        EXPECT_EQ(usb.SentCommand(QString::fromLatin1(text)), UsbTransport::NoResponse) << text;

    struct Minutes { qint32 shutdown, restoreS, restoreR; const char *text; };
    // 100 and 120 need three digits for the shutdown minutes, 10000 needs five for the restore
    // minutes, and negative values are refused as well.
    const Minutes refused[] = {{100, 0, 0, "S"}, {120, 0, 0, "S"}, {-1, 0, 0, "S"},
                               {0, 100, 1, "SR"}, {0, 5, 10000, "SR"}, {0, 5, -1, "SR"}};
    for (const Minutes &m : refused) {
        usb.ShotDownTime = m.shutdown;
        usb.SRMinS = m.restoreS;
        usb.SRMinR = m.restoreR;
        EXPECT_EQ(usb.SentCommand(QString::fromLatin1(m.text)), UsbTransport::NoResponse)
            << m.text << " " << m.shutdown << " " << m.restoreS << " " << m.restoreR;
    }
    // None of the refused texts or minute counts reached the device.
    EXPECT_TRUE(ups.written.isEmpty());

    // 99 is the largest shutdown count that fits two digits; mid(3, 4) skips the id, the 2 and the
    // length byte to read S99 and its carriage return.
    usb.ShotDownTime = 99;
    EXPECT_EQ(usb.SentCommand(QStringLiteral("S")), QString());
    EXPECT_EQ(ups.written.last().mid(3, 4), QByteArray("S99\r"));
}

TEST_F(UsbTransportTest, RepliesAreAll47BytesZerosIncluded)
{
    QByteArray withZero = NormalStatusReply;
    withZero[30] = '\0';   // inside the battery voltage field
    ups.statusReply = withZero;
    ups.ratingReply = "#220.0 003 12.00 50.0\r";
    // A status reply with a zero byte inside is damaged: handed on whole,
    // and a failed exchange.
    const QString status = usb.SentCommand(QStringLiteral("Q1"));
    EXPECT_EQ(status.size(), 47);
    EXPECT_EQ(status, QString::fromLatin1(withZero));
    // Text1 keeps only the 30 bytes before the zero, and Text2 counts the exchange as a failure.
    EXPECT_EQ(usb.Text1, QString::fromLatin1(withZero.left(30)));
    EXPECT_EQ(usb.Text2, 1);
    // The rating reply is shorter than 47 bytes yet still comes back as 47 characters, the rest
    // zeros.
    const QString rating = usb.SentCommand(QStringLiteral("F"));
    EXPECT_EQ(rating.size(), 47);
    EXPECT_TRUE(rating.startsWith(QLatin1String("#220.0 003 12.00 50.0\r")));
    EXPECT_EQ(rating.at(46), QChar(0));
    // Commands read nothing back.
    const int reads = ups.readCount;
    EXPECT_EQ(usb.SentCommand(QStringLiteral("T")), QString());
    EXPECT_EQ(ups.readCount, reads);
}

TEST_F(UsbTransportTest, ThirdFailedStatusExchangeGivesTheDeviceUp)
{
    ups.silent = true;
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), QString());
    // A silent device returns empty text and raises the failure count by one per exchange.
    EXPECT_EQ(usb.Text2, 1);
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), QString());
    EXPECT_EQ(usb.Text2, 2);
    EXPECT_EQ(usb.Text1, QString(QChar(5)));   // only the report id came back
    // The third failure returns NotLink, resets the count to 0 and closes the device.
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), UsbTransport::NotLink);
    EXPECT_EQ(usb.Text2, 0);
    EXPECT_EQ(usb.HidOpen, 0);
    EXPECT_FALSE(ups.isOpen());
    // Once the device is given up, later commands return NotLink without writing anything.
    const qsizetype written = ups.written.size();
    EXPECT_EQ(usb.SentCommand(QStringLiteral("T")), UsbTransport::NotLink);
    EXPECT_EQ(ups.written.size(), written);
}

// Only a whole status reply is a good exchange: damaged ones count as
// failed ones, and the third gives the device up.
TEST_F(UsbTransportTest, DamagedStatusRepliesAreFailedExchanges)
{
    // An x inside a numeric field, then a full-length reply of x's: both are handed on unchanged
    // but counted as failures.
    ups.statusReply = "(230.0 000.0 2x0.0 025 50.0 2.27 25.0 00001001\r";
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), QString::fromLatin1(ups.statusReply));
    ups.statusReply = "(" + QByteArray(45, 'x') + "\r";
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), QString::fromLatin1(ups.statusReply));
    EXPECT_EQ(usb.Text2, 2);
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), UsbTransport::NotLink);
    EXPECT_EQ(usb.HidOpen, 0);
}

TEST_F(UsbTransportTest, AGoodStatusReplyResetsTheCount)
{
    ups.silent = true;
    usb.SentCommand(QStringLiteral("Q1"));
    usb.SentCommand(QStringLiteral("Q1"));
    ups.silent = false;
    // After two failures a whole reply brings the count back to 0 and keeps the device open.
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), QString::fromLatin1(NormalStatusReply));
    EXPECT_EQ(usb.Text2, 0);
    EXPECT_EQ(usb.HidOpen, 1);
}

TEST(UsbTransportAction, SecondVendorIdOnlyWhenTheFirstIsAbsentAndFailedOpensCount)
{
    UpsHidDevice ups;
    UsbTransport usb(ups);
    using Ids = QPair<quint16, quint16>;

    // With both vendor ids present, only 0xFFFF is tried.
    ups.devices = {{QStringLiteral("/dev/hidraw0"), 0x0001, 0x0000}, {QStringLiteral("/dev/hidraw1"), 0xFFFF, 0x0000}};
    usb.Action();
    EXPECT_EQ(ups.openAttempts, QList<Ids>({{0xFFFF, 0x0000}}));
    EXPECT_EQ(usb.HidOpen, 1);

    ups.openAttempts.clear();
    // When 0xFFFF is absent, 0x0001 is tried after it.
    ups.devices = {{QStringLiteral("/dev/hidraw0"), 0x0001, 0x0000}};
    usb.Action();
    EXPECT_EQ(ups.openAttempts, QList<Ids>({{0xFFFF, 0x0000}, {0x0001, 0x0000}}));
    EXPECT_EQ(usb.HidOpen, 1);

    ups.devices.clear();
    usb.close();
    // Failed opens share Text2 with failed exchanges: 1, 2, then the third resets it to 0 and
    // counting starts again at 1.
    const int counts[] = {1, 2, 0, 1};
    for (int expected : counts) {
        usb.Action();
        EXPECT_EQ(usb.Text2, expected);
        EXPECT_EQ(usb.HidOpen, 0);
    }
    EXPECT_EQ(usb.SentCommand(QStringLiteral("Q1")), UsbTransport::NotLink);
}

// Two hidraw nodes with the UPS's ids, the first of which cannot be opened
// (another device with the same ids, or one without access rights): the
// second is used, and the first is named once in the error list.
TEST(UsbTransportAction, AMatchingNodeThatCannotBeOpenedDoesNotHideTheNext)
{
    TempProgramFolder sys;
    // Both uevent files carry the same HID_ID, so both nodes match the UPS's ids.
    for (const char *node : {"hidraw0", "hidraw1"})
        sys.write(QStringLiteral("class/%1/device/uevent").arg(QLatin1String(node)), "HID_ID=0003:0000FFFF:00000000\n");
    // A directory named hidraw0 matches but cannot be opened, failing with EISDIR.
    QDir().mkpath(sys.filePath(QStringLiteral("dev/hidraw0")));   // refuses to open for writing
    sys.write(QStringLiteral("dev/hidraw1"), "");
    korva::HidrawDevice hid(sys.filePath(QStringLiteral("class")), sys.filePath(QStringLiteral("dev")));
    UsbTransport usb(hid);
    korva::ErrorList::instance().clear();

    for (int attempt = 0; attempt < 3; ++attempt) {
        usb.close();
        usb.Action();
        ASSERT_EQ(usb.HidOpen, 1) << attempt;
        // The descriptor's /proc link shows hidraw1 was the node opened on every attempt.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(hid.handle())).symLinkTarget(),
                  sys.filePath(QStringLiteral("dev/hidraw1")));
    }
    const QStringList lines = korva::ErrorList::instance().lines();
    // Three attempts give one line, so the unopenable node is reported only once.
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The port as the user chose it, the node, what failed and why.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("USB port 800: cannot open %1: %2")
                                           .arg(sys.filePath(QStringLiteral("dev/hidraw0")),
                                                QString::fromLocal8Bit(std::strerror(EISDIR)))))
        << lines.first().toStdString();
    EXPECT_EQ(usb.deviceName(), sys.filePath(QStringLiteral("dev/hidraw1")));
}

} // namespace
