/*
 * Turns the chart state into drawing calls on picture buffers. timeGrid and valueGrid pick a step
 * from the window's spans, and gridLines expands a grid into line positions. ChartPainter maps
 * seconds and values to pixels with scale factors computed once in its constructor, combined with
 * the window's current minimums. Curves for both the chart and the overview go through
 * walkSamples, which decides where the pen lifts, and through ColumnPath, whose lines reach the
 * buffer in one Lines call. The painter keeps references to the state and the buffer, so both must
 * outlive it.
 */
#include "history/ChartDrawing.h"

#include "history/ColumnPath.h"
#include "platform/VbRuntime.h"

#include <algorithm>
#include <cmath>

namespace chart {

const std::array<QColor, Quantities> SeriesColor = {QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(255, 0, 0),
                                                    QColor(0, 0, 0),     QColor(0, 255, 255), QColor(255, 0, 255)};

const std::array<QColor, 12> EventColor = {
    QColor(255, 255, 0),  QColor(255, 255, 8),  QColor(255, 255, 16), QColor(255, 255, 24),
    QColor(255, 255, 33), QColor(255, 255, 41), QColor(255, 255, 49), QColor(255, 255, 57),
    QColor(255, 255, 66), QColor(255, 255, 74), QColor(255, 255, 82), QColor(255, 255, 90)};

namespace {

const QColor TimeLine(130, 130, 130);
const QColor ValueLine(150, 150, 150);
const QColor LabelPoint(5, 5, 5);
constexpr int LabelRise = 20;   // time labels stand this far above the bottom
constexpr int MissingBridged = 10;
constexpr int CurveWidth = 3;
constexpr int EventWidth = 2;

// A coordinate kept well inside what a pixel position can hold; a line to
// a point far outside the picture leaves it at the same place.
double onPicture(double v)
{
    // Clamping to ±1e6 keeps int(nearbyint(...)) in pixel() within int range even when a deep zoom
    // puts a point billions of pixels away.
    constexpr double Far = 1e6;
    return std::clamp(v, -Far, Far);
}

QPoint pixel(double x, double y)
{
    return QPoint(int(std::nearbyint(onPicture(x))), int(std::nearbyint(onPicture(y))));
}

double factor(double size, double span)
{
    // A zero span gives factor 0 instead of a division by zero, so every point then maps to x 0,
    // or to y at the full height.
    return span != 0 ? size / span : 0;
}

// Walks the samples of quantity k from slot `from` to `to`, lifting the pen
// after more than ten missing seconds and where a new run of hours begins,
// and feeds the points to a path.
template<class Place, class Draw>
void walkSamples(const ChartState &state, int k, qint64 from, qint64 to, Place place, Draw draw)
{
    // down says whether the previous sample left the pen on the paper, and missing counts the
    // empty slots since then. With ten NoSample slots between two samples the line bridges them;
    // an eleventh makes missing 11 > 10, and the next sample starts a new stroke.
    bool down = false;
    int missing = 0;
    for (qint64 s = from; s <= to; ++s) {
        // A run boundary resets both, so two non-adjacent selected hours are never joined across
        // the skipped time.
        if (state.runBeginsAt(s)) {
            down = false;
            missing = 0;
        }
        const float v = state.sample(k, s);
        if (v == NoSample) {
            if (++missing > MissingBridged)
                down = false;
            continue;
        }
        // draw gets the pixel and whether to continue from the previous point (true) or start
        // afresh (false).
        draw(place(s, v), down);
        down = true;
        missing = 0;
    }
}

} // namespace

Grid timeGrid(const ChartWindow &w)
{
    Grid g;
    // Spans over 600 seconds start at XMin through CLng, shorter ones through Int. XSpan 900 gives
    // a step of 300 from Int(XMin). A span of 10 or less keeps step 0, and gridLines turns that
    // into no lines.
    g.last = korva::vb::CLng(w.XMax);
    const double rounded = korva::vb::CLng(w.XMin);
    const double whole = korva::vb::Int(w.XMin);
    if (w.XSpan > 3600)
        g = {1800, rounded, g.last, Grid::HourMinute};
    else if (w.XSpan > 1800)
        g = {600, rounded, g.last, Grid::HourMinute};
    else if (w.XSpan > 600)
        g = {300, whole, g.last, Grid::HourMinute};
    else if (w.XSpan > 120)
        g = {60, whole, g.last, Grid::HourMinuteSecond};
    else if (w.XSpan > 10)
        g = {5, whole, g.last, Grid::HourMinuteSecond};
    return g;
}

Grid valueGrid(const ChartWindow &w)
{
    // YSpan 30 falls under >= 21 and gets a line every 5 units from nearbyint(YMin). Only a span
    // of exactly 2 uses tenths, from the unrounded YMin; anything under 2 returns the empty Grid.
    const double first = std::nearbyint(w.YMin);
    const double last = std::nearbyint(w.YMax);
    if (w.YSpan >= 151)
        return {50, first, last, Grid::Whole};
    if (w.YSpan >= 101)
        return {25, first, last, Grid::Whole};
    if (w.YSpan >= 21)
        return {5, first, last, Grid::Whole};
    if (w.YSpan >= 3)
        return {1, first, last, Grid::Whole};
    if (w.YSpan == 2)
        return {0.1, w.YMin, w.YMax, Grid::Tenths};
    return {};
}

std::vector<double> gridLines(const Grid &grid, int most)
{
    std::vector<double> lines;
    // A step of zero or less could never pass last, so no lines are returned.
    if (grid.step <= 0)
        return lines;
    // Whole steps count exactly; tenths are added up one by one.
    const bool whole = grid.label != Grid::Tenths;
    double v = grid.first;
    // most bounds the count (callers pass the picture's pixel size plus one), so a tiny step over
    // a huge span cannot yield millions of lines.
    for (qint64 i = 0; v <= grid.last && i < most; ++i) {
        lines.push_back(v);
        v = whole ? grid.first + double(i + 1) * grid.step : v + grid.step;
    }
    return lines;
}

QString tenthsText(double v)
{
    // The digits come from |v| padded to four characters, and the sign is put back afterwards:
    // -5.3 gives -05.3. A negative value that prints as 00.0 gets no sign, so -0.04 gives 00.0
    // rather than -00.0.
    const QString digits = QString::number(std::abs(v), 'f', 1).rightJustified(4, QLatin1Char('0'));
    return v < 0 && digits != QLatin1String("00.0") ? QLatin1Char('-') + digits : digits;
}

ChartPainter::ChartPainter(const ChartState &state, korva::PictureBox &buffer, QSizeF size)
    : m_state(state), m_buffer(buffer), m_width(size.width()), m_height(size.height())
{
    const ChartWindow &w = state.Window;
    m_fx = factor(m_width, w.XMax - w.XMin);
    m_fy = factor(m_height, w.YMax - w.YMin);
}

double ChartPainter::xOf(double s) const
{
    return onPicture((s - m_state.Window.XMin) * m_fx);
}

double ChartPainter::yOf(double v) const
{
    // Picture y grows downward, so YMin lands on the bottom edge and YMax on the top.
    return onPicture(m_height - (v - m_state.Window.YMin) * m_fy);
}

void ChartPainter::drawGrids()
{
    const auto label = [this](double x, double y, const QString &text) {
        m_buffer.PSet(x, y, LabelPoint);
        m_buffer.Print(text);
    };
    const Grid time = timeGrid(m_state.Window);
    for (double s : gridLines(time, int(m_width) + 1)) {
        const double x = xOf(s);
        m_buffer.Line(x, 0, x, m_height, TimeLine);
        // Labels stand LabelRise pixels above the bottom; only the 60- and 5-second grids show
        // seconds.
        label(x, m_height - LabelRise, m_state.timeText(qint64(s), time.label == Grid::HourMinuteSecond));
    }
    const Grid value = valueGrid(m_state.Window);
    for (double v : gridLines(value, int(m_height) + 1)) {
        const double y = yOf(v);
        m_buffer.Line(0, y, m_width, y, ValueLine);
        // Other grids print the value truncated by the qint64 cast.
        label(0, y, value.label == Grid::Tenths ? tenthsText(v) : QString::number(qint64(v)));
    }
}

void ChartPainter::DrawCurve(int k)
{
    const ChartWindow &w = m_state.Window;
    m_buffer.setDrawWidth(CurveWidth);
    // Seconds outside the span are missing ones; they only lift the pen,
    // which is lifted at the start anyway.
    const qint64 from = std::max<qint64>(qint64(korva::vb::CLng(w.XMin)) + 1, 0);
    const qint64 to = std::min<qint64>(korva::vb::CLng(w.XMax), m_state.TotalSeconds);
    ColumnPath path;
    walkSamples(
        m_state, k, from, to, [this](qint64 s, float v) { return pixel(xOf(double(s)), yOf(v)); },
        [&path](QPoint p, bool down) { down ? path.lineTo(p) : path.start(p); });
    m_buffer.Lines(path.lines(), SeriesColor[size_t(k)]);
    // Width goes back to 1 so that later drawing on the same buffer is not three pixels wide.
    m_buffer.setDrawWidth(1);
}

void ChartPainter::DrawEvents()
{
    const ChartWindow &w = m_state.Window;
    // With a zero time span every event would sit at x 0, so none is drawn.
    if (w.XMax - w.XMin == 0)
        return;
    m_buffer.setDrawWidth(EventWidth);
    for (const ChartEvent &e : m_state.ChartEvents) {
        // Types 1 to 12 index EventColor from 0. A type-3 event at offset 500 in window 400..800
        // is drawn at xOf(500) in EventColor[2].
        if (w.XMin < e.Offset && e.Offset < w.XMax && e.Type >= 1 && e.Type <= EventColor.size()) {
            const double x = xOf(e.Offset);
            // The line runs to the buffer's ScaleHeight, not to the height given at construction.
            m_buffer.Line(x, 0, x, m_buffer.ScaleHeight(), EventColor[e.Type - 1]);
        }
    }
    m_buffer.setDrawWidth(1);
}

void DrawOverviewCurve(const ChartState &state, int k, korva::PictureBox &overview)
{
    // An empty span would make fx a division by zero.
    if (state.TotalSeconds <= 0)
        return;
    overview.setDrawWidth(1);
    const double fx = double(OverviewWidth) / state.TotalSeconds;
    // The value scale is fixed, with OverviewTop at the top edge and 0 at the bottom, whatever the
    // chart window shows.
    const double fy = OverviewHeight / OverviewTop;
    ColumnPath path;
    walkSamples(
        state, k, 1, state.TotalSeconds,
        [&](qint64 s, float v) { return pixel(double(s) * fx, OverviewHeight - double(v) * fy); },
        [&path](QPoint p, bool down) {
            // A fresh stroke gets a lineTo to its own start point, so an isolated sample still
            // leaves a dot.
            if (!down)
                path.start(p);
            path.lineTo(p);
        });
    overview.Lines(path.lines(), SeriesColor[size_t(k)]);
}

void drawWindowRectangle(const ChartState &state, korva::PictureBox &overview)
{
    if (state.TotalSeconds <= 0)
        return;
    const ChartWindow &w = state.Window;
    const double fx = double(OverviewWidth) / state.TotalSeconds;
    const double fy = OverviewHeight / OverviewTop;
    // The corners are the window's edges on the overview's fixed scale, clamped like chart points
    // so that a far zoom cannot overflow.
    overview.Box(onPicture(w.XMin * fx), onPicture(OverviewHeight - w.YMin * fy), onPicture(w.XMax * fx),
                 onPicture(OverviewHeight - w.YMax * fy), QColor(0, 0, 0), false);
}

} // namespace chart
