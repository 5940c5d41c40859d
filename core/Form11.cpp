#include "core/Form11.h"

#include "core/CoreTexts.h"
#include "core/CountdownWindow.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/UserCommandSlot.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"

namespace {

constexpr int TickMs = 100;
constexpr int WaitSliceMs = 50;

} // namespace

Form11::Form11()
    : korva::Form(Number)
{
    DataCenter::SetUserCommandSentListener([](const QString &command) {
        if (!CommandPending && command == PendingCommand)
            CommandSent = true;
    });
    CountdownWindow::applyStyle(*this, 2880);
    Label2 = CountdownWindow::addTimeLabel(*this, QStringLiteral("Label2"));
    Command1 = CountdownWindow::addCancelButton(*this, 1710);
    Command1->onClick = [] { Command1_Click(); };

    Timer1 = new korva::Timer(this, QStringLiteral("Timer1"), 0);
    Timer1->setEnabled(false);
    Timer1->onTimer = [this] { Timer1_Timer(); };
}

void Form11::onLoad()
{
    setTopmost(true);
    korva::forms().setFormOpen(Number, true);
    Timer1->setEnabled(false);
    Timer1->setInterval(TickMs);
}

void Form11::onActivate()
{
    if (DataCenter::coreTexts().setLanguageText)
        DataCenter::coreTexts().setLanguageText(Number);
}

void Form11::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
    if (!m_ranOut)
        DataCenter::CountShutdownCancel();
    // A start still waiting is stale now, and nothing more is handed over.
    ++s_generation;
    CommandPending = false;
}

void Form11::SetUPSShuntDown(qint16 InTime, qint16 Rtime)
{
    if (!DataCenter::IsUPSShutdownMinutes(InTime) || !DataCenter::IsRestoreMinutes(Rtime)) {
        UserNotice::tell(QStringLiteral("UPS shutdown of %1 minutes (restore %2) refused: the UPS's command "
                                        "carries 0-%3 minutes; the UPS was not told to shut down")
                             .arg(InTime)
                             .arg(Rtime)
                             .arg(DataCenter::MaxUPSShutdownMinutes));
        return;
    }
    const quint64 generation = ++s_generation;
    // A newer start ends the countdown of an older one, which must not run
    // out (and close the window) while this one waits.
    CommandPending = false;
    UPSShuntDown = Preparing;
    // The time left, as it will count, while the start waits.
    TimeEnd = qint64(InTime) * 60 * 1000;
    TimeStart = korva::Clock::tickCount();
    Form11 &window = korva::form<Form11>();
    window.Timer1->setEnabled(false);
    window.Show();
    DataCenter::GiveUPSCommandOrSay(QStringLiteral("C"));
    Delay(1);
    if (generation != s_generation)
        return;
    PendingCommand = ShutdownCommand(InTime, Rtime);
    CommandPending = true;
    CommandSent = false;
    Delay(1);
    if (generation != s_generation)
        return;
    UPSShuntDown = qint32(InTime) * 60;
    TimeEnd = qint64(UPSShuntDown) * 1000;
    TimeStart = korva::Clock::tickCount();
    korva::form<Form11>().Timer1->setEnabled(true);
}

void Form11::Delay(int HowLong)
{
    const qint64 target = (korva::Clock::tickCount() / 1000 + HowLong) * 1000;
    for (qint64 left = target - korva::Clock::tickCount(); left > 0; left = target - korva::Clock::tickCount())
        korva::waitMs(int(qMin<qint64>(left, WaitSliceMs)));
}

void Form11::Command1_Click()
{
    DataCenter::GiveUPSCommandOrSay(QStringLiteral("C"));
    korva::forms().unload(Number);
}

void Form11::Timer1_Timer()
{
    // While the link is down the shutdown command waits with its countdown:
    // the UPS is to shut down once it can be told, and the countdown's end
    // says so if it never could.
    CommandSlot &slot = DataCenter::UserCommand();
    if (slot.isEmpty() && CommandPending && DataCenter::GetLinkOK()) {
        slot = PendingCommand;
        CommandPending = false;
    }
    const qint64 elapsed = korva::Clock::tickCount() - TimeStart;
    if (elapsed <= TimeEnd) {
        Label2->setCaption(FormatRemain(TimeEnd - elapsed));
        return;
    }
    Timer1->setInterval(0);
    Timer1->setEnabled(false);
    korva::forms().setFormOpen(Number, false);
    ReportUPSShutdown();
    m_ranOut = true;
    Unload();
}

void Form11::ReportUPSShutdown()
{
    if (CommandSent) {
        DataCenter::EventUPSShutdown();
        return;
    }
    UserNotice::tell(QStringLiteral("the UPS shutdown command %1 never reached the UPS: the UPS was not told to "
                                    "shut down")
                         .arg(PendingCommand));
}

QString Form11::ShutdownCommand(qint16 InTime, qint16 Rtime)
{
    QString command = QStringLiteral("S") + korva::vb::Format(InTime, QStringLiteral("00"));
    if (Rtime != DataCenter::NoRestore)
        command += QStringLiteral("R") + korva::vb::Format(Rtime, QStringLiteral("0000"));
    return command;
}

QString Form11::FormatRemain(qint64 ms)
{
    const qint64 s = ms / 1000;
    return korva::vb::Format(s / 60, QStringLiteral("00")) + QLatin1Char(':')
           + korva::vb::Format(s % 60, QStringLiteral("00"));
}
