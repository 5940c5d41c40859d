/*
 * Moves the chart window in response to buttons and the mouse: zooming about its centre, panning
 * from a press point, band zoom over a dragged rectangle, and moves of the window's rectangle or
 * its right-hand corners on the overview. pressChart records the press state that pan and bandZoom
 * later read, so it runs before either of them. pan and the overview's centred move keep the spans
 * and shift the bounds; the other paths reset the spans from the new bounds.
 */
#include "history/ChartNavigation.h"

#include "history/ChartDrawing.h"
#include "platform/VbRuntime.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace chart {

namespace {

using korva::vb::CInt;
using korva::vb::CLng;

constexpr double NarrowestBand = 60;
constexpr double LowestBand = 2;
constexpr double BandSpanFactor = 4;
constexpr double ValueLimit = 32767;
constexpr double CornerGrip = 3;   // pixels around a corner of the overview's rectangle
constexpr double DraggedCornerSeconds = 59;

// The window's centre: time as it is, values rounded to a whole unit.
void centre(const ChartWindow &w, double &cx, qint16 &cy)
{
    cx = (w.XMin + w.XMax) / 2;
    // cy is rounded to a whole value, so the value centre can shift by up to half a unit on each
    // zoom.
    cy = CInt((w.YMin + w.YMax) / 2);
}

// Keeps [lo, hi] (of the given span) inside [0, top]: the low end first.
void keepWithin(double &lo, double &hi, double span, double top)
{
    // If the span exceeds top, both branches fire and lo ends below 0: span 600 with top 300 gives
    // -300..300.
    if (lo < 0) {
        lo = 0;
        hi = span;
    }
    if (hi > top) {
        hi = top;
        lo = top - span;
    }
}

// Widens [lo, hi] about its centre (held as a single) to `least` when it is
// narrower.
void widen(double &lo, double &hi, double least)
{
    if (hi - lo < least) {
        // The centre passes through float: for 100.2..130.2 with least 60, m is 115.2f, and the
        // band becomes about 85.2..145.2.
        const float m = float((lo + hi) / 2);
        lo = double(m) - least / 2;
        hi = double(m) + least / 2;
    }
}

} // namespace

void zoomIn(ChartWindow &w)
{
    double cx;
    qint16 cy;
    centre(w, cx, cy);
    // Time halves only while wider than a minute: XSpan 600 centred on 1000 becomes 850..1150.
    if (w.XSpan > 60) {
        w.XMin = cx - w.XSpan / 4.0;
        w.XMax = w.XSpan / 2.0 + w.XMin;
    }
    if (w.YSpan > 2) {
        w.YMin = cy - w.YSpan / 4.0;
        w.YMax = w.YSpan / 2.0 + w.YMin;
    }
    w.respan();
}

void zoomOut(ChartWindow &w, qint32 totalSeconds)
{
    double cx;
    qint16 cy;
    centre(w, cx, cy);
    // Both spans double about the centre and are then clipped to the data, so the result can be
    // narrower than double and off-centre.
    w.XMin = cx - w.XSpan;
    w.XMax = 2.0 * w.XSpan + w.XMin;
    w.YMin = int(cy) - int(w.YSpan);
    w.YMax = 2 * int(w.YSpan) + w.YMin;
    w.XMin = std::max(w.XMin, 0.0);
    w.YMin = std::max(w.YMin, 0.0);
    w.XMax = std::min(w.XMax, double(totalSeconds));
    w.YMax = std::min(w.YMax, ValueTop);
    w.respan();
}

void pressChart(ChartMouse &m, const ChartWindow &w, float x, float y)
{
    m.DownX = CLng(x);
    m.DownY = CLng(y);
    m.DownXMin = CLng(w.XMin);
    m.DownYMin = CLng(w.YMin);
}

void pan(ChartWindow &w, const ChartMouse &m, float x, float y, double width, double height, qint32 totalSeconds)
{
    // The drawing follows the pointer on both axes; the signs differ because picture y grows
    // downward.
    w.XMin = m.DownXMin - (x - m.DownX) / width * w.XSpan;
    w.XMax = w.XSpan + w.XMin;
    keepWithin(w.XMin, w.XMax, w.XSpan, totalSeconds);
    w.YMin = (y - m.DownY) / height * w.YSpan + m.DownYMin;
    w.YMax = w.YSpan + w.YMin;
    keepWithin(w.YMin, w.YMax, w.YSpan, ValueTop);
}

