/*
 * Paints the window's images in code from one vertical two-colour gradient helper. A button adds a
 * one-pixel outline to its gradient, and the pressed face swaps the gradient's colours and dims
 * the edge.
 */
#include "smssender/TxtsendPictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace txtsend {

namespace {

QImage verticalGradient(int width, int height, const QColor &top, const QColor &bottom)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage button(const QColor &top, const QColor &bottom, const QColor &edge)
{
    QImage image = verticalGradient(72, 32, top, bottom);
    QPainter painter(&image);
    painter.setPen(edge);
    // Drawing at width − 1 and height − 1 puts the outline on the image's outermost pixels.
    painter.drawRect(0, 0, 71, 31);
    return image;
}

} // namespace

QImage TxtsendPictures::background()
{
    QImage image = verticalGradient(480, 65, QColor(40, 70, 120), QColor(15, 30, 60));
    QPainter painter(&image);
    // The sunken track the progress bar fills.
    painter.fillRect(27, 27, 373, 28, QColor(10, 20, 40));
    return image;
}

QImage TxtsendPictures::bar()
{
    return verticalGradient(373, 28, QColor(120, 220, 120), QColor(30, 130, 40));
}

QImage TxtsendPictures::okNormal()
{
    return button(QColor(90, 130, 200), QColor(40, 70, 140), QColor(200, 220, 255));
}

QImage TxtsendPictures::okPressed()
{
    return button(QColor(40, 70, 140), QColor(90, 130, 200), QColor(120, 140, 180));
}

} // namespace txtsend
