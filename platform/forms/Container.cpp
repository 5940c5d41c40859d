/*
 * Reports a container's inner size in its own unit by converting the pixel size its subclass
 * gives.
 */
#include "platform/forms/Container.h"

namespace korva {

double Container::ScaleWidth() const
{
    return toUnits(innerPixelSize().width());
}

double Container::ScaleHeight() const
{
    return toUnits(innerPixelSize().height());
}

} // namespace korva
