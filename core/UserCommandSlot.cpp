/*
 * Queues UPS commands for the poll cycle and follows each one until its fate is known. give() puts
 * commands in m_waiting, and the command steps take them from the front with written(),
 * delivered(), refused() or clear(). Kept commands that have been written move to m_unanswered,
 * and statusQueried() followed by answered() settles them once a status reply comes back.
 * loseLink() marks what is pending as uncertain. After the link returns, heard() and screen() let
 * the UPS's word and its clock decide that uncertain work. Every settled fate is recorded in
 * m_settled for fateOf(), and the DataCenter functions route commands and results through
 * whichever slot is current.
 */
#include "core/UserCommandSlot.h"

#include "core/CoreTexts.h"
#include "core/DataCenterReadings.h"
#include "core/UpsClock.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/Wait.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {
// Numbers of the commands given, unique in the run whatever the slot.
quint64 nextId = 1;
} // namespace

// Any text starting with 'S' counts, so "S05" and "SR…" forms are both kept.
bool CommandSlot::isKept(const QString &command)
{
    return command == QLatin1String("C") || command.startsWith(QLatin1Char('S'));
}

CommandSlot::Given CommandSlot::give(const QString &command, bool late, bool evenIfOff)
{
    // The guard runs onGiven on every return path below, including the early return for a
    // duplicate.
    const auto told = qScopeGuard([this] {
        if (onGiven)
            onGiven();
    });
    if (isKept(command)) {
        // A duplicate is only caught when it is the last entry waiting. "S05" given twice in a row
        // yields one entry, but "S05", "C", "S05" yields three.
        if (!m_waiting.isEmpty() && m_waiting.constLast().text == command) {
            m_waiting.last().evenIfOff = m_waiting.constLast().evenIfOff || evenIfOff;
            return {Placed::Waiting, m_waiting.constLast().id};
        }
        Entry entry;
        entry.id = nextId++;
        entry.text = command;
        entry.evenIfOff = evenIfOff;
        // Without a link the kept command waits for the UPS's word, like one carried over a link
        // loss.
        entry.awaitsLink = entry.waitedForLink = late;
        m_waiting.append(entry);
        return {Placed::Waiting, entry.id};
    }
    const qsizetype before = m_waiting.size();
    // Every unheld test or beeper command still waiting is dropped, not only the last one. Their
    // fates go to m_settled but are not returned to the caller.
    m_waiting.removeIf([this](const Entry &e) {
        if (!replaceable(e))
            return false;
        settle(e, Fate::Dropped);
        return true;
    });
    const bool replaced = m_waiting.size() < before;
    const bool behind = std::any_of(m_waiting.cbegin(), m_waiting.cend(), [](const Entry &e) { return isKept(e.text); });
    Given given;
    // An empty text only withdraws: nothing is appended, and the returned id stays 0.
    if (!command.isEmpty()) {
        Entry entry;
        entry.id = given.id = nextId++;
        entry.text = command;
        m_waiting.append(entry);
    }
    // Replaced outranks Behind. If a test is dropped while an "S05" also waits, the result is
    // Replaced.
    given.placed = replaced ? Placed::Replaced : behind ? Placed::Behind : Placed::Waiting;
    return given;
}

const QString &CommandSlot::text() const
{
    // A static empty string, so the returned reference stays valid when nothing waits.
    static const QString none;
    return m_waiting.isEmpty() ? none : m_waiting.constFirst().text;
}

bool CommandSlot::readyToWrite() const
{
    // A command carried across a link loss waits until screen() has cleared it.
    if (m_waiting.isEmpty() || m_waiting.constFirst().awaitsLink)
        return false;
    const Entry &front = m_waiting.constFirst();
    if (isKept(front.text)
        && DataCenter::UpsShutdownClock().judge(front.text, front.evenIfOff) == UpsClock::Verdict::Wait)
        return false;
    // Nothing is written ahead of a kept command the UPS's word has not
    // decided yet.
    return std::none_of(m_unanswered.cbegin(), m_unanswered.cend(),
                        [](const Entry &e) { return e.unsure && !e.watchOnly; });
}

void CommandSlot::heard(const UpsWord &word)
{
    m_word = word;
    m_wordSinceLink = true;
}

