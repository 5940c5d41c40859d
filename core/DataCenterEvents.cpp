#include "core/DataCenterEvents.h"

#include "core/ComputerShutdown.h"
#include "core/CoreTexts.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/DataCenterTray.h"
#include "core/ErrorLine.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/Launch.h"
#include "platform/RunEnd.h"
#include "platform/StandardError.h"
#include "platform/forms/FormRegistry.h"
#include "settings/AlertCommandLine.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

#include <exception>
#include <functional>
#include <stdexcept>

namespace DataCenter {

EventStateRecord EventState;

namespace {

// Events 6 and 7 are not raised again while their first raise still waits
// inside the UPS countdown's start (their latches are set only after the
// row); these mark a raise in progress.
bool powerFailRunning = false;
bool batteryLowRunning = false;

class RunningFlag
{
public:
    explicit RunningFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &m_flag;
};

void failedStep(const QString &place, const QString &reason)
{
    ErrorLine::addText(place + QStringLiteral(": ") + reason);
}

// Runs one step of an event routine; a failure adds an error line and the
// routine goes on.
void step(int n, const char *what, const std::function<void()> &run)
{
    const QString place = QStringLiteral("event %1 %2").arg(n).arg(QLatin1String(what));
    try {
        run();
    } catch (const std::exception &e) {
        failedStep(place, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failedStep(place, QStringLiteral("failed"));
    }
}

// The pop-up program of events 6, 7, 10 and 11: "Tonvik UPS<event name>".
void popup(int n)
{
    if (!settings().EventPopup)
        return;
    step(n, "pop-up", [n] {
        QString error;
        if (!korva::Launch::start(korva::Launch::programPath(QStringLiteral("\\Tonvik.exe")),
                                  {QStringLiteral("UPS") + EventTypeName(n)}, &error))
            throw std::runtime_error(error.toStdString());
    });
}

// The alert program of a channel: started with what hears how its run
// came out.
using AlertStart = std::function<void(const AlertCommandLine::Ended &)>;

// Starts an alert of event n (its channel named by the row of its window's
// caption). An alert program that cannot start (missing, or refused by the
// system, as a command line over the argument limit is), that ends with a
// failure, or that has not ended after its patience means an alert that did
// not go out: said on the message line (the reason in the chosen language
// where it has one), in the error list and on standard error (in English,
// as the message line reads), each failed alert on its own line, whatever
// the failure and however the alert is passed on.
void alert(int n, int channelRow, const AlertStart &start)
{
    const auto notSent = [n, channelRow](const korva::RunEnd &end) {
        if (!end.failed())
            return;
        const QString line = QStringLiteral("%1 %2 (%3): ");
        UserNotice::tell((line.arg(EnglishRow(AlertNotSentRow), EnglishEventTypeName(n), EnglishRow(channelRow))
                          + end.text())
                             .trimmed(),
                         (line.arg(LangRow(AlertNotSentRow), EventTypeName(n), LangRow(channelRow))
                          + AlertCommandLine::shownReason(end, LangRow))
                             .trimmed());
    };
    try {
        start(notSent);
    } catch (const AlertCommandLine::StartError &e) {
        notSent(e.why());
    } catch (const std::exception &e) {
        korva::RunEnd failed;
        failed.cause = korva::RunEnd::NotStarted;
        failed.detail = QString::fromLocal8Bit(e.what());
        notSent(failed);
    }
}

// The events the user must see at once on the message line, over a notice
// on show: a lost link, a shutdown, the mains failing or back, a low
// battery, an overload, a UPS fault. The start, the end, the link coming up
// and a self-test go below a notice.
bool isAlarm(int n)
{
    switch (n) {
    case ConnectLost:
    case SystemShutdown:
    case PowerFail:
    case BatteryLow:
    case PowerRestore:
    case UPSShutdown:
    case Overload:
    case BatteryBad:
        return true;
    default:
        return false;
    }
}

// The common sequence: the row, the message line, the event's own step
// after the row, then the alert mail and the alert SMS as configured.
void logEvent(int n, const std::function<void()> &afterRow = {}, const QDateTime &at = QDateTime(),
              const QString &words = QString())
{
    step(n, "row", [n, at] { AddEventRow(n, at.isValid() ? at : korva::Clock::now()); });
    step(n, "message line", [n, words] {
        const QString name = EventTypeName(n);
        const QString text = words.isEmpty() || name.isEmpty() ? name + words : name + QStringLiteral(": ") + words;
        if (isAlarm(n))
            AddRecentAlarm(text);
        else if (n == ProgramClose)
            AddRecentEvent(text, QString());   // standard error's last line, said by the end
        else
            AddRecentEvent(text);
    });
    if (afterRow)
        step(n, "after the row", afterRow);
    const Settings &s = settings();
    if (s.MailOn[n - 1])
        alert(n, EmailAlertsRow, [n](const AlertCommandLine::Ended &ended) {
            const Settings &s = settings();
            Form5::mailto(s.MailHost, s.MailFromName, s.MailFromAddr, s.MailToName, s.MailToAddr,
                          EventTypeName(n), s.MailText[n - 1], ended);
        });
    if (s.SmsOn[n - 1])
        alert(n, SmsAlertsRow, [n](const AlertCommandLine::Ended &ended) {
            const Settings &s = settings();
            Form9::SendMsg(s.SmsProvider, s.SmsUser, s.SmsPass, s.SmsPhone, s.SmsText[n - 1], s.SmsApiId,
                           QStringLiteral("F"), EnglishEventTypeName(n), ended);
        });
}

// Ends the UPS countdown ("C" to the UPS and its window closed) and the
// computer countdown (closed without a shutdown), those asked for.
void cancelCountdowns(int n, bool ups = true, bool computer = true)
{
    if (ups)
        step(n, "UPS countdown", [] { Form11::CancelForMainsReturn(); });
    if (computer)
        step(n, "computer countdown", [] { korva::forms().unload(Form10::Number); });
}

// Event 7 has no countdowns of its own running any more.
void forgetBatteryLowCountdowns()
{
    EventStateRecord &e = EventState;
    e.BatteryLowCountdownsStarted = e.BatteryLowStartedSys = e.BatteryLowStartedUPS = false;
    UpsShutdownClock().batteryNoLongerLow();
}

// Event 7's countdowns, only while the mains has failed: a battery that is
// low on mains (after an outage) must not shut the machine down, or it
// would boot into the same state and shut down again.
void startBatteryLowCountdowns()
{
    EventStateRecord &e = EventState;
    if (e.BatteryLowCountdownsStarted || !UPSReadings.StatusUtilityFail)
        return;
    e.BatteryLowCountdownsStarted = true;
    e.BatteryLowStartedSys = settings().BatLowSysOn;
    e.BatteryLowStartedUPS = settings().BatLowUPSOn;
    // Counted from when they first began, also by a Korva started again.
    UpsShutdownClock().batteryWentLow();
    if (e.BatteryLowStartedSys)
        step(BatteryLow, "computer countdown", [] {
            StartSysShuntDown(settings().BatLowSysTime, UpsShutdownClock().causeSince(UpsClock::Cause::BatteryLow));
        });
    if (e.BatteryLowStartedUPS)
        step(BatteryLow, "UPS countdown",
             [] { StartUPSShuntDown(settings().BatLowUPSTime, 1, UpsClock::Cause::BatteryLow); });
}

// One step of the evaluation; nothing escapes it.
void evaluate(const char *what, const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        failedStep(QStringLiteral("status evaluation ") + QLatin1String(what), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failedStep(QStringLiteral("status evaluation ") + QLatin1String(what), QStringLiteral("failed"));
    }
}

} // namespace

void EventProgramStart() { logEvent(ProgramStart); }
QString EventProgramClose()
{
    logEvent(ProgramClose);
    return EventTypeName(ProgramClose);
}
void EventConnectOK() { logEvent(ConnectOK); }
void EventSystemShutdown() { logEvent(SystemShutdown); }
void EventUPSShutdown(const QDateTime &at, const QString &words) { logEvent(UPSShutdown, {}, at, words); }

void EventConnectLost()
{
    logEvent(ConnectLost, [] { ClearReadings(); });
}

void EventPowerFail()
{
    EventStateRecord &e = EventState;
    if (e.PowerFailLatch || powerFailRunning)
        return;
    RunningFlag running(powerFailRunning);
    // The failure an earlier run saw is the same failure: its countdowns
    // count from its start (said at the start).
    UpsClock &clock = UpsShutdownClock();
    clock.mainsFailed();
    if (settings().PowerFailSysOn && !clock.failureComputerCountdownCancelled())
        step(PowerFail, "computer countdown", [] {
            StartSysShuntDown(settings().PowerFailSysTime, UpsShutdownClock().mainsFailedAt());
        });
    if (settings().PowerFailUPSOn)
        step(PowerFail, "UPS countdown",
             [] { StartUPSShuntDown(settings().PowerFailUPSTime, 1, UpsClock::Cause::PowerFail); });
    popup(PowerFail);
    logEvent(PowerFail, [] { EventState.PowerFailLatch = True; });
}

void EventBatteryLow()
{
    EventStateRecord &e = EventState;
    if (e.BatteryLowLatch) {
        // Raised on mains before: the countdowns start once on battery.
        startBatteryLowCountdowns();
        return;
    }
    if (batteryLowRunning)
        return;
    RunningFlag running(batteryLowRunning);
    startBatteryLowCountdowns();
    popup(BatteryLow);
    logEvent(BatteryLow, [] { EventState.BatteryLowLatch = True; });
}

void EventPowerRestore()
{
    EventStateRecord &e = EventState;
    UpsClock &clock = UpsShutdownClock();
    if (e.PowerFailLatch != True) {
        // The mains returned while Korva was not running: the power failure
        // an earlier run saw is over. A shutdown given for it (or for its
        // low battery) is cancelled as event 8 cancels it; one someone gave
        // is kept.
        if (!clock.heardThisRun())
            return;
        // An earlier run heard the mains return (event 8 is logged) and
        // ended before the UPS took its cancel: given again now.
        if (clock.mainsReturnCancelOwed()) {
            Form11::CancelForMainsReturn();
            return;
        }
        if (!clock.mainsFailedBeforeThisRun())
            return;
        const bool ownShutdown = clock.cause() != UpsClock::Cause::Given && !clock.command().isEmpty()
                                 && clock.phase() != UpsClock::Phase::None;
        clock.mainsReturned();
        forgetBatteryLowCountdowns();
        // The computer countdown taken up at the start ran already: as at
        // any mains' return after it, no cancel.
        const bool cancelHeldBack = ownShutdown && HoldBackMainsReturnCancel();
        cancelCountdowns(PowerRestore, ownShutdown && !cancelHeldBack);
        logEvent(PowerRestore);
        if (cancelHeldBack)
            TellMainsReturnCancelHeldBack();
        return;
    }
    e.PowerFailLatch = 0;
    clock.mainsReturned();
    // Once the computer shutdown command has run, the UPS must switch the
    // load off and back on by its restore time, or the halted computer
    // stays off: no cancel then, and why is said after the event.
    const bool cancelHeldBack = HoldBackMainsReturnCancel();
    cancelCountdowns(PowerRestore, !cancelHeldBack);
    // Cancelled too: a battery still low at the next failure starts them again.
    forgetBatteryLowCountdowns();
    logEvent(PowerRestore);
    if (cancelHeldBack)
        TellMainsReturnCancelHeldBack();
}

void EventOverload()
{
    EventStateRecord &e = EventState;
    if (e.OverloadLatch)
        return;
    e.OverloadLatch = True;
    popup(Overload);
    logEvent(Overload);
}

void EventBatteryBad()
{
    EventStateRecord &e = EventState;
    if (e.BatteryBadLatch)
        return;
    e.BatteryBadLatch = True;
    popup(BatteryBad);
    logEvent(BatteryBad);
}

void EventUPSTest()
{
    EventStateRecord &e = EventState;
    if (e.UPSTestLatch)
        return;
    e.UPSTestLatch = True;
    logEvent(UPSTest);
}

void ResetBatteryLow()
{
    EventStateRecord &e = EventState;
    if (e.BatteryLowLatch != True) {
        // A low battery an earlier run saw is over once a reply says so.
        if (UpsShutdownClock().heardThisRun())
            UpsShutdownClock().batteryNoLongerLow();
        return;
    }
    e.BatteryLowLatch = 0;
    const bool ups = e.BatteryLowStartedUPS;
    const bool computer = e.BatteryLowStartedSys;
    forgetBatteryLowCountdowns();
    if (UPSReadings.StatusUtilityFail)
        return; // still on battery: the countdowns go on
    // Only what event 7 started: a battery-low raised on mains started
    // nothing, and a countdown the user, the web or the schedule started
    // runs on.
    cancelCountdowns(BatteryLow, ups, computer);
}

void CheckUPSState()
{
    const UPSReadingsRecord &r = UPSReadings;
    EventStateRecord &e = EventState;
    evaluate("state code", [&e] {
        const qint16 s = GetUPSState();
        e.UPSState = s;
        if (s != e.TrayState) {
            e.TrayState = s;
            ReNewIco(e.UPSState);
        }
    });
    evaluate("mains", [&r] { r.StatusUtilityFail ? EventPowerFail() : EventPowerRestore(); });
    evaluate("battery low", [&r] { r.StatusBatteryLow ? EventBatteryLow() : ResetBatteryLow(); });
    evaluate("self-test", [&r, &e] {
        if (r.StatusTestOn)
            EventUPSTest();
        else
            e.UPSTestLatch = 0;
    });
    evaluate("UPS fault", [&r, &e] {
        if (r.StatusUPSFail)
            EventBatteryBad();
        else
            e.BatteryBadLatch = 0;
    });
    evaluate("load", [&r, &e] {
        if (r.LoadPercent > 100)
            EventOverload();
        else
            e.OverloadLatch = 0;
    });
}

namespace {
QString historyLine(const QString &text)
{
    return korva::generalDateText(korva::Clock::now()) + QStringLiteral("  ") + text;
}

// The journal tells what the message line tells (the service has no
// window); it keeps its own time.
void sayOnStandardError(const QString &text)
{
    if (!text.isEmpty())
        korva::StandardError::say(text);
}
} // namespace

void AddRecentEvent(const QString &text)
{
    AddRecentEvent(text, text);
}

void AddRecentEvent(const QString &text, const QString &said)
{
    MessageHistory::instance().add(historyLine(text));
    sayOnStandardError(said);
}

void AddRecentAlarm(const QString &text)
{
    MessageHistory::instance().addAlarm(historyLine(text));
    sayOnStandardError(text);
}

void AddRecentNotice(const QString &text, int topic)
{
    MessageHistory::instance().addNotice(historyLine(text), topic);
}

void DebugOut(const QString &)
{
}

} // namespace DataCenter
