#pragma once
// Painting a design picture over a whole picture box, as the settings and
// alert windows paint their strips, backdrops and button faces.

#include <QImage>

namespace korva { class PictureBox; }

namespace StretchPicture {

// A picture of the program folder (SettingsPictures names).
QImage load(const char *path);

// Stretches the picture over the whole box, from its left `sourceWidth`
// pixels (all of it when negative) and its full height.
void over(korva::PictureBox &box, const QImage &source, int sourceWidth = -1);

} // namespace StretchPicture
