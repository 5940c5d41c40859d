#include "core/Form10.h"

#include "core/ComputerShutdown.h"
#include "core/CoreTexts.h"
#include "core/CountdownWindow.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"
#include "core/Form11.h"
#include "core/UpsClock.h"
#include "core/Settings.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/Launch.h"
#include "platform/PowerOff.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"

namespace {

constexpr int TickMs = 1000;
constexpr int PowerOffRetryMs = 10000;
constexpr qint32 AutoSaveBelowSeconds = 120;

} // namespace

Form10::Form10()
    : korva::Form(Number)
{
    CountdownWindow::applyStyle(*this, 2910);
    Label1 = CountdownWindow::addTimeLabel(*this, QStringLiteral("Label1"));
    Command1 = CountdownWindow::addCancelButton(*this, 1740);
    Command1->onClick = [this] { Command1_Click(); };

    Timer1 = new korva::Timer(this, QStringLiteral("Timer1"), 0);
    Timer1->onTimer = [this] { Timer1_Timer(); };
    PowerOffRetry = new korva::Timer(this, QStringLiteral("PowerOffRetry"), 0);
    PowerOffRetry->onTimer = [this] { PowerOffRetry_Timer(); };
}

void Form10::onLoad()
{
    ShuntDown = NoCountdown;
    setTopmost(true);
    korva::forms().setFormOpen(Number, true);
    AutoSaveStarted = false;
    PowerOffFailing = false;
}

void Form10::onActivate()
{
    if (DataCenter::coreTexts().setLanguageText)
        DataCenter::coreTexts().setLanguageText(Number);
}

void Form10::onUnload(bool &)
{
    PowerOffRetry->setInterval(0);
    korva::forms().setFormOpen(Number, false);
    DataCenter::CountShutdownCancel();
}

void Form10::SysShuntDown(qint16 InTime, qint32 elapsedSeconds)
{
    if (!DataCenter::IsSysShutdownMinutes(InTime)) {
        ErrorLine::addText(QStringLiteral("computer shutdown of %1 minutes refused").arg(InTime));
        return;
    }
    if (Timer1->Interval() == 0)
        CountedUntil = korva::Clock::tickCount();
    Timer1->setInterval(TickMs);
    Show();
    if (ShuntDown == 0)
        return;
    // The seconds left count from now: the ticks count on from here.
    const qint32 t = qMax<qint32>(1, qint32(InTime) * 60 - elapsedSeconds);
    if (t < ShuntDown) {
        ShuntDown = t;
        CountedUntil = korva::Clock::tickCount();
    }
}

void Form10::Timer1_Timer()
{
    const qint64 late = korva::Clock::tickCount() - CountedUntil;
    const qint32 seconds = qint32(qMax<qint64>(1, late / TickMs));
    CountedUntil += qint64(seconds) * TickMs;
    ShuntDown -= seconds;
    if (ShuntDown <= 0)
        requestShutdown();
    CountdownText = FormatCountdown(ShuntDown);
    Label1->setCaption(CountdownText);
    if (ShuntDown < AutoSaveBelowSeconds && DataCenter::settings().AutoSaveOn && !AutoSaveStarted)
        startAutoSave();
}

void Form10::requestShutdown()
{
    DataCenter::EventSystemShutdown();
    DataCenter::UpsShutdownClock().computerShutdown();
    Form11::TellAtComputerShutdown();
    Timer1->setInterval(0);
    powerOff();
}

void Form10::powerOff()
{
    // The power-off started earlier is still under way: its end decides.
    if (korva::PowerOff::running())
        return;
    QString error;
    if (korva::PowerOff::start(&Form10::powerOffEnded, &error)) {
        DataCenter::ComputerShutdownCommandStarted();
        // Tried again only once it has failed.
        PowerOffRetry->setInterval(0);
        return;
    }
    notShutDown(error);
    DataCenter::ComputerShutdownCommandFailed();
}

void Form10::notShutDown(const QString &reason)
{
    // The countdown has ended: the machine must go down. Said where it is
    // seen, and tried again until it works or the countdown is cancelled;
    // the tries after the first are folded into the error line's streak.
    const QString line = QStringLiteral("the computer was not shut down: %1; trying again every %2 s")
                             .arg(reason)
                             .arg(PowerOffRetryMs / 1000);
    if (!PowerOffFailing)
        UserNotice::tellOngoing(line, line);
    else
        ErrorLine::addText(line);
    PowerOffFailing = true;
    PowerOffRetry->setInterval(PowerOffRetryMs);
}

void Form10::powerOffEnded(const QString &failure)
{
    // The countdown that wants the computer off stands at zero; one closed
    // since, or one counting anew, does not try it again.
    auto *window = dynamic_cast<Form10 *>(korva::forms().loadedForm(Number));
    if (window && window->ShuntDown > 0)
        window = nullptr;
    if (failure.isEmpty()) {
        if (window)
            window->PowerOffFailing = false;
        return;
    }
    if (window) {
        window->notShutDown(failure);
    } else {
        // The countdown that asked for it was closed meanwhile (cancelled,
        // or ended by the mains' return): said, and not tried again.
        const QString line = QStringLiteral("the computer was not shut down: %1").arg(failure);
        UserNotice::tell(line, line);
    }
    DataCenter::ComputerShutdownCommandFailed();
}

void Form10::PowerOffRetry_Timer()
{
    powerOff();
}

void Form10::startAutoSave()
{
    AutoSaveStarted = true;
    QString error;
    if (!korva::Launch::start(korva::Launch::programPath(QStringLiteral("\\Kestrum.exe")), {}, &error))
        ErrorLine::addText(QStringLiteral("Kestrum: ") + error);
}

void Form10::Command1_Click()
{
    // Cancelled for the power failure too: a Korva started again during it
    // does not start it anew.
    DataCenter::UpsShutdownClock().failureCountdownCancelled(true);
    Timer1->setInterval(0);
    Unload();
}

QString Form10::FormatCountdown(qint32 seconds)
{
    const qint32 s = qMax<qint32>(seconds, 0);
    const qint32 rest = s % 60;
    return korva::vb::Format(s / 60, QStringLiteral("00")) + (rest < 10 ? QStringLiteral(":0") : QStringLiteral(":"))
           + QString::number(rest);
}
