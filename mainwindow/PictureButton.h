#pragma once
// The picture buttons of the About and documents windows: a picture box
// showing a released or pressed button picture, with its caption label
// centred on it.

#include "platform/forms/ControlArray.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

namespace PictureButton {

// A black picture box measuring in pixels, for a button picture.
korva::PictureBox *addBox(korva::Container *parent, const QString &name, int index = -1);

// The hidden holders of the pressed (0) and released (1) button pictures,
// `width` x `height` in the parent's unit, outside the visible area.
void addFaces(korva::ControlArray<korva::PictureBox> &faces, korva::Container *parent, double width,
              double height);

// Passes the caption's mouse down, move and up on to the button's handlers,
// at the point of the button under the pointer, so that the caption behaves
// as its button.
void forwardMouse(korva::Label *caption, korva::PictureBox *button);

// A caption label for `button`: white, transparent, auto-sizing; its mouse
// events are passed on to the button's handlers.
korva::Label *addCaption(korva::PictureBox *button, const QString &name);

// Centres `caption` on `button` (the button measures in pixels).
void centre(korva::Label &caption, const korva::PictureBox &button);

} // namespace PictureButton
