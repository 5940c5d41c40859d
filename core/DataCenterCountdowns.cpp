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

void StartSysShuntDown(qint16 InTime)
{
    // Form10 refuses what it cannot count; checked here first so that a
    // refused request does not leave the window loaded.
    if (!IsSysShutdownMinutes(InTime)) {
        ErrorLine::addText(QStringLiteral("computer shutdown of %1 minutes refused").arg(InTime));
        return;
    }
    korva::form<Form10>().SysShuntDown(InTime);
}

UPSStart StartUPSShuntDown(qint16 InTime, qint16 Rtime)
{
    // Without output voltage (the output is off, or there is no link, which
    // clears the readings) there is nothing to shut down; no link is said.
    if (UPSReadings.OutputVolt > 0)
        return Form11::SetUPSShuntDown(InTime, Rtime) ? UPSStart::Started : UPSStart::Refused;
    if (UPSReadings.LinkOK)
        return UPSStart::NoOutput;
    TellNotConnected(Form11::ShutdownCommand(InTime, Rtime));
    return UPSStart::NotConnected;
}

CancelGiven SendCancelToUPS(CancelWhen when)
{
    CancelGiven given;
    given.upsMayHoldShutdown = Form11::TakeBackForCancel();
    const UpsClock &clock = UpsShutdownClock();
    // A cancel goes only to a UPS whose output is on (as heard now, or last
    // heard before the link was lost): to one whose output is off it would
    // switch the load back on. Only the mains' return sends it regardless.
    // The UPS's time for the shutdown it may hold has come: it has switched
    // off, or is switching off now.
    const bool outputOff = (UPSReadings.LinkOK ? UPSReadings.OutputVolt <= 0
                                               : clock.cancelMayGo() == std::optional<bool>(false))
                           || clock.timeCameUnheard();
    if (when == CancelWhen::WithOutput && outputOff) {
        const bool counting = korva::forms().isLoaded(Form11::Number) || korva::forms().isLoaded(Form10::Number);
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
        if (!given.upsMayHoldShutdown && clock.cancelMayGo()) {
            given.sent = CancelSent::NothingHeld;
            return given;
        }
        given.id = KeepForUPS(QStringLiteral("C"), when == CancelWhen::Always);
        Form11::FollowCancel(given.id);
        TellKeptForLink({QStringLiteral("C")});
        given.sent = CancelSent::WaitsForLink;
        return given;
    }
    given.id = UserCommand().give(QStringLiteral("C"), false, when == CancelWhen::Always).id;
    Form11::FollowCancel(given.id);
    given.sent = CancelSent::Sent;
    return given;
}

CancelGiven CancelShuntDown()
{
    const CancelGiven given = SendCancelToUPS(CancelWhen::WithOutput);
    korva::FormRegistry &registry = korva::forms();
    if (auto *computer = dynamic_cast<Form10 *>(registry.loadedForm(Form10::Number)))
        computer->Timer1->setInterval(0);
    registry.unload(Form10::Number);
    Form11::CloseAfterCancel(given);
    return given;
}

void TellCommandsLeftAtEnd()
{
    const QString at = Form11::SwitchOffTime();
    const QString when = at.isEmpty() ? QStringLiteral("at its time") : QStringLiteral("at about ") + at;
    const QList<CommandSlot::Unsettled> unsettled = UserCommand().unsettled();
    // The UPS's word on its shutdown is known: said as it stands.
    if (unsettled.isEmpty())
        UpsShutdownClock().tellHeldAtEnd();
    for (const CommandSlot::Unsettled &left : unsettled) {
        if (left.text == QLatin1String("C")) {
            // The cancel of a UPS that holds no shutdown (the one the
            // mains' return sends) leaves nothing to switch off.
            if (!UpsShutdownClock().switchOffPending())
                continue;
            const QString line = QStringLiteral("Korva ends before the cancel C reached the UPS: the UPS may still "
                                                "switch off %1")
                                     .arg(when);
            UserNotice::tell(line, NoticeText(CancelLeftAtEndRow, line));
        } else if (left.written && UpsShutdownClock().command() == left.text
                   && UpsShutdownClock().ranOutBy(korva::Clock::tickCount())) {
            // Its time has come: the UPS has switched off by it, or never
            // had it.
            const QString offAt = UpsClock::timeOfDay(*UpsShutdownClock().switchOffAt());
            const QString line = QStringLiteral("Korva ends before the UPS confirmed the UPS shutdown command %1: the "
                                                "UPS may have switched its output off at about %2")
                                     .arg(left.text, offAt);
            UserNotice::tell(line, NoticeTextWith(MaySwitchedOffRow, line, {offAt}));
        } else if (left.written) {
            const QString line = QStringLiteral("Korva ends before the UPS confirmed the UPS shutdown command %1: the "
                                                "UPS may switch off %2")
                                     .arg(left.text, when);
            UserNotice::tell(line, NoticeText(ShutdownLeftAtEndRow, line));
        } else {
            const QString line = QStringLiteral("Korva ends before the UPS shutdown command %1 went out: the UPS was "
                                                "not told to shut down")
                                     .arg(left.text);
            UserNotice::tell(line, NoticeText(ShutdownNeverReachedRow, line));
        }
    }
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
    const qint64 now = korva::Clock::tickCount();
    if (korva::forms().loadedForm(Form11::Number))
        return Form11::FormatRemain(qMax<qint64>(0, Form11::TimeEnd - (now - Form11::TimeStart)));
    // A shutdown the UPS holds without a countdown here (one Korva did not
    // give, or one left after its countdown closed): its time where known.
    const UpsClock &clock = UpsShutdownClock();
    if (!clock.switchOffPending())
        return std::nullopt;
    const std::optional<qint64> off = clock.switchOffAt();
    return off && *off > now ? Form11::FormatRemain(*off - now) : QStringLiteral("--:--");
}

} // namespace DataCenter
