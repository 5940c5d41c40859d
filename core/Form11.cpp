#include "core/Form11.h"

#include "core/CoreTexts.h"
#include "core/CountdownWindow.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/UpsClock.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <utility>

namespace {

constexpr int TickMs = 100;
constexpr int WaitSliceMs = 50;
// The window's inner height, and with the line of a cancel not confirmed.
constexpr double ClientHeight = 375;
constexpr double ClientHeightWithLine = 660;

const QString Cancel = QStringLiteral("C");

// Standard error gets `line`; the message line row `row` of the language,
// followed by `tail`. The notice is about the UPS shutdown: it gives way
// once overtaken.
void tellInLanguage(const QString &line, int row, const QString &tail = QString())
{
    UserNotice::tell(line, DataCenter::NoticeText(row, line, tail), UserNotice::UpsShutdownTopic);
}

Form11 *loadedWindow()
{
    return dynamic_cast<Form11 *>(korva::forms().loadedForm(Form11::Number));
}

UpsClock &upsClock()
{
    return DataCenter::UpsShutdownClock();
}

} // namespace

Form11::Form11()
    : korva::Form(Number)
{
    CountdownWindow::applyStyle(*this, 2880);
    Label2 = CountdownWindow::addTimeLabel(*this, QStringLiteral("Label2"));
    Command1 = CountdownWindow::addCancelButton(*this, 1710);
    Command1->onClick = [] { Command1_Click(); };
    Label3 = new korva::Label(this, QStringLiteral("Label3"));
    Label3->Move(60, 375, 2760, 255);
    Label3->setBackColor(Qt::black);
    Label3->setForeColor(Qt::yellow);
    Label3->setAlignment(korva::Label::Center);
    Label3->setVisible(false);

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
    refreshTexts();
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

void Form11::closeEvent(QCloseEvent *event)
{
    // Closed from the window manager (its close box, Alt+F4): the same as
    // the Cancel button, never a countdown dropped without a word. While a
    // cancel is not confirmed, the window stays.
    event->ignore();
    if (!CancelWaiting)
        Command1_Click();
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
    // The command of an earlier start is not sent any more, and that
    // countdown must not run out (and close the window) while this one
    // waits; what was said of it is overtaken.
    withdrawShutdown();
    s_outcomeAwaited = false;
    UserNotice::endTopic(UserNotice::UpsShutdownTopic);
    UPSShuntDown = Preparing;
    // The time left, as it will count, while the start waits.
    TimeEnd = qint64(InTime) * 60 * 1000;
    TimeStart = korva::Clock::tickCount();
    Form11 &window = korva::form<Form11>();
    window.Timer1->setEnabled(false);
    window.Label2->setCaption(FormatRemain(TimeEnd));
    if (CancelWaiting) {
        CancelWaiting = false;
        window.Command1->setEnabled(true);
        window.refreshTexts();
    }
    window.Show();
    // The command goes in line at once behind its "C": nothing given
    // during the waits comes between them.
    listen();
    s_startCancelId = DataCenter::KeepForUPS(Cancel);
    PendingCommand = ShutdownCommand(InTime, Rtime);
    CommandPending = true;
    CommandSent = false;
    s_shutdownId = DataCenter::KeepForUPS(PendingCommand);
    Delay(1);
    if (generation != s_generation)
        return true;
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
    CloseAfterCancel(DataCenter::SendCancelToUPS(DataCenter::CancelWhen::WithOutput));
}

void Form11::CancelForMainsReturn()
{
    CloseAfterCancel(DataCenter::SendCancelToUPS(DataCenter::CancelWhen::Always));
}

bool Form11::TakeBackForCancel()
{
    // A countdown that ended before the UPS's word on its command: the
    // cancel's fate is what is told now.
    const bool mayHold = std::exchange(s_outcomeAwaited, false) || upsClock().mayHoldShutdown();
    withdrawShutdown();
    return mayHold;
}

void Form11::FollowCancel(quint64 id)
{
    listen();
    s_cancelId = id;
}

void Form11::listen()
{
    DataCenter::SetUserCommandSettledListener(&Form11::commandSettled);
}

void Form11::CloseAfterCancel(const DataCenter::CancelGiven &cancel)
{
    Form11 *window = loadedWindow();
    // A cancel while another is not confirmed yet: the window waits on for
    // the UPS's word, which is what it says in the end.
    if (!window || CancelWaiting)
        return;
    const bool unsettled =
        cancel.sent == DataCenter::CancelSent::Sent || cancel.sent == DataCenter::CancelSent::WaitsForLink;
    if (!unsettled || !cancel.upsMayHoldShutdown) {
        window->Unload();
        return;
    }
    // The UPS counts its own time down: the window shows it, and says that
    // the cancel is not confirmed yet.
    if (!s_closeCounted)
        DataCenter::CountShutdownCancel();
    s_closeCounted = true;
    ++s_generation;
    CancelWaiting = true;
    if (UPSShuntDown == Preparing)
        UPSShuntDown = qint32(TimeEnd / 1000);
    window->Command1->setEnabled(false);
    window->refreshTexts();
    window->Timer1->setEnabled(true);
}

void Form11::Timer1_Timer()
{
    // The UPS reports its output off: the record said it (and logged event
    // 9); there is nothing left to count or to cancel.
    // A shutdown that reached the UPS and is over by the record (cancelled
    // elsewhere, or played out unseen; said there) leaves nothing either.
    if (upsClock().switchedOff() || (CommandSent && upsClock().phase() == UpsClock::Phase::None)) {
        closeWindow();
        return;
    }
    const qint64 elapsed = korva::Clock::tickCount() - TimeStart;
    if (elapsed <= TimeEnd) {
        Label2->setCaption(FormatRemain(TimeEnd - elapsed));
        return;
    }
    // A command on its way over a live link is waited for: it is settled
    // within seconds, or the link is declared lost.
    if ((CancelWaiting && onItsWay(s_cancelId)) || (!CancelWaiting && CommandPending && onItsWay(s_shutdownId))) {
        Label2->setCaption(FormatRemain(0));
        return;
    }
    if (CancelWaiting) {
        // The cancel stays for the link's return, where the UPS's word
        // decides: never sent to a UPS whose output went off.
        tellInLanguage(QStringLiteral("the UPS is not connected and its time is up: it is not known whether it "
                                      "switched off before the cancel reached it; its answer is said when the link "
                                      "returns"),
                       DataCenter::CancelUnknownAtEndRow);
    } else {
        ReportUPSShutdown();
    }
    closeWindow();
}

void Form11::ReportUPSShutdown()
{
    if (CommandSent) {
        UserNotice::endTopic(UserNotice::UpsShutdownTopic);
        upsClock().logSwitchOff();
        return;
    }
    if (CommandPending && DataCenter::UserCommand().wasWritten(s_shutdownId)) {
        s_outcomeAwaited = true;
        tellInLanguage(QStringLiteral("the UPS is not connected and may have the UPS shutdown command %1: it may "
                                      "switch off now; its answer is said when the link returns")
                           .arg(PendingCommand),
                       DataCenter::ShutdownUnknownAtEndRow);
        return;
    }
    tellInLanguage(QStringLiteral("the UPS shutdown command %1 never reached the UPS: the UPS was not told to "
                                  "shut down")
                       .arg(PendingCommand),
                   DataCenter::ShutdownNeverReachedRow);
}

QString Form11::SwitchOffTime()
{
    if (const std::optional<qint64> off = upsClock().switchOffAt())
        return UpsClock::timeOfDay(*off);
    if (!loadedWindow() || UPSShuntDown == Preparing)
        return QString();
    return UpsClock::timeOfDay(TimeStart + TimeEnd);
}

void Form11::commandSettled(const CommandSlot::Settled &settled)
{
    if (settled.id == s_shutdownId)
        shutdownSettled(settled);
    else if (settled.id == s_cancelId)
        cancelSettled(settled);
}

void Form11::shutdownSettled(const CommandSlot::Settled &settled)
{
    const bool awaited = std::exchange(s_outcomeAwaited, false);
    if (!CommandPending && !awaited)
        return;
    CommandPending = false;
    switch (settled.fate) {
    case CommandSlot::Fate::Arrived:
        CommandSent = true;
        // The UPS counts its delay from the command's arrival: from its
        // last write, which may have come after the link returned.
        TimeStart = settled.writtenAt;
        if (awaited) {
            UserNotice::endTopic(UserNotice::UpsShutdownTopic);
            upsClock().logSwitchOff();
            tellInLanguage(QStringLiteral("the UPS holds the UPS shutdown command %1: it switches off at its time, if "
                                          "it has not switched off already")
                               .arg(PendingCommand),
                           DataCenter::ShutdownHeldAfterEndRow);
        } else if (settled.waitedForLink) {
            const QString at = UpsClock::timeOfDay(TimeStart + TimeEnd);
            const QString how = settled.late ? QStringLiteral("reached the UPS late, after the link returned")
                                             : QStringLiteral("had reached the UPS before the link was lost");
            tellInLanguage(QStringLiteral("the UPS shutdown command %1 %2: the UPS switches off at about %3")
                               .arg(PendingCommand, how, at),
                           DataCenter::ShutdownReachedLateRow, at);
        }
        return;
    case CommandSlot::Fate::UpsOff:
        // The record says the switch-off of the shutdown the UPS may hold
        // when it hears the UPS's word.
        if (upsClock().phase() != UpsClock::Phase::None) {
            if (loadedWindow())
                closeWindow();
            return;
        }
        upsSwitchedOff(DataCenter::UpsSwitchedOffRow,
                       QStringLiteral("the UPS reports its output off: it has switched off (the UPS shutdown command "
                                      "%1 was not sent again)")
                           .arg(PendingCommand));
        return;
    case CommandSlot::Fate::TimeRanOut:
        upsClock().tellMayHaveSwitchedOff();
        if (loadedWindow())
            closeWindow();
        return;
    case CommandSlot::Fate::Dropped:
        // Only while its time at the UPS has not run out: past it, the
        // fate is TimeRanOut.
        if (awaited)
            tellInLanguage(QStringLiteral("the UPS shutdown command %1 never reached the UPS: the UPS was not told "
                                          "to shut down")
                               .arg(PendingCommand),
                           DataCenter::ShutdownNeverReachedRow);
        return;
    case CommandSlot::Fate::Refused:
        tellInLanguage(QStringLiteral("the USB device did not take the UPS shutdown command %1: the UPS was not "
                                      "told to shut down")
                           .arg(PendingCommand),
                       DataCenter::ShutdownNeverReachedRow);
        // The UPS does not have it: there is nothing to count down.
        if (loadedWindow())
            closeWindow();
        return;
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
}

void Form11::cancelSettled(const CommandSlot::Settled &settled)
{
    static const QString cancelConfirmed =
        QStringLiteral("the UPS confirmed the cancel: the UPS shutdown is cancelled");
    switch (settled.fate) {
    case CommandSlot::Fate::Arrived:
        // Too late for a shutdown that played out unseen while the link was
        // lost: that was said when the link returned, and nothing more is.
        if (!upsClock().playedOutUnseenSinceLink()) {
            if (settled.waitedForLink)
                tellInLanguage(QStringLiteral("the cancel C reached the UPS after the link returned: the UPS shutdown "
                                              "is cancelled"),
                               DataCenter::CancelReachedLateRow);
            else
                UserNotice::endTopic(UserNotice::UpsShutdownTopic, cancelConfirmed,
                                     DataCenter::NoticeText(DataCenter::CancelConfirmedRow, cancelConfirmed));
        }
        if (CancelWaiting && loadedWindow())
            loadedWindow()->Unload();
        return;
    case CommandSlot::Fate::Refused:
        cancelRefused();
        return;
    case CommandSlot::Fate::UpsOff:
        upsSwitchedOff(DataCenter::CancelNeverReachedRow,
                       QStringLiteral("the UPS switched off before the cancel reached it: no cancel C is sent now, as it "
                                      "would switch the load back on"));
        return;
    case CommandSlot::Fate::TimeRanOut:
    case CommandSlot::Fate::Dropped:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
}

void Form11::cancelRefused()
{
    const QString at = SwitchOffTime();
    tellInLanguage(QStringLiteral("the UPS did not take the cancel C: it may still switch off %1")
                       .arg(at.isEmpty() ? QStringLiteral("at its time") : QStringLiteral("at about ") + at),
                   DataCenter::CancelRefusedRow);
    // The countdown goes on, and can be cancelled again.
    Form11 *window = loadedWindow();
    if (!window || !CancelWaiting)
        return;
    CancelWaiting = false;
    window->Command1->setEnabled(true);
    window->refreshTexts();
}

void Form11::upsSwitchedOff(int row, const QString &line)
{
    CommandPending = false;
    UserNotice::endTopic(UserNotice::UpsShutdownTopic);
    // Event 9 is the record's to log, for a shutdown the UPS took: an
    // output that went off without one (an overload cut) is no UPS shutdown.
    tellInLanguage(line, row);
    if (loadedWindow())
        closeWindow();
}

void Form11::closeWindow()
{
    Form11 *window = loadedWindow();
    if (!window)
        return;
    window->Timer1->setInterval(0);
    window->Timer1->setEnabled(false);
    korva::forms().setFormOpen(Number, false);
    s_closeCounted = true;
    window->Unload();
}

void Form11::withdrawShutdown()
{
    CommandSlot &slot = DataCenter::UserCommand();
    if (CommandPending)
        slot.withdraw(s_shutdownId);
    slot.withdraw(s_startCancelId);
    CommandPending = false;
}

CommandSlot::Fate Form11::fateOf(quint64 id)
{
    return DataCenter::UserCommand().fateOf(id);
}

bool Form11::onItsWay(quint64 id)
{
    const CommandSlot::Fate fate = fateOf(id);
    return DataCenter::GetLinkOK() && (fate == CommandSlot::Fate::InLine || fate == CommandSlot::Fate::AwaitingLink);
}

void Form11::refreshTexts()
{
    if (DataCenter::coreTexts().setLanguageText)
        DataCenter::coreTexts().setLanguageText(Number);
    Label3->setCaption(DataCenter::LangRow(DataCenter::CancelWaitingTitleRow));
    Label3->setVisible(CancelWaiting);
    setClientSize(2880, CancelWaiting ? ClientHeightWithLine : ClientHeight);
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