// Dereferences m_word, so this relies on a word having been heard. screen() guarantees that
// through m_wordSinceLink.
std::optional<CommandSlot::Fate> CommandSlot::decide(const Entry &entry, bool givesWay) const
{
    // A newer kept command the owner still wants makes this one pointless, so it is dropped
    // without looking at the UPS.
    if (givesWay)
        return Fate::Dropped;
    const UpsWord &word = *m_word;
    const bool shutdown = entry.text.startsWith(QLatin1Char('S'));
    if (shutdown && entry.writtenAt != 0) {
        // Written before: the UPS holds it, and counts from its arrival.
        if (word.outputOn && word.holdsShutdown)
            return Fate::Arrived;
        // A UPS that reports no shutdown and its output on may have
        // switched off and back on meanwhile, or never report bit 1: past
        // its time, that says nothing of whether it arrived.
        if (word.outputOn && DataCenter::UpsShutdownClock().timeHasComeFor(entry.text, entry.writtenAt))
            return Fate::TimeRanOut;
    }
    // A shutdown to a UPS whose output is off. A cancel is judged by the
    // UPS's record at its command step (it may wait for the output).
    if (shutdown && !word.outputOn)
        return Fate::UpsOff;
    // Withdrawn and not settled by the UPS's word: it is not written again.
    if (entry.watchOnly)
        return Fate::Dropped;
    return std::nullopt;
}

QList<CommandSlot::Settled> CommandSlot::screen()
{
    QList<Settled> settled;
    // Commands that waited for the link are judged only on a word heard since the link returned.
    if (!m_wordSinceLink)
        return settled;
    const UpsClock &clock = DataCenter::UpsShutdownClock();
    while (!m_waiting.isEmpty()) {
        const Entry &front = m_waiting.constFirst();
        if (front.awaitsLink) {
            if (const std::optional<Fate> fate = decide(front, false)) {
                settled.append(settle(m_waiting.takeFirst(), *fate));
                continue;
            }
            // To be written (again): judged like any other.
            Entry entry = m_waiting.takeFirst();
            entry.awaitsLink = false;
            QList<Entry> again;
            againAfterCancel(again, entry);
            // The rewritten entries go back in front of the rest, keeping their place ahead of
            // later commands.
            m_waiting = again + m_waiting;
            continue;
        }
        // Tests and beeper commands are not screened. One at the front ends screening, even if
        // kept commands wait behind it.
        if (!isKept(front.text))
            break;
        const UpsClock::Verdict verdict = clock.judge(front.text, front.evenIfOff);
        // std::exchange makes the clock announce the wait only once per entry, however often
        // screen() runs.
        if (verdict == UpsClock::Verdict::Wait && !std::exchange(m_waiting.first().waitSaid, true))
            clock.tellCancelWaits();
        if (verdict == UpsClock::Verdict::Write || verdict == UpsClock::Verdict::Wait)
            break;
        // Only the clock's remaining verdicts reach here: UpsOff, and any other, which becomes
        // TooLate.
        settled.append(settle(m_waiting.takeFirst(), verdict == UpsClock::Verdict::UpsOff ? Fate::UpsOff : Fate::TooLate));
    }
    return settled;
}

void CommandSlot::againAfterCancel(QList<Entry> &again, const Entry &entry)
{
    // A UPS that may hold the shutdown already is never given it a second
    // time on top: a cancel goes first, and the UPS counts from the new
    // write, as Korva does.
    if (entry.text.startsWith(QLatin1Char('S')) && entry.writtenAt != 0
        && (again.isEmpty() || again.constLast().text != QLatin1String("C"))) {
        Entry cancel;
        cancel.id = nextId++;
        cancel.text = QStringLiteral("C");
        again.append(cancel);
    }
    again.append(entry);
}

CommandSlot::Entry CommandSlot::takeFront()
{
    // Expects a waiting command; callers other than written() do not check for an empty slot.
    Entry entry = m_waiting.takeFirst();
    // Stamps the write time that the clock, decide() and cancelStillHeld() compare against. It
    // also carries waitedForLink over into late for this write.
    entry.writtenAt = korva::Clock::tickCount();
    entry.late = entry.waitedForLink;
    entry.awaitsLink = false;
    return entry;
}

void CommandSlot::clear()
{
    if (!m_waiting.isEmpty())
        settle(m_waiting.takeFirst(), Fate::Dropped);
}

CommandSlot::Settled CommandSlot::refused()
{
    return settle(takeFront(), Fate::Refused);
}

