#pragma once
// Makes the settings window and the e-mail and SMS alert windows known to
// the window registry by number, so the main window's toolbar can open them.

namespace settings {

void registerForms();

} // namespace settings
