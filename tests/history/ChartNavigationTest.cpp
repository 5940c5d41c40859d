// Moving the shown window: zooms, pan, band, the overview's modes and
// drags, and the bounds that keep repeated bands finite.
#include "ChartFixture.h"

#include "history/ChartNavigation.h"

#include <QPoint>
#include <gtest/gtest.h>

using namespace chart;
using charttest::windowOf;

namespace {

constexpr double W = 600;
constexpr double H = 400;

// A band pressed at `from` and released at `to` on a chart of W x H pixels.
void band(ChartWindow &w, QPoint from, QPoint to, qint32 totalSeconds)
{
    ChartMouse m;
    pressChart(m, w, from.x(), from.y());
    m.MoveX = to.x();
    m.MoveY = to.y();
    bandZoom(w, m, W, H, totalSeconds);
}

} // namespace

TEST(ChartNavigation, ZoomHalvesWithRoundingToEvenAndStopsAtItsLimits)
{
    struct Case {
        ChartWindow before;
        qint32 xSpan;
        qint16 ySpan;
        double xMin, yMin;
    };
    const Case cases[] = {
        {windowOf(1000, 1061, 0, 200), 30, 100, 1015.25, 50},   // 30.5 gives 30
        {windowOf(1000, 1060, 0, 200), 60, 100, 1000, 50},      // time stays at 60
        {windowOf(0, 900, 10, 13), 450, 2, 225, 11.25},          // 1.5 gives 2
        {windowOf(0, 900, 10, 15), 450, 2, 225, 10.75},          // 2.5 gives 2 (centre 12.5 rounds to 12)
        {windowOf(0, 900, 10, 12), 450, 2, 225, 10},             // values stay at 2
    };
    for (const Case &c : cases) {
        ChartWindow w = c.before;
        zoomIn(w);
        EXPECT_EQ(w.XSpan, c.xSpan) << c.before.XSpan;
        EXPECT_EQ(w.YSpan, c.ySpan) << c.before.YSpan;
        EXPECT_DOUBLE_EQ(w.XMin, c.xMin) << c.before.XSpan;
        EXPECT_DOUBLE_EQ(w.YMin, c.yMin) << c.before.YSpan;
    }
}

TEST(ChartNavigation, ZoomOutClampsEachEndAlone)
{
    ChartWindow w = windowOf(100, 1000, 100, 400);
    zoomOut(w, 3600);
    EXPECT_EQ(w.XMin, 0);
    EXPECT_EQ(w.XMax, 1450);
    EXPECT_EQ(w.XSpan, 1450);
    EXPECT_EQ(w.YMin, 0);
    EXPECT_EQ(w.YMax, 500);
}

