#pragma once
// Joins the scheduler to the rest of the program at start-up: its window
// becomes known to the window registry by number (the main window's toolbar
// opens it), and the controller's minute tick runs the scheduled actions.

#include "core/ControllerHooks.h"

namespace scheduler {

void registerForms();
// Sets the controller's schedule-timer hook to a fresh executor.
void connectCore(ControllerHooks &hooks);

} // namespace scheduler
