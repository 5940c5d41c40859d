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
    // A start still waiting is stale now, and nothing more is given; no
    // countdown is left without its window.
    ++s_generation;
    UPSShuntDown = 0;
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

bool Form11::SetUPSShuntDown(qint16 InTime, qint16 Rtime, UpsClock::Cause cause)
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
    upsClock().shutdownGiven(PendingCommand, cause);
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

void Form11::TakeUpHeldShutdown()
{
    const UpsClock &clock = upsClock();
    const std::optional<qint64> off = clock.switchOffAt();
    if (!clock.mayHoldShutdown() || !off)
        return;
    ++s_generation;
    s_closeCounted = false;
    withdrawShutdown();
    listen();
    PendingCommand = clock.command();
    CommandPending = false;
    CommandSent = true;
    s_shutdownId = 0;
    TimeStart = korva::Clock::tickCount();
    TimeEnd = qMax<qint64>(0, *off - TimeStart);
    UPSShuntDown = qint32(TimeEnd / 1000);
    Form11 &window = korva::form<Form11>();
    window.Label2->setCaption(FormatRemain(qMax<qint64>(0, RemainingMs())));
    window.Show();
    window.Timer1->setEnabled(true);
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
    withdrawShutdown();
    return upsClock().mayHoldShutdown();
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

bool Form11::CommandWritten()
{
    return CommandSent || DataCenter::UserCommand().wasWritten(s_shutdownId);
}

qint64 Form11::RemainingMs()
{
    const UpsClock &clock = upsClock();
    if (CommandWritten() && clock.command() == PendingCommand)
        if (const std::optional<qint64> off = clock.switchOffAt())
            return *off - korva::Clock::tickCount();
    return TimeEnd - (korva::Clock::tickCount() - TimeStart);
}

void Form11::Timer1_Timer()
{
    // Once its command was written, the window counts what the record
    // follows: a shutdown no longer there (the UPS switched off, it was
    // cancelled or not carried out; the record said which) leaves nothing
    // to count or to cancel.
    const UpsClock &clock = upsClock();
    if (CommandWritten() && (!clock.mayHoldShutdown() || clock.command() != PendingCommand)) {
        closeWindow();
        return;
    }
    const qint64 left = RemainingMs();
    if (left >= 0) {
        Label2->setCaption(FormatRemain(left));
        return;
    }
    // A command on its way over a live link is waited for: it is settled
    // within seconds, or the link is declared lost.
    if ((CancelWaiting && onItsWay(s_cancelId)) || (!CancelWaiting && CommandPending && onItsWay(s_shutdownId))) {
        Label2->setCaption(FormatRemain(0));
        return;
    }
    countdownEnded();
    closeWindow();
}

void Form11::TellAtComputerShutdown()
{
    if (loadedWindow() && CommandPending && !CommandWritten())
        tellNeverReached();
}

void Form11::tellNeverReached()
{
    tellInLanguage(QStringLiteral("the UPS shutdown command %1 never reached the UPS: the UPS was not told to shut "
                                  "down")
                       .arg(PendingCommand),
                   DataCenter::ShutdownNeverReachedRow);
}

void Form11::countdownEnded()
{
    const bool linked = DataCenter::GetLinkOK();
    if (CancelWaiting) {
        // The cancel stays for the link's return, where the UPS's word
        // decides: never sent to a UPS whose output went off.
        if (!linked)
            tellInLanguage(QStringLiteral("the UPS is not connected and its time is up: it is not known whether it "
                                          "switched off before the cancel reached it; its answer is said when the "
                                          "link returns"),
                           DataCenter::CancelUnknownAtEndRow);
        return;
    }
    // Held: the record says what the UPS does at its time.
    if (CommandSent || !CommandPending)
        return;
    if (CommandWritten()) {
        if (!linked)
            tellInLanguage(QStringLiteral("the UPS is not connected and may have the UPS shutdown command %1: it may "
                                          "switch off now; its answer is said when the link returns")
                               .arg(PendingCommand),
                           DataCenter::ShutdownUnknownAtEndRow);
        return;
    }
    tellNeverReached();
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
    // The UPS holds it: the window follows the record's time, also after a
    // cancel that is not confirmed yet.
    if (settled.fate == CommandSlot::Fate::Arrived)
        CommandSent = true;
    if (!std::exchange(CommandPending, false))
        return;
    switch (settled.fate) {
    case CommandSlot::Fate::Arrived:
        return;
    case CommandSlot::Fate::UpsOff:
    case CommandSlot::Fate::TimeRanOut:
    case CommandSlot::Fate::TooLate:
    case CommandSlot::Fate::Refused:
        // Written, and the record still follows it (an output off before
        // the UPS's time): the window counts the UPS's time on. Anything
        // else the record said; nothing of this countdown's is left.
        if (settled.writtenAt != 0 && upsClock().mayHoldShutdown() && upsClock().command() == PendingCommand) {
            CommandSent = true;
            return;
        }
        if (loadedWindow())
            closeWindow();
        return;
    case CommandSlot::Fate::Dropped:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
}

void Form11::cancelSettled(const CommandSlot::Settled &settled)
{
    Form11 *window = loadedWindow();
    switch (settled.fate) {
    case CommandSlot::Fate::Refused:
        // The countdown goes on, and can be cancelled again.
        if (!window || !CancelWaiting)
            return;
        CancelWaiting = false;
        window->Command1->setEnabled(true);
        window->refreshTexts();
        return;
    case CommandSlot::Fate::Arrived:
    case CommandSlot::Fate::UpsOff:
    case CommandSlot::Fate::TooLate:
        if (CancelWaiting && window)
            window->Unload();
        return;
    case CommandSlot::Fate::TimeRanOut:
    case CommandSlot::Fate::Dropped:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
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