void bandZoom(ChartWindow &w, ChartMouse &m, double width, double height, qint32 totalSeconds)
{
    // After the swaps DownX is the left edge and DownY the bottom edge, the larger pixel y.
    if (m.MoveX < m.DownX)
        std::swap(m.MoveX, m.DownX);
    if (m.DownY < m.MoveY)
        std::swap(m.MoveY, m.DownY);
    // Pixels become seconds with the window as it was at the press: DownXMin plus x / width of
    // XSpan.
    w.XMin = m.DownX / width * w.XSpan + m.DownXMin;
    w.XMax = m.MoveX / width * w.XSpan + m.DownXMin;
    widen(w.XMin, w.XMax, NarrowestBand);
    // The width is capped at four times the data's length, taken as at least 60 seconds; with 100
    // seconds of data, a wider band shrinks to 400 about its middle.
    const double widest = BandSpanFactor * std::max<double>(totalSeconds, NarrowestBand);
    if (w.XMax - w.XMin > widest) {
        const double mid = (w.XMin + w.XMax) / 2;
        w.XMin = mid - widest / 2;
        w.XMax = mid + widest / 2;
    }
    w.XSpan = CLng(w.XMax - w.XMin);
    w.YMin = (height - m.DownY) / height * w.YSpan + m.DownYMin;
    w.YMax = (height - m.MoveY) / height * w.YSpan + m.DownYMin;
    widen(w.YMin, w.YMax, LowestBand);
    // Values stay within ±ValueLimit, at least LowestBand apart.
    w.YMin = std::clamp(w.YMin, -ValueLimit, ValueLimit - LowestBand);
    w.YMax = std::clamp(w.YMax, w.YMin + LowestBand, ValueLimit);
    w.YSpan = CInt(w.YMax - w.YMin);
}

quint8 overviewModeAt(const ChartWindow &w, float x, float y, qint32 totalSeconds)
{
    if (totalSeconds <= 0)
        return 0;
    // Only the right edge's corners can be gripped: within 3 pixels of the top one gives mode 2,
    // of the bottom one mode 4; 0 moves the whole rectangle.
    const double cx = korva::vb::Int(w.XMax * OverviewWidth / totalSeconds);
    const double top = OverviewHeight - korva::vb::Int(w.YMax * OverviewHeight / ValueTop);
    const double bottom = OverviewHeight - korva::vb::Int(w.YMin * OverviewHeight / ValueTop);
    if (std::abs(x - cx) < CornerGrip && std::abs(y - top) < CornerGrip)
        return 2;
    if (std::abs(x - cx) < CornerGrip && std::abs(y - bottom) < CornerGrip)
        return 4;
    return 0;
}

void overviewStep(ChartWindow &w, quint8 mode, float x, float y, bool dragging, qint32 totalSeconds)
{
    if (totalSeconds <= 0)
        return;
    const double total = totalSeconds;
    // The pointer as seconds, never past the span's end, and as a value on the overview's scale.
    const double pointerX = std::min(x / double(OverviewWidth) * total, total);
    const double pointerValue = (OverviewHeight - y) / double(OverviewHeight) * ValueTop;
    switch (mode) {
    case 2:
        w.XMax = pointerX;
        // While dragging, a corner crossed over the left edge leaves the window
        // DraggedCornerSeconds wide.
        if (dragging && w.XMax <= w.XMin)
            w.XMax = w.XMin + DraggedCornerSeconds;
        w.YMax = std::min(pointerValue, ValueTop);
        if (w.YMax <= w.YMin)
            w.YMax = w.YMin + (dragging ? 2 : 0.01);
        w.respan();
        break;
    case 4:
        w.XMax = pointerX;
        if (dragging && w.XMax < w.XMin)
            w.XMax = w.XMin + DraggedCornerSeconds;
        w.YMin = std::max(pointerValue, 0.0);
        // Equal ends are allowed while dragging, not on a click; a crossed bottom ends 2
        // (dragging) or 0.01 below YMax.
        if (dragging ? w.YMin > w.YMax : w.YMin >= w.YMax)
            w.YMin = w.YMax - (dragging ? 2 : 0.01);
        w.respan();
        break;
    default: {
        // The rectangle centred on the pointer; the spans stay.
        w.XMin = (x - (w.XMax - w.XMin) * OverviewWidth / 2 / total) / OverviewWidth * total;
        w.XMax = w.XSpan + w.XMin;
        keepWithin(w.XMin, w.XMax, w.XSpan, total);
        double half = (w.YMax - w.YMin) * OverviewHeight / 2 / ValueTop;
        // While dragging, half is rounded to whole overview pixels.
        if (dragging)
            half = CInt(half);
        w.YMin = (OverviewHeight - y - half) / OverviewHeight * ValueTop;
        w.YMax = w.YSpan + w.YMin;
        keepWithin(w.YMin, w.YMax, w.YSpan, ValueTop);
        break;
    }
    }
}

} // namespace chart
