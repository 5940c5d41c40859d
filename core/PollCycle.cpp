#include "core/PollCycle.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/UpsProtocol.h"
#include "core/UsbTransport.h"
#include "core/UserCommandSlot.h"
#include "core/UserNotice.h"
#include "platform/VbRuntime.h"

#include <exception>

using namespace DataCenter;

namespace {

const QString StatusQuery = QStringLiteral("Q1");
const QString RatingQuery = QStringLiteral("F");
const QString InfoQuery = QStringLiteral("I");

QString cannotSend(const QString &command)
{
    return QStringLiteral("cannot send ") + command;
}

} // namespace

PollCycle::PollCycle(QObject *parent)
    : QObject(parent)
{
    MSComm1.setSettings(LinkSettings);
    SetUpsShutdownClock(&ShutdownClock);
}

PollCycle::~PollCycle()
{
    if (&UpsShutdownClock() == &ShutdownClock)
        SetUpsShutdownClock(nullptr);
}

void PollCycle::tick()
{
    TickPhase = !TickPhase;
    if (TickPhase)
        SendTimer_Timer();
    else
        ReceiveTimer_Timer();
}

bool PollCycle::nextTickIdle() const
{
    if (TickPhase || LinkFlag != 1)
        return false;
    if (ConnectType == UsbLinkType)
        return m_usb != nullptr;
    return ConnectType == SerialLinkType && MSComm1.portOpen() && PollPhase == 1 && UserCommand.isEmpty()
           && UPSReadings.RatingVolt != 0 && !identityMissing();
}

void PollCycle::passOverSendStep()
{
    TickPhase = true;
    if (ConnectType == SerialLinkType)
        PollPhase = 0;
}

void PollCycle::SendTimer_Timer()
{
    if (ConnectType == SerialLinkType)
        serialSend();
    else if (ConnectType == UsbLinkType && m_usb)
        usbSend();
}

void PollCycle::serialSend()
{
    // A closed port is reopened whatever the link state, so that a port that
    // failed while linked comes back by itself.
    QString why;
    if (!MSComm1.portOpen()) {
        if (!MSComm1.setPortOpen(true, &why)) {
            openFailed(why);
            return;
        }
        portOpened();
    }
    if (LinkFlag == 0) {
        // The reply that brings the link back also tells what became of the
        // shutdowns and cancels written before it was lost.
        if (writeLine(StatusQuery))
            UserCommand.statusQueried();
        return;
    }
    if (PollPhase == 0) {
        if (writeLine(StatusQuery)) {
            PollPhase = 1;
            UserCommand.statusQueried();
        }
        return;
    }
    serialCommandStep();
}

void PollCycle::serialCommandStep()
{
    screenCommands();
    if (UserCommand.readyToWrite()) {
        const QString command = korva::vb::Trim(UserCommand);
        if (!acceptCommand(command)) {
            PollPhase = 0;
            return;
        }
        if (!writeLine(command))
            return;
        // A shutdown or a cancel has arrived only when the UPS answers after
        // it: a port can be written while nobody listens on the line.
        if (const std::optional<CommandSlot::Settled> arrived = UserCommand.written())
            UserCommandSettled(*arrived);
    } else if (UPSReadings.RatingVolt == 0) {
        if (!writeLine(RatingQuery))
            return;
    } else if (identityMissing()) {
        if (!writeLine(InfoQuery))
            return;
    }
    PollPhase = 0;
}

bool PollCycle::acceptCommand(const QString &command)
{
    if (UpsProtocol::isCommand(command))
        return true;
    // Only commands of the protocol reach the UPS; anything else (a CR
    // inside, an unknown text, minutes the command cannot carry) is dropped.
    UserCommand.clear();
    portError(cannotSend(command), QStringLiteral("not a command of the protocol"), ErrorLine::InvalidCall);
    return false;
}

bool PollCycle::identityMissing() const
{
    return UPSReadings.UPSCompany.isEmpty() && UPSReadings.UPSModel.isEmpty()
           && UPSReadings.UPSVersion.isEmpty();
}

bool PollCycle::writeLine(const QString &command)
{
    QString why;
    if (MSComm1.output(command + UpsProtocol::CR, &why))
        return true;
    portError(cannotSend(command), why, MSComm1.portOpen() ? ErrorLine::PortUnavailable : ErrorLine::PortNotOpen);
    return false;
}

void PollCycle::ReceiveTimer_Timer()
{
    try {
        if (ConnectType == SerialLinkType) {
            serialReceive();
            loseLinkBeyond(SerialMissLimit);
            return;
        }
        loseLinkBeyond(MissLimit);
        if (ConnectType == UsbLinkType && m_usb)
            usbReceive();
    } catch (const std::exception &e) {
        portError(QStringLiteral("the receive step failed"), QString::fromLocal8Bit(e.what()), ErrorLine::InternalError);
    }
}

