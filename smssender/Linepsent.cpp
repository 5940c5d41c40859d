/*
 * Paints the filled part of a progress bar from its picture.
 */
#include "smssender/Linepsent.h"

#include "platform/VbRuntime.h"

namespace txtsend {

void linepsent(int Leftx, int Topy, int psent, korva::PictureBox &Topic, const korva::PictureBox &Srcpic)
{
    const QImage &bar = Srcpic.Picture();
    // For example, a 200-pixel bar at 37 percent gives 74 pixels; a width of 0 or less paints
    // nothing.
    const int width = korva::vb::CLng(bar.width() * double(psent) / 100.0);
    if (width <= 0)
        return;
    Topic.PaintPicture(bar, Leftx, Topy, width, bar.height(), 1, 1, width, bar.height());
}

} // namespace txtsend
