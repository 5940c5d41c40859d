#pragma once

#include "platform/forms/PictureBox.h"

namespace txtsend {

// Copies the left psent percent of the bar picture Srcpic, starting at its
// pixel (1, 1), unscaled onto Topic at (Leftx, Topy).
void linepsent(int Leftx, int Topy, int psent, korva::PictureBox &Topic, const korva::PictureBox &Srcpic);

} // namespace txtsend
