#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// One picture of the program folder's Image/ directory: its file name (the
// suffix picks the format: .ico, .jpg, .png, ...), its size, and the function
// that paints it. Pictures saved without transparency (.jpg) are painted on
// white.
struct Picture
{
    QString fileName;
    QSize size;
    std::function<void(QPainter &, const QRectF &)> paint;
};

// A family of related pictures, painted by one source file.
using PictureFamily = QList<Picture> (*)();
