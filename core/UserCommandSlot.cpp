#include "core/UserCommandSlot.h"

#include "core/CoreTexts.h"
#include "core/DataCenterReadings.h"
#include "core/UserNotice.h"

#include <utility>

CommandSlot &CommandSlot::operator=(const QString &command)
{
    m_waiting.resize(m_held);
    if (!command.isEmpty())
        m_waiting.append(command);
    return *this;
}

void CommandSlot::clear()
{
    if (m_waiting.isEmpty())
        return;
    m_waiting.removeFirst();
    if (m_held > 0)
        --m_held;
}

QStringList CommandSlot::dropAll()
{
    m_held = 0;
    return std::exchange(m_waiting, {});
}

const QString &CommandSlot::text() const
{
    static const QString none;
    return m_waiting.isEmpty() ? none : m_waiting.constFirst();
}

namespace DataCenter {

namespace {
CommandSlot spareSlot;
CommandSlot *currentSlot = nullptr;
std::function<void(const QString &)> sentListener;
} // namespace

CommandSlot &UserCommand()
{
    return currentSlot ? *currentSlot : spareSlot;
}

void SetUserCommandSlot(CommandSlot *slot)
{
    currentSlot = slot;
}

void UserCommandSent(const QString &command)
{
    if (sentListener)
        sentListener(command);
}

void SetUserCommandSentListener(std::function<void(const QString &)> listener)
{
    sentListener = std::move(listener);
}

CommandGiven GiveUPSCommand(const QString &command)
{
    if (!UPSReadings.LinkOK)
        return CommandGiven::NotConnected;
    CommandSlot &slot = UserCommand();
    const bool replaces = slot.writeReplaces();
    slot = command;
    return replaces ? CommandGiven::ReplacedWaiting : CommandGiven::Waiting;
}

void GiveUPSCommandOrSay(const QString &command)
{
    if (GiveUPSCommand(command) == CommandGiven::NotConnected)
        TellNotConnected(command);
}

void TellNotConnected(const QString &command, const QString &shown)
{
    UserNotice::tell(QStringLiteral("the UPS is not connected: %1 was not sent, and is not kept for later").arg(command),
                     (LangRow(NotConnectedRow) + QLatin1Char(' ') + (shown.isEmpty() ? command : shown)).trimmed());
}

} // namespace DataCenter