std::optional<CommandSlot::Settled> CommandSlot::written()
{
    if (m_waiting.isEmpty())
        return std::nullopt;
    Entry entry = takeFront();
    tellClockOfWrite(entry);
    if (!isKept(entry.text))
        return settle(entry, Fate::Arrived);
    // A rewritten kept command starts a fresh answer cycle: it needs a new status query before
    // answered() looks at it.
    entry.queried = false;
    entry.unsure = false;
    m_unanswered.append(entry);
    return std::nullopt;
}

CommandSlot::Settled CommandSlot::delivered()
{
    const Entry entry = takeFront();
    tellClockOfWrite(entry);
    return settle(entry, Fate::Arrived);
}

void CommandSlot::tellClockOfWrite(const Entry &entry)
{
    if (entry.text.startsWith(QLatin1Char('S')))
        DataCenter::UpsShutdownClock().shutdownWritten(entry.text, entry.writtenAt);
    else if (entry.text == QLatin1String("C"))
        DataCenter::UpsShutdownClock().cancelWritten(entry.writtenAt);
}

void CommandSlot::statusQueried()
{
    // Only entries present now are marked. A command written after this query waits for the next
    // one.
    for (Entry &entry : m_unanswered)
        entry.queried = true;
}

bool CommandSlot::keptWantedBehind() const
{
    const auto wanted = [](const Entry &e) { return isKept(e.text) && !e.watchOnly; };
    return std::any_of(m_unanswered.cbegin(), m_unanswered.cend(), wanted)
           || std::any_of(m_waiting.cbegin(), m_waiting.cend(), wanted);
}

QList<CommandSlot::Settled> CommandSlot::answered()
{
    QList<Settled> settled;
    QList<Entry> again;
    // Processes only the queried prefix, in write order. The first unqueried entry stops the loop
    // so later writes keep their place.
    while (!m_unanswered.isEmpty() && m_unanswered.constFirst().queried) {
        Entry entry = m_unanswered.takeFirst();
        if (!entry.unsure) {
            if (!cancelStillHeld(entry)) {
                settled.append(settle(entry, Fate::Arrived));
            } else if (++entry.writes < CancelWrites) {
                // A UPS that reports bit 1 has taken a cancel once bit 1 is
                // gone: the cancel may have been lost on the line.
                again.append(entry);
            } else {
                settled.append(settle(entry, Fate::Refused));
            }
            continue;
        }
        // The entry has already been taken out, so keptWantedBehind() sees only the commands after
        // it. A withdrawn entry never gives way and is left to decide().
        const std::optional<Fate> fate = decide(entry, !entry.watchOnly && keptWantedBehind());
        if (fate) {
            settled.append(settle(entry, *fate));
            continue;
        }
        // Not known at the UPS, and still wanted there: written again, first.
        entry.unsure = false;
        againAfterCancel(again, entry);
    }
    // Rewrites go to the front of m_waiting, in the order they were answered.
    m_waiting = again + m_waiting;
    return settled;
}

bool CommandSlot::cancelStillHeld(const Entry &entry) const
{
    if (entry.text != QLatin1String("C") || entry.watchOnly || !m_word || !m_word->holdsShutdown || !m_word->outputOn)
        return false;
    // A shutdown written after the cancel is what bit 1 may show now.
    return std::none_of(m_unanswered.cbegin(), m_unanswered.cend(), [&](const Entry &e) {
        return e.text.startsWith(QLatin1Char('S')) && e.writtenAt > entry.writtenAt;
    });
}

CommandSlot::LinkLoss CommandSlot::loseLink()
{
    LinkLoss loss;
    m_wordSinceLink = false;
    for (Entry &entry : m_unanswered) {
        // queried is cleared because a query sent before the loss cannot answer for these any
        // more.
        entry.unsure = entry.waitedForLink = true;
        entry.queried = false;
        if (!entry.watchOnly)
            loss.kept.append(entry.text);
    }
    QList<Entry> kept;
    for (Entry &entry : m_waiting) {
        if (!isKept(entry.text)) {
            loss.dropped.append(entry.text);
            settle(entry, Fate::Dropped);
            continue;
        }
        // held is cleared: after the link returns, a later test or beeper command may replace
        // nothing here anyway, since only kept entries remain.
        entry.awaitsLink = entry.waitedForLink = true;
        entry.held = false;
        loss.kept.append(entry.text);
        kept.append(entry);
    }
    m_waiting = kept;
    return loss;
}

