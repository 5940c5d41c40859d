// makeart: paints the program folder's pictures.
//   makeart <Image folder>
//   makeart --web <folder>      the pictures of the web folders
#include "GifWriter.h"
#include "PictureFamilies.h"
#include "WebPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>

namespace {

bool savePicture(const Picture &picture, const QDir &folder, QString *error)
{
    // The format comes from the lower-cased suffix, so "Ico0.ico" gives "ico".
    const QByteArray format = QFileInfo(picture.fileName).suffix().toLower().toLatin1();
    // These formats have no alpha, so the canvas starts white and is later converted to RGB32.
    const bool opaque = format == "jpg" || format == "jpeg" || format == "bmp";
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    {
        // The painter is scoped so that it ends before the image is saved.
        QPainter painter(&image);
        picture.paint(painter, QRectF(QPointF(0, 0), QSizeF(picture.size)));
    }
    // GIF goes through writeGif, and main adds "gif" to the supported formats for this reason.
    if (format == "gif")
        return writeGif(image, folder.filePath(picture.fileName), error);
    QImageWriter writer(folder.filePath(picture.fileName), format);
    if (format == "jpg" || format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(opaque ? image.convertToFormat(QImage::Format_RGB32) : image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the tool paint without a display unless the caller chose a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The tool takes either one argument, the folder, or "--web" followed by the folder.
    const bool web = args.size() == 3 && args[1] == QLatin1String("--web");
    if (args.size() != 2 && !web) {
        std::fprintf(stderr, "usage: makeart <Image folder> | makeart --web <folder>\n");
        return 2;
    }
    const QDir folder(args.last());
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "makeart: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    formats << "gif";
    int painted = 0, failed = 0;
    for (const PictureFamilyEntry &family : web ? webPictureFamilies() : pictureFamilies()) {
        for (const Picture &picture : family.pictures()) {
            const QByteArray format = QFileInfo(picture.fileName).suffix().toLower().toLatin1();
            // This default message stays only for a format with no writer, since savePicture may
            // replace it.
            QString error = QStringLiteral("no image writer for .%1 (Qt image format plugins)").arg(QString::fromLatin1(format));
            if (formats.contains(format) && savePicture(picture, folder, &error)) {
                ++painted;
            } else {
                // A failure is reported, and the remaining pictures are still painted.
                std::fprintf(stderr, "makeart: %s (%s): %s\n", qPrintable(picture.fileName), family.name, qPrintable(error));
                ++failed;
            }
        }
    }
    std::printf("makeart: %d pictures in %s\n", painted, qPrintable(folder.path()));
    // The tool exits with 1 if any picture failed.
    return failed == 0 ? 0 : 1;
}