void PollCycle::loseLinkBeyond(int limit)
{
    if (MissCount <= limit || LinkFlag != 1)
        return;
    LinkFlag = 0;
    SetLinkOK(False);
    EventConnectLost();
    MissCount = 0;
    ShutdownClock.linkLost();
    const CommandSlot::LinkLoss loss = UserCommand.loseLink();
    tellDropped(loss.dropped);
    TellKeptForLink(loss.kept);
}

void PollCycle::tellDropped(const QStringList &dropped)
{
    if (!dropped.isEmpty())
        TellNotConnected(dropped.join(QStringLiteral(", ")));
}

void PollCycle::serialReceive()
{
    if (!MSComm1.portOpen()) {
        // A port that cannot be read counts as a silent UPS, so a link whose
        // port failed is declared lost like any other. Nothing is said here:
        // the send step says why the port is not open.
        countMiss();
        return;
    }
    RxBuffer += MSComm1.input();
    // Every complete line is taken, in order: an echo of the query or a
    // stray line in front of a reply must not hide the reply. Only a status
    // reply counts as the UPS answering: the information query goes out at
    // every command step while the identity is empty, and its replies must
    // not keep a link whose status (a power failure among it) goes unread.
    bool answered = false;
    LastReply.clear();
    for (qsizetype end = RxBuffer.indexOf(UpsProtocol::CR); end >= 0; end = RxBuffer.indexOf(UpsProtocol::CR)) {
        // The assembled line is trimmed, not each chunk, so a reply split at
        // one of its blanks keeps the blank.
        LastReply = korva::vb::Trim(RxBuffer.left(end + 1));
        // A line feed after the CR belongs to that line's end.
        const bool lineFeed = end + 1 < RxBuffer.size() && RxBuffer.at(end + 1) == QLatin1Char('\n');
        RxBuffer.remove(0, end + (lineFeed ? 2 : 1));
        LastReply = UpsProtocol::statusReplyBehindFragment(LastReply);
        const UpsProtocol::ReplyKind kind = UpsProtocol::classifySerialReply(LastReply);
        if (kind == UpsProtocol::ReplyKind::Damaged) {
            tellDamaged();
            continue;
        }
        if (kind == UpsProtocol::ReplyKind::Status) {
            answered = true;
            MissCount = 0;
            if (LinkFlag == 0)
                linkUp();
        }
        // Rating and information replies are read only while linked.
        if (LinkFlag == 1)
            UpsProtocol::dispatchSerialReply(LastReply);
    }
    if (answered) {
        const CommandSlot::UpsWord word = statusWord();
        UserCommand.heard(word);
        for (const CommandSlot::Settled &settled : UserCommand.answered())
            UserCommandSettled(settled);
        ShutdownClock.heard(word);
    } else {
        countMiss();
    }
    if (RxBuffer.size() > RxBufferLimit)
        RxBuffer = RxBuffer.right(RxBufferLimit);
}

