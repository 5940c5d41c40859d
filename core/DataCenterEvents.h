#pragma once
// The twelve events of the monitor and the per-second status evaluation.
//
// Each event routine logs a row of allevent, pushes a line into the message
// history and, when the user enabled it for that event, starts an alert mail
// and an alert SMS. Events 6 and 7 start the shutdown countdowns before
// anything is logged; events 6, 7, 10 and 11 start the pop-up program. Every
// step of every routine is attempted: a failing step (a row that cannot be
// written, an alert program that cannot be started) adds an error line and
// the next step runs, so no event routine ever raises a failure.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace DataCenter {

// Event numbers, the `type` of allevent rows.
enum EventNumber : int {
    ProgramStart = 1,
    ProgramClose = 2,
    ConnectOK = 3,
    ConnectLost = 4,
    SystemShutdown = 5,
    PowerFail = 6,
    BatteryLow = 7,
    PowerRestore = 8,
    UPSShutdown = 9,
    Overload = 10,
    BatteryBad = 11,
    UPSTest = 12,
};

// Program-wide state of the evaluation. Latches are 16-bit flags (True -1),
// each allowing its event once per rise of its condition.
struct EventStateRecord {
    qint16 PowerFailLatch = 0;     // set by event 6 after its row, cleared by event 8
    qint16 BatteryLowLatch = 0;    // set by event 7 after its row, cleared by ResetBatteryLow
    qint16 OverloadLatch = 0;
    qint16 BatteryBadLatch = 0;
    qint16 UPSTestLatch = 0;
    // Event 7's countdowns have started for the present battery-low: they
    // start only on battery, so a battery-low raised on mains starts them
    // when the mains fails while the battery is still low.
    bool BatteryLowCountdownsStarted = false;
    // Which of them event 7 started: only these does the battery-low's
    // clearing on mains cancel, never one the user, the web or the schedule
    // started.
    bool BatteryLowStartedSys = false;
    bool BatteryLowStartedUPS = false;
    qint16 UPSState = 0;           // state code of the last evaluation
    qint16 TrayState = 0;          // state code the tray icon was last set for
};

extern EventStateRecord EventState;

void EventProgramStart();     // 1
// Event 2. Its line on standard error is the program's last, after what the
// alert programs it started still say: it comes back, for the end to say.
QString EventProgramClose();  // 2
void EventConnectOK();        // 3
// Event 4: the link is lost. Clears the measured and rated values and the
// identity texts whatever the row did (the status and capability flags
// stay).
void EventConnectLost();      // 4
void EventSystemShutdown();   // 5
void EventPowerFail();        // 6
void EventBatteryLow();       // 7
void EventPowerRestore();     // 8
// Event 9, its row stamped at `at` (the UPS's switch-off time, where Korva
// learned of it later) or now; `words` (the switch-off time still to come)
// follow the event's name on the message line.
void EventUPSShutdown(const QDateTime &at = QDateTime(), const QString &words = QString());  // 9
void EventOverload();         // 10
void EventBatteryBad();       // 11
void EventUPSTest();          // 12

// Called every second while the battery is not low: re-arms event 7 and,
// back on mains, cancels the countdowns event 7 started (and no other).
void ResetBatteryLow();

// The per-second evaluation (run by the controller's AddDataTimer, also
// while unlinked): state code and tray icon, then events 6-12 by the status
// flags and the load. Never raises a failure.
void CheckUPSState();

// Pushes "<date and time>  <text>" into the message history and says the
// text once on standard error (the journal, for the service).
void AddRecentEvent(const QString &text);
// The same for the line of an event the user must see at once: it becomes
// the line the message line shows, over an older notice
// (MessageHistory::addAlarm).
void AddRecentAlarm(const QString &text);
// The same, with what standard error says in its place (`said`; nothing
// when empty).
void AddRecentEvent(const QString &text, const QString &said);
// The same for a notice the user must act on: it stays the line the message
// line shows until the next notice (MessageHistory::addNotice). It is not
// said on standard error here: UserNotice::tell, its caller, says the
// notice's error line there.
void AddRecentNotice(const QString &text, int topic = 0);

// Does nothing: a place for diagnostic texts (the tray update passes one).
void DebugOut(const QString &text);

} // namespace DataCenter
