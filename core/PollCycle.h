#pragma once
// The link to the UPS: one exchange a second, driven by the controller's
// 500 ms timer COMtime. Its ticks alternate a send step and a receive step;
// the status query "Q1" goes out every other second, and in the seconds
// between a command step sends the pending UserCommand, or "F" while the
// rated values are missing, or "I" while the identity is missing. The cycle
// decides when the link is established or lost and raises events 3 and 4:
// only a whole status reply links or keeps the link. The command slot carries
// only shutdowns and cancels across a time without link (the UPS's first
// status reply after it returns decides whether they are sent); any other
// command still waiting when the link is lost, or put there while it was
// down, is dropped and said.

#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "platform/SerialLink.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

class UsbTransport;

class PollCycle : public QObject
{
    Q_OBJECT
public:
    // ConnectType values.
    static constexpr quint8 SerialLinkType = 1;
    static constexpr quint8 UsbLinkType = 2;
    // The link port's settings, never changed at run time.
    static inline const QString LinkSettings = QStringLiteral("2400,n,8,1");
    // Size of the serial receive buffer; older characters of a line that
    // never ends are dropped.
    static constexpr int RxBufferLimit = 1024;
    // Receive steps in a row without an accepted status reply beyond which
    // the link counts as lost: tested at the start of a USB step (one that
    // found the device gone sets UsbLostCount), and after the input of a
    // serial step, so that a reply arriving in the fourth step keeps the
    // link. A silent serial UPS is lost at the fourth step, 4 s and two
    // unanswered status queries after its last status reply; one damaged
    // reply costs only its reading.
    static constexpr int MissLimit = 2;
    static constexpr int SerialMissLimit = MissLimit + 1;
    static constexpr int MissCap = 999;
    // MissCount that makes the next receive step declare a USB link lost.
    static constexpr int UsbLostCount = 100;

    explicit PollCycle(QObject *parent = nullptr);
    ~PollCycle() override;

    // One COMtime tick: the send step and the receive step alternately,
    // send first.
    void tick();
    void SendTimer_Timer();
    void ReceiveTimer_Timer();
    // The next tick is a send step that would write nothing and change
    // nothing but the cycle's phases: linked, the port open, no command
    // waiting, the ratings and the identity known (or, over USB, any send
    // step while linked). passOverSendStep() is that step's whole effect,
    // so a timer need not wake for it.
    bool nextTickIdle() const;
    void passOverSendStep();

    // The USB transport used while ConnectType is 2 (not owned; none means
    // the USB steps do nothing).
    void setUsbTransport(UsbTransport *usb) { m_usb = usb; }
    UsbTransport *usbTransport() const { return m_usb; }

    // Controller members of the link.
    quint8 ConnectType = 0;     // 1 serial, 2 USB, anything else: the cycle idles
    qint16 ConnectPort = 0;     // 1-16 serial, 800 USB, 0 none
    CommandSlot UserCommand;    // the pending UPS command; empty = none
    // What the link learns of the UPS's shutdown clock; the program's clock
    // (DataCenter::UpsShutdownClock) while this cycle lives.
    UpsClock ShutdownClock;
    korva::SerialLink MSComm1;  // the link port

    // The cycle's own state.
    bool TickPhase = false;
    quint8 PollPhase = 0;       // 0: next exchange is the status query; 1: the command step
    qint16 LinkFlag = 0;        // 1 = linked; LinkOK follows it
    // Receive steps in a row without an accepted status reply while linked;
    // rating and information replies, echoes and noise do not count as the
    // UPS answering.
    qint32 MissCount = 0;
    QString RxBuffer;           // characters after the last complete line
    QString LastReply;          // the last complete line taken

private:
    void serialSend();
    void serialCommandStep();
    bool writeLine(const QString &command);
    void serialReceive();
    void usbSend();
    void usbReceive();
    void usbCommandStep();
    // A rating or information reply over USB: the reply LastReply's report
    // carries, to `parse` when it begins with "#".
    void takeUsbReply(bool (*parse)(const QString &));
    // A reply that arrived damaged is dropped with an error line: it is no
    // answer, so it neither brings nor keeps the link, nor tells the command
    // slot or the shutdown clock anything.
    void tellDamaged() const;
    // Sends a user command over USB; the transport's result.
    QString sendUsbCommand(const QString &command);
    // An error line for a command that did not reach the device.
    void reportUsbCommand(const QString &command, const QString &result);
    // The UPS's word on its shutdown, from the status reply just read.
    static CommandSlot::UpsWord statusWord();
    // Before a command step: settles the shutdowns and cancels that waited
    // for the link and that the UPS's word says are not to be sent.
    void screenCommands();
    // True when command is one of the protocol's; otherwise the pending
    // command is dropped with an error line.
    bool acceptCommand(const QString &command);
    void linkUp();
    // Says that the commands dropped from the slot were not sent.
    void tellDropped(const QStringList &dropped);
    // Event 4 when linked and more than `limit` receive steps went by
    // without an accepted reply.
    void loseLinkBeyond(int limit);
    void countMiss();
    bool identityMissing() const;
    // The link's port as the user chose it, with its device.
    QString portName() const;
    // The error line of a step whose port failed: the port, what failed and
    // the reason in words, with the error number.
    void portError(const QString &failed, const QString &reason, int number) const;
    // The link port could not be opened: its error line, and the first time
    // in a row (until it opens) a notice on the message line too.
    void openFailed(const QString &why);
    // The link port opened: the streak of its failures, if any, ends.
    void portOpened();

    UsbTransport *m_usb = nullptr;
    // The error line of the port's last failure to open, and the port as it
    // named; empty once it opened.
    QString m_openFailure;
    QString m_openFailurePort;
};
