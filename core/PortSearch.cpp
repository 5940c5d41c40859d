#include "core/PortSearch.h"

#include "core/DataCenterLink.h"
#include "core/ErrorLine.h"
#include "core/PollCycle.h"
#include "core/UsbTransport.h"
#include "platform/Clock.h"
#include "platform/PortMap.h"
#include "platform/VbRuntime.h"
#include "platform/Wait.h"
#include "platform/forms/PictureBox.h"

#include <exception>

namespace {

// Pause between two passes of a search loop: timers and sockets run in it,
// and no pass spins the processor.
constexpr int SliceMs = 10;
const QString CR = QStringLiteral("\r");

// Runs one step of the panel; its failure adds an error line and the search
// goes on.
template<class Step>
void panelStep(Step &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        ErrorLine::addText(QStringLiteral("port search: the progress panel failed: %1 (error %2)")
                               .arg(QString::fromLocal8Bit(e.what()), QString::number(ErrorLine::InternalError)));
    }
}

} // namespace

PortSearch::PortSearch(PollCycle &cycle, UsbTransport &usb)
    : m_cycle(cycle)
    , m_usb(usb)
{
}

void PortSearch::SetPort(qint16 PortMun)
{
    if (PortMun == m_cycle.ConnectPort)
        return;
    if (m_usb.HidOpen == 1)
        m_usb.close();
    if (m_cycle.MSComm1.portOpen())
        m_cycle.MSComm1.setPortOpen(false);
    if (PortMun == UsbPort) {
        m_cycle.ConnectType = PollCycle::UsbLinkType;
        if (m_usb.HidOpen == 0)
            m_usb.Action();
        m_cycle.ConnectPort = UsbPort;
    } else if (PortMun != NoPort) {
        m_cycle.ConnectType = PollCycle::SerialLinkType;
        m_cycle.MSComm1.setCommPort(PortMun);
        m_cycle.ConnectPort = PortMun;
        // A failure is left to the poll cycle, which reopens the port.
        m_cycle.MSComm1.setPortOpen(true);
    }
}

qint16 PortSearch::findport()
{
    if (m_searching)
        return NoPort;
    m_searching = true;
    showPanel();
    qint16 result = NoPort;
    if (usbPhase())
        result = UsbPort;
    else if (!closingNow())
        result = serialPhase();
    hidePanel();
    m_searching = false;
    return result;
}

bool PortSearch::usbPhase()
{
    setCaption(QStringLiteral("USB"));
    const qint64 start = korva::Clock::tickCount();
    qint64 nextQuery = 0;
    QString reply;
    for (;;) {
        korva::doEvents();
        const qint64 elapsed = korva::Clock::tickCount() - start;
        // One query in each 500 ms slot, the device opened first when it is
        // not open (a first run finds a USB UPS this way).
        if (elapsed >= nextQuery && elapsed <= UsbPhaseMs) {
            if (m_usb.HidOpen == 0)
                m_usb.Action();
            reply = m_usb.SentCommand(QStringLiteral("Q1"));
            nextQuery = (elapsed / UsbQueryEveryMs + 1) * UsbQueryEveryMs;
        }
        draw(double(qMin<qint64>(elapsed, UsbPhaseMs)) / UsbPhaseMs * 50);
        if (reply.startsWith(QLatin1Char('(')) || elapsed > UsbPhaseMs || closingNow())
            break;
        korva::waitMs(SliceMs);
    }
    return reply.startsWith(QLatin1Char('(')) && reply.size() == UsbTransport::ReportLength;
}

qint16 PortSearch::serialPhase()
{
    for (int i = korva::PortMap::FirstPort; i <= korva::PortMap::LastPort; ++i) {
        setCaption(QStringLiteral("COM%1").arg(i));
        bool found = isLinkedSerialPort(i) || probeSerial(i);
        if (found) {
            draw(100);
            m_cycle.MSComm1.setCommPort(i);   // refused while the link holds the port open
            return qint16(i);
        }
        korva::doEvents();
        draw(double(i + 17) / 34 * 100);
        if (closingNow())
            break;
    }
    return NoPort;
}

bool PortSearch::isLinkedSerialPort(int port) const
{
    // The link holds its port open, so the probe cannot open it; a UPS that
    // answers the link there is where the search looks for it.
    return m_cycle.ConnectType == PollCycle::SerialLinkType && m_cycle.LinkFlag == 1
           && m_cycle.MSComm1.portOpen() && m_cycle.MSComm1.commPort() == port;
}

bool PortSearch::probeSerial(int port)
{
    MSComm2.setCommPort(port);
    if (!MSComm2.portOpen()) {
        // The probe speaks at the link's own rate: a UPS found here is then
        // polled at the same settings.
        MSComm2.setSettings(PollCycle::LinkSettings);
        QString why;
        if (MSComm2.setPortOpen(true, &why)) {
            MSComm2.output(QStringLiteral("Q1") + CR);
        } else {
            ErrorLine::addPortFailure(ErrorLine::serialPortName(port), QStringLiteral("the port search cannot open it"), why,
                                      ErrorLine::openFailureNumber(port));
        }
    }
    const QString reply = DataCenter::WaitReply(MSComm2, CR, SerialReplyWaitMs);
    if (MSComm2.portOpen())
        MSComm2.setPortOpen(false);
    return reply.startsWith(QLatin1Char('('));
}

void PortSearch::showPanel()
{
    if (panel.show)
        panelStep(panel.show);
}

void PortSearch::setCaption(const QString &text)
{
    if (panel.setCaption)
        panelStep([&] { panel.setCaption(text); });
}

void PortSearch::draw(double percent)
{
    if (panel.draw)
        panelStep([&] { panel.draw(korva::vb::CInt(percent)); });
}

void PortSearch::hidePanel()
{
    if (panel.hide)
        panelStep(panel.hide);
}

void PortSearch::linepsent(int Leftx, int Topy, int psent, korva::PictureBox &Topic,
                           korva::PictureBox &Srcpic)
{
    const QImage &source = Srcpic.Image();
    const int width = korva::vb::CInt(double(psent) / 100 * source.width());
    const int height = source.height();
    if (width <= 0 || height <= 0)
        return;
    const korva::ScaleMode unit = Topic.scaleMode();
    auto units = [unit](double pixels) { return korva::pixelsToUnits(pixels, unit); };
    Topic.PaintPicture(source, units(Leftx), units(Topy), units(width), units(height),
                       units(1), units(1), units(width), units(height));
}
