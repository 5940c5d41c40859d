/*
 * Keeps a persistent RGB32 image the size of the box's inner area and draws it back in paintEvent,
 * offset past the optional one-pixel border. Every drawing operation converts its unit coordinates
 * with toPixelPoint and paints on the image from image(), which first brings that image to the
 * current inner size. It then passes the touched pixels to drawn(), which either repaints the
 * whole widget or, with keepDrawnArea on, repaints just those pixels and keeps them for
 * takeDrawnArea. Print caches each laid-out line per font, and CurrentX/Y carry the drawing
 * position between calls.
 */
#include "platform/forms/PictureBox.h"

#include "platform/VbRuntime.h"
#include "platform/forms/TextExtent.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korva {

namespace {

// Lines laid out and kept per box; past this many a fresh set begins.
constexpr qsizetype LaidOutLimit = 64;

// Past this many rectangles the drawn area is kept as their bounding
// rectangle: a box drawn on by many small operations that nobody asks
// about keeps a small area.
constexpr int DrawnRectLimit = 128;

// The lines of a text: a line ends at LF or CR LF (a lone CR is kept).
QStringList textLines(const QString &text)
{
    // Split on LF only, then strip one CR from every line but the last: "a\r\nb" gives "a" and
    // "b", "a\rb" stays one line, and "a\n" gives "a" and an empty last line, so Print of "a\n"
    // ends at the start of the next line even with newLine false.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    }
    return lines;
}

} // namespace

PictureBox::PictureBox(Container *parent, const QString &name, int index)
    : QWidget(parent->childHost()), Control(this, parent, name, index, MouseMode::Own),
      Container(parent->scaleMode())
{
    // Qt skips erasing the background before paintEvent, which draws the border and the image over
    // the box.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resetImage();
}

QPoint PictureBox::childOrigin() const
{
    // With a border, image pixel (0, 0) sits at widget pixel (1, 1).
    return m_border ? QPoint(1, 1) : QPoint();
}

QSize PictureBox::innerPixelSize() const
{
    const int b = m_border ? 2 : 0;
    // The border takes one pixel on each side: a 100x50 bordered box has a 98x48 inner area, and a
    // box under 2 pixels gets 0, not a negative size.
    return QSize(width() - b, height() - b).expandedTo(QSize(0, 0));
}

QPointF PictureBox::eventUnits(QPointF pixels) const
{
    const QPoint o = childOrigin();
    // A press at widget pixel (1, 1) of a bordered box reports (0, 0), the origin the drawing
    // operations use.
    return {toUnits(pixels.x() - o.x()), toUnits(pixels.y() - o.y())};
}

void PictureBox::setBackColor(const QColor &color)
{
    m_backColor = color;
    resetImage();
}

void PictureBox::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    // The border changes the inner size even when the widget keeps its size, so resizeEvent is
    // called directly to refit the image and repaint; it ignores its argument.
    fitToPicture();
    resizeEvent(nullptr);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    // Fit first: resetImage reads the new width and height, so the fresh image already has the
    // picture's size.
    fitToPicture();
    resetImage();
}

void PictureBox::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    fitToPicture();
}

void PictureBox::fitToPicture()
{
    if (!m_autoSize || m_picture.isNull())
        return;
    const int b = m_border ? 2 : 0;
    // A 32x32 picture in a bordered box gives a 34x34 box with a 32x32 inner area.
    resize(m_picture.width() + b, m_picture.height() + b);
}

void PictureBox::resetImage()
{
    const QSize inner = innerPixelSize();
    // The image is reallocated only when its size differs; otherwise the fill reuses it.
    if (m_image.size() != inner)
        m_image = QImage(inner, QImage::Format_RGB32);
    m_image.fill(m_backColor);
    if (!m_picture.isNull()) {
        QPainter p(&m_image);
        p.drawImage(0, 0, m_picture);
    }
    drawn(m_image.rect());
}

QImage &PictureBox::image() const
{
    const QSize inner = innerPixelSize();
    // Reached on every drawing operation and paint, so a box resized while hidden catches up here.
    if (m_image.size() != inner) {
        QImage grown(inner, QImage::Format_RGB32);
        grown.fill(m_backColor);
        // A zero-sized inner area gives a null image, on which no painter may be opened, so the
        // copy is skipped.
        if (!m_image.isNull() && !grown.isNull()) {
            QPainter p(&grown);
            // Source mode copies the old pixels as they are: the drawing stays at the top-left,
            // cut where the box shrank, and new area keeps the BackColor, not the Picture.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, m_image);
        }
        m_image = grown;
        drawn(m_image.rect());
    }
    return m_image;
}

