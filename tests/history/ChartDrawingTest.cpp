// Drawing the chart: the grid tables and labels, and probes of the drawn
// pixels (curve colours, gaps, event lines, the overview, the legend).
#include "ChartFixture.h"

#include "history/ChartDrawing.h"

using namespace charttest;

namespace {

// Tells whether any pixel in the one-pixel column at x (truncated to int) of the chart's picture
// has the colour, for checks that do not depend on a curve's exact height.
bool columnHas(Form3 &chart, double x, const QColor &colour)
{
    const QImage &image = chart.Picture1->Image();
    return countColour(image, colour, QRect(int(x), 0, 1, image.height())) > 0;
}

} // namespace

TEST(ChartGrid, TimeStepAndFirstLineFollowTheSpan)
{
    struct Case {
        qint32 span;
        double step;
        double first;   // with XMin 2000.6
        chart::Grid::Label label;
    };
    using chart::Grid;
    // Every window starts at 2000.6. Spans up to 10 s give no grid (step 0). Beyond that the step
    // grows to 5, 60, 300, 600 and 1800 as the span passes 10, 120, 600, 1800 and 3600. For
    // example, span 1800 steps by 300 with its first line at 2000, while span 1801 steps by 600
    // with its first line at 2001.
    const Case cases[] = {
        {10, 0, 0, Grid::Whole},
        {11, 5, 2000, Grid::HourMinuteSecond},       {120, 5, 2000, Grid::HourMinuteSecond},
        {121, 60, 2000, Grid::HourMinuteSecond},     {600, 60, 2000, Grid::HourMinuteSecond},
        {601, 300, 2000, Grid::HourMinute},          {1800, 300, 2000, Grid::HourMinute},
        {1801, 600, 2001, Grid::HourMinute},         {3600, 600, 2001, Grid::HourMinute},
        {3601, 1800, 2001, Grid::HourMinute},
    };
    for (const Case &c : cases) {
        const Grid g = chart::timeGrid(windowOf(2000.6, 2000.6 + c.span, 0, 100));
        EXPECT_EQ(g.step, c.step) << c.span;
        if (c.step > 0) {
            EXPECT_EQ(g.first, c.first) << c.span;
            EXPECT_EQ(g.label, c.label) << c.span;
            // The last line is the window's end rounded to the nearest whole second.
            EXPECT_EQ(g.last, std::nearbyint(2000.6 + c.span)) << c.span;
        }
    }
}

TEST(ChartGrid, ValueStepFollowsTheSpan)
{
    // A value span of 1 gives no grid and a span of 2 gives tenths. After that the step is 1, 5,
    // 25 or 50 as the span passes 20, 100 and 150.
    const std::pair<int, double> cases[] = {{1, 0},   {2, 0.1},   {3, 1},    {20, 1},   {21, 5},
                                            {100, 5}, {101, 25}, {150, 25}, {151, 50}};
    for (const auto &[span, step] : cases) {
        const chart::Grid g = chart::valueGrid(windowOf(0, 100, 10.4, 10.4 + span));
        EXPECT_EQ(g.step, step) << span;
        if (step >= 1) {
            // The first line is checked only for whole steps, where a bottom of 10.4 gives 10.
            EXPECT_EQ(g.first, 10) << span;
        }
    }
}

TEST(ChartGrid, TenthsAreAddedUpFromTheWindowsBottom)
{
    const chart::Grid g = chart::valueGrid(windowOf(0, 100, 5, 7));
    EXPECT_EQ(g.first, 5);
    const std::vector<double> lines = chart::gridLines(g, 1000);
    // With step 0.1 from 5 to 7 there are 21 lines, and the 1000-pixel limit does not cut them.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(chart::tenthsText(lines[3]), QStringLiteral("05.3"));
    EXPECT_EQ(chart::tenthsText(lines.back()), QStringLiteral("07.0"));
    // tenthsText pads to two integer digits and one decimal, with the minus sign written ahead of
    // the padding.
    EXPECT_EQ(chart::tenthsText(-0.3), QStringLiteral("-00.3"));
}

TEST(ChartGrid, NoMoreLinesThanPixels)
{
    const chart::Grid g = chart::valueGrid(windowOf(0, 100, -32767, 32767));
    // A span of 65534 in steps of 50 would give more lines than the picture's 450 pixels, so the
    // count stops at one line per pixel.
    EXPECT_EQ(chart::gridLines(g, 450).size(), 450u);
}

