#pragma once
// Starting and cancelling the two shutdown countdowns: the computer's
// (Form10) and the UPS's (Form11). Used by the power-failure and battery-low
// events, the main window's buttons, the scheduled actions and the web
// server's remote control.

#include "core/UpsClock.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace DataCenter {

// What the countdowns can carry. The computer countdown counts 32-bit
// seconds, so any non-negative 16-bit number of minutes fits; the UPS's
// shutdown command carries two digits of minutes and four of restore time.
constexpr int MaxSysShutdownMinutes = 32767;
constexpr int MaxUPSShutdownMinutes = 99;
constexpr int MaxRestoreMinutes = 9999;
constexpr int NoRestore = -1;

bool IsSysShutdownMinutes(int minutes);
bool IsUPSShutdownMinutes(int minutes);
// -1 (no restore part) or 0..9999.
bool IsRestoreMinutes(int minutes);

// Adds an error line for every configured delay that a countdown or the
// UPS's command cannot carry (its shutdown will be refused), so the user
// learns it at the start, not at the power failure. Run after the
// configuration is read.
void ReportRefusedDelays();

// Says once, at the start, when no computer shutdown is set for a power
// failure or a low battery (the values of a missing configuration file): on
// battery the computer would run until the UPS is empty. A notice on the
// message line and a line on standard error.
void ReportNoComputerShutdown();

// Starts the computer countdown, or shortens it (the shortest pending one
// wins). Minutes it cannot carry are refused with an error line. A
// countdown whose cause began at tick count `since` (a power failure that a
// Korva started again takes up) counts from then: at once where its time
// has passed.
void StartSysShuntDown(qint16 InTime, std::optional<qint64> since = std::nullopt);

// At the start: the computer countdowns of a power failure (and of its low
// battery) that an earlier run saw go on from the failure's start, as that
// run's would have, whatever the link (said, with when the mains failed);
// never one cancelled in that failure. The UPS's own is taken up at the
// failure's event, from the UPS's word.
void TakeUpCountdownsAtStart();

// What a UPS shutdown start did.
enum class UPSStart {
    Started,       // "C" and the shutdown command given, the countdown running
    NotConnected,  // refused, and said: there is no link to the UPS
    NoOutput,      // nothing to shut down: the UPS reports no output voltage
    Refused,       // minutes the UPS's command cannot carry, said
};
// While the UPS reports an output voltage: sends "C" and the shutdown
// command "S<mm>[R<rrrr>]" and (re)starts the UPS countdown. Waits about
// two seconds while the program runs on. Minutes the command cannot carry
// are refused with an error line; without a link to the UPS, the user is
// told the shutdown command was not sent.
//
// For a power failure or a low battery (`cause`), the record of the UPS's
// shutdown decides first: a shutdown the UPS may already hold for the same
// failure is kept (its countdown shown), one whose countdown is over for
// this failure is not started again, and one started by a Korva started
// again during the failure counts from the failure's start.
UPSStart StartUPSShuntDown(qint16 InTime, qint16 Rtime, UpsClock::Cause cause = UpsClock::Cause::Given);

// What became of a cancel's "C".
enum class CancelSent {
    Sent,          // given to the UPS over the link
    WaitsForLink,  // kept, and said: the UPS's word decides when the link returns
    NotSent,       // not sent: the UPS reports no output voltage
    TooLate,       // not sent, and said: too late for the UPS's time, it would switch the load back on
    NothingHeld,   // not kept: there is no link, and the UPS held no shutdown when last heard
};
struct CancelGiven {
    CancelSent sent = CancelSent::NotSent;
    quint64 id = 0;                   // the "C" in the command slot; 0 when none
    bool upsMayHoldShutdown = false;  // the UPS may hold the UPS countdown's command
};
// When a cancel sends "C" over a link: always (the UPS countdown's own
// cancel), or only while the UPS reports an output voltage (the main
// window's and the web's cancel of both countdowns).
enum class CancelWhen { Always, WithOutput };
// The "C" of a cancel, after the UPS countdown took back what it had not
// written. Without a link it is kept for the link's return (and said)
// while the UPS may hold a shutdown. Run before the windows close.
CancelGiven SendCancelToUPS(CancelWhen when);
// Sends "C" (see SendCancelToUPS, while the UPS reports an output voltage),
// then closes both countdown windows; the UPS countdown's stays, saying
// so, while the UPS may hold its command and the UPS's word on the cancel
// is not known.
CancelGiven CancelShuntDown();

// Says, as Korva ends, what the UPS may still do of a shutdown or a cancel
// whose fate is not known, or of a shutdown it holds: on standard error and
// the message line.
void TellCommandsLeftAtEnd();

// The countdowns running now: the time left as their windows show it
// ("mm:ss"), or nothing while that countdown does not run. The UPS's also
// while the UPS holds a shutdown it still switches off by and no window
// counts it ("--:--" where its time is not known).
std::optional<QString> SysShutdownLeft();
std::optional<QString> UPSShutdownLeft();

// Moves on whenever a countdown window closes before its end, which every
// cancel does (the windows' own buttons, the main window's, the web
// server's, event 8). A caller that starts several shutdowns one after the
// other, waiting in between, starts no further one once it has moved on.
quint64 ShutdownCancelCount();
// Called by the countdown windows when they close before their end.
void CountShutdownCancel();

} // namespace DataCenter
