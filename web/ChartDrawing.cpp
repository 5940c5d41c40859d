/*
 * Draws the web charts onto korva::PictureBox surfaces and saves them. A chart is built in order:
 * startPlot clears both boxes, draws the grid and sets the draw width to 2. Then plotSeries draws
 * each series, and the two label functions print at positions they set on the box. saveBmp encodes
 * the finished image and passes the bytes to WebSever::WriteWebFile. Grid lines and value labels
 * share one y formula, so each label lines up with its line.
 */
#include "web/ChartDrawing.h"

#include "platform/Twips.h"
#include "platform/forms/PictureBox.h"
#include "web/WebFiles.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageWriter>
#include <QLine>
#include <cmath>
#include <limits>
#include <optional>

namespace ChartDrawing {

namespace {

// Missing seconds a line still bridges.
constexpr int BridgedSeconds = 10;
// The old surfaces kept coordinates as whole twips in 32 bits.
const double MaxCoordinate = std::numeric_limits<qint32>::max() / korva::TwipsPerPixel;

constexpr int ErrOverflow = 6;

} // namespace

QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7);
    return font;
}

int valueStep(int top)
{
    // Integer division: a top below 10 gives 0, which startPlot and valueLabels take as no value
    // lines or labels. A top of 95 gives 9, which puts lines at 0, 9, and so on up to 90.
    return top / 10;
}

void startPlot(korva::PictureBox &chart, korva::PictureBox &plot, const PlotGrid &grid, int top)
{
    chart.Cls();
    plot.Cls();
    plot.setDrawWidth(1);
    // stepSeconds must be above zero. t reaches Seconds itself, so a step that divides the hour
    // also draws the right edge.
    for (int t = 0; t <= HourSeconds::Seconds; t += grid.stepSeconds) {
        const double x = grid.timeWidth * t / HourSeconds::Seconds;
        plot.Line(x, 0, x, grid.timeBottom, GridColour);
    }
    const int d = valueStep(top);
    // The d > 0 test also keeps a top of 0 out of the division below, since any top below 10 gives
    // d 0.
    for (int v = 0; d > 0 && v <= top; v += d) {
        const double y = grid.valueBase - grid.valueBase * v / top;
        plot.Line(0, y, grid.valueRight, y, GridColour);
    }
    plot.setDrawWidth(2);
}

void plotSeries(korva::PictureBox &box, const HourSeconds::Series &values, int top, double width, double height,
                const QColor &colour)
{
    const float xStep = float(width / HourSeconds::Seconds);
    // A top of 0 puts every point on the bottom line instead of dividing by zero.
    const float yStep = top == 0 ? 0.0f : float(height / top);
    QList<QLineF> lines;
    std::optional<QPointF> previous;
    int missing = 0;
    // The pixels of the line added last: the same line again (many seconds
    // share a pixel) would change nothing.
    QLine last;
    for (int s = 0; s <= HourSeconds::Seconds; ++s) {
        const float v = values[std::size_t(s)];
        if (v == HourSeconds::NoRow) {
            // Each run of missing seconds counts up. A gap of 10 seconds is still bridged; a gap
            // of 11 drops the previous point, so the next value starts a new line.
            if (++missing > BridgedSeconds)
                previous.reset();
            continue;
        }
        const QPointF point(double(xStep) * s, height - double(yStep) * double(v));
        // The test is written negated so that a NaN y also fails it.
        if (!(std::abs(point.y()) <= MaxCoordinate)) {
            // What was drawn up to here stays.
            box.Lines(lines, colour);
            throw PlotError(ErrOverflow, "overflow");
        }
        if (previous) {
            const QLine pixels(box.toPixels(previous->x()), box.toPixels(previous->y()), box.toPixels(point.x()),
                               box.toPixels(point.y()));
            // Only the segment added last is compared, so repeats that are not back to back are
            // kept.
            if (lines.isEmpty() || pixels != last) {
                lines.append(QLineF(*previous, point));
                last = pixels;
            }
        }
        previous = point;
        missing = 0;
    }
    box.Lines(lines, colour);
}

void valueLabels(korva::PictureBox &box, int top, double base)
{
    const int d = valueStep(top);
    if (d <= 0)
        return;
    for (int v = 0; v <= top; v += d) {
        box.setCurrentX(0);
        box.setCurrentY(float(base - base * v / top));
        box.PrintNumber(v);
    }
}

void timeLabels(korva::PictureBox &box, int hour, int minute, int count, int stepMinutes, double valueBase)
{
    const double top = valueBase + QFontMetrics(box.font()).ascent();
    for (int i = 0; i < count; ++i) {
        int h = hour;
        // Minute 50 with a step of 5 gives 65 at i = 3, which is printed as the next hour and :05.
        int m = minute + stepMinutes * i;
        if (m > 59) {
            m %= 60;
            ++h;
        }
        box.setCurrentX(float(20 + 30 * i - 13));
        box.setCurrentY(float(top));
        box.Print(QString::number(h) + (m < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(m));
    }
}

void saveBmp(const QImage &image, const QString &name)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, "bmp");
    // The image is encoded into a buffer first, so a failed encoding throws before the web file is
    // touched.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error(("cannot make " + name + ": " + writer.errorString()).toStdString());
    WebSever::WriteWebFile(name, bytes.data());
}

} // namespace ChartDrawing
