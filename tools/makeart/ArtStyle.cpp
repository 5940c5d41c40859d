/*
 * Paints icon tiles in a 100 by 100 design square. beginTile maps that square onto the target
 * area, paints a shaded rounded tile, and records the tile's colour. Each glyph function then
 * draws white shapes on top in design units. beginTile must run first for each picture, because
 * glyphs rely on its transform and slash reads the recorded colour. Each glyph that sets a brush
 * clears it again before returning.
 */
#include "ArtStyle.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

namespace ArtStyle {

namespace {

// Colour of the most recently begun tile. It starts as Normal, so a slash drawn before any
// beginTile would cut its band in that colour.
QColor tileColour = Colour::Normal;

// Round caps and joins round off stroke ends and polyline corners.
QPen glyphPen(double width)
{
    return QPen(Colour::Glyph, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A slash across a glyph, cut out of it by a band of the tile's colour.
void slash(QPainter &painter)
{
    // The wide band in the tile colour goes first and the 7-unit white stroke over it, leaving a
    // 4.5-unit gap ((16 - 7) / 2) on each side that separates the slash from the glyph beneath.
    painter.setPen(QPen(tileColour, 16, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24, 24), QPointF(76, 76));
    painter.setPen(glyphPen(7));
    painter.drawLine(QPointF(24, 24), QPointF(76, 76));
}

} // namespace

void beginTile(QPainter &painter, const QRectF &area, const QColor &colour)
{
    tileColour = colour;
    painter.setRenderHint(QPainter::Antialiasing);
    // Translate then scale maps design point (x, y) to (left + x * width / 100, top + y * height /
    // 100). For a 32 x 32 area at the origin, (50, 50) lands on (16, 16). The transform stays on
    // the painter for the glyphs drawn after it.
    painter.translate(area.topLeft());
    painter.scale(area.width() / 100.0, area.height() / 100.0);
    // The gradient is in design units, so it runs from the top to the bottom of the tile whatever
    // the area's size.
    QLinearGradient shade(0, 0, 0, 100);
    shade.setColorAt(0, colour.lighter(125));
    shade.setColorAt(1, colour);
    painter.setPen(QPen(colour.darker(140), 3));
    painter.setBrush(shade);
    // The tile is inset by 3 units, so the 3-unit border, half of which lies outside the
    // rectangle, still ends 1.5 units inside the square.
    painter.drawRoundedRect(QRectF(3, 3, 94, 94), 18, 18);
    // Cleared so the glyphs' stroked paths are not filled with the tile shade.
    painter.setBrush(Qt::NoBrush);
}

void check(QPainter &painter)
{
    painter.setPen(glyphPen(12));
    painter.drawPolyline(QPolygonF({QPointF(26, 52), QPointF(43, 69), QPointF(75, 33)}));
}

void cross(QPainter &painter)
{
    painter.setPen(glyphPen(12));
    painter.drawLine(QPointF(31, 31), QPointF(69, 69));
    painter.drawLine(QPointF(69, 31), QPointF(31, 69));
}

// The outline spans 17..75, and the nub at 75..84 is the terminal.
void battery(QPainter &painter, double charge)
{
    painter.setPen(glyphPen(6));
    painter.drawRoundedRect(QRectF(17, 31, 58, 38), 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawRoundedRect(QRectF(75, 41, 9, 18), 2, 2);
    // charge is clamped to 0..1 and scales the inner bar's width from 0 to 44 units; 0.15 gives
    // 6.6 units. A charge of zero or less draws no bar.
    if (charge > 0)
        painter.drawRect(QRectF(24, 38, 44 * qBound(0.0, charge, 1.0), 24));
    painter.setBrush(Qt::NoBrush);
}

void bolt(QPainter &painter, const QRectF &box)
{
    // box is in design units, and at() maps fractions of it, so at(0.5, 0.5) is the box's centre
    // and the bolt scales to any box.
    const auto at = [&box](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawPolygon(QPolygonF({at(0.62, 0), at(0.12, 0.58), at(0.45, 0.58), at(0.36, 1), at(0.88, 0.40),
                                   at(0.55, 0.40), at(0.70, 0)}));
    painter.setBrush(Qt::NoBrush);
}

void thermometer(QPainter &painter)
{
    painter.setPen(glyphPen(6));
    painter.drawRoundedRect(QRectF(42, 14, 16, 54), 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawEllipse(QPointF(50, 74), 14, 14);
    // The stem runs down to 70, past the bulb's top edge at 60, so stem and bulb fill as one
    // shape.
    painter.drawRect(QRectF(46.5, 34, 7, 36));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(glyphPen(4));
    // Three tick marks to the right of the tube.
    for (double y : {26.0, 36.0, 46.0})
        painter.drawLine(QPointF(64, y), QPointF(72, y));
}

void exclamation(QPainter &painter)
{
    painter.setPen(glyphPen(14));
    painter.drawLine(QPointF(50, 20), QPointF(50, 58));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawEllipse(QPointF(50, 78), 8, 8);
    painter.setBrush(Qt::NoBrush);
}

void gauge(QPainter &painter, double reading)
{
    const QPointF centre(50, 62);
    painter.setPen(glyphPen(7));
    // Qt arc angles are sixteenths of a degree, counter-clockwise from 3 o'clock. The arc starts
    // at -20° and sweeps 220°, ending at 200°.
    painter.drawArc(QRectF(16, 28, 68, 68), -20 * 16, 220 * 16);
    // Reading 0 points the needle to 200°, the arc's left end, and reading 1 points it to -20°,
    // the right end. A reading of 0.5 gives 200 - 110 = 90°, straight up.
    const double angle = qDegreesToRadians(200.0 - 220.0 * qBound(0.0, reading, 1.0));
    // The sine is negated because screen y grows downward. The 28-unit needle stays inside the
    // arc's 34-unit radius.
    painter.drawLine(centre, centre + QPointF(28 * std::cos(angle), -28 * std::sin(angle)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawEllipse(centre, 7, 7);
    painter.setBrush(Qt::NoBrush);
}

void stopwatch(QPainter &painter)
{
    const QPointF centre(50, 57);
    painter.setPen(glyphPen(7));
    painter.drawEllipse(centre, 28, 28);
    // The stem and the crossbar above the dial.
    painter.drawLine(QPointF(50, 22), QPointF(50, 14));
    painter.drawLine(QPointF(42, 14), QPointF(58, 14));
    painter.setPen(glyphPen(6));
    painter.drawLine(centre, QPointF(50, 38));
    painter.drawLine(centre, QPointF(64, 64));
}

void plug(QPainter &painter, bool crossedOut)
{
    painter.setPen(glyphPen(7));
    painter.drawLine(QPointF(40, 16), QPointF(40, 32));
    painter.drawLine(QPointF(60, 16), QPointF(60, 32));
    painter.drawLine(QPointF(50, 60), QPointF(50, 84));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawRoundedRect(QRectF(29, 32, 42, 28), 8, 8);
    painter.setBrush(Qt::NoBrush);
    // The slash comes last so its tile-coloured band erases a strip of the prongs, body and cord
    // already drawn.
    if (crossedOut)
        slash(painter);
}

void chain(QPainter &painter, bool broken)
{
    // When broken, each link moves 9 units away from the centre along the diagonal, opening a gap
    // between them.
    const double apart = broken ? 9 : 0;
    painter.setPen(glyphPen(7));
    for (const QPointF &centre : {QPointF(37 - apart, 63 + apart), QPointF(63 + apart, 37 - apart)}) {
        // save/restore keeps each link's translate and rotate from reaching the next link or the
        // spark lines.
        painter.save();
        painter.translate(centre);
        painter.rotate(-45);
        painter.drawRoundedRect(QRectF(-21, -10, 42, 20), 10, 10);
        painter.restore();
    }
    if (broken) {
        painter.setPen(glyphPen(5));
        // Two short sparks, one off each link, at the break.
        painter.drawLine(QPointF(40, 36), QPointF(33, 29));
        painter.drawLine(QPointF(60, 64), QPointF(67, 71));
    }
}

void power(QPainter &painter)
{
    painter.setPen(glyphPen(9));
    // The arc starts at 120° and sweeps 300°, ending at 60° and leaving a gap at the top for the
    // vertical stroke.
    painter.drawArc(QRectF(22, 26, 56, 56), 120 * 16, 300 * 16);
    painter.drawLine(QPointF(50, 16), QPointF(50, 50));
}

void play(QPainter &painter)
{
    // Stroking the filled triangle with a round-join pen rounds its corners.
    painter.setPen(glyphPen(6));
    painter.setBrush(Colour::Glyph);
    painter.drawPolygon(QPolygonF({QPointF(36, 26), QPointF(36, 74), QPointF(76, 50)}));
    painter.setBrush(Qt::NoBrush);
}

void stop(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour::Glyph);
    painter.drawRoundedRect(QRectF(29, 29, 42, 42), 5, 5);
    painter.setBrush(Qt::NoBrush);
}

} // namespace ArtStyle
