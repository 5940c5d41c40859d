#pragma once

#include <QImage>
#include <QString>

namespace korva {

// Loads a jpg, bmp, gif or ico picture. A relative path ("\image\back.jpg",
// "Image/x.jpg") is taken from the program folder, each part matched
// without regard to letter case. A missing or unreadable file gives an empty
// (null) picture; drawing an empty picture draws nothing.
QImage LoadPicture(const QString &path);

} // namespace korva
