#pragma once
// Drawing the chart window's two pictures from the chart state: the chart
// (time and value grids with their labels, the six curves, the event lines)
// in the shown window, and the overview, a fixed-scale miniature of the
// whole span. Everything goes into hidden buffers; the window copies them
// onto the visible pictures.
//
// The eighteen colours tell the curves and event types apart for the
// readout (ChartReadout.h): no two are equal and none is white. Lines are
// drawn aliased, so a drawn pixel has exactly its curve's colour.

#include "history/ChartState.h"
#include "platform/forms/PictureBox.h"

#include <QColor>
#include <QSizeF>
#include <array>

namespace chart {

// Quantity k's colour: blue, green, red, black, cyan, magenta.
extern const std::array<QColor, Quantities> SeriesColor;
// Event number t's colour is EventColor[t - 1]: RGB(255, 255, b), b rising
// from 0 to 90.
extern const std::array<QColor, 12> EventColor;

inline constexpr int OverviewWidth = 320;
inline constexpr int OverviewHeight = 100;
inline constexpr double OverviewTop = 500;   // the value at the overview's top edge

// A grid: lines every `step` from `first` while not above `last`; no grid
// when step is 0.
struct Grid {
    enum Label { HourMinute, HourMinuteSecond, Whole, Tenths };
    double step = 0;
    double first = 0;
    double last = 0;
    Label label = Whole;
};
// The time grid of the shown window: 1800, 600, 300, 60 or 5 seconds by
// XSpan, none for 10 seconds or less.
Grid timeGrid(const ChartWindow &w);
// The value grid: 50, 25, 5, 1 or 0.1 units by YSpan, none for 1 or less.
Grid valueGrid(const ChartWindow &w);
// The places of a grid's lines, at most `most` of them.
std::vector<double> gridLines(const Grid &grid, int most);
// A value as "00.0" (5.3 gives 05.3).
QString tenthsText(double v);

// Draws into the chart buffer for a visible chart of size `size`.
class ChartPainter
{
public:
    ChartPainter(const ChartState &state, korva::PictureBox &buffer, QSizeF size);

    // The time grid, then the value grid, with their labels.
    void drawGrids();
    // Quantity k, 3 pixels wide, over the seconds of the shown window: a
    // gap of more than 10 missing seconds, or a new run of hours, lifts
    // the pen; seconds outside the span count as missing.
    void DrawCurve(int k);
    // The events strictly inside the shown window, 2 pixels wide.
    void DrawEvents();

private:
    double xOf(double s) const;
    double yOf(double v) const;

    const ChartState &m_state;
    korva::PictureBox &m_buffer;
    double m_width;
    double m_height;
    double m_fx = 0;
    double m_fy = 0;
};

// Quantity k into the overview buffer: every second of the span, the pen
// lifted as for the chart, the first sample after a lifted pen a dot.
void DrawOverviewCurve(const ChartState &state, int k, korva::PictureBox &overview);
// The shown window's rectangle on the overview; nothing for an empty span.
void drawWindowRectangle(const ChartState &state, korva::PictureBox &overview);

} // namespace chart
