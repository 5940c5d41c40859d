/*
 * Converts twips to whole pixels, halves to even, and pixels back.
 */
#include "platform/Twips.h"

#include <cmath>

namespace korva {

int twipsToPixels(double twips)
{
    return int(std::nearbyint(twips / TwipsPerPixel));
}

double pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace korva
