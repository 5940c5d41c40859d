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

const QString Cancel = QStringLiteral("C");

// Standard error gets `line`; the message line row `row` of the language,
// followed by `tail`.
void tellInLanguage(const QString &line, int row, const QString &tail = QString())
{
    UserNotice::tell(line, DataCenter::NoticeText(row, line, tail));
}

} // namespace

Form11::Form11()
    : korva::Form(Number)
{
    DataCenter::SetUserCommandSentListener([](const QString &command, bool late) {
        if (CommandPending && command == PendingCommand)
            shutdownArrived(late);
        else if (CancelWaiting && command == Cancel)
            cancelArrived();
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
    s_closeCounted = false;
}

void Form11::onActivate()
{
    if (DataCenter::coreTexts().setLanguageText)
        DataCenter::coreTexts().setLanguageText(Number);
}

void Form11::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
    if (!s_closeCounted)
        DataCenter::CountShutdownCancel();
    // A start still waiting is stale now, and nothing more is given.
    ++s_generation;
    withdrawShutdown();
    CancelWaiting = false;
    Command1->setEnabled(true);
}

bool Form11::SetUPSShuntDown(qint16 InTime, qint16 Rtime)
{
    if (!DataCenter::IsUPSShutdownMinutes(InTime) || !DataCenter::IsRestoreMinutes(Rtime)) {
        UserNotice::tell(QStringLiteral("UPS shutdown of %1 minutes (restore %2) refused: the UPS's command "
                                        "carries 0-%3 minutes; the UPS was not told to shut down")
                             .arg(InTime)
                             .arg(Rtime)
                             .arg(DataCenter::MaxUPSShutdownMinutes));
        return false;
    }
    const quint64 generation = ++s_generation;
    s_closeCounted = false;
    // The command of an earlier start that has not reached the UPS is not
    // sent any more, and that countdown must not run out (and close the
    // window) while this one waits.
    withdrawShutdown();
    UPSShuntDown = Preparing;
    // The time left, as it will count, while the start waits.
    TimeEnd = qint64(InTime) * 60 * 1000;
    TimeStart = korva::Clock::tickCount();
    Form11 &window = korva::form<Form11>();
    window.Timer1->setEnabled(false);
    if (CancelWaiting) {
        CancelWaiting = false;
        window.refreshTexts();
    }
    window.Show();
    DataCenter::KeepForUPS(Cancel);
    Delay(1);
    if (generation != s_generation)
        return true;
    PendingCommand = ShutdownCommand(InTime, Rtime);
    CommandPending = true;
    CommandSent = false;
    DataCenter::KeepForUPS(PendingCommand);
    Delay(1);
    if (generation != s_generation)
        return true;
    UPSShuntDown = qint32(InTime) * 60;
    TimeEnd = qint64(UPSShuntDown) * 1000;
    TimeStart = korva::Clock::tickCount();
    korva::form<Form11>().Timer1->setEnabled(true);
    return true;
}

void Form11::Delay(int HowLong)
{
    const qint64 target = (korva::Clock::tickCount() / 1000 + HowLong) * 1000;
    for (qint64 left = target - korva::Clock::tickCount(); left > 0; left = target - korva::Clock::tickCount())
        korva::waitMs(int(qMin<qint64>(left, WaitSliceMs)));
}

void Form11::Command1_Click()
{
    CloseAfterCancel(DataCenter::SendCancelToUPS(DataCenter::CancelWhen::Always) == DataCenter::CancelSent::WaitsForLink);
}

void Form11::CloseAfterCancel(bool cancelWaitsForLink)
{
    auto *window = dynamic_cast<Form11 *>(korva::forms().loadedForm(Number));
    if (!window)
        return;
    const bool upsMayHoldShutdown =
        CommandSent || (CommandPending && DataCenter::UserCommand().wasWritten(PendingCommand));
    if (!cancelWaitsForLink || !upsMayHoldShutdown) {
        window->Unload();
        return;
    }
    // The UPS counts its own time down: the window shows it, and says that
    // the cancel has not reached the UPS yet.
    if (!s_closeCounted)
        DataCenter::CountShutdownCancel();
    s_closeCounted = true;
    ++s_generation;
    withdrawShutdown();
    CancelWaiting = true;
    if (UPSShuntDown == Preparing)
        UPSShuntDown = qint32(TimeEnd / 1000);
    window->Command1->setEnabled(false);
    window->refreshTexts();
    window->Timer1->setEnabled(true);
}

void Form11::Timer1_Timer()
{
    const qint64 elapsed = korva::Clock::tickCount() - TimeStart;
    if (elapsed <= TimeEnd) {
        Label2->setCaption(FormatRemain(TimeEnd - elapsed));
        return;
    }
    // A shutdown command on its way over a live link (written, or behind a
    // command ahead of it) is waited for: it arrives within seconds, or the
    // link is declared lost.
    if (!CancelWaiting && CommandPending && DataCenter::GetLinkOK()
        && DataCenter::UserCommand().holds(PendingCommand)) {
        Label2->setCaption(FormatRemain(0));
        return;
    }
    Timer1->setInterval(0);
    Timer1->setEnabled(false);
    korva::forms().setFormOpen(Number, false);
    if (CancelWaiting) {
        // The UPS's own time is up: a cancel arriving now would come after
        // the UPS switched off.
        while (DataCenter::UserCommand().withdraw(Cancel)) {
        }
        tellInLanguage(QStringLiteral("the cancel never reached the UPS: the UPS was told to shut down (%1) and was "
                                      "not told to cancel")
                           .arg(PendingCommand),
                       DataCenter::CancelNeverReachedRow);
        if (CommandSent)
            DataCenter::EventUPSShutdown();
    } else {
        ReportUPSShutdown();
    }
    s_closeCounted = true;
    Unload();
}

void Form11::ReportUPSShutdown()
{
    if (CommandSent) {
        DataCenter::EventUPSShutdown();
        return;
    }
    tellInLanguage(QStringLiteral("the UPS shutdown command %1 never reached the UPS: the UPS was not told to "
                                  "shut down")
                       .arg(PendingCommand),
                   DataCenter::ShutdownNeverReachedRow);
}

void Form11::shutdownArrived(bool late)
{
    CommandPending = false;
    CommandSent = true;
    if (!late)
        return;
    // The UPS counts its delay from the command's arrival, not from the
    // countdown's start.
    const QString minutes = PendingCommand.mid(1).section(QLatin1Char('R'), 0, 0);
    const QString at =
        korva::Clock::now().toLocalTime().addSecs(qint64(minutes.toInt()) * 60).toString(QStringLiteral("HH:mm:ss"));
    tellInLanguage(QStringLiteral("the UPS shutdown command %1 reached the UPS late, after the link returned: the UPS "
                                  "switches off at about %2")
                       .arg(PendingCommand, at),
                   DataCenter::ShutdownReachedLateRow, at);
}

void Form11::cancelArrived()
{
    tellInLanguage(QStringLiteral("the cancel C reached the UPS after the link returned: the UPS shutdown is cancelled"),
                   DataCenter::CancelReachedLateRow);
    if (auto *window = korva::forms().loadedForm(Number))
        window->Unload();
}

void Form11::withdrawShutdown()
{
    if (CommandPending)
        DataCenter::UserCommand().withdraw(PendingCommand);
    CommandPending = false;
}

void Form11::refreshTexts()
{
    if (DataCenter::coreTexts().setLanguageText)
        DataCenter::coreTexts().setLanguageText(Number);
}

int Form11::TitleRow()
{
    return CancelWaiting ? DataCenter::CancelWaitingTitleRow : 214;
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
