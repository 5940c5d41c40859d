#pragma once

namespace korva {

// Window geometry is given in twips; 15 twips make one logical pixel.
constexpr double TwipsPerPixel = 15.0;

// Nearest whole pixel, halves to the even neighbour.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

} // namespace korva
