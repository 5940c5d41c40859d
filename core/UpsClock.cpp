#include "core/UpsClock.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <utility>

namespace {

constexpr qint64 MinuteMs = 60 * 1000;
// The restore time that keeps the output off until a cancel.
constexpr int StaysOff = 9999;
// A shutdown the UPS reported by bit 1 alone is over once bit 1 has been
// gone this long (a bit that comes and goes is one shutdown).
constexpr qint64 OverdueMs = MinuteMs;
// How long past the UPS's guard an output heard on shows that the UPS did
// not switch off by the shutdown: a few status replies more.
constexpr qint64 NotCarriedOutSlackMs = 4'000;

// The wall-clock time of a tick count, and back.
QDateTime wallTimeOf(qint64 tick)
{
    return korva::Clock::now().addMSecs(tick - korva::Clock::tickCount());
}

qint64 tickOf(const QDateTime &wall)
{
    return korva::Clock::tickCount() - wall.msecsTo(korva::Clock::now());
}

QString wallText(qint64 tick)
{
    return wallTimeOf(tick).toUTC().toString(Qt::ISODateWithMs);
}

std::optional<qint64> tickOfText(const QString &text)
{
    const QDateTime wall = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!wall.isValid())
        return std::nullopt;
    return tickOf(wall);
}

// A change of the UPS's shutdown: standard error gets `line`, the message
// line `messageLine`, in place of the notice it overtakes.
void tellChange(const QString &line, const QString &messageLine)
{
    UserNotice::tell(line, messageLine, UserNotice::UpsShutdownTopic);
}

void tellRow(int row, const QString &line)
{
    tellChange(line, DataCenter::NoticeText(row, line));
}

void tellRowWith(int row, const QString &line, const QStringList &values)
{
    tellChange(line, DataCenter::NoticeTextWith(row, line, values));
}

const char *phaseName(UpsClock::Phase phase)
{
    switch (phase) {
    case UpsClock::Phase::Written: return "written";
    case UpsClock::Phase::Held: return "held";
    case UpsClock::Phase::Off: return "off";
    case UpsClock::Phase::None: break;
    }
    return "none";
}

const char *causeName(UpsClock::Cause cause)
{
    switch (cause) {
    case UpsClock::Cause::PowerFail: return "powerfail";
    case UpsClock::Cause::BatteryLow: return "batterylow";
    case UpsClock::Cause::Given: break;
    }
    return "given";
}

UpsClock::Cause causeOf(const QString &name)
{
    if (name == QLatin1String("powerfail"))
        return UpsClock::Cause::PowerFail;
    if (name == QLatin1String("batterylow"))
        return UpsClock::Cause::BatteryLow;
    return UpsClock::Cause::Given;
}

} // namespace

std::optional<UpsClock::Minutes> UpsClock::minutesOf(const QString &command)
{
    static const QRegularExpression shape(QStringLiteral("^S(\\d{2,})(?:R(\\d{4}))?$"));
    const QRegularExpressionMatch match = shape.match(command);
    if (!match.hasMatch())
        return std::nullopt;
    Minutes minutes;
    minutes.delay = match.captured(1).toInt();
    if (match.hasCaptured(2) && match.captured(2).toInt() != StaysOff)
        minutes.restore = match.captured(2).toInt();
    return minutes;
}

std::optional<qint64> UpsClock::switchOffAt(const QString &command, qint64 writtenAt)
{
    const std::optional<Minutes> minutes = minutesOf(command);
    if (!minutes)
        return std::nullopt;
    return writtenAt + minutes->delay * MinuteMs;
}

qint64 UpsClock::guardMs(const QString &command)
{
    const std::optional<Minutes> minutes = minutesOf(command);
    return 1000 + (minutes ? minutes->delay * MinuteMs / 100 : 0);
}

void UpsClock::keepIn(const QString &file)
{
    m_file = file;
    load();
}

void UpsClock::shutdownGiven(const QString &command, Cause cause)
{
    m_given.removeIf([&](const QPair<QString, Cause> &given) { return given.first == command; });
    m_given.append({command, cause});
}

void UpsClock::shutdownWritten(const QString &command, qint64 at)
{
    if (!minutesOf(command))
        return;
    Shutdown shutdown;
    shutdown.command = command;
    shutdown.writtenAt = at;
    // Written again after a link loss: the same shutdown, for the same cause.
    if (m_shutdown && m_shutdown->command == command && m_shutdown->phase != Phase::Off)
        shutdown.cause = m_shutdown->cause;
    else
        for (const QPair<QString, Cause> &given : std::as_const(m_given))
            if (given.first == command)
                shutdown.cause = given.second;
    // A UPS known to report bit 1 shows the new shutdown by it too.
    shutdown.bitHeard = m_shutdown && m_shutdown->bitHeard;
    m_shutdown = shutdown;
    save();
}