QStringList CommandSlot::dropUnkept()
{
    QStringList dropped;
    // Unlike give(), this also drops held commands.
    m_waiting.removeIf([&](const Entry &e) {
        if (isKept(e.text))
            return false;
        dropped.append(e.text);
        settle(e, Fate::Dropped);
        return true;
    });
    return dropped;
}

bool CommandSlot::withdraw(quint64 id)
{
    const auto byId = [id](const Entry &e) { return e.id == id; };
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), byId);
    if (waiting != m_waiting.end()) {
        // Settled before erase, because the iterator is invalid afterwards.
        settle(*waiting, Fate::Dropped);
        m_waiting.erase(waiting);
        return true;
    }
    const auto unanswered = std::find_if(m_unanswered.begin(), m_unanswered.end(), byId);
    if (unanswered == m_unanswered.end())
        return false;
    // A written command stays in m_unanswered so the UPS's answer can still settle it. decide()
    // and keptWantedBehind() then ignore it as a wanted command.
    unanswered->watchOnly = true;
    return true;
}

bool CommandSlot::anyEntry(const std::function<bool(const Entry &)> &test) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), test)
           || std::any_of(m_unanswered.cbegin(), m_unanswered.cend(), test);
}

CommandSlot::Fate CommandSlot::fateOf(quint64 id) const
{
    std::optional<Fate> fate;
    anyEntry([&](const Entry &e) {
        if (e.id == id)
            fate = e.unsure || e.awaitsLink ? Fate::AwaitingLink : Fate::InLine;
        return e.id == id;
    });
    // An id never given, or evicted from m_settled, reads as Dropped.
    return fate.value_or(m_settled.value(id, Fate::Dropped));
}

bool CommandSlot::wasWritten(quint64 id) const
{
    return std::any_of(m_unanswered.cbegin(), m_unanswered.cend(), [id](const Entry &e) { return e.id == id; });
}

QList<CommandSlot::Unsettled> CommandSlot::unsettled() const
{
    QList<Unsettled> left;
    // Unanswered entries come first because they were written before anything still waiting.
    const QList<Entry> entries = m_unanswered + m_waiting;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        // A later wanted kept command voids this one. With ["S05" written, "C" waiting], only "C"
        // is listed, with written false.
        const bool voided = std::any_of(entries.cbegin() + i + 1, entries.cend(), [](const Entry &later) {
            return isKept(later.text) && !later.watchOnly;
        });
        // A withdrawn cancel says nothing of what the UPS may do.
        if (isKept(e.text) && !voided && !(e.watchOnly && e.text == QLatin1String("C")))
            left.append(Unsettled{e.text, e.writtenAt != 0});
    }
    return left;
}

void CommandSlot::holdWaiting()
{
    for (Entry &entry : m_waiting)
        entry.held = true;
}

void CommandSlot::releaseHeld()
{
    for (Entry &entry : m_waiting)
        entry.held = false;
}

CommandSlot::Settled CommandSlot::settle(const Entry &entry, Fate fate)
{
    // The fates of the last commands are kept for whoever waits on them.
    constexpr int KeptFates = 256;
    m_settled.insert(entry.id, fate);
    // QMap orders by id and ids only grow, so erasing from begin() drops the oldest fates first.
    while (m_settled.size() > KeptFates)
        m_settled.erase(m_settled.begin());
    // The result is only returned. The caller passes it on to UserCommandSettled when that is
    // wanted.
    return Settled{entry.id, entry.text, fate, entry.waitedForLink, entry.late, entry.writtenAt};
}

