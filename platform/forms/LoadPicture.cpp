/*
 * Loads an image file into a 32-bit QImage, or returns a null image when the path is empty or the
 * file cannot be read.
 */
#include "platform/forms/LoadPicture.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QImageReader>

namespace korva {

QImage LoadPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A relative path is resolved by ProgramFolder; an absolute path is used as given.
    const QString file = QDir::isAbsolutePath(path) ? path : ProgramFolder::resolve(path);
    QImageReader reader(file);
    // The format is read from the file's contents, so a wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Premultiplied ARGB is used when the picture has alpha and RGB32 otherwise, so callers handle
    // only two formats.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

} // namespace korva
