#pragma once
// The drawing steps the web charts share, on picture boxes measured in
// pixels: grid lines, the line-with-gaps rule of one series, the value and
// time labels, and saving a picture as a BMP file of the web folder.

#include "web/HourSeconds.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <stdexcept>

namespace korva {
class PictureBox;
}

namespace ChartDrawing {

// Grid, frame and axis lines.
inline const QColor GridColour(30, 30, 80);

// The labels' font: DejaVu Sans at 7 points (9 pixels a line). At 8 points
// a time label ("12:55", about 31 pixels) is wider than the 30 pixels
// between two, and the labels ran together.
QFont labelFont();

// A series that could not be drawn, with the error number of its line.
struct PlotError : std::runtime_error {
    PlotError(int number, const char *what) : std::runtime_error(what), number(number) {}
    int number;
};

// The axis step: the top divided by 10, the remainder dropped.
int valueStep(int top);

// The grid of a plot: vertical lines every `stepSeconds` of the hour at
// x = timeWidth * t / 3600, each from y 0 to `timeBottom`; horizontal lines
// at the values 0, d, 2d, ... up to the axis top, at
// y = valueBase - valueBase * v / top, each from x 0 to `valueRight`.
struct PlotGrid {
    int stepSeconds;
    double timeWidth;
    double timeBottom;
    double valueBase;
    double valueRight;
};

// Clears a chart and its plot, draws the plot's grid one pixel wide, and
// leaves the plot at two pixels for its series.
void startPlot(korva::PictureBox &chart, korva::PictureBox &plot, const PlotGrid &grid, int top);

// Draws one series by the line-with-gaps rule on a plot `width` x `height`:
// each value at x = width / 3600 * s, y = height - height / top * v, joined
// to the value before it when at most 10 seconds are missing between them.
// Throws PlotError (6, overflow) at a point no surface can address.
void plotSeries(korva::PictureBox &box, const HourSeconds::Series &values, int top, double width, double height,
                const QColor &colour);

// The value labels at x 0, y = base - base * v / top (the text's top), as
// numbers print: " 0 ", " 12 ".
void valueLabels(korva::PictureBox &box, int top, double base);
// `count` labels "h:mm" 30 pixels apart from x 7, the first at hour:minute
// and each `stepMinutes` later (the minute wrapping once into the next
// hour). They stand under the value labels: their tops on the baseline of
// the label of the value 0, which stands at y `valueBase`.
void timeLabels(korva::PictureBox &box, int hour, int minute, int count, int stepMinutes, double valueBase);

// The box's drawing as a 24-bit BMP file `name` of the web folder, replaced
// whole. Throws std::runtime_error when it cannot be written.
void saveBmp(const QImage &image, const QString &name);

} // namespace ChartDrawing