void UpsClock::cancelWritten(qint64 at)
{
    if (!m_shutdown || m_shutdown->phase == Phase::Off)
        return;
    m_shutdown->cancelWritten = true;
    m_shutdown->cancelAt = at;
    save();
}

UpsClock::Verdict UpsClock::judge(const QString &command, bool evenIfOff) const
{
    const std::optional<bool> on = outputOnAsLastHeard();
    if (command.startsWith(QLatin1Char('S'))) {
        if (on == false)
            return Verdict::UpsOff;
        // Never a second shutdown on top of one the UPS may hold: a cancel
        // goes first.
        if (mayHoldShutdown() && !m_shutdown->cancelWritten)
            return Verdict::TooLate;
        return Verdict::Write;
    }
    if (command != QLatin1String("C") || evenIfOff)
        return Verdict::Write;
    // A cancel that may reach the UPS after it switched off would switch the
    // load back on.
    if (mayHoldShutdown() && !m_shutdown->command.isEmpty()
        && korva::Clock::tickCount() >= *switchOffAt() - guardMs(m_shutdown->command))
        return Verdict::TooLate;
    if (on == false)
        return mayHoldShutdown() ? Verdict::Wait : Verdict::UpsOff;
    return Verdict::Write;
}

void UpsClock::settled(const CommandSlot::Settled &settled)
{
    if (settled.text.startsWith(QLatin1Char('S')))
        shutdownSettled(settled);
    else if (settled.text == QLatin1String("C"))
        cancelSettled(settled);
}

