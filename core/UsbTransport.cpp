#include "core/UsbTransport.h"

#include "core/ErrorLine.h"
#include "core/UpsProtocol.h"
#include "platform/VbRuntime.h"

#include <QRegularExpression>
#include <array>

namespace {

// Byte 1 of a report: a query is answered with a reply report, a command is not.
constexpr char QueryKind = 0;
constexpr char CommandKind = 2;

struct FixedReport {
    const char *text;
    char kind;
};

// The texts whose report is fixed; "S", "SR" and the timed self-test
// "T<nn>" carry minutes and are built apart.
constexpr std::array<FixedReport, 8> FixedReports{{
    {"Q1", QueryKind},
    {"I", QueryKind},
    {"F", QueryKind},
    {"T", CommandKind},
    {"TL", CommandKind},
    {"Q", CommandKind},
    {"C", CommandKind},
    {"CT", CommandKind},
}};

QByteArray report(char kind, const QByteArray &characters)
{
    QByteArray bytes;
    bytes.append(UsbTransport::ReportId);
    bytes.append(kind);
    bytes.append(char(characters.size() + 1));
    bytes.append(characters);
    bytes.append('\r');
    return bytes;
}

// Minutes written with as many digits as the command has room for; a value
// that does not fit is refused, never cut to its first digits.
std::optional<QByteArray> minutes(qint32 value, int digits)
{
    const QString text = korva::vb::Format(value, QString(digits, QLatin1Char('0')));
    if (value < 0 || text.size() != digits)
        return std::nullopt;
    return text.toLatin1();
}

} // namespace

UsbTransport::UsbTransport(korva::HidDevice &device)
    : m_device(device)
{
}

void UsbTransport::SetDevice(quint16 VendorID, quint16 ProductID)
{
    WantedVendorID = VendorID;
    WantedProductID = ProductID;
}

bool UsbTransport::Connect()
{
    const bool found = m_device.open(WantedVendorID, WantedProductID);
    reportOpenFailures();
    return found;
}

void UsbTransport::reportOpenFailures()
{
    for (const QString &failure : m_device.openFailures()) {
        if (!m_reportedOpenFailures.contains(failure)) {
            m_reportedOpenFailures.insert(failure);
            ErrorLine::addText(QStringLiteral("USB port 800: ") + failure);
        }
    }
}

void UsbTransport::Action()
{
    SetDevice(FirstVendorID, WantedProduct);
    bool found = Connect();
    if (!found) {
        SetDevice(SecondVendorID, WantedProduct);
        found = Connect();
    }
    if (found) {
        HidOpen = 1;
        Text2 = 0;
        m_lastDevice = m_device.devicePath();
    } else if (countFailure()) {
        HidOpen = 0;
    }
}

bool UsbTransport::countFailure()
{
    if (++Text2 < FailureLimit)
        return false;
    Text2 = 0;
    return true;
}

std::optional<QByteArray> UsbTransport::reportFor(const QString &SelStr) const
{
    for (const FixedReport &fixed : FixedReports) {
        if (SelStr == QLatin1String(fixed.text))
            return report(fixed.kind, QByteArray(fixed.text));
    }
    // A timed self-test carries its minutes as two digits, as over a serial
    // port.
    static const QRegularExpression timedTest(QStringLiteral("\\AT(?!00)[0-9]{2}\\z"));
    if (timedTest.match(SelStr).hasMatch())
        return report(CommandKind, SelStr.toLatin1());
    if (SelStr == QLatin1String("S")) {
        const auto m = minutes(ShotDownTime, 2);
        if (!m)
            return std::nullopt;
        return report(CommandKind, "S" + *m);
    }
    if (SelStr == QLatin1String("SR")) {
        const auto s = minutes(SRMinS, 2);
        const auto r = minutes(SRMinR, 4);
        if (!s || !r)
            return std::nullopt;
        return report(CommandKind, "S" + *s + "R" + *r);
    }
    return std::nullopt;
}

bool UsbTransport::SendCommandB(const QByteArray &InByte)
{
    QByteArray buffer(ReportLength, '\0');
    buffer.replace(0, qMin<qsizetype>(InByte.size(), ReportLength), InByte.left(ReportLength));
    return m_device.setFeature(buffer);
}

bool UsbTransport::GetReceive(QByteArray &InFeatureReportBuffer, int NumPorts)
{
    InFeatureReportBuffer = QByteArray(ReportLength, '\0');
    InFeatureReportBuffer[0] = char(NumPorts);
    QByteArray reply = InFeatureReportBuffer;
    // A failed read leaves the buffer holding only its report id.
    if (m_device.getFeature(reply)) {
        reply.resize(ReportLength, '\0');
        InFeatureReportBuffer = reply;
    }
    return true;
}

QString UsbTransport::SentCommand(const QString &SelStr)
{
    if (HidOpen != 1)
        return NotLink;
    const std::optional<QByteArray> bytes = reportFor(SelStr);
    if (!bytes)
        return NoResponse;
    // A query whose write failed shows as a missing or wrong reply.
    const bool written = SendCommandB(*bytes);
    if (bytes->at(1) == CommandKind)
        return written ? QString() : WriteFailed;

    QByteArray buffer;
    GetReceive(buffer, ReportId);
    const QString reply = QString::fromLatin1(buffer);
    if (SelStr != QLatin1String("Q1"))
        return reply;

    const qsizetype zero = buffer.indexOf('\0');
    Text1 = QString::fromLatin1(zero < 0 ? buffer : buffer.left(zero));
    if (DataCenter::UpsProtocol::isWholeStatusReply(reply)) {
        Text2 = 0;
        return reply;
    }
    // A damaged status reply is a failed exchange like no reply at all; it
    // is handed on, so that the poll cycle can say it.
    if (!countFailure())
        return reply.startsWith(QLatin1Char('(')) ? reply : QString();
    close();
    return NotLink;
}

QString UsbTransport::deviceName() const
{
    return m_lastDevice;
}

void UsbTransport::close()
{
    m_device.close();
    HidOpen = 0;
}
