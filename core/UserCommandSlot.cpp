#include "core/UserCommandSlot.h"

#include "core/CoreTexts.h"
#include "core/DataCenterReadings.h"
#include "core/UserNotice.h"

#include <algorithm>
#include <utility>

bool CommandSlot::isKept(const QString &command)
{
    return command == QLatin1String("C") || command.startsWith(QLatin1Char('S'));
}

CommandSlot::Placed CommandSlot::give(const QString &command, bool late)
{
    if (isKept(command)) {
        if (!m_waiting.isEmpty() && m_waiting.constLast().text == command)
            return Placed::Waiting;
        m_waiting.append(Entry{command, false, false, false, late});
        return Placed::Waiting;
    }
    const qsizetype before = m_waiting.size();
    m_waiting.removeIf(replaceable);
    const bool replaced = m_waiting.size() < before;
    const bool behind = std::any_of(m_waiting.cbegin(), m_waiting.cend(), [](const Entry &e) { return isKept(e.text); });
    if (!command.isEmpty())
        m_waiting.append(Entry{command});
    if (replaced)
        return Placed::Replaced;
    return behind ? Placed::Behind : Placed::Waiting;
}

const QString &CommandSlot::text() const
{
    static const QString none;
    return m_waiting.isEmpty() ? none : m_waiting.constFirst().text;
}

void CommandSlot::clear()
{
    if (!m_waiting.isEmpty())
        m_waiting.removeFirst();
}

void CommandSlot::written()
{
    if (m_waiting.isEmpty())
        return;
    Entry entry = m_waiting.takeFirst();
    if (!isKept(entry.text))
        return;
    entry.written = true;
    entry.queried = false;
    m_unanswered.append(entry);
}

void CommandSlot::statusQueried()
{
    for (Entry &entry : m_unanswered)
        entry.queried = true;
}

QList<CommandSlot::Arrived> CommandSlot::answered()
{
    QList<Arrived> arrived;
    while (!m_unanswered.isEmpty() && m_unanswered.constFirst().queried) {
        const Entry entry = m_unanswered.takeFirst();
        arrived.append(Arrived{entry.text, entry.late});
    }
    return arrived;
}

CommandSlot::LinkLoss CommandSlot::loseLink()
{
    LinkLoss loss;
    QList<Entry> kept = std::exchange(m_unanswered, {});
    for (Entry &entry : m_waiting) {
        if (isKept(entry.text))
            kept.append(entry);
        else
            loss.dropped.append(entry.text);
    }
    for (Entry &entry : kept) {
        entry.late = true;
        entry.held = false;
        loss.kept.append(entry.text);
    }
    m_waiting = kept;
    return loss;
}

QStringList CommandSlot::dropUnkept()
{
    QStringList dropped;
    m_waiting.removeIf([&](const Entry &e) {
        if (isKept(e.text))
            return false;
        dropped.append(e.text);
        return true;
    });
    return dropped;
}

bool CommandSlot::withdraw(const QString &command)
{
    for (QList<Entry> *entries : {&m_waiting, &m_unanswered}) {
        const auto found =
            std::find_if(entries->begin(), entries->end(), [&](const Entry &e) { return e.text == command; });
        if (found != entries->end()) {
            entries->erase(found);
            return true;
        }
    }
    return false;
}

bool CommandSlot::anyEntry(const std::function<bool(const Entry &)> &test) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), test)
           || std::any_of(m_unanswered.cbegin(), m_unanswered.cend(), test);
}

bool CommandSlot::holds(const QString &command) const
{
    return anyEntry([&](const Entry &e) { return e.text == command; });
}

bool CommandSlot::wasWritten(const QString &command) const
{
    return anyEntry([&](const Entry &e) { return e.text == command && e.written; });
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

namespace DataCenter {

namespace {
CommandSlot spareSlot;
CommandSlot *currentSlot = nullptr;
std::function<void(const QString &, bool)> sentListener;
} // namespace

CommandSlot &UserCommand()
{
    return currentSlot ? *currentSlot : spareSlot;
}

void SetUserCommandSlot(CommandSlot *slot)
{
    currentSlot = slot;
}

void UserCommandSent(const QString &command, bool late)
{
    if (sentListener)
        sentListener(command, late);
}

void SetUserCommandSentListener(std::function<void(const QString &, bool)> listener)
{
    sentListener = std::move(listener);
}

CommandGiven GiveUPSCommand(const QString &command)
{
    if (!UPSReadings.LinkOK)
        return CommandGiven::NotConnected;
    switch (UserCommand().give(command)) {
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

bool KeepForUPS(const QString &command)
{
    const bool linked = UPSReadings.LinkOK;
    UserCommand().give(command, !linked);
    return linked;
}

void TellNotConnected(const QString &command, const QString &shown)
{
    QStringList names;
    if (shown.isEmpty())
        for (const QString &each : command.split(QStringLiteral(", ")))
            names << UPSCommandName(each);
    UserNotice::tell(QStringLiteral("the UPS is not connected: %1 was not sent, and is not kept for later").arg(command),
                     (LangRow(NotConnectedRow) + QLatin1Char(' ') + (shown.isEmpty() ? names.join(QStringLiteral(", ")) : shown))
                         .trimmed());
}

void TellKeptForLink(const QStringList &kept)
{
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString &command = kept.at(i);
        const bool cancel = command == QLatin1String("C");
        // The "C" a shutdown start sends ahead of its command is said with
        // that command.
        if (cancel && std::any_of(kept.cbegin() + i + 1, kept.cend(), [](const QString &c) { return c != QLatin1String("C"); }))
            continue;
        const QString line = cancel ? QStringLiteral("the UPS is not connected: the cancel C is sent when the link returns; "
                                                     "until then the UPS has not been told and may still switch off")
                                    : QStringLiteral("the UPS is not connected: the UPS shutdown command %1 is sent when the "
                                                     "link returns within its countdown")
                                          .arg(command);
        UserNotice::tell(line, NoticeText(cancel ? CancelWaitsForLinkRow : ShutdownWaitsForLinkRow, line));
    }
}

QString UPSCommandName(const QString &command)
{
    int row = -1;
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
    return name.isEmpty() ? command : name;
}

} // namespace DataCenter