void UpsClock::shutdownSettled(const CommandSlot::Settled &settled)
{
    const bool follows = m_shutdown && m_shutdown->command == settled.text && settled.writtenAt != 0
                         && m_shutdown->phase != Phase::Off;
    switch (settled.fate) {
    case CommandSlot::Fate::Arrived: {
        if (!follows)
            return;
        // The UPS counts from its last write, which may have come after the
        // link returned.
        m_shutdown->phase = Phase::Held;
        m_shutdown->writtenAt = settled.writtenAt;
        save();
        const QString command = settled.text;
        const QString at = timeOfDay(*switchOffAt());
        if (ranOutBy(korva::Clock::tickCount())) {
            tellRow(DataCenter::ShutdownHeldAfterEndRow,
                    QStringLiteral("the UPS holds the UPS shutdown command %1: it switches off at its time, if it has "
                                   "not switched off already")
                        .arg(command));
        } else if (settled.waitedForLink) {
            const QString how = settled.late ? QStringLiteral("reached the UPS late, after the link returned")
                                             : QStringLiteral("had reached the UPS before the link was lost");
            const QString line = QStringLiteral("the UPS shutdown command %1 %2: the UPS switches off at about %3")
                                     .arg(command, how, at);
            tellChange(line, DataCenter::NoticeText(DataCenter::ShutdownReachedLateRow, line, at));
        } else {
            tellRowWith(DataCenter::ShutdownTakenRow,
                        QStringLiteral("the UPS took the UPS shutdown command %1: it switches off at about %2").arg(command, at),
                        {command, at});
        }
        return;
    }
    case CommandSlot::Fate::Refused:
        if (follows && m_shutdown->phase == Phase::Written)
            close();
        tellRow(DataCenter::ShutdownNeverReachedRow,
                QStringLiteral("the USB device did not take the UPS shutdown command %1: the UPS was not told to shut "
                               "down")
                    .arg(settled.text));
        return;
    case CommandSlot::Fate::TimeRanOut:
        tellMayHaveSwitchedOff();
        return;
    case CommandSlot::Fate::TooLate: {
        const std::optional<QString> at = comingSwitchOffTime();
        const QString when = at ? QStringLiteral("at about ") + *at : QStringLiteral("at its time");
        tellRowWith(DataCenter::ShutdownNotSentHeldRow,
                    QStringLiteral("the UPS shutdown command %1 was not sent: the UPS switches off %2 by the UPS "
                                   "shutdown it holds")
                        .arg(settled.text, when),
                    {settled.text, at.value_or(QStringLiteral("--:--"))});
        return;
    }
    case CommandSlot::Fate::UpsOff:
        // An output off by the shutdown the record follows is said as its
        // switch-off; one off with nothing held leaves nothing to shut down.
        if (phase() == Phase::None)
            tellRow(DataCenter::ShutdownNeverReachedRow,
                    QStringLiteral("the UPS shutdown command %1 was not sent: the UPS reports its output off")
                        .arg(settled.text));
        return;
    case CommandSlot::Fate::Dropped:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
}

void UpsClock::cancelSettled(const CommandSlot::Settled &settled)
{
    switch (settled.fate) {
    case CommandSlot::Fate::Arrived:
        cancelTaken(settled);
        return;
    case CommandSlot::Fate::Refused: {
        if (m_shutdown && m_shutdown->cancelWritten) {
            m_shutdown->cancelWritten = false;
            save();
        }
        const std::optional<QString> at = comingSwitchOffTime();
        tellRow(DataCenter::CancelRefusedRow,
                QStringLiteral("the UPS did not take the cancel C: it may still switch off %1")
                    .arg(at ? QStringLiteral("at about ") + *at : QStringLiteral("at its time")));
        return;
    }
    case CommandSlot::Fate::UpsOff:
        if (phase() == Phase::Off)
            tellRow(DataCenter::CancelNeverReachedRow,
                    QStringLiteral("the UPS switched off before the cancel reached it: no cancel C is sent now, as it "
                                   "would switch the load back on"));
        else
            tellRow(DataCenter::CancelNotSentNoCountdownRow,
                    QStringLiteral("no cancel was sent to the UPS: its output is off"));
        return;
    case CommandSlot::Fate::TooLate:
        tellCancelTooLate();
        return;
    case CommandSlot::Fate::TimeRanOut:
    case CommandSlot::Fate::Dropped:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink:
        return;
    }
}

void UpsClock::tellCancelTooLate() const
{
    tellWithSwitchOffTime(DataCenter::CancelTooLateRow,
                          QStringLiteral("the cancel C was not sent: it is too late for the UPS's time; the UPS "
                                         "switches off at about %1"));
}

void UpsClock::tellCancelWaits() const
{
    tellWithSwitchOffTime(DataCenter::CancelWaitsOutputOffRow,
                          QStringLiteral("the UPS reports its output off: the cancel C waits, and goes out if the "
                                         "output is on again before the UPS's time (about %1)"));
}

void UpsClock::tellWithSwitchOffTime(int row, const QString &sentence) const
{
    const std::optional<qint64> off = switchOffAt();
    const QString at = off ? timeOfDay(*off) : QStringLiteral("--:--");
    tellRowWith(row, sentence.arg(at), {at});
}

void UpsClock::cancelTaken(const CommandSlot::Settled &settled)
{
    // An output that is off is switched back on by the cancel: said when the
    // UPS reports it on. Nothing held: nothing to say.
    if (!m_shutdown || m_shutdown->phase == Phase::Off)
        return;
    // A cancel written before the shutdown the record follows (a
    // countdown's own C, answered late after a damaged reply) came to a UPS
    // that did not have it yet: it cancels nothing of it.
    if (settled.writtenAt != 0 && m_shutdown->writtenAt > settled.writtenAt)
        return;
    // Written past the UPS's time for the shutdown it took (the mains'
    // return's cancel), with no word of the UPS since that time: the UPS had
    // switched off, unheard, and the cancel switched it back on.
    if (m_shutdown->phase == Phase::Held && settled.writtenAt != 0 && ranOutBy(settled.writtenAt)
        && m_lastWordAt < *switchOffAt()) {
        const QString command = m_shutdown->command;
        const QString offAt = timeOfDay(*switchOffAt());
        logSwitchOff(switchOffAt());
        close();
        tellRowWith(DataCenter::SwitchedOffBeforeCancelRow,
                    QStringLiteral("the UPS switched its output off at about %1 by the UPS shutdown command %2; the "
                                   "cancel C switched it back on")
                        .arg(offAt, command),
                    {offAt, command});
        return;
    }
    close();
    if (settled.waitedForLink)
        tellRow(DataCenter::CancelReachedLateRow,
                QStringLiteral("the cancel C reached the UPS after the link returned: the UPS shutdown is cancelled"));
    else
        tellRow(DataCenter::CancelConfirmedRow, QStringLiteral("the UPS confirmed the cancel: the UPS shutdown is cancelled"));
}

void UpsClock::heard(const CommandSlot::UpsWord &word)
{
    const std::optional<CommandSlot::UpsWord> before = std::exchange(m_word, word);
    m_lastWord = word;
    const qint64 now = korva::Clock::tickCount();
    m_lastWordAt = now;
    if (!before)
        m_linkSince = now;
    if (word.holdsShutdown)
        m_bitLastAt = now;
    if (!m_shutdown) {
        if (word.holdsShutdown)
            foundForeign(word.outputOn);
        return;
    }
    Shutdown &shutdown = *m_shutdown;
    if (!word.outputOn) {
        if (shutdown.phase == Phase::Off)
            return;
        // Off before the UPS's time for Korva's command: not by the shutdown
        // (an overload cut, say), which the UPS still carries out at its time.
        if (!shutdown.command.isEmpty() && now < *switchOffAt() - guardMs(shutdown.command))
            return;
        switchedOffNow(before && before->outputOn);
        return;
    }
    if (shutdown.phase == Phase::Off) {
        backOn();
        return;
    }
    if (word.holdsShutdown && (shutdown.phase != Phase::Held || !shutdown.bitHeard)) {
        shutdown.phase = Phase::Held;
        shutdown.bitHeard = true;
        save();
    }
    if (!before) {
        firstWordWithOutput(word);
        return;
    }
    outputStillOn(word, now);
}

void UpsClock::outputStillOn(const CommandSlot::UpsWord &word, qint64 now)
{
    if (word.holdsShutdown)
        return;
    Shutdown &shutdown = *m_shutdown;
    // Bit 1 gone with the output on: cancelled by someone else (Korva's own
    // cancel closed the record when the UPS took it). One Korva did not give
    // is over once the bit stays away: a bit that comes and goes is one
    // shutdown, said once.
    if (shutdown.bitHeard && !shutdown.command.isEmpty()) {
        shutdownGone();
        return;
    }
    if (shutdown.bitHeard) {
        if (now - m_bitLastAt >= OverdueMs)
            shutdownGone();
        return;
    }
    // Heard on past the UPS's time over a link heard since before the
    // latest the UPS's own clock may bring that time (the guard past it; an
    // output off by the shutdown stays off a minute at least, and shows in
    // the replies; one restored at once might not): the UPS did not switch
    // off by it (kept, for a Korva started again).
    const std::optional<qint64> off = switchOffAt();
    const std::optional<int> restore = minutesOf(shutdown.command)->restore;
    if (!off || now < *off || m_linkSince > *off + guardMs(shutdown.command) || restore == 0)
        return;
    if (shutdown.onPastTimeAt == 0) {
        shutdown.onPastTimeAt = now;
        save();
    }
    if (now >= *off + notCarriedOutAfterMs())
        notCarriedOut();
}

void UpsClock::firstWordWithOutput(const CommandSlot::UpsWord &word)
{
    Shutdown &shutdown = *m_shutdown;
    const qint64 now = korva::Clock::tickCount();
    if (!shutdown.command.isEmpty() && !word.holdsShutdown && ranOutBy(now - guardMs(shutdown.command))) {
        // Heard on well past its time before (by an earlier run): it was
        // not carried out. Else its time ran out while nobody heard the UPS,
        // which now reports none and its output on. Within the guard past
        // Korva's reckoning the UPS's own clock may not have brought its time
        // yet: the shutdown is still to come.
        if (shutdown.onPastTimeAt >= *switchOffAt() + notCarriedOutAfterMs())
            notCarriedOut();
        else
            tellMayHaveSwitchedOff();
        return;
    }
    if (shutdown.bitHeard && !word.holdsShutdown) {
        shutdownGone();
        return;
    }
    if (!std::exchange(shutdown.earlierRun, false) || shutdown.command.isEmpty())
        return;
    // The earlier run wrote a cancel after it and ended before the UPS's
    // answer: the cancel goes again (judged at its command step), and its
    // answer closes the record.
    if (shutdown.cancelWritten) {
        DataCenter::UserCommand().give(QStringLiteral("C"));
        return;
    }
    // A shutdown an earlier run gave: said as Korva's own, with its times;
    // one whose answer that run never heard, as one the UPS may hold.
    const QString given = timeOfDay(shutdown.writtenAt);
    const QString at = timeOfDay(*switchOffAt());
    if (shutdown.phase == Phase::Written) {
        tellRowWith(DataCenter::ShutdownMayHoldTakenUpRow,
                    QStringLiteral("the UPS may hold the UPS shutdown command %1 that Korva gave at %2 (its answer was "
                                   "not heard): if it does, it switches off at about %3")
                        .arg(shutdown.command, given, at),
                    {shutdown.command, given, at});
        return;
    }
    tellRowWith(DataCenter::ShutdownTakenUpRow,
                QStringLiteral("the UPS holds the UPS shutdown command %1 that Korva gave at %2: it switches off at about %3")
                    .arg(shutdown.command, given, at),
                {shutdown.command, given, at});
}

void UpsClock::foundForeign(bool outputOn)
{
    Shutdown shutdown;
    shutdown.phase = Phase::Held;
    shutdown.bitHeard = true;
    m_shutdown = shutdown;
    if (!outputOn) {
        m_shutdown->phase = Phase::Off;
        logSwitchOff();
        save();
        tellRow(DataCenter::UpsSwitchedOffRow,
                QStringLiteral("the UPS reports its output off and a UPS shutdown (status bit 1) that Korva did not "
                               "give: it has switched off"));
        return;
    }
    save();
    tellRow(DataCenter::ForeignShutdownRow,
            QStringLiteral("the UPS holds a UPS shutdown (status bit 1) that Korva did not give: it switches off at its "
                           "own time unless the shutdown is cancelled"));
}

void UpsClock::switchedOffNow(bool heardGoingOff)
{
    // Stamped now where the UPS was heard going off; found off (at the start
    // or the link's return), at its time where that has come.
    const std::optional<qint64> off = switchOffAt();
    const bool atItsTime = !heardGoingOff && off && *off <= korva::Clock::tickCount();
    m_shutdown->phase = Phase::Off;
    logSwitchOff(atItsTime ? off : std::nullopt);
    save();
    tellRow(DataCenter::UpsSwitchedOffRow, QStringLiteral("the UPS reports its output off: it has switched off"));
}

void UpsClock::shutdownGone()
{
    const bool whileAway = m_shutdown->earlierRun;
    close();
    if (whileAway)
        tellRow(DataCenter::ShutdownGoneWhileAwayRow,
                QStringLiteral("the UPS no longer reports the UPS shutdown it held: it was cancelled, or it switched off "
                               "and back on while Korva was not running"));
    else
        tellRow(DataCenter::ShutdownGoneRow,
                QStringLiteral("the UPS no longer reports the UPS shutdown it held: it was cancelled, or it switched off "
                               "and back on while the link was lost"));
}

void UpsClock::notCarriedOut()
{
    const QString command = m_shutdown->command;
    const QString at = timeOfDay(*switchOffAt());
    close();
    tellRowWith(DataCenter::NotCarriedOutRow,
                QStringLiteral("the UPS did not switch off at its time (about %1) by the UPS shutdown command %2: the "
                               "shutdown was cancelled at the UPS, or the UPS never took it")
                    .arg(at, command),
                {at, command});
}

void UpsClock::backOn()
{
    close();
    tellRow(DataCenter::OutputOnAgainRow, QStringLiteral("the UPS reports its output on again"));
}

void UpsClock::close()
{
    const Cause cause = m_shutdown ? m_shutdown->cause : Cause::Given;
    if (m_shutdown && !m_shutdown->command.isEmpty()) {
        if (cause == Cause::PowerFail && m_mainsFailedAt)
            m_failureUpsOver = true;
        if (cause == Cause::BatteryLow && m_batteryLowAt)
            m_lowUpsOver = true;
    }
    m_shutdown.reset();
    save();
}

void UpsClock::linkLost()
{
    m_word.reset();
}

void UpsClock::mainsFailed()
{
    // The same failure an earlier run saw: taken up from its start.
    if (m_mainsFailedAt) {
        m_failureFromEarlierRun = false;
        return;
    }
    m_mainsFailedAt = korva::Clock::tickCount();
    m_failureFromEarlierRun = m_failureComputerCancelled = m_failureUpsOver = false;
    save();
}

void UpsClock::mainsReturned()
{
    if (!m_mainsFailedAt)
        return;
    m_mainsFailedAt.reset();
    m_failureFromEarlierRun = m_failureComputerCancelled = m_failureUpsOver = false;
    save();
}

void UpsClock::mainsReturnCancelGiven()
{
    m_mainsReturnCancelGivenThisRun = true;
    if (!m_shutdown || m_shutdown->phase == Phase::Off || m_shutdown->mainsReturnCancel)
        return;
    m_shutdown->mainsReturnCancel = true;
    save();
}

bool UpsClock::mainsReturnCancelOwed() const
{
    return !m_mainsReturnCancelGivenThisRun && m_shutdown && m_shutdown->mainsReturnCancel
           && m_shutdown->phase != Phase::Off;
}

void UpsClock::batteryWentLow()
{
    if (m_batteryLowAt)
        return;
    m_batteryLowAt = korva::Clock::tickCount();
    m_lowUpsOver = false;
    save();
}

void UpsClock::batteryNoLongerLow()
{
    if (!m_batteryLowAt)
        return;
    m_batteryLowAt.reset();
    m_lowUpsOver = false;
    save();
}

std::optional<qint64> UpsClock::causeSince(Cause cause) const
{
    switch (cause) {
    case Cause::PowerFail: return m_mainsFailedAt;
    case Cause::BatteryLow: return m_batteryLowAt;
    case Cause::Given: break;
    }
    return std::nullopt;
}

bool UpsClock::followsShutdownFor(Cause cause) const
{
    const std::optional<qint64> since = causeSince(cause);
    return since && phase() == Phase::Held && m_shutdown->cause == cause && !m_shutdown->command.isEmpty()
           && m_shutdown->writtenAt >= *since;
}

bool UpsClock::failureCountdownOver(Cause cause) const
{
    switch (cause) {
    case Cause::PowerFail: return m_mainsFailedAt && m_failureUpsOver;
    case Cause::BatteryLow: return m_batteryLowAt && m_lowUpsOver;
    case Cause::Given: break;
    }
    return false;
}

void UpsClock::failureCountdownCancelled(bool computer)
{
    if (!m_mainsFailedAt)
        return;
    if (computer)
        m_failureComputerCancelled = true;
    else
        m_failureUpsOver = true;
    save();
}

void UpsClock::computerShutdown()
{
    if (!m_shutdown || m_shutdown->phase != Phase::Held || m_shutdown->loggedOff || m_shutdown->command.isEmpty())
        return;
    const QString command = m_shutdown->command;
    const QString at = timeOfDay(*switchOffAt());
    const QString words = DataCenter::NoticeTextWith(DataCenter::SwitchesOffAtRow,
                                                     QStringLiteral("the UPS switches off at about %1").arg(at), {at});
    logSwitchOff(std::nullopt, words);
    UserNotice::toStandardError(QStringLiteral("the computer shuts down while the UPS holds the UPS shutdown command "
                                               "%1: the UPS shutdown is logged now; the UPS switches off at about %2")
                                    .arg(command, at));
}

UpsClock::Phase UpsClock::phase() const
{
    return m_shutdown ? m_shutdown->phase : Phase::None;
}

UpsClock::Cause UpsClock::cause() const
{
    return m_shutdown ? m_shutdown->cause : Cause::Given;
}

std::optional<bool> UpsClock::outputOnAsLastHeard() const
{
    if (!m_lastWord)
        return std::nullopt;
    return m_lastWord->outputOn;
}

bool UpsClock::switchOffPending() const
{
    if (!mayHoldShutdown())
        return false;
    if (m_shutdown->command.isEmpty())
        // Reported by bit 1 alone: while the UPS reports it, or nothing is
        // heard over the present link.
        return !m_word || m_word->holdsShutdown;
    return !ranOutBy(korva::Clock::tickCount()) || (m_word && m_word->holdsShutdown);
}

QString UpsClock::command() const
{
    return m_shutdown ? m_shutdown->command : QString();
}

std::optional<qint64> UpsClock::switchOffAt() const
{
    if (!m_shutdown || m_shutdown->command.isEmpty())
        return std::nullopt;
    return switchOffAt(m_shutdown->command, m_shutdown->writtenAt);
}

std::optional<qint64> UpsClock::backOnAt() const
{
    const std::optional<qint64> off = switchOffAt();
    if (!off)
        return std::nullopt;
    const std::optional<int> restore = minutesOf(m_shutdown->command)->restore;
    if (!restore)
        return std::nullopt;
    return *off + *restore * MinuteMs;
}

bool UpsClock::ranOutBy(qint64 tick) const
{
    const std::optional<qint64> off = switchOffAt();
    return off && *off <= tick;
}

bool UpsClock::timeHasComeFor(const QString &command, qint64 writtenAt) const
{
    const std::optional<qint64> off = switchOffAt(command, writtenAt);
    return off && *off <= korva::Clock::tickCount();
}

bool UpsClock::timeCameUnheard() const
{
    const std::optional<qint64> off = switchOffAt();
    return mayHoldShutdown() && off && *off <= korva::Clock::tickCount() && m_lastWordAt < *off;
}

std::optional<qint64> UpsClock::msLeft() const
{
    if (!switchOffPending())
        return std::nullopt;
    const std::optional<qint64> off = switchOffAt();
    if (!off)
        return std::nullopt;
    return qMax<qint64>(0, *off - korva::Clock::tickCount());
}

bool UpsClock::logSwitchOff(std::optional<qint64> at, const QString &words)
{
    if (m_shutdown) {
        if (m_shutdown->loggedOff)
            return false;
        m_shutdown->loggedOff = true;
        save();
    }
    DataCenter::EventUPSShutdown(wallTimeOf(at.value_or(korva::Clock::tickCount())), words);
    return true;
}

void UpsClock::tellMayHaveSwitchedOff()
{
    const std::optional<qint64> off = switchOffAt();
    if (!off)
        return;
    const QString command = m_shutdown->command;
    // Back on by its restore time, where that has come (its output is on).
    const std::optional<qint64> on = backOnAt();
    const QString onAt = on && *on <= korva::Clock::tickCount() ? timeOfDay(*on) : QString();
    const QString offAt = timeOfDay(*off);
    // Its time passed before this run began: Korva was not there to hear
    // it, whatever the link.
    const bool whileAway = *off < m_startedAt;
    logSwitchOff(*off);
    close();
    const QString why = whileAway ? QStringLiteral("Korva was not running at the UPS's time for the UPS shutdown "
                                                   "command %1")
                                  : QStringLiteral("the link was lost past the UPS's time for the UPS shutdown command %1");
    if (!onAt.isEmpty()) {
        const QString line = (why + QStringLiteral(": the UPS may have switched its output off at about %2 and back on at "
                                                   "about %3"))
                                 .arg(command, offAt, onAt);
        tellRowWith(whileAway ? DataCenter::AwayMaySwitchedOffAndOnRow : DataCenter::MaySwitchedOffAndOnRow, line,
                    whileAway ? QStringList{command, offAt, onAt} : QStringList{offAt, onAt});
    } else {
        const QString line = (why + QStringLiteral(": the UPS may have switched its output off at about %2")).arg(command, offAt);
        tellRowWith(whileAway ? DataCenter::AwayMaySwitchedOffRow : DataCenter::MaySwitchedOffRow, line,
                    whileAway ? QStringList{command, offAt} : QStringList{offAt});
    }
}

qint64 UpsClock::notCarriedOutAfterMs() const
{
    return guardMs(m_shutdown->command) + NotCarriedOutSlackMs;
}

std::optional<QString> UpsClock::comingSwitchOffTime() const
{
    const std::optional<qint64> off = switchOffAt();
    if (!off || *off <= korva::Clock::tickCount())
        return std::nullopt;
    return timeOfDay(*off);
}

QString UpsClock::pendingSentence() const
{
    if (!switchOffPending())
        return QString();
    if (const std::optional<QString> at = comingSwitchOffTime()) {
        return DataCenter::NoticeTextWith(
            DataCenter::ShutdownPendingRow,
            QStringLiteral("The UPS holds the UPS shutdown command %1: it switches off at about %2.")
                .arg(m_shutdown->command, *at),
            {m_shutdown->command, *at});
    }
    return DataCenter::NoticeText(DataCenter::ForeignShutdownPendingRow,
                                  QStringLiteral("The UPS holds a UPS shutdown: it switches off at its own time."));
}

void UpsClock::tellAtEnd(bool cancelLeft, const QStringList &neverWritten)
{
    for (const QString &command : neverWritten) {
        const QString line = QStringLiteral("Korva ends before the UPS shutdown command %1 went out: the UPS was not "
                                            "told to shut down")
                                 .arg(command);
        UserNotice::tell(line, DataCenter::NoticeText(DataCenter::ShutdownNeverReachedRow, line));
    }
    if (!mayHoldShutdown())
        return;
    const Shutdown &shutdown = *m_shutdown;
    // Its time has come unheard for a command the UPS never confirmed: the
    // UPS has switched off by it, or never had it. (One it held is said by
    // the next start, which hears what became of it.)
    if (timeCameUnheard() && shutdown.phase == Phase::Written) {
        if (std::exchange(m_shutdown->mayHaveToldAtEnd, true))
            return;
        save();
        const QString offAt = timeOfDay(*switchOffAt());
        const QString line = QStringLiteral("Korva ends before the UPS confirmed the UPS shutdown command %1: the "
                                            "UPS may have switched its output off at about %2")
                                 .arg(shutdown.command, offAt);
        UserNotice::tell(line, DataCenter::NoticeTextWith(DataCenter::MaySwitchedOffRow, line, {offAt}));
        return;
    }
    if (!switchOffPending())
        return;
    const std::optional<QString> at = comingSwitchOffTime();
    const QString when = at ? QStringLiteral("at about ") + *at : QStringLiteral("at its time");
    if (cancelLeft || shutdown.cancelWritten) {
        const QString line =
            QStringLiteral("Korva ends before the cancel C reached the UPS: the UPS may still switch off %1").arg(when);
        UserNotice::tell(line, DataCenter::NoticeText(DataCenter::CancelLeftAtEndRow, line));
    } else if (shutdown.phase == Phase::Written) {
        const QString line = QStringLiteral("Korva ends before the UPS confirmed the UPS shutdown command %1: the UPS "
                                            "may switch off %2")
                                 .arg(shutdown.command, when);
        UserNotice::tell(line, DataCenter::NoticeText(DataCenter::ShutdownLeftAtEndRow, line));
    } else if (at) {
        const QString line = QStringLiteral("Korva ends while the UPS holds the UPS shutdown command %1: it switches "
                                            "off at about %2")
                                 .arg(shutdown.command, *at);
        UserNotice::tell(line, DataCenter::NoticeTextWith(DataCenter::ShutdownHeldAtEndRow, line, {*at}));
    } else {
        const QString line = QStringLiteral("Korva ends while the UPS holds a UPS shutdown: it switches off at its own "
                                            "time");
        UserNotice::tell(line, DataCenter::NoticeText(DataCenter::ForeignShutdownAtEndRow, line));
    }
}

QString UpsClock::timeOfDay(qint64 tick)
{
    return wallTimeOf(tick).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// The file: one "name=value" line each. For the shutdown followed: its
// phase, command, cause, the wall time (UTC, ISO 8601 with milliseconds) of
// its last write, whether event 9 was logged and bit 1 heard for it, a
// cancel not confirmed that went after it and when, and when the output was
// heard on past its time. For the power failure and the low battery in
// progress: since when, and what became of the failure's countdowns. No
// file: nothing of either.
void UpsClock::save() const
{
    if (m_file.isEmpty())
        return;
    if (!m_shutdown && !m_mainsFailedAt && !m_batteryLowAt) {
        if (QFile::exists(m_file) && !QFile::remove(m_file))
            ErrorLine::addText(QStringLiteral("%1: cannot remove the record of the UPS shutdown").arg(m_file));
        return;
    }
    QString text;
    const auto add = [&text](const char *name, const QString &value) {
        text += QLatin1String(name) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    const auto flag = [](bool on) { return QString::number(int(on)); };
    const auto time = [](qint64 tick) { return tick ? wallText(tick) : QString(); };
    if (m_shutdown) {
        const Shutdown &s = *m_shutdown;
        add("phase", QLatin1String(phaseName(s.phase)));
        add("command", s.command);
        add("cause", QLatin1String(causeName(s.cause)));
        add("written", s.command.isEmpty() ? QString() : wallText(s.writtenAt));
        add("loggedoff", flag(s.loggedOff));
        add("bit1", flag(s.bitHeard));
        add("cancel", flag(s.cancelWritten));
        add("cancelat", s.cancelWritten ? time(s.cancelAt) : QString());
        add("onpasttime", time(s.onPastTimeAt));
        add("endtold", flag(s.mayHaveToldAtEnd));
        add("mainsreturncancel", flag(s.mainsReturnCancel));
    }
    if (m_mainsFailedAt) {
        add("mainsfailed", wallText(*m_mainsFailedAt));
        add("computercancelled", flag(m_failureComputerCancelled));
        add("upsover", flag(m_failureUpsOver));
    }
    if (m_batteryLowAt) {
        add("batterylow", wallText(*m_batteryLowAt));
        add("lowupsover", flag(m_lowUpsOver));
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        ErrorLine::addText(QStringLiteral("%1: cannot keep the record of the UPS shutdown: %2")
                               .arg(m_file, file.errorString()));
}

void UpsClock::load()
{
    m_startedAt = korva::Clock::tickCount();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QMap<QString, QString> values;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    const auto value = [&values](const char *name) { return values.value(QLatin1String(name)); };
    const auto flag = [&value](const char *name) { return value(name) == QLatin1String("1"); };
    const auto dropped = [this] {
        ErrorLine::addText(QStringLiteral("%1: the record of the UPS shutdown cannot be read; it is dropped").arg(m_file));
        QFile::remove(m_file);
    };
    if (values.contains(QStringLiteral("mainsfailed"))) {
        m_mainsFailedAt = tickOfText(value("mainsfailed"));
        m_failureFromEarlierRun = m_mainsFailedAt.has_value();
        m_failureComputerCancelled = flag("computercancelled");
        m_failureUpsOver = flag("upsover");
    }
    if (values.contains(QStringLiteral("batterylow"))) {
        m_batteryLowAt = tickOfText(value("batterylow"));
        m_lowUpsOver = flag("lowupsover");
    }
    if (!values.contains(QStringLiteral("phase"))) {
        if (!m_mainsFailedAt && !m_batteryLowAt)
            dropped();
        return;
    }
    Shutdown s;
    const QString phase = value("phase");
    s.phase = phase == QLatin1String("written") ? Phase::Written
              : phase == QLatin1String("held")  ? Phase::Held
              : phase == QLatin1String("off")   ? Phase::Off
                                                : Phase::None;
    s.command = value("command");
    s.cause = causeOf(value("cause"));
    const std::optional<qint64> written = tickOfText(value("written"));
    s.loggedOff = flag("loggedoff");
    s.bitHeard = flag("bit1");
    s.cancelWritten = flag("cancel");
    s.cancelAt = tickOfText(value("cancelat")).value_or(0);
    s.onPastTimeAt = tickOfText(value("onpasttime")).value_or(0);
    s.mayHaveToldAtEnd = flag("endtold");
    s.mainsReturnCancel = flag("mainsreturncancel");
    s.earlierRun = true;
    const bool own = minutesOf(s.command).has_value() && written.has_value();
    if (s.phase == Phase::None || (!s.command.isEmpty() && !own)) {
        m_mainsFailedAt.reset();
        m_batteryLowAt.reset();
        dropped();
        return;
    }
    if (own)
        s.writtenAt = *written;
    m_shutdown = s;
}

namespace DataCenter {

namespace {
UpsClock spareClock;
UpsClock *currentClock = nullptr;
} // namespace

UpsClock &UpsShutdownClock()
{
    return currentClock ? *currentClock : spareClock;
}

void SetUpsShutdownClock(UpsClock *clock)
{
    currentClock = clock;
}

} // namespace DataCenter
