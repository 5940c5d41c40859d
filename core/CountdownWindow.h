#pragma once
// What the computer and UPS countdown windows share: a small black tool
// window with the time left on the left and a cancel button on the right.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

namespace CountdownWindow {

// Window style and inner size (twips; the height is the same for both).
void applyStyle(korva::Form &window, double clientWidth);

// The "00:00" label at its place.
korva::Label *addTimeLabel(korva::Form &window, const QString &name);

// The cancel button at `left` twips.
korva::CommandButton *addCancelButton(korva::Form &window, double left);

} // namespace CountdownWindow