TEST(ChartNavigation, PanFollowsThePointerInsideTheSpanAndTheValueRange)
{
    struct Case {
        float x, y;
        double xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {
        {400, 100, 1350, 2250, 50, 250},      // right and up: earlier seconds, lower values
        {100, 300, 1800, 2700, 150, 350},
        {2000, 200, 0, 900, 100, 300},        // past the start
        {-5000, 200, 2700, 3600, 100, 300},   // past the end: the span stays
        {300, 2000, 1500, 2400, 300, 500},    // past the top value
    };
    for (const Case &c : cases) {
        ChartWindow w = windowOf(1500, 2400, 100, 300);
        ChartMouse m;
        pressChart(m, w, 300, 200);
        pan(w, m, c.x, c.y, W, H, 3600);
        EXPECT_DOUBLE_EQ(w.XMin, c.xMin) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(w.XMax, c.xMax) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(w.YMin, c.yMin) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(w.YMax, c.yMax) << c.x << "," << c.y;
        EXPECT_EQ(w.XSpan, 900);
        EXPECT_EQ(w.YSpan, 200);
    }
}

TEST(ChartNavigation, BandZoomIsAtLeastSixtySecondsAndTwoUnits)
{
    ChartWindow w = windowOf(0, 600, 0, 400);
    band(w, {100, 300}, {400, 100}, 3600);
    EXPECT_DOUBLE_EQ(w.XMin, 100);
    EXPECT_DOUBLE_EQ(w.XMax, 400);
    EXPECT_DOUBLE_EQ(w.YMin, 100);
    EXPECT_DOUBLE_EQ(w.YMax, 300);

    // Drawn right to left and bottom to top, narrower than the least band.
    w = windowOf(0, 600, 0, 400);
    band(w, {320, 200}, {300, 201}, 3600);
    EXPECT_DOUBLE_EQ(w.XMin, 280);
    EXPECT_DOUBLE_EQ(w.XMax, 340);
    EXPECT_EQ(w.XSpan, 60);
    EXPECT_DOUBLE_EQ(w.YMin, 198.5);
    EXPECT_DOUBLE_EQ(w.YMax, 200.5);
    EXPECT_EQ(w.YSpan, 2);
}

TEST(ChartNavigation, OutwardBandsStayBounded)
{
    ChartWindow w = windowOf(0, 3600, 0, 500);
    for (int i = 0; i < 10; ++i) {
        band(w, {0, 0}, {-5000, 5000}, 3600);
        EXPECT_LE(w.XMax - w.XMin, 4 * 3600.0) << i;
        EXPECT_GE(w.XMax - w.XMin, 60.0) << i;
        EXPECT_GE(w.YMin, -32767) << i;
        EXPECT_LE(w.YMax, 32767) << i;
        EXPECT_GE(w.YMax - w.YMin, 2) << i;
        EXPECT_EQ(w.XSpan, qint32(std::nearbyint(w.XMax - w.XMin))) << i;
        EXPECT_GT(w.YSpan, 0) << i;
    }
    // A band on an empty span still gives at least four minutes.
    w = windowOf(-450, 450, 0, 500);
    band(w, {0, 0}, {100000, 10}, 0);
    EXPECT_DOUBLE_EQ(w.XMax - w.XMin, 240);
}

TEST(ChartNavigation, OverviewCornersAreGrabbedWithinTwoPixels)
{
    const ChartWindow w = windowOf(900, 1800, 100, 300);   // corners at x 160, y 40 and 80
    EXPECT_EQ(overviewModeAt(w, 160, 40, 3600), 2);
    EXPECT_EQ(overviewModeAt(w, 162, 42, 3600), 2);
    EXPECT_EQ(overviewModeAt(w, 163, 40, 3600), 0);
    EXPECT_EQ(overviewModeAt(w, 158, 78, 3600), 4);
    EXPECT_EQ(overviewModeAt(w, 80, 40, 3600), 0) << "the left corners are not grabbed";
    EXPECT_EQ(overviewModeAt(w, 160, 40, 0), 0) << "an empty span";
}

TEST(ChartNavigation, OverviewDrags)
{
    // The top-right corner pressed and dragged left past the start: 59 s.
    ChartWindow w = windowOf(900, 1800, 100, 300);
    overviewStep(w, 2, 160, 40, false, 3600);
    EXPECT_DOUBLE_EQ(w.XMax, 1800);
    EXPECT_DOUBLE_EQ(w.YMax, 300);
    overviewStep(w, 2, 50, 90, true, 3600);
    EXPECT_DOUBLE_EQ(w.XMax, 959);
    EXPECT_EQ(w.XSpan, 59);
    EXPECT_DOUBLE_EQ(w.YMax, 102) << "below the bottom: two units";

    // The bottom-right corner above the top: pressed 0.01, dragged 2 units.
    w = windowOf(900, 1800, 100, 300);
    overviewStep(w, 4, 160, 10, false, 3600);
    EXPECT_DOUBLE_EQ(w.YMin, 299.99);
    overviewStep(w, 4, 160, 5, true, 3600);
    EXPECT_DOUBLE_EQ(w.YMin, 298);

    // The rectangle centred on the pointer, spans kept, inside the span.
    w = windowOf(900, 1800, 100, 300);
    overviewStep(w, 0, 100, 50, false, 3600);
    EXPECT_DOUBLE_EQ(w.XMin, 675);
    EXPECT_DOUBLE_EQ(w.XMax, 1575);
    EXPECT_DOUBLE_EQ(w.YMin, 150);
    overviewStep(w, 0, 319, 95, true, 3600);
    EXPECT_DOUBLE_EQ(w.XMax, 3600);
    EXPECT_DOUBLE_EQ(w.XMin, 2700);
    EXPECT_DOUBLE_EQ(w.YMin, 0);
    EXPECT_DOUBLE_EQ(w.YMax, 200);
}
