#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// The one look of Korva's pictures: a rounded tile in a state colour with a
// white glyph on it, drawn in a 100 x 100 design square scaled to the
// picture's size. Glyph functions draw in that design square.
namespace ArtStyle {

namespace Colour {
const QColor Normal(46, 160, 67);       // green: all well
const QColor Idle(120, 128, 140);       // grey: no link, program stopped
const QColor Info(33, 118, 199);        // blue: charging, shutdown, start
const QColor Test(0, 150, 160);         // teal: self-test
const QColor Warning(230, 140, 20);     // amber: on battery, heat
const QColor Alarm(205, 45, 45);        // red: fault, overload, battery low
const QColor Glyph(255, 255, 255);
} // namespace Colour

// Sets up the painter for the design square inside `area` and paints the tile.
void beginTile(QPainter &painter, const QRectF &area, const QColor &colour);

// Glyphs (white, in the design square).
void check(QPainter &painter);
void cross(QPainter &painter);
void battery(QPainter &painter, double charge);   // charge 0..1 of the cells filled
void bolt(QPainter &painter, const QRectF &box);
void thermometer(QPainter &painter);
void exclamation(QPainter &painter);
void gauge(QPainter &painter, double reading);    // reading 0..1 along the dial
void stopwatch(QPainter &painter);
void plug(QPainter &painter, bool crossedOut);
void chain(QPainter &painter, bool broken);
void power(QPainter &painter);
void play(QPainter &painter);
void stop(QPainter &painter);

} // namespace ArtStyle
