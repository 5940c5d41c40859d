#pragma once
// The captions of the settings and alert windows: white text without a
// background, one line high. A caption is never sized to its text (a text
// measured to the pixel can wrap and lose its last word); it takes the width
// it may use. Its height is that of its line as drawn, Chinese fallback
// fonts included (taller than the Latin font's), so that it can be centred.

#include "platform/forms/Label.h"

namespace korva {
class Container;
class PictureBox;
} // namespace korva

namespace CaptionLabel {

korva::Label *add(korva::Container *parent, const QString &name, int index = -1);

// A bold caption across a picture button; its mouse events are the button's.
korva::Label *onButton(korva::PictureBox *button, const QString &name);

// Puts the caption across the whole width of its button, in the middle of
// its height, or `bottomGap` pixels above its bottom. A button caption
// takes a smaller font when its text is wider than the button.
void centreOn(korva::Label &caption, const korva::PictureBox &button);
void putAbove(korva::Label &caption, const korva::PictureBox &button, int bottomGap);

// Gives the caption the height of its text's line and centres it in the
// height of the picture box it stands on, keeping its left and width.
void centreInHeight(korva::Label &caption, const korva::PictureBox &strip);

} // namespace CaptionLabel
