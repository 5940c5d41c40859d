#pragma once
// Joins the web server to the controller: its start and stop hooks, and
// the windows of the web subsystem (the hidden server window 8 and the
// access log 15, which the main window's toolbar opens).

#include "core/ControllerHooks.h"

namespace web {

void connectCore(ControllerHooks &hooks);

} // namespace web
