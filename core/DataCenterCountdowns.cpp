#include "core/DataCenterCountdowns.h"

#include "core/CoreTexts.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

namespace DataCenter {

namespace {
quint64 cancelCount = 0;
}

quint64 ShutdownCancelCount()
{
    return cancelCount;
}

void CountShutdownCancel()
{
    ++cancelCount;
}

bool IsSysShutdownMinutes(int minutes)
{
    return minutes >= 0 && minutes <= MaxSysShutdownMinutes;
}

bool IsUPSShutdownMinutes(int minutes)
{
    return minutes >= 0 && minutes <= MaxUPSShutdownMinutes;
}

bool IsRestoreMinutes(int minutes)
{
    return minutes == NoRestore || (minutes >= 0 && minutes <= MaxRestoreMinutes);
}

void ReportRefusedDelays()
{
    const Settings &s = settings();
    const struct {
        const char *name;
        qint16 minutes;
        bool ups;
    } delays[] = {
        {"SysShuntDownDelay", s.SysShuntDownDelay, false}, {"UPSShuntDownDelay", s.UPSShuntDownDelay, true},
        {"PowerFailSysTime", s.PowerFailSysTime, false},   {"PowerFailUPSTime", s.PowerFailUPSTime, true},
        {"BatLowSysTime", s.BatLowSysTime, false},         {"BatLowUPSTime", s.BatLowUPSTime, true},
    };
    for (const auto &d : delays) {
        const bool valid = d.ups ? IsUPSShutdownMinutes(d.minutes) : IsSysShutdownMinutes(d.minutes);
        if (!valid)
            UserNotice::tell(QStringLiteral("config.kvx: %1 of %2 minutes is outside 0..%3; that shutdown will be refused")
                                   .arg(QLatin1String(d.name))
                                   .arg(d.minutes)
                                   .arg(d.ups ? MaxUPSShutdownMinutes : MaxSysShutdownMinutes));
    }
}

void ReportNoComputerShutdown()
{
    const Settings &s = settings();
    if (s.PowerFailSysOn || s.BatLowSysOn)
        return;
    const QString line = QStringLiteral("no computer shutdown is set for a power failure or a low battery: on battery "
                                        "the computer runs until the UPS is empty; set one in Settings");
    UserNotice::tell(line, NoticeText(NoComputerShutdownRow, line));
}

void StartSysShuntDown(qint16 InTime, std::optional<qint64> since)
{
    // Form10 refuses what it cannot count; checked here first so that a
    // refused request does not leave the window loaded.
    if (!IsSysShutdownMinutes(InTime)) {
        ErrorLine::addText(QStringLiteral("computer shutdown of %1 minutes refused").arg(InTime));
        return;
    }
    const qint64 elapsedMs = since ? qMax<qint64>(0, korva::Clock::tickCount() - *since) : 0;
    korva::form<Form10>().SysShuntDown(InTime, qint32(qMin<qint64>(elapsedMs / 1000, MaxSysShutdownMinutes * 60LL)));
}

void TakeUpCountdownsAtStart()
{
    const UpsClock &clock = UpsShutdownClock();
    const Settings &s = settings();
    if (!clock.mainsFailedBeforeThisRun())
        return;
    const QString at = UpsClock::timeOfDay(*clock.mainsFailedAt());
    const QString line =
        QStringLiteral("the mains failed at %1, before Korva started: the shutdown countdowns count from then").arg(at);
    UserNotice::tell(line, NoticeTextWith(MainsFailedBeforeStartRow, line, {at}));
    if (s.PowerFailSysOn && !clock.failureComputerCountdownCancelled())
        StartSysShuntDown(s.PowerFailSysTime, clock.mainsFailedAt());
    if (s.BatLowSysOn && clock.batteryLowAt())
        StartSysShuntDown(s.BatLowSysTime, clock.batteryLowAt());
}

UPSStart StartUPSShuntDown(qint16 InTime, qint16 Rtime, UpsClock::Cause cause)
{
    UpsClock &clock = UpsShutdownClock();
    if (cause != UpsClock::Cause::Given) {
        // The same failure's shutdown, held already or over: nothing is
        // given again.
        if (clock.followsShutdownFor(cause)) {
            Form11::TakeUpHeldShutdown();
            return UPSStart::Started;
        }
        if (clock.failureCountdownOver(cause))
            return UPSStart::Started;
        // Taken up from the failure's start: the minutes left, rounded up
        // (the UPS counts whole minutes; never earlier than set).
        if (const std::optional<qint64> since = clock.causeSince(cause)) {
            const qint64 leftMs = qint64(InTime) * 60'000 - qMax<qint64>(0, korva::Clock::tickCount() - *since);
            if (IsUPSShutdownMinutes(InTime))
                InTime = qint16(qMax<qint64>(0, (leftMs + 59'999) / 60'000));
        }
    }
    // Without output voltage (the output is off, or there is no link, which
    // clears the readings) there is nothing to shut down; no link is said.
    if (UPSReadings.OutputVolt > 0)
        return Form11::SetUPSShuntDown(InTime, Rtime, cause) ? UPSStart::Started : UPSStart::Refused;
    if (UPSReadings.LinkOK)
        return UPSStart::NoOutput;
    TellNotConnected(Form11::ShutdownCommand(InTime, Rtime));
    return UPSStart::NotConnected;
}

CancelGiven SendCancelToUPS(CancelWhen when)
{
    CancelGiven given;
    UpsClock &clock = UpsShutdownClock();
    // The user's cancel ends the power failure's UPS countdown for good: a
    // Korva started again during the failure does not start it anew.
    if (when == CancelWhen::WithOutput && korva::forms().isLoaded(Form11::Number))
        clock.failureCountdownCancelled(false);
    given.upsMayHoldShutdown = Form11::TakeBackForCancel();
    // The record judges the cancel as its command step will: to a UPS whose
    // output is off, or too late for the UPS's time, it would switch the
    // load back on. Only the mains' return sends it regardless.
    const UpsClock::Verdict verdict =
        when == CancelWhen::Always ? UpsClock::Verdict::Write : clock.judge(QStringLiteral("C"), false);
    const bool counting = korva::forms().isLoaded(Form11::Number) || korva::forms().isLoaded(Form10::Number);
    if (verdict == UpsClock::Verdict::TooLate) {
        clock.tellCancelTooLate();
        given.sent = CancelSent::TooLate;
        return given;
    }
    if (verdict == UpsClock::Verdict::UpsOff) {
        const QString line = counting ? QStringLiteral("the countdowns were cancelled; no cancel was sent to the UPS: "
                                                       "its output is off")
                                      : QStringLiteral("no cancel was sent to the UPS: its output is off");
        UserNotice::tell(line, NoticeText(counting ? CancelNotSentOutputOffRow : CancelNotSentNoCountdownRow, line),
                         UserNotice::UpsShutdownTopic);
        given.sent = CancelSent::NotSent;
        return given;
    }
    if (!UPSReadings.LinkOK) {
        // Heard in this run, and no shutdown Korva gave (in this run or an
        // earlier one) or the UPS reported may be at the UPS.
        if (!given.upsMayHoldShutdown && clock.heardThisRun()) {
            given.sent = CancelSent::NothingHeld;
            return given;
        }
        given.id = KeepForUPS(QStringLiteral("C"), when == CancelWhen::Always);
        given.sent = CancelSent::WaitsForLink;
    } else {
        given.id = UserCommand().give(QStringLiteral("C"), false, when == CancelWhen::Always).id;
        given.sent = CancelSent::Sent;
    }
    Form11::FollowCancel(given.id);
    if (given.sent == CancelSent::WaitsForLink)
        TellKeptForLink({QStringLiteral("C")});
    // A Korva ended before the UPS took it gives it again at its start.
    if (when == CancelWhen::Always)
        clock.mainsReturnCancelGiven();
    return given;
}

CancelGiven CancelShuntDown()
{
    const CancelGiven given = SendCancelToUPS(CancelWhen::WithOutput);
    korva::FormRegistry &registry = korva::forms();
    if (auto *computer = dynamic_cast<Form10 *>(registry.loadedForm(Form10::Number))) {
        computer->Timer1->setInterval(0);
        UpsShutdownClock().failureCountdownCancelled(true);
    }
    registry.unload(Form10::Number);
    Form11::CloseAfterCancel(given);
    return given;
}

void TellCommandsLeftAtEnd()
{
    bool cancelLeft = false;
    QStringList neverWritten;
    for (const CommandSlot::Unsettled &left : UserCommand().unsettled()) {
        if (left.text == QLatin1String("C"))
            cancelLeft = true;
        else if (!left.written)
            neverWritten << left.text;
    }
    UpsShutdownClock().tellAtEnd(cancelLeft, neverWritten);
}

std::optional<QString> SysShutdownLeft()
{
    const auto *computer = dynamic_cast<const Form10 *>(korva::forms().loadedForm(Form10::Number));
    if (!computer || computer->ShuntDown == Form10::NoCountdown)
        return std::nullopt;
    return Form10::FormatCountdown(computer->ShuntDown);
}

std::optional<QString> UPSShutdownLeft()
{
    // What the UPS still does by the shutdown it may hold, by the record:
    // its time where known ("--:--" for one at its own time).
    const UpsClock &clock = UpsShutdownClock();
    if (const std::optional<qint64> left = clock.msLeft())
        return Form11::FormatRemain(*left);
    if (clock.switchOffPending())
        return QStringLiteral("--:--");
    // A countdown whose command has not gone out yet: its own count.
    if (korva::forms().loadedForm(Form11::Number) && Form11::CommandPending && !Form11::CommandWritten())
        return Form11::FormatRemain(qMax<qint64>(0, Form11::RemainingMs()));
    return std::nullopt;
}

} // namespace DataCenter
