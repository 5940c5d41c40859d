#include "core/UserCommandSlot.h"

namespace DataCenter {

namespace {
QString spareSlot;
QString *currentSlot = nullptr;
std::function<void(const QString &)> sentListener;
} // namespace

QString &UserCommand()
{
    return currentSlot ? *currentSlot : spareSlot;
}

void SetUserCommandSlot(QString *slot)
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
