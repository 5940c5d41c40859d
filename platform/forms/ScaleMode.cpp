/*
 * Converts between a container's unit and whole logical pixels: twips through the twips helpers,
 * pixel values rounded to the nearest whole pixel.
 */
#include "platform/forms/ScaleMode.h"

#include "platform/Twips.h"

#include <cmath>

namespace korva {

int unitsToPixels(double value, ScaleMode mode)
{
    if (mode == ScaleMode::Twips)
        return twipsToPixels(value);
    return static_cast<int>(std::nearbyint(value));
}

double pixelsToUnits(double pixels, ScaleMode mode)
{
    return mode == ScaleMode::Twips ? pixels * TwipsPerPixel : pixels;
}

} // namespace korva
