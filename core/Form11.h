#pragma once
// Form11: the UPS shutdown countdown. Starting it sends "C" to the UPS,
// waits two clock seconds while the program runs on, then gives the
// shutdown command "S<mm>[R<rrrr>]" to the command slot and counts the
// minutes down; at the end it logs event 9 and closes. Every start
// restarts it with the new length.
//
// The countdown owns its shutdown command until the command has reached
// the UPS: a link lost meanwhile keeps it in the slot, and it goes out when
// the link returns within the countdown (said with the time the UPS will
// switch off, which the UPS counts from the command's arrival). A cancel
// withdraws it. A cancel that cannot reach the UPS while the UPS may hold
// the command keeps the window counting, titled so, until the cancel has
// reached the UPS or the UPS's time is up.
//
// The countdown's state lives in the class, not in the window: the window
// can be unloaded (cancelled) while a start still waits, and a start must
// then find out that it is stale. Each start and each unload moves a
// generation count on; a start whose generation has moved on during its
// waits ends without giving anything more.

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
    // The countdown's shutdown command.
    static inline QString PendingCommand;
    // PendingCommand is in the command slot and has not reached the UPS.
    static inline bool CommandPending = false;
    // PendingCommand has reached the UPS.
    static inline bool CommandSent = false;
    // The countdown was cancelled while the UPS could not be told and may
    // hold PendingCommand: the window counts on until the cancel arrives.
    static inline bool CancelWaiting = false;

    // Sends "C", waits, gives "S<InTime>" (with "R<Rtime>" unless Rtime is
    // -1), waits, and (re)starts the countdown of InTime minutes. Minutes
    // the command cannot carry are refused with an error line (false).
    static bool SetUPSShuntDown(qint16 InTime, qint16 Rtime);
    // Waits until the HowLong-th change of the monotonic clock's second,
    // letting timers, sockets and windows run.
    static void Delay(int HowLong);
    // Cancel (the button; also events 8 and the battery-low reset): "C" to
    // the UPS (kept for the link when the UPS is not connected) and the
    // window closed. The computer countdown goes on.
    static void Command1_Click();
    // After a cancel's "C" was sent or kept: closes the window, or, when the
    // "C" waits for the link while the UPS may hold the shutdown command,
    // keeps it counting with its title saying so.
    static void CloseAfterCancel(bool cancelWaitsForLink);

    // The UPS shutdown at the end of a countdown: event 9 when the shutdown
    // command reached the UPS; otherwise the user is told that the UPS was
    // not told to shut down.
    static void ReportUPSShutdown();

    // "S05", "S03R0001", "S05R9999".
    static QString ShutdownCommand(qint16 InTime, qint16 Rtime);
    // "mm:ss" of the whole seconds in ms (02:59, 00:03).
    static QString FormatRemain(qint64 ms);
    // The language row of the window's title: the countdown's, or that of
    // a cancel waiting for the link.
    static int TitleRow();

    // The 100 ms tick: shows the time left, ends the countdown.
    void Timer1_Timer();

    korva::Label *Label2;
    korva::CommandButton *Command1;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload(bool &cancel) override;

private:
    // The shutdown command reached the UPS.
    static void shutdownArrived(bool late);
    // The cancel kept for the link reached the UPS.
    static void cancelArrived();
    // Takes the shutdown command back from the slot, unless it has arrived.
    static void withdrawShutdown();
    void refreshTexts();

    static inline quint64 s_generation = 0;
    // The countdown reached its end, or was cancelled and counted as such
    // already: its close counts no cancel.
    static inline bool s_closeCounted = false;
};
