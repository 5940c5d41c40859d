#pragma once
// Program-wide state of the controller, read by every window.

#include <QString>

namespace Program {

// The program's name: main window caption, tray tip prefix, countdown
// captions. "Korva" from the start-up on, in every build of the program.
inline QString AppName;
// The base name of the log-on start entry and the service's program name.
inline QString ExeName;
// True from the first step of the orderly end on; while false the
// controller and the web-server window refuse to be unloaded.
inline bool ProgramEnding = false;

} // namespace Program
