// Loading the chart: record-source texts, slots, bounds, empty fields,
// events, the unit of temperature, no hour and several runs of hours.
#include "ChartFixture.h"

#include "core/Settings.h"
#include "history/ChartDrawing.h"
#include "platform/Clock.h"

using namespace charttest;
using chart::NoSample;

namespace {

// An hour selection, the readings record source it must produce, and the events record source, or
// null where the events query is not checked.
struct Selection {
    QList<int> hours;
    const char *readings;
    const char *events;
};

QList<std::pair<qint32, int>> eventsOf(const Form3 &chart)
{
    // Lists the offset and type of each loaded event in load order, so whole lists can be compared
    // at once.
    QList<std::pair<qint32, int>> list;
    for (const chart::ChartEvent &e : chart.State.ChartEvents)
        list.append({e.Offset, e.Type});
    return list;
}

} // namespace

TEST_F(ChartFixture, HoursThreeAndFourLoadEverySecondOnceAndTheEventsOfTheSpan)
{
    writeDay();
    Form3 &chart = openChart();
    boxes.clear();
    selectHours(chart, {3, 4});
    EXPECT_TRUE(boxes.entries().isEmpty());

    const chart::ChartState &s = chart.State;
    // Hours 3 and 4 give 7200 seconds. The first window shown spans 900 s, from 3150 to 4050.
    EXPECT_EQ(s.TotalSeconds, 7200);
    EXPECT_EQ(s.StartHour, 3);
    EXPECT_EQ(s.Window.XMin, 3150);
    EXPECT_EQ(s.Window.XMax, 4050);
    EXPECT_EQ(s.Window.XSpan, 900);
    const auto &input = s.ChartSeries[0];
    // There is one slot per second from 0 through 7200, so both bounds have a slot even though
    // loading excludes both.
    ASSERT_EQ(input.size(), 7201u);
    EXPECT_EQ(input[0], NoSample) << "03:00:00 is not above the lower bound";
    EXPECT_EQ(input[1], RampInput(1));
    EXPECT_EQ(input[299], RampInput(299));
    EXPECT_EQ(input[305], NoSample);
    // Second 1200 has rows with 100.5 and then 231.5, and the slot keeps 231.5.
    EXPECT_EQ(input[1200], 231.5f) << "the later row of a second wins";
    EXPECT_EQ(input[3600], 250.0f);
    EXPECT_EQ(input[7199], 210.5f);
    EXPECT_EQ(input[7200], NoSample) << "05:00:00 is not below the upper bound";
    EXPECT_EQ(s.ChartSeries[2][900], NoSample) << "the empty load";
    EXPECT_EQ(input[900], RampInput(900)) << "only the empty field is missing";
    // The 04:00:00 row has only an input value, so its output slot stays empty.
    EXPECT_EQ(s.ChartSeries[1][3600], NoSample);
    EXPECT_EQ(s.ChartSeries[3][1], 50.0f);
    EXPECT_EQ(s.ChartSeries[5][1], 25.0f);
    // The type 6 event at 03:00 is offset 0, the one at 03:40 is offset 2400 and the one at 05:00
    // is offset 7200. The 06:00 event lies outside the span.
    EXPECT_EQ(eventsOf(chart), (QList<std::pair<qint32, int>>{{0, 6}, {2400, 8}, {7200, 6}}))
        << "an event at the first second is in, one at the span's end at its length";
    EXPECT_EQ(s.ChartEvents.front().Stamp, QStringLiteral("2024/5/17 03:00:00"));
}

TEST_F(ChartFixture, RecordSourcesAreTheWindowsOwnTexts)
{
    writeDay();
    Form3 &chart = openChart();
    // Readings bounds are strict. Hour 23 ends at 23:59:59 rather than the next midnight, so that
    // second is never read. Events use inclusive bounds on date and time and a fixed list of
    // types. Hour 9 has no readings, so its events query is not checked.
    const Selection selections[] = {
        {{3, 4},
         "Select *  From  [20240517] Where  [date] > #03:00:00# And [date] < #05:00:00#",
         "Select *  From  [allevent] Where [DateANDTime] >= #2024/05/17 03:00:00# And [DateANDTime] <= "
         "#2024/05/17 05:00:00# And [type] In (1,2,3,4,5,6,7,8,9,10,11,12)"},
        {{9}, "Select *  From  [20240517] Where  [date] > #09:00:00# And [date] < #10:00:00#", nullptr},
        {{23},
         "Select *  From  [20240517] Where  [date] > #23:00:00# And [date] < #23:59:59#",
         "Select *  From  [allevent] Where [DateANDTime] >= #2024/05/17 23:00:00# And [DateANDTime] <= "
         "#2024/05/17 23:59:59# And [type] In (1,2,3,4,5,6,7,8,9,10,11,12)"},
    };
    for (const Selection &c : selections) {
        selectHours(chart, c.hours);
        EXPECT_EQ(chart.Data1->recordSource(), QString::fromLatin1(c.readings));
        // Hours without readings read no events.
        if (c.events) {
            EXPECT_EQ(chart.Data2->recordSource(), QString::fromLatin1(c.events));
        }
    }
    // Hour 23 alone: 23:30:00 is in, the last second of the day is not.
    EXPECT_EQ(chart.State.ChartSeries[0][1800], 205.0f);
    EXPECT_EQ(chart.State.ChartSeries[0][3599], NoSample);
}

TEST_F(ChartFixture, TemperatureInFahrenheitWhenTheSettingsSaySo)
{
    writeDay();
    DataCenter::settings().Celsius = false;
    Form3 &chart = openChart();
    // A temperature of 25 °C is converted to 25*9/5+32 = 77 °F.
    EXPECT_EQ(chart.State.ChartSeries[5][1], 77.0f);
    EXPECT_EQ(chart.State.ChartSeries[0][1], RampInput(1)) << "the other quantities as read";
}

