#pragma once
// Joins the controller to the language table: its start-up loads the
// configured language through Form7.Loadlanguage, and its tray tip reads
// the state texts.

#include "core/ControllerHooks.h"

namespace language {

void connectController(ControllerHooks &hooks);

} // namespace language
