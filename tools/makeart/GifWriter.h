#pragma once

#include <QImage>
#include <QString>

// Writes a picture as a GIF89a file (Qt reads GIF but has no writer): one
// frame, a palette of the picture's own colours (its most frequent 255 or
// 256 when it has more), mostly transparent pixels as the transparent
// index, LZW-compressed.
bool writeGif(const QImage &image, const QString &fileName, QString *error);