TEST(ChartGrid, TimeLabelsCountFromTheRunsHourWithoutLeadingZeros)
{
    chart::ChartState s;
    s.StartHour = 3;
    s.reset(7200);
    // Offsets are added to StartHour 3: 300 s is 3:5, and minutes and seconds have no leading
    // zeros. Passing true appends the seconds, so 11 h 1805 s is 14:30:5.
    EXPECT_EQ(s.timeText(300, false), QStringLiteral("3:5"));
    EXPECT_EQ(s.timeText(11 * 3600 + 1805, true), QStringLiteral("14:30:5"));
    EXPECT_EQ(s.timeText(-5, true), QStringLiteral("3:0:-5")) << "before the span, counted back";
    s.StartHour = 23;
    s.reset(3600);
    // Hour 23 plus one hour reads 24:0; the hour does not wrap to 0.
    EXPECT_EQ(s.timeText(3600, false), QStringLiteral("24:0"));
}

TEST_F(ChartFixture, CurvesTheirGapsAndEventLinesAsDrawn)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});
    const QColor blue = chart::SeriesColor[0];

    showWindow(chart, 280, 640, 0, 300);
    // In this window the ramp (series 0), output 120 (series 1) and temperature 25 (series 5) each
    // land on a pixel of their own colour.
    EXPECT_EQ(shown(chart, xOf(chart, 290), yOf(chart, RampInput(290))), blue);
    EXPECT_EQ(shown(chart, xOf(chart, 290), yOf(chart, 120)), chart::SeriesColor[1]);
    EXPECT_EQ(shown(chart, xOf(chart, 290), yOf(chart, 25)), chart::SeriesColor[5]);
    EXPECT_TRUE(columnHas(chart, xOf(chart, 305), blue)) << "ten missing seconds are bridged";
    EXPECT_FALSE(columnHas(chart, xOf(chart, 605), blue)) << "eleven break the curve";

    // A whole day's worth of pixels per column draws the same ramp.
    showWindow(chart, 0, 7200, 0, 300);
    EXPECT_TRUE(columnHas(chart, xOf(chart, 100), blue));
    // The type 8 event at 03:40 is offset 2400. It draws in EventColor[7] near both the top and
    // the bottom of the picture.
    EXPECT_EQ(shown(chart, xOf(chart, 2400), 5), chart::EventColor[7]);
    EXPECT_EQ(shown(chart, xOf(chart, 2400), chart.Picture1->ScaleHeight() - 5), chart::EventColor[7]);

    // Events exactly at either end of the window are not drawn.
    for (const auto &[from, to] : {std::pair{2400.0, 3000.0}, std::pair{1800.0, 2400.0}}) {
        // The first window ends on second 2400 and the second window starts on it.
        showWindow(chart, from, to, 0, 300);
        EXPECT_EQ(countColour(chart.Picture1->Image(), chart::EventColor[7]), 0) << from;
    }

    // A lone sample: nothing in the chart, a dot in the overview.
    showWindow(chart, 3000, 4200, 0, 300);
    // In this window the only sample is the one at 3600 (04:00:00), and a lone sample draws no
    // curve in the chart.
    EXPECT_EQ(countColour(chart.Picture1->Image(), blue), 0);
    const QImage &overview = chart.Picture2(0)->Image();
    EXPECT_EQ(overview.pixelColor(160, 50), blue);
    // The overview covers the whole span, so it shows that sample as exactly one blue pixel in the
    // band around x 160.
    EXPECT_EQ(countColour(overview, blue, QRect(150, 0, 20, 100)), 1);
}

TEST_F(ChartFixture, AClearedLegendBoxHidesItsCurveInTheChartOnly)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});
    chart.ShowLegend();
    showWindow(chart, 0, 1200, 0, 300);
    const QColor blue = chart::SeriesColor[0];
    ASSERT_GT(countColour(chart.Picture1->Image(), blue), 0);

    // Clicking the first legend check box clears ShowCurve[0] and redraws. The chart loses the
    // blue curve, while the overview and the box's colour shape keep blue.
    QTest::mouseClick(chart.Check1(0), Qt::LeftButton);
    EXPECT_FALSE(chart.ShowCurve[0]);
    EXPECT_EQ(countColour(chart.Picture1->Image(), blue), 0);
    EXPECT_GT(countColour(chart.Picture2(0)->Image(), blue), 0);
    EXPECT_EQ(chart.Shape2(0)->BackColor(), blue);
}
