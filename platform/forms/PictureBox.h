#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/Control.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QRegion>
#include <QWidget>

namespace korva {

// A picture box: a drawing surface that keeps what is drawn on it (its own
// image, the size of its inner area) and a container for other controls.
// Coordinates of the drawing operations are in the box's own unit (by
// default that of its container). Lines are drawn without antialiasing,
// stretched pictures with nearest-neighbour sampling.
//
// - setBackColor wipes the drawing: the image becomes the colour, then the
//   Picture at (0, 0). Cls does the same and puts CurrentX/Y at (0, 0).
// - A resize keeps the drawing; new area takes the BackColor.
// - Print puts the text's top-left corner at (CurrentX, CurrentY).
class PictureBox : public QWidget, public Control, public Container
{
    Q_OBJECT
public:
    PictureBox(Container *parent, const QString &name, int index = -1);

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color) { m_foreColor = color; }
    int DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(int pixels) { m_drawWidth = pixels < 1 ? 1 : pixels; }
    // When false, Print fills the text's cell with the BackColor first.
    bool FontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool transparent) { m_fontTransparent = transparent; }
    // A one-pixel border around the inner area.
    bool hasBorder() const { return m_border; }
    void setBorder(bool border);
    // The background picture, drawn at (0, 0) unscaled.
    const QImage &Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // With AutoSize the box takes the size of its picture.
    void setAutoSize(bool autoSize);

    // The persistent image: what Cls, Line, Print, PaintPicture drew.
    const QImage &Image() const;

    float CurrentX() const { return m_currentX; }
    float CurrentY() const { return m_currentY; }
    void setCurrentX(float x) { m_currentX = x; }
    void setCurrentY(float y) { m_currentY = y; }

    void Cls();
    // A line in the ForeColor (or the given colour), DrawWidth wide with
    // round ends. CurrentX/Y move to its end.
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, const QColor &color);
    // Many lines in one colour with one painter (curves of thousands of
    // segments). One pixel wide they are drawn as Line draws them, a line of
    // zero length being a dot. Wider, their ends are square, which covers
    // the joints of lines drawn end to end as round ends do at a fraction of
    // their cost, and a line of zero length draws nothing, as with Line.
    // CurrentX/Y stay.
    void Lines(const QList<QLineF> &lines, const QColor &color);
    // A rectangle between two corners, outlined or filled.
    void Box(double x1, double y1, double x2, double y2, const QColor &color, bool filled);
    void Circle(double x, double y, double radius);
    void Circle(double x, double y, double radius, const QColor &color);
    void PSet(double x, double y, const QColor &color);
    // The colour at a point; an invalid QColor outside the image.
    QColor Point(double x, double y) const;

    // Text at (CurrentX, CurrentY), top-left; afterwards CurrentX is 0 and
    // CurrentY one line lower (newLine), or CurrentX is just after the text.
    void Print(const QString &text, bool newLine = true);
    // A number as printed by the old runtime: a blank in place of the sign
    // of a non-negative number and one blank after it (" 5 ", "-3 ").
    void PrintNumber(double value, bool newLine = true);
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text = QStringLiteral("X")) const;

    // Copies (a part of) a picture into the box, stretched to the given size
    // (nearest neighbour). All coordinates are in this box's unit, the
    // source rectangle too; it is clipped to the picture. A width or height
    // left out takes the picture's own.
    void PaintPicture(const QImage &source, double x, double y);
    void PaintPicture(const QImage &source, double x, double y, double width, double height);
    void PaintPicture(const QImage &source, double x, double y, double width, double height,
                      double sourceX, double sourceY, double sourceWidth, double sourceHeight);

    // Copies the pixels of a picture inside an area of the box's image,
    // each to the same place (in pixels): restores parts of a background
    // kept in a picture of the box's size.
    void copyPixels(const QImage &source, const QRegion &area);
    // With keepDrawnArea set, the box keeps the pixels of its image drawn
    // on (Cls, a resize and every drawing operation count, each
    // operation's pixels at least), and takeDrawnArea hands them over and
    // starts afresh. Off by default: most boxes are drawn whole.
    void keepDrawnArea(bool keep);
    QRegion takeDrawnArea();

    void Refresh() { update(); }

    QWidget *childHost() override { return this; }
    QPoint childOrigin() const override;

protected:
    QSize innerPixelSize() const override;
    QPointF eventUnits(QPointF pixels) const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One line of text laid out in the box's font: its glyphs, placed
    // with the top of the line at 0.
    struct LaidOutLine {
        QList<QGlyphRun> glyphs;
        qreal ascent = 0;
        int advance = 0;
    };
    const LaidOutLine &laidOut(const QString &line);

    void resetImage();
    // Brings the image to the inner size (a hidden box gets no resize
    // events): the drawing stays, new area takes the BackColor.
    QImage &image() const;
    void fitToPicture();
    void drawLine(QPoint from, QPoint to, const QColor &color);
    QPen linePen(const QColor &color) const;
    void paintPixels(const QImage &source, QRectF target, QRectF sourceRect);
    // Repaints after drawing: only the pixels drawn (and keeps them) when
    // the box keeps its drawn area, else the whole box.
    void drawn(const QRect &pixels) const;
    void drawn(const QRegion &pixels) const;
    // The pixels a line of this box's pen may cover.
    QRect lineArea(QPoint from, QPoint to) const;
    QPoint toPixelPoint(double x, double y) const;

    mutable QImage m_image;
    QImage m_picture;
    QColor m_backColor{240, 240, 240};
    QColor m_foreColor{0, 0, 0};
    int m_drawWidth = 1;
    bool m_fontTransparent = true;
    bool m_border = false;
    bool m_autoSize = false;
    float m_currentX = 0;
    float m_currentY = 0;
    // Lines printed before, kept until the font changes: a panel prints
    // the same few texts several times a second, and laying a text out
    // costs far more than drawing it.
    QHash<QString, LaidOutLine> m_laidOut;
    bool m_keepDrawnArea = false;
    mutable QRegion m_drawnArea;
};

} // namespace korva