const QImage &PictureBox::Image() const
{
    return image();
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    image();
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (m_border) {
        p.setPen(QColor(0, 0, 0));
        // Outlines the outermost ring of widget pixels, the ring childOrigin and innerPixelSize
        // leave out.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    // Only what is to be repainted is copied: a panel redrawn several times
    // a second changes a few small areas of a large image.
    const QPoint origin = childOrigin();
    const QImage &img = image();
    for (const QRect &r : event->region()) {
        // With a border, update rectangle (0, 0, 10, 10) becomes image rectangle (0, 0, 9, 9),
        // drawn back at (1, 1).
        const QRect inside = r.translated(-origin) & img.rect();
        if (!inside.isEmpty())
            p.drawImage(inside.topLeft() + origin, img, inside);
    }
}

void PictureBox::drawn(const QRect &pixels) const
{
    // Without a kept area the rectangle is ignored and the whole widget repaints.
    if (m_keepDrawnArea)
        drawn(QRegion(pixels));
    else
        const_cast<PictureBox *>(this)->update();
}

void PictureBox::drawn(const QRegion &pixels) const
{
    auto *self = const_cast<PictureBox *>(this);
    if (!m_keepDrawnArea) {
        self->update();
        return;
    }
    // Pixels outside the image are never kept: an operation wholly off the image adds and repaints
    // nothing.
    const QRegion area = pixels & m_image.rect();
    if (area.isEmpty())
        return;
    m_drawnArea += area;
    // The kept area may then cover more than was drawn, but the repaint below uses only this
    // operation's pixels.
    if (m_drawnArea.rectCount() > DrawnRectLimit)
        m_drawnArea = m_drawnArea.boundingRect();
    self->update(area.translated(childOrigin()));
}

void PictureBox::keepDrawnArea(bool keep)
{
    m_keepDrawnArea = keep;
    // Turning it on counts the whole current image as drawn, so the first takeDrawnArea hands over
    // everything; turning it off drops what was kept.
    m_drawnArea = keep ? QRegion(m_image.rect()) : QRegion();
}

QRegion PictureBox::takeDrawnArea()
{
    return std::exchange(m_drawnArea, QRegion());
}

void PictureBox::copyPixels(const QImage &source, const QRegion &area)
{
    QImage &img = image();
    const QRegion inside = area & source.rect() & img.rect();
    if (inside.isEmpty())
        return;
    if (source.format() == img.format() && img.depth() == 32) {
        // Row by row: a painter would cost more than the copy of a few
        // small areas.
        for (const QRect &r : inside) {
            // Four bytes per pixel: a rectangle from x = 10, 5 pixels wide, copies 20 bytes per
            // row starting at byte 40.
            const auto bytes = size_t(r.width()) * 4;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(img.scanLine(y) + r.left() * 4, source.constScanLine(y) + r.left() * 4, bytes);
        }
    } else {
        QPainter p(&img);
        // Source mode replaces the pixels, alpha included, instead of blending the picture over
        // them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : inside)
            p.drawImage(r.topLeft(), source, r);
    }
    drawn(inside);
}

QRect PictureBox::lineArea(QPoint from, QPoint to) const
{
    // Half the pen width plus 2: DrawWidth 5 from (10, 10) to (20, 4) gives (6, 0) to (24, 14).
    const int reach = m_drawWidth / 2 + 2;
    return QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                 QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())))
        .adjusted(-reach, -reach, reach, reach);
}

QPoint PictureBox::toPixelPoint(double x, double y) const
{
    return {toPixels(x), toPixels(y)};
}

void PictureBox::Cls()
{
    resetImage();
    m_currentX = 0;
    m_currentY = 0;
}

void PictureBox::Line(double x1, double y1, double x2, double y2)
{
    Line(x1, y1, x2, y2, m_foreColor);
}

void PictureBox::Line(double x1, double y1, double x2, double y2, const QColor &color)
{
    drawLine(toPixelPoint(x1, y1), toPixelPoint(x2, y2), color);
    m_currentX = static_cast<float>(x2);
    m_currentY = static_cast<float>(y2);
}

void PictureBox::drawLine(QPoint from, QPoint to, const QColor &color)
{
    QImage &img = image();
    // A box with no inner area draws nothing, though Line still moves CurrentX/Y.
    if (img.isNull())
        return;
    QPainter p(&img);
    p.setPen(linePen(color));
    p.drawLine(from, to);
    drawn(lineArea(from, to));
}

