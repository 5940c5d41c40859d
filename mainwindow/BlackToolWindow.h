#pragma once
// The look shared by the language chooser, About and documents windows: a
// fixed tool window on black, without minimise and maximise buttons and
// without a task-bar entry.

#include "platform/forms/Form.h"

namespace BlackToolWindow {

void apply(korva::Form &form);

} // namespace BlackToolWindow
