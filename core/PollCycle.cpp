#include "core/PollCycle.h"

#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/UpsProtocol.h"
#include "platform/PortMap.h"
#include "platform/VbRuntime.h"

#include <QFileInfo>
#include <exception>

using namespace DataCenter;

namespace {

const QString StatusQuery = QStringLiteral("Q1");
const QString RatingQuery = QStringLiteral("F");
const QString InfoQuery = QStringLiteral("I");

void sendError(int number)
{
    ErrorLine::add(ErrorLine::SendStep, number, ErrorLine::ErrorTail);
}

void receiveError(int number)
{
    ErrorLine::add(ErrorLine::ReceiveStep, number);
}

// Opens the link port; on failure the error number says why.
bool openPort(korva::SerialLink &port, int &number)
{
    if (port.setPortOpen(true))
        return true;
    const QString device = korva::PortMap::device(port.commPort());
    number = device.isEmpty() || !QFileInfo::exists(device) ? ErrorLine::InvalidPort
                                                             : ErrorLine::PortUnavailable;
    return false;
}

} // namespace

PollCycle::PollCycle(QObject *parent)
    : QObject(parent)
{
    MSComm1.setSettings(LinkSettings);
}

void PollCycle::tick()
{
    TickPhase = !TickPhase;
    if (TickPhase)
        SendTimer_Timer();
    else
        ReceiveTimer_Timer();
}

void PollCycle::SendTimer_Timer()
{
    if (ConnectType == SerialLinkType)
        serialSend();
}

void PollCycle::serialSend()
{
    // A closed port is reopened whatever the link state, so that a port that
    // failed while linked comes back by itself.
    if (!MSComm1.portOpen()) {
        int number = 0;
        if (!openPort(MSComm1, number)) {
            sendError(number);
            return;
        }
    }
    if (LinkFlag == 0) {
        writeLine(StatusQuery);
        return;
    }
    if (PollPhase == 0) {
        if (writeLine(StatusQuery))
            PollPhase = 1;
        return;
    }
    serialCommandStep();
}

void PollCycle::serialCommandStep()
{
    if (!UserCommand.isEmpty()) {
        const QString command = korva::vb::Trim(UserCommand);
        if (!UpsProtocol::isCommand(command)) {
            // Only commands of the protocol reach the UPS; anything else
            // (a CR inside, an unknown text) is dropped.
            sendError(ErrorLine::InvalidCall);
            UserCommand.clear();
            PollPhase = 0;
            return;
        }
        if (!writeLine(command))
            return;
        UserCommand.clear();
    } else if (UPSReadings.RatingVolt == 0) {
        if (!writeLine(RatingQuery))
            return;
    } else if (identityMissing()) {
        if (!writeLine(InfoQuery))
            return;
    }
    PollPhase = 0;
}

bool PollCycle::identityMissing() const
{
    return UPSReadings.UPSCompany.isEmpty() && UPSReadings.UPSModel.isEmpty()
           && UPSReadings.UPSVersion.isEmpty();
}

bool PollCycle::writeLine(const QString &command)
{
    if (MSComm1.output(command + UpsProtocol::CR))
        return true;
    sendError(MSComm1.portOpen() ? ErrorLine::PortUnavailable : ErrorLine::PortNotOpen);
    return false;
}

void PollCycle::ReceiveTimer_Timer()
{
    try {
        if (MissCount > MissLimit && LinkFlag == 1) {
            LinkFlag = 0;
            SetLinkOK(False);
            EventConnectLost();
            MissCount = 0;
        }
        if (ConnectType == SerialLinkType)
            serialReceive();
    } catch (const std::exception &) {
        receiveError(ErrorLine::InternalError);
    }
}

void PollCycle::serialReceive()
{
    if (!MSComm1.portOpen()) {
        // A port that cannot be read counts as a silent UPS, so a link whose
        // port failed is declared lost like any other.
        receiveError(ErrorLine::PortNotOpen);
        countMiss();
        return;
    }
    RxBuffer += MSComm1.input();
    const qsizetype pos = RxBuffer.indexOf(UpsProtocol::CR) + 1;
    if (pos > 0) {
        MissCount = 0;
        if (LinkFlag == 0)
            linkUp();
        // The assembled line is trimmed, not each chunk, so a reply split at
        // one of its blanks keeps the blank.
        LastReply = korva::vb::Trim(RxBuffer.left(pos));
        RxBuffer.clear();
    } else {
        countMiss();
        LastReply.clear();
        if (RxBuffer.size() > RxBufferLimit)
            RxBuffer = RxBuffer.right(RxBufferLimit);
    }
    UpsProtocol::dispatchSerialReply(LastReply);
}

void PollCycle::linkUp()
{
    LinkFlag = 1;
    SetLinkOK(True);
    // The link-up event deals with its own failures; the step goes on.
    try {
        EventConnectOK();
    } catch (const std::exception &) {
    }
}

void PollCycle::countMiss()
{
    if (LinkFlag == 1 && MissCount < MissCap)
        ++MissCount;
}
