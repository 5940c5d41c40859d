#pragma once
// Makes the history windows known to the window registry by number, so the
// main window's toolbar and the controller can open and unload them.

namespace history {

void registerForms();

} // namespace history
