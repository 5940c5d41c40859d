#pragma once
// Joins the monitoring core to the language table. The core does not link
// the language module; it reaches it through the hooks set here:
// - the controller's start-up loads the configured language through
//   Form7.Loadlanguage, and its tray tip reads the state texts;
// - events take their type names, and the countdown windows their texts,
//   from the language.
// The text branches of the controller and the countdown windows are
// registered here too, since the core's windows cannot name the language
// module themselves.

#include "core/ControllerHooks.h"

namespace language {

void connectCore(ControllerHooks &hooks);

} // namespace language
