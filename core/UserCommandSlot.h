#pragma once
// Form12.UserCommand, the poll cycle's one-command slot, as the rest of the
// core reaches it: the countdowns and events put "C" and the shutdown
// commands here, the poll cycle sends and clears it.

#include <QString>
#include <functional>

namespace DataCenter {

// The slot of the running controller; a spare slot while none is loaded
// (tests of the countdowns without the controller read it there).
QString &UserCommand();
// The controller hands in its slot when it is built and takes it back
// (nullptr) when it goes.
void SetUserCommandSlot(QString *slot);

// The link reports here each command of the slot that reached the UPS's
// port or device, so that whoever needs to know (the UPS countdown, whose
// shutdown command must have left before it logs the UPS shutdown) learns
// it. One listener; a later one replaces it.
void UserCommandSent(const QString &command);
void SetUserCommandSentListener(std::function<void(const QString &)> listener);

} // namespace DataCenter
