#include "core/UserCommandSlot.h"

namespace DataCenter {

namespace {
QString spareSlot;
QString *currentSlot = nullptr;
} // namespace

QString &UserCommand()
{
    return currentSlot ? *currentSlot : spareSlot;
}

void SetUserCommandSlot(QString *slot)
{
    currentSlot = slot;
}

} // namespace DataCenter
