#pragma once
// Moving the chart's shown window: the two zoom buttons, panning with the
// left button, zooming to a band drawn with the right button, and moving
// or resizing the window's rectangle on the overview. Each step changes
// only the window (ChartState.h); the chart window redraws afterwards.
//
// Spans are held at the ends of their types instead of overflowing. A band
// zoom, the one step that can reach beyond the span and beyond 0..500,
// gives at most 4 x max(TotalSeconds, 60) seconds and values within
// -32767..32767, however far outside the chart it is released.

#include "history/ChartState.h"

#include <QtGlobal>

namespace chart {

inline constexpr double ValueTop = 500;   // the value window's natural top

// The pointer state of the chart and the overview.
struct ChartMouse {
    qint32 DownX = 0;
    qint32 DownY = 0;
    qint32 DownXMin = 0;
    qint32 DownYMin = 0;
    qint32 MoveX = 0;
    qint32 MoveY = 0;
    // 0: a left drag on the overview moves the rectangle; 2: it drags its
    // top-right corner; 4: its bottom-right corner.
    quint8 OverviewMode = 0;
};

// Halves the window about its centre (time while XSpan > 60, values while
// YSpan > 2).
void zoomIn(ChartWindow &w);
// Doubles it about its centre, clamped at 0 and at the span's end or 500.
void zoomOut(ChartWindow &w, qint32 totalSeconds);

// A press on the chart at (x, y) pixels.
void pressChart(ChartMouse &m, const ChartWindow &w, float x, float y);
// A left drag to (x, y) on a chart of `width` x `height` pixels: the window
// follows the pointer, kept inside the span and 0..500; spans stay.
void pan(ChartWindow &w, const ChartMouse &m, float x, float y, double width, double height, qint32 totalSeconds);
// The window becomes the band from the press to the release point (already
// in MoveX, MoveY): at least 60 seconds and 2 units wide.
void bandZoom(ChartWindow &w, ChartMouse &m, double width, double height, qint32 totalSeconds);

// The overview's mode for a pointer at (x, y) with no button held: 2 near
// the rectangle's top-right corner, 4 near its bottom-right one, else 0.
quint8 overviewModeAt(const ChartWindow &w, float x, float y, qint32 totalSeconds);
// A left press (dragging false) or drag (true) at (x, y) on the overview in
// mode `mode`; nothing for an empty span.
void overviewStep(ChartWindow &w, quint8 mode, float x, float y, bool dragging, qint32 totalSeconds);

} // namespace chart