namespace DataCenter {

namespace {
CommandSlot spareSlot;
CommandSlot *currentSlot = nullptr;
std::function<void(const CommandSlot::Settled &)> settledListener;
} // namespace

CommandSlot &UserCommand()
{
    // Commands given while no controller slot is set land in spareSlot.
    return currentSlot ? *currentSlot : spareSlot;
}

void SetUserCommandSlot(CommandSlot *slot)
{
    currentSlot = slot;
}

void UserCommandSettled(const CommandSlot::Settled &settled)
{
    // The listener asks the UPS's clock what it knew before this verdict.
    if (settledListener)
        settledListener(settled);
    // The clock learns the verdict only after the listener has run.
    UpsShutdownClock().settled(settled);
}

void SetUserCommandSettledListener(std::function<void(const CommandSlot::Settled &)> listener)
{
    settledListener = std::move(listener);
}

CommandGiven GiveUPSCommand(const QString &command)
{
    if (!UPSReadings.LinkOK)
        return CommandGiven::NotConnected;
    switch (UserCommand().give(command).placed) {
    case CommandSlot::Placed::Replaced: return CommandGiven::ReplacedWaiting;
    case CommandSlot::Placed::Behind: return CommandGiven::Behind;
    case CommandSlot::Placed::Waiting: break;
    }
    return CommandGiven::Waiting;
}

void GiveUPSCommandOrSay(const QString &command)
{
    if (GiveUPSCommand(command) == CommandGiven::NotConnected)
        TellNotConnected(command);
}

quint64 KeepForUPS(const QString &command, bool evenIfOff)
{
    // Without a link the command is marked late, so it waits for the UPS's word after the link
    // returns.
    return UserCommand().give(command, !UPSReadings.LinkOK, evenIfOff).id;
}

namespace {
// Counts running WaitForFate calls, which can nest because waitMs lets the program run.
int fateWaits = 0;
bool fateWaitsCut = false;
} // namespace

CommandSlot::Fate WaitForFate(quint64 id, int maxMs)
{
    constexpr int SliceMs = 50;
    ++fateWaits;
    // Stops on any fate other than InLine, and on a cut. With maxMs 120 it sleeps at waited 0, 50
    // and 100, so up to 150 ms.
    for (int waited = 0; !fateWaitsCut && UserCommand().fateOf(id) == CommandSlot::Fate::InLine && waited < maxMs;
         waited += SliceMs)
        korva::waitMs(SliceMs);
    // The cut flag is cleared only when the last nested wait leaves, so one cut ends all of them.
    if (--fateWaits == 0)
        fateWaitsCut = false;
    return UserCommand().fateOf(id);
}

bool FateWaitsRunning()
{
    return fateWaits > 0;
}

void CutFateWaits()
{
    // A cut with no wait running is ignored, so it cannot end a later wait at once.
    fateWaitsCut = fateWaits > 0;
}

void TellNotConnected(const QString &command, const QString &shown)
{
    QStringList names;
    if (shown.isEmpty())
        for (const QString &each : command.split(QStringLiteral(", ")))
            names << UPSCommandName(each);
    // trimmed() removes the leading space left when the language row is empty.
    UserNotice::tell(QStringLiteral("the UPS is not connected: %1 was not sent, and is not kept for later").arg(command),
                     (LangRow(NotConnectedRow) + QLatin1Char(' ') + (shown.isEmpty() ? names.join(QStringLiteral(", ")) : shown))
                         .trimmed());
}

void TellKeptForLink(const QStringList &kept)
{
    // The last kept command is what the UPS is to end up with: the "C" a
    // shutdown start sends ahead of its command is said with that command.
    if (kept.isEmpty())
        return;
    const QString &command = kept.constLast();
    const bool cancel = command == QLatin1String("C");
    const QString line =
        cancel ? QStringLiteral("the UPS is not connected and may not have the cancel C: when the link returns, it goes "
                                "out if the UPS's output is on; until then the UPS may still switch off")
               : QStringLiteral("the UPS is not connected and may not have the UPS shutdown command %1: when the link "
                                "returns within its countdown, it goes out unless the UPS holds it")
                     .arg(command);
    UserNotice::tell(line, NoticeText(cancel ? CancelWaitsForLinkRow : ShutdownWaitsForLinkRow, line),
                     UserNotice::UpsShutdownTopic);
}

QString UPSCommandName(const QString &command)
{
    int row = -1;
    // "TL" is tested before the 'T' prefix, which would otherwise name it a self-test.
    if (command == QLatin1String("TL"))
        row = TestToBatteryLowRow;
    else if (command == QLatin1String("CT"))
        row = CancelTestRow;
    else if (command.startsWith(QLatin1Char('T')))
        row = SelfTestRow;
    else if (command == QLatin1String("Q"))
        row = BeeperRow;
    else if (command.startsWith(QLatin1Char('S')))
        // R9999: the UPS stays off.
        row = command.contains(QLatin1Char('R')) && !command.endsWith(QLatin1String("R9999")) ? UPSShutdownRestartRow
                                                                                               : UPSShutdownRow;
    const QString name = row < 0 ? QString() : LangRow(row);
    // An unknown command, or an empty language row, falls back to the command text itself.
    return name.isEmpty() ? command : name;
}

} // namespace DataCenter
