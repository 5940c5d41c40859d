#include "core/UserCommandSlot.h"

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

} // namespace DataCenter