QPen PictureBox::linePen(const QColor &color) const
{
    return QPen(color, m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void PictureBox::Lines(const QList<QLineF> &lines, const QColor &color)
{
    QImage &img = image();
    if (img.isNull() || lines.isEmpty())
        return;
    QPainter p(&img);
    QPen pen = linePen(color);
    if (m_drawWidth > 1)
        pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    QRect area;
    for (const QLineF &line : lines) {
        const QPoint from = toPixelPoint(line.x1(), line.y1());
        const QPoint to = toPixelPoint(line.x2(), line.y2());
        // A one-pixel line with equal ends still draws its dot; a wider one with equal ends is
        // skipped and adds no area.
        if (from != to || m_drawWidth == 1) {
            p.drawLine(from, to);
            area |= lineArea(from, to);
        }
    }
    // One drawn() for the union of all line areas; when every line was skipped the rectangle is
    // empty and nothing is kept.
    drawn(area);
}

void PictureBox::Box(double x1, double y1, double x2, double y2, const QColor &color, bool filled)
{
    QImage &img = image();
    if (img.isNull())
        return;
    // Between the two corners whichever comes first (QRect::normalized
    // would move swapped corners by a pixel).
    const QPoint a = toPixelPoint(x1, y1);
    const QPoint b = toPixelPoint(x2, y2);
    // Corners are inclusive: pixels (10, 10) to (20, 20) cover 11 pixels each way, whichever
    // corner comes first.
    const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    QPainter p(&img);
    if (filled) {
        p.fillRect(r, color);
    } else {
        p.setPen(QPen(color, m_drawWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(r);
    }
    m_currentX = static_cast<float>(x2);
    m_currentY = static_cast<float>(y2);
    // A filled box needs no margin; an outline gets DrawWidth + 1 pixels around it for its pen.
    const int reach = filled ? 0 : m_drawWidth + 1;
    drawn(r.adjusted(-reach, -reach, reach, reach));
}

void PictureBox::Circle(double x, double y, double radius)
{
    Circle(x, y, radius, m_foreColor);
}

void PictureBox::Circle(double x, double y, double radius, const QColor &color)
{
    QImage &img = image();
    if (img.isNull())
        return;
    QPainter p(&img);
    p.setPen(QPen(color, m_drawWidth));
    const int r = toPixels(radius);
    const QPoint centre = toPixelPoint(x, y);
    p.drawEllipse(centre, r, r);
    m_currentX = static_cast<float>(x);
    m_currentY = static_cast<float>(y);
    // abs covers a negative radius; radius 10 pixels with DrawWidth 1 gives reach 13, a 27x27
    // square around the centre.
    const int reach = std::abs(r) + m_drawWidth + 2;
    drawn(QRect(centre, centre).adjusted(-reach, -reach, reach, reach));
}

void PictureBox::PSet(double x, double y, const QColor &color)
{
    const QPoint at = toPixelPoint(x, y);
    // Outside the image nothing is drawn or kept, but CurrentX/Y still move to the point.
    if (QImage &img = image(); img.rect().contains(at)) {
        img.setPixelColor(at, color);
        drawn(QRect(at, QSize(1, 1)));
    }
    m_currentX = static_cast<float>(x);
    m_currentY = static_cast<float>(y);
}

QColor PictureBox::Point(double x, double y) const
{
    const QPoint at = toPixelPoint(x, y);
    const QImage &img = image();
    if (!img.rect().contains(at))
        return {};
    return img.pixelColor(at);
}

void PictureBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Cached glyphs belong to the old font, so the whole cache goes.
    if (event->type() == QEvent::FontChange)
        m_laidOut.clear();
}

const PictureBox::LaidOutLine &PictureBox::laidOut(const QString &line)
{
    if (const auto it = m_laidOut.constFind(line); it != m_laidOut.cend())
        return it.value();
    // The cache is emptied at once rather than trimmed, so it never holds more than 64 texts.
    if (m_laidOut.size() >= LaidOutLimit)
        m_laidOut.clear();
    // The image is the paint device, so glyphs are laid out for its resolution.
    QTextLayout layout(line, font(), &image());
    layout.beginLayout();
    const QTextLine textLine = layout.createLine();
    layout.endLayout();
    LaidOutLine laid;
    laid.glyphs = layout.glyphRuns();
    laid.advance = QFontMetrics(font()).horizontalAdvance(line);
    laid.ascent = textLine.isValid() ? textLine.ascent() : 0;
    // The returned reference lives in the hash and is only good until the next laidOut call, which
    // may insert or clear.
    return m_laidOut.insert(line, laid).value();
}

void PictureBox::Print(const QString &text, bool newLine)
{
    const QFontMetrics fm(font());
    const QStringList lines = textLines(text);
    QPainter p;
    // With a null image no painter is opened: nothing is drawn, but the font's advances still move
    // CurrentX/Y.
    if (QImage &img = image(); !img.isNull()) {
        p.begin(&img);
        p.setPen(m_foreColor);
    }
    // Glyphs may reach past their cell (overhangs, accents, italics).
    const int overhang = fm.height() / 2 + 2;
    QRect area;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The first line starts at the current position, later ones at X = 0 because the line
        // before reset it.
        const QPoint at = toPixelPoint(m_currentX, m_currentY);
        int advance = 0;
        if (p.isActive()) {
            const LaidOutLine &laid = laidOut(line);
            advance = laid.advance;
            const QRect cell(at, QSize(advance, fm.height()));
            if (!m_fontTransparent)
                p.fillRect(cell, m_backColor);
            // The baseline one ascent below the top, as a text drawn there.
            const QPointF origin(at.x(), at.y() + fm.ascent() - laid.ascent);
            for (const QGlyphRun &run : laid.glyphs)
                p.drawGlyphRun(origin, run);
            area |= cell.adjusted(-overhang, -overhang, overhang, overhang);
        } else {
            advance = fm.horizontalAdvance(line);
        }
        const bool last = i == lines.size() - 1;
        // In a box measured in pixels with 15-pixel lines, Print("ab\ncd", false) at (0, 0) puts
        // "cd" at y = 15 and leaves CurrentX just after it; with newLine, CurrentX is 0 and
        // CurrentY 30.
        if (last && !newLine) {
            m_currentX += static_cast<float>(toUnits(advance));
        } else {
            m_currentX = 0;
            m_currentY += static_cast<float>(toUnits(fm.height()));
        }
    }
    drawn(area);
}

void PictureBox::PrintNumber(double value, bool newLine)
{
    // The value is narrowed to float first, so it prints with single precision.
    Print(vb::StrSigned(static_cast<float>(value)), newLine);
}

double PictureBox::TextWidth(const QString &text) const
{
    return toUnits(textPixelWidth(font(), textLines(text)));
}

double PictureBox::TextHeight(const QString &text) const
{
    const QFontMetrics fm(font());
    const auto lines = textLines(text).size();
    // Line height times line count: an empty text still counts as one line, "a\nb" as two.
    return toUnits(static_cast<double>(fm.height()) * static_cast<double>(lines));
}

void PictureBox::PaintPicture(const QImage &source, double x, double y)
{
    const QPoint at = toPixelPoint(x, y);
    paintPixels(source, QRectF(at, source.size()), QRectF(QPointF(0, 0), source.size()));
}

void PictureBox::PaintPicture(const QImage &source, double x, double y, double width, double height)
{
    const QRectF target(toPixelPoint(x, y), QSizeF(toPixels(width), toPixels(height)));
    paintPixels(source, target, QRectF(QPointF(0, 0), source.size()));
}

void PictureBox::PaintPicture(const QImage &source, double x, double y, double width, double height,
                              double sourceX, double sourceY, double sourceWidth, double sourceHeight)
{
    const QRectF target(toPixelPoint(x, y), QSizeF(toPixels(width), toPixels(height)));
    // The source rectangle is converted from the box's unit with the same conversion as the
    // target.
    const QRectF from(toPixelPoint(sourceX, sourceY), QSizeF(toPixels(sourceWidth), toPixels(sourceHeight)));
    paintPixels(source, target, from);
}

void PictureBox::paintPixels(const QImage &source, QRectF target, QRectF sourceRect)
{
    QImage &img = image();
    // Zero or negative sizes draw nothing; a negative width does not mirror.
    if (source.isNull() || img.isNull() || target.width() <= 0 || target.height() <= 0
        || sourceRect.width() <= 0 || sourceRect.height() <= 0)
        return;
    // Clip the source to the picture and shrink the target with it, so the
    // scale stays the one asked for.
    const QRectF clipped = sourceRect.intersected(QRectF(QPointF(0, 0), source.size()));
    if (clipped.isEmpty())
        return;
    const double fx = target.width() / sourceRect.width();
    const double fy = target.height() / sourceRect.height();
    // The target shrinks with the clip at the same scale: a 100x100 source, sourceRect (-10, 0,
    // 50, 50) and target (0, 0, 100, 100) give fx = 2, clipped (0, 0, 40, 50) and target (20, 0,
    // 80, 100).
    const QRectF clippedTarget(target.x() + (clipped.x() - sourceRect.x()) * fx,
                               target.y() + (clipped.y() - sourceRect.y()) * fy,
                               clipped.width() * fx, clipped.height() * fy);
    QPainter p(&img);
    // Unscaled and without alpha, the picture replaces the pixels outright instead of blending.
    if (clippedTarget.size() == clipped.size() && !source.hasAlphaChannel())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(clippedTarget, source, clipped);
    drawn(clippedTarget.toAlignedRect().adjusted(-1, -1, 1, 1));
}

} // namespace korva
