#pragma once
// The picture buttons of the About and documents windows: a picture box
// showing a released or pressed button picture, with its caption label
// centred on it.

#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

namespace PictureButton {

// A caption label for `button`: white, transparent, auto-sizing; its mouse
// events are passed on to the button's handlers.
korva::Label *addCaption(korva::PictureBox *button, const QString &name);

// Centres `caption` on `button` (the button measures in pixels).
void centre(korva::Label &caption, const korva::PictureBox &button);

} // namespace PictureButton
