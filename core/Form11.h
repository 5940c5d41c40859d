#pragma once
// Form11: the UPS shutdown countdown. Starting it gives "C" and then the
// shutdown command "S<mm>[R<rrrr>]" to the command slot, waits two clock
// seconds while the program runs on, and counts the minutes down.
//
// What the UPS does is the record's to say (UpsClock): once its command is
// written, the window shows the UPS's own time as the record reckons it, and
// closes when the record no longer follows it (the UPS switched off, the
// shutdown was cancelled, or not carried out); the record logs event 9. The
// window says only what is its own: a command that never went out, and
// that the UPS's word is awaited where the countdown ends without a link.
//
// A cancel while the UPS may hold the command keeps the window counting,
// its button off and a line saying that the cancel is not confirmed yet,
// until the UPS has answered after the cancel (or its word made it
// needless, or its output went off first). Closing the window from the
// window manager is its Cancel button.
//
// The countdown's state lives in the class, not in the window: the window
// can be unloaded (cancelled) while a start still waits, and a start must
// then find out that it is stale. Each start and each unload moves a
// generation count on; a start whose generation has moved on during its
// waits ends without giving anything more.

#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

#include <QString>

namespace DataCenter {
struct CancelGiven;
}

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
    // Monotonic tick count (ms) when the countdown started (when its
    // command reached the UPS, where it reached it late), and its length
    // in ms.
    static inline qint64 TimeStart = 0;
    static inline qint64 TimeEnd = 0;
    // The countdown's shutdown command.
    static inline QString PendingCommand;
    // PendingCommand is in the command slot and its fate is not known.
    static inline bool CommandPending = false;
    // PendingCommand has reached the UPS (the UPS holds it).
    static inline bool CommandSent = false;
    // The countdown was cancelled while the UPS may hold PendingCommand:
    // the window counts on until the UPS's word on the cancel is known.
    static inline bool CancelWaiting = false;

    // Gives "C" and "S<InTime>" (with "R<Rtime>" unless Rtime is -1) for
    // `cause`, waits, and (re)starts the countdown of InTime minutes.
    // Minutes the command cannot carry are refused with an error line
    // (false).
    static bool SetUPSShuntDown(qint16 InTime, qint16 Rtime, UpsClock::Cause cause = UpsClock::Cause::Given);
    // Shows the countdown of the shutdown the UPS may hold by the record
    // (a Korva started again during the failure it was given for), without
    // giving anything.
    static void TakeUpHeldShutdown();
    // Waits until the HowLong-th change of the monotonic clock's second,
    // letting timers, sockets and windows run.
    static void Delay(int HowLong);
    // Cancel (the button and the window's close): "C" to the UPS while its
    // output is on (kept for the link when the UPS is not connected) and the
    // window closed once that is settled. The computer countdown goes on.
    static void Command1_Click();
    // The same for the mains' return (event 8 and the battery-low reset),
    // whose "C" goes whatever the output.
    static void CancelForMainsReturn();

    // The first step of every cancel: the countdown's commands that have
    // not been written are taken back (one written is only followed). True
    // when the UPS may hold a shutdown, by the record.
    static bool TakeBackForCancel();
    // Follows the cancel `id` given to the UPS: ends the window's wait once
    // its fate is known.
    static void FollowCancel(quint64 id);
    // After a cancel's "C" was given, kept or not needed: closes the window,
    // or keeps it counting until the UPS's word on the cancel is known.
    static void CloseAfterCancel(const DataCenter::CancelGiven &cancel);
    // The time the window shows: the UPS's own by the record once the
    // countdown's command was written, the window's count before; below 0
    // once it has run out.
    static qint64 RemainingMs();
    // The countdown's command has been written to the UPS.
    static bool CommandWritten();
    // The computer shuts down: a command of this countdown that never went
    // out is said (what the UPS holds is the record's to log).
    static void TellAtComputerShutdown();

    // "S05", "S03R0001", "S05R9999".
    static QString ShutdownCommand(qint16 InTime, qint16 Rtime);
    // "mm:ss" of the whole seconds in ms (02:59, 00:03).
    static QString FormatRemain(qint64 ms);
    // The language row of the window's title: the countdown's, or that of
    // a cancel not confirmed yet.
    static int TitleRow();

    // The 100 ms tick: shows the time left, ends the countdown.
    void Timer1_Timer();

    korva::Label *Label2;
    // Shown while a cancel is not confirmed: says so in the window itself,
    // which a title cut short by the window manager, or none, would not.
    korva::Label *Label3;
    korva::CommandButton *Command1;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload(bool &cancel) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Hears what the command slot settles.
    static void listen();
    // What the command slot settled, for the countdown's commands.
    static void commandSettled(const CommandSlot::Settled &settled);
    static void shutdownSettled(const CommandSlot::Settled &settled);
    static void cancelSettled(const CommandSlot::Settled &settled);
    // The countdown's end: what is the window's own to say.
    static void countdownEnded();
    static void tellNeverReached();
    // Takes the shutdown command and its "C" back from the slot (one
    // written is followed only).
    static void withdrawShutdown();
    // Ends the countdown: the window closes without counting a cancel.
    static void closeWindow();
    // Fate of command `id` in the slot.
    static CommandSlot::Fate fateOf(quint64 id);
    // On its way over a live link: settled within seconds, or the link is
    // declared lost.
    static bool onItsWay(quint64 id);
    void refreshTexts();

    static inline quint64 s_generation = 0;
    // The slot's numbers of the shutdown command, the "C" given ahead of
    // it, and the cancel followed.
    static inline quint64 s_shutdownId = 0;
    static inline quint64 s_startCancelId = 0;
    static inline quint64 s_cancelId = 0;
    // The countdown reached its end, or was cancelled and counted as such
    // already: its close counts no cancel.
    static inline bool s_closeCounted = false;
};
