#pragma once
// Form11: the UPS shutdown countdown. Starting it sends "C" to the UPS,
// waits two clock seconds while the program runs on, then queues the
// shutdown command "S<mm>[R<rrrr>]" (handed to the command slot once it is
// free) and counts the minutes down; at the end it logs event 9 and closes.
// Every start restarts it with the new length.
//
// The countdown's state lives in the class, not in the window: the window
// can be unloaded (cancelled) while a start still waits, and a start must
// then find out that it is stale. Each start and each unload moves a
// generation count on; a start whose generation has moved on during its
// waits ends without queueing anything.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

#include <QString>

class Form11 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 11;
    // UPSShuntDown while a start is being prepared.
    static constexpr qint32 Preparing = 99999;

    Form11();

    // Length of the countdown in seconds.
    static inline qint32 UPSShuntDown = 0;
    // Monotonic tick count (ms) when the countdown started, and its length
    // in ms.
    static inline qint64 TimeStart = 0;
    static inline qint64 TimeEnd = 0;
    // The shutdown command waiting for the command slot.
    static inline QString PendingCommand;
    static inline bool CommandPending = false;
    // The link has reported PendingCommand sent to the UPS since it was
    // queued.
    static inline bool CommandSent = false;

    // Sends "C", waits, queues "S<InTime>" (with "R<Rtime>" unless Rtime is
    // -1), waits, and (re)starts the countdown of InTime minutes. Minutes
    // the command cannot carry are refused with an error line.
    static void SetUPSShuntDown(qint16 InTime, qint16 Rtime);
    // Waits until the HowLong-th change of the monotonic clock's second,
    // letting timers, sockets and windows run.
    static void Delay(int HowLong);
    // Cancel (the button; also events 8 and the battery-low reset): "C" to
    // the UPS (said when the UPS is not connected) and the window closed.
    // The computer countdown goes on.
    static void Command1_Click();

    // The UPS shutdown at the end of a countdown: event 9 when the shutdown
    // command reached the UPS's port or device; otherwise the user is told
    // that the UPS was not told to shut down.
    static void ReportUPSShutdown();

    // "S05", "S03R0001", "S05R9999".
    static QString ShutdownCommand(qint16 InTime, qint16 Rtime);
    // "mm:ss" of the whole seconds in ms (02:59, 00:03).
    static QString FormatRemain(qint64 ms);

    // The 100 ms tick: hands the pending command over, shows the time left,
    // ends the countdown.
    void Timer1_Timer();

    korva::Label *Label2;
    korva::CommandButton *Command1;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload(bool &cancel) override;

private:
    static inline quint64 s_generation = 0;
    // The countdown reached its end (its close is no cancel).
    bool m_ranOut = false;
};
