#pragma once
// Form12.UserCommand, the poll cycle's one-command slot, as the rest of the
// core reaches it: the countdowns and events put "C" and the shutdown
// commands here, the poll cycle sends and clears it.

#include <QString>

namespace DataCenter {

// The slot of the running controller; a spare slot while none is loaded
// (tests of the countdowns without the controller read it there).
QString &UserCommand();
// The controller hands in its slot when it is built and takes it back
// (nullptr) when it goes.
void SetUserCommandSlot(QString *slot);

} // namespace DataCenter