void PollCycle::linkUp()
{
    LinkFlag = 1;
    SetLinkOK(True);
    // What the slot holds now, but for a shutdown or a cancel, was put there
    // while there was no link: it is not sent late.
    tellDropped(UserCommand.dropUnkept());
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

void PollCycle::usbSend()
{
    if (LinkFlag != 0)
        return;
    if (m_usb->HidOpen == 0)
        m_usb->Action();
    LastReply = m_usb->SentCommand(StatusQuery);
    // This reply is not parsed: the next status query fills the readings.
    if (UpsProtocol::isWholeStatusReply(LastReply))
        linkUp();
    else if (LastReply.startsWith(QLatin1Char('(')))
        tellDamaged();
}

void PollCycle::usbReceive()
{
    if (PollPhase == 0) {
        LastReply = m_usb->SentCommand(StatusQuery);
        if (UpsProtocol::isWholeStatusReply(LastReply)) {
            MissCount = 0;
            if (LinkFlag == 0)
                linkUp();
            SetStatusData(LastReply);
            const CommandSlot::UpsWord word = statusWord();
            UserCommand.heard(word);
            ShutdownClock.heard(word);
        } else if (LastReply.startsWith(QLatin1Char('('))) {
            // The transport counts it as a failed exchange.
            tellDamaged();
        } else if (LastReply == UsbTransport::NotLink && LinkFlag == 1) {
            // The device is closed or was just given up: the next receive
            // step declares the link lost.
            MissCount = UsbLostCount;
        }
        PollPhase = 1;
        return;
    }
    usbCommandStep();
    PollPhase = 0;
}

void PollCycle::usbCommandStep()
{
    // Only a shutdown or a cancel can wait in the slot while there is no
    // link; it waits for the link.
    if (LinkFlag == 1)
        screenCommands();
    if (UserCommand.readyToWrite() && LinkFlag == 1) {
        const QString command = korva::vb::Trim(UserCommand);
        if (!acceptCommand(command))
            return;
        // A command that did not reach the device is never dropped silently;
        // a shutdown or a cancel stays for the next command step (or the
        // link's return), anything else is dropped.
        const QString result = sendUsbCommand(command);
        const bool unsent = result == UsbTransport::NotLink || result == UsbTransport::WriteFailed;
        const bool kept = CommandSlot::isKept(command);
        if (!unsent && result != UsbTransport::NoResponse) {
            UserCommandSettled(UserCommand.delivered());
        } else if (!unsent && kept) {
            // The device did not take it: the UPS does not have it.
            UserCommandSettled(UserCommand.refused());
        } else if (!unsent || !kept) {
            UserCommand.clear();
        }
        reportUsbCommand(command, result);
    } else if (UPSReadings.RatingVolt == 0) {
        LastReply = m_usb->SentCommand(RatingQuery);
        takeUsbReply(SetRatingData);
    } else if (UPSReadings.UPSCompany.isEmpty()) {
        LastReply = m_usb->SentCommand(InfoQuery);
        takeUsbReply(SetInfoData);
    }
}

void PollCycle::takeUsbReply(bool (*parse)(const QString &))
{
    const QString reply = UpsProtocol::replyInReport(LastReply);
    if (reply.startsWith(QLatin1Char('#')) && !parse(reply))
        tellDamaged();
}

void PollCycle::tellDamaged() const
{
    ErrorLine::addText(portName() + QStringLiteral(": a damaged reply was dropped"));
}

QString PollCycle::sendUsbCommand(const QString &command)
{
    if (!command.startsWith(QLatin1Char('S')))
        return m_usb->SentCommand(command);
    // "S nn" or "S nn R nnnn": the minutes are read by the position of "R",
    // never by fixed character counts.
    const qsizetype r = command.indexOf(QLatin1Char('R'));
    if (r < 0) {
        m_usb->ShotDownTime = korva::vb::CLng(korva::vb::Val(command.mid(1)));
        return m_usb->SentCommand(QStringLiteral("S"));
    }
    m_usb->SRMinS = korva::vb::CLng(korva::vb::Val(command.mid(1, r - 1)));
    m_usb->SRMinR = korva::vb::CLng(korva::vb::Val(command.mid(r + 1)));
    return m_usb->SentCommand(QStringLiteral("SR"));
}

void PollCycle::reportUsbCommand(const QString &command, const QString &result)
{
    if (result == UsbTransport::NoResponse)
        portError(cannotSend(command), QStringLiteral("the device's reports cannot carry this command"), ErrorLine::InvalidCall);
    else if (result == UsbTransport::NotLink)
        portError(cannotSend(command), QStringLiteral("the device is not open"), ErrorLine::PortNotOpen);
    else if (result == UsbTransport::WriteFailed)
        portError(cannotSend(command), m_usb->errorString(), ErrorLine::PortUnavailable);
}

CommandSlot::UpsWord PollCycle::statusWord()
{
    return {UPSReadings.StatusShutdownActive != 0, UPSReadings.OutputVolt > 0};
}

void PollCycle::screenCommands()
{
    for (const CommandSlot::Settled &settled : UserCommand.screen())
        UserCommandSettled(settled);
}

QString PollCycle::portName() const
{
    if (ConnectType == UsbLinkType)
        return ErrorLine::usbPortName(m_usb ? m_usb->deviceName() : QString());
    return ErrorLine::serialPortName(MSComm1.commPort());
}

void PollCycle::portError(const QString &failed, const QString &reason, int number) const
{
    ErrorLine::addPortFailure(portName(), failed, reason, number);
}

void PollCycle::openFailed(const QString &why)
{
    const QString line = ErrorLine::portFailureText(portName(), QStringLiteral("cannot open"), why,
                                                    ErrorLine::openFailureNumber(MSComm1.commPort()));
    if (line == m_openFailure) {
        ErrorLine::addText(line);
        return;
    }
    // A new failure of the port: the user learns of it on the message line
    // too (a device that is missing, or that this user may not open).
    m_openFailure = line;
    m_openFailurePort = portName();
    UserNotice::tellOngoing(line, NoticeText(PortNotOpenedRow, line, portName() + QStringLiteral(": ") + why));
}

void PollCycle::portOpened()
{
    if (m_openFailure.isEmpty())
        return;
    m_openFailure.clear();
    // The port's lines stop now: their streaks end with how often they came.
    ErrorLine::endPortFailures(m_openFailurePort);
}
