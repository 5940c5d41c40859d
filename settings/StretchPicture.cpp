/*
 * Loads design pictures and stretches one, or its left part, across a picture box's whole scale
 * area, then repaints the box.
 */
#include "settings/StretchPicture.h"

#include "platform/forms/LoadPicture.h"
#include "platform/forms/PictureBox.h"

namespace StretchPicture {

QImage load(const char *path)
{
    return korva::LoadPicture(QString::fromLatin1(path));
}

void over(korva::PictureBox &box, const QImage &source, int sourceWidth)
{
    const int width = sourceWidth < 0 ? source.width() : sourceWidth;
    // The source size is converted into the box's units, the same scale as the destination
    // rectangle.
    box.PaintPicture(source, 0, 0, box.ScaleWidth(), box.ScaleHeight(), 0, 0, box.toUnits(width),
                     box.toUnits(source.height()));
    box.Refresh();
}

} // namespace StretchPicture