TEST_F(ChartFixture, NoHourSelectedReadsNothingAndDrawsAnEmptyChart)
{
    writeDay();
    Form3 &chart = openChart();
    const QString before = chart.Data1->recordSource();
    boxes.clear();
    selectHours(chart, {});

    EXPECT_TRUE(boxes.entries().isEmpty()) << "no message";
    // Data1 keeps the record source of the load made when the window opened.
    EXPECT_EQ(chart.Data1->recordSource(), before) << "no query";
    EXPECT_EQ(chart.State.TotalSeconds, 0);
    EXPECT_TRUE(chart.State.ChartEvents.empty());
    const QImage &overview = chart.Picture2(0)->Image();
    // The two overview pictures are equal, so nothing was drawn over the first one.
    EXPECT_EQ(overview, chart.Picture2(1)->Image()) << "no window rectangle";
    // Every byte is 0xff, which means the overview is entirely white.
    EXPECT_TRUE(std::all_of(overview.constBits(), overview.constBits() + overview.sizeInBytes(),
                            [](uchar b) { return b == 0xff; }))
        << "no overview curves";
    // The overview's pointer and drags have no span to work in.
    QTest::mouseMove(chart.Picture2(0), QPoint(160, 50));
    QTest::mousePress(chart.Picture2(0), Qt::LeftButton, {}, QPoint(160, 50));
    QTest::mouseRelease(chart.Picture2(0), Qt::LeftButton, {}, QPoint(160, 50));
    // The cursor stays an arrow after the move, press and release.
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartFixture, EmptyHoursShowTheNoDataMessageWithoutTheMark)
{
    writeDay();
    Form3 &chart = openChart();
    boxes.clear();
    selectHours(chart, {12});
    // Hour 12 has no rows, so exactly one message box appears.
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, QStringLiteral("No data for this day"));
    EXPECT_EQ(boxes.entries()[0].title, QStringLiteral("No data for this day"));
    // StartHour still moves to the selected hour, though nothing is loaded.
    EXPECT_EQ(chart.State.StartHour, 12);
    EXPECT_TRUE(chart.State.ChartEvents.empty());
    EXPECT_FALSE(chart.Picture9->isVisible());
}

TEST_F(ChartFixture, EachRunOfHoursIsLoadedIntoItsOwnBlock)
{
    writeDay();
    // Samples on both sides of the boundary of the two blocks.
    QList<Row> edges;
    // Six samples at 100 from 05:59:50 to 05:59:55 and six at 300 from 14:00:05 to 14:00:10 sit on
    // either side of the boundary.
    for (int s = 0; s < 6; ++s) {
        edges << Row{QTime(5, 59, 50 + s), {100, {}, {}, {}, {}, {}}};
        edges << Row{QTime(14, 0, 5 + s), {300, {}, {}, {}, {}, {}}};
    }
    addRows(Day, edges);
    Form3 &chart = openChart();
    selectHours(chart, {3, 4, 5});

    // Back at the window at 14:20: hour 14 joins the selection.
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 17), QTime(14, 20)));
    korva::test::TestForm other;
    other.Show();
    QApplication::processEvents();
    chart.Show();
    QApplication::processEvents();

    const chart::ChartState &s = chart.State;
    ASSERT_TRUE(chart.List1->Selected(14));
    // Hours 3, 4, 5 and 14 make four hours. Hour 14's block starts at offset 3*3600 = 10800, so
    // 14:10:00 is slot 10800+600.
    EXPECT_EQ(s.TotalSeconds, 4 * 3600);
    EXPECT_EQ(s.StartHour, 3);
    EXPECT_EQ(s.ChartSeries[0][3 * 3600 + 600], 222.5f) << "14:10:00";
    EXPECT_EQ(s.ChartSeries[0][1200], 231.5f);
    EXPECT_EQ(s.timeText(3 * 3600 + 600, false), QStringLiteral("14:10"));
    // Offset 10799 is the last second of the first block, 05:59:59.
    EXPECT_EQ(s.timeText(3 * 3600 - 1, true), QStringLiteral("5:59:59"));
    // Data1 holds the last query made, the one for hour 14.
    EXPECT_EQ(chart.Data1->recordSource(),
              QStringLiteral("Select *  From  [20240517] Where  [date] > #14:00:00# And [date] < #15:00:00#"));
    // The event at the end of the inner run stands at the boundary of the
    // two blocks.
    EXPECT_EQ(eventsOf(chart), (QList<std::pair<qint32, int>>{{0, 6}, {2400, 8}, {7200, 6}, {10800, 3}}));

    // 05:59:55 and 14:00:05 are nine slots apart but not joined.
    showWindow(chart, 10790, 10810, 0, 400);
    // Seconds 10797 and 10803 lie between the two samples. No series 0 pixel in those columns
    // means the gap is not bridged.
    for (int s : {10797, 10803}) {
        for (int y = 0; y < chart.Picture1->ScaleHeight(); ++y)
            ASSERT_NE(shown(chart, xOf(chart, s), y), chart::SeriesColor[0]) << s << " " << y;
    }
    // 10793 is 05:59:53 at 100 and 10807 is 14:00:07 at 300, so the curve is drawn on both sides
    // of the gap.
    EXPECT_EQ(shown(chart, xOf(chart, 10793), yOf(chart, 100)), chart::SeriesColor[0]);
    EXPECT_EQ(shown(chart, xOf(chart, 10807), yOf(chart, 300)), chart::SeriesColor[0]);
}
