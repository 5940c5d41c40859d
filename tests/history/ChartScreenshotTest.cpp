// Renders the chart window over a logged day with the build's pictures and
// the English texts and writes the pictures to <build>/screenshots/ for a
// person to look at: the 900-second window of a click in the hour list, the
// whole day, a zoom band being drawn, and the legend of a UPS without load
// and temperature readings.
#include "ChartFixture.h"

#include "core/DataCenterReadings.h"
#include "history/ChartDrawing.h"

#include <QDir>
#include <cmath>

using namespace charttest;

namespace {

QString shotPath(const QString &name)
{
    return QStringLiteral(KORVA_BINARY_DIR "/screenshots/form3-") + name + QStringLiteral(".png");
}

class ChartScreenshot : public ChartFixture
{
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
        // A day every four seconds with slow swings, and a power failure
        // from 11:55 to 12:07 with the battery running down meanwhile.
        QList<Row> rows;
        for (int s = 4; s < 86400; s += 4) {
            const double t = s / 86400.0 * 2 * M_PI;
            const int failure = 11 * 3600 + 3300;
            const bool onBattery = s >= failure && s < failure + 720;
            const double battery = onBattery ? 100 - (s - failure) / 12.0 : 100;
            rows << Row{QTime(0, 0).addSecs(s),
                        {onBattery ? 0 : 228 + 6 * std::sin(9 * t) + (s % 40) / 20.0, 220 + 2 * std::sin(5 * t),
                         38 + 14 * std::sin(2 * t), 50 + 0.2 * std::sin(30 * t), battery, 31 + 3 * std::sin(t)}};
        }
        addRows(Day, rows);
        const QDate date(2024, 5, 17);
        addEvent(QDateTime(date, QTime(11, 55)), 6);
        addEvent(QDateTime(date, QTime(12, 7)), 8);
        addEvent(QDateTime(date, QTime(6, 0, 12)), 12);
    }

    Form3 &openWide()
    {
        Form3 &chart = openChart();
        chart.resize(1000, 640);
        QApplication::processEvents();
        return chart;
    }

    static void save(Form3 &chart, const QString &name)
    {
        QApplication::processEvents();
        ASSERT_TRUE(chart.grab().save(shotPath(name)));
    }
};

} // namespace

TEST_F(ChartScreenshot, HourWindowWholeDayAndBand)
{
    Form3 &chart = openWide();
    chart.ShowLegend();
    chart.ShowCalendar();
    selectHours(chart, {11, 12});
    EXPECT_GT(countColour(chart.Picture1->Image(), chart::EventColor[5]), 100) << "the power failure's line";
    save(chart, QStringLiteral("900s"));

    selectHours(chart, QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
    for (int i = 0; i < 8; ++i)
        chart.Command2_Click();
    EXPECT_EQ(chart.State.Window.XSpan, 86400);
    for (int k = 0; k < 6; ++k)
        EXPECT_GT(countColour(chart.Picture1->Image(), chart::SeriesColor[size_t(k)]), 200) << k;
    save(chart, QStringLiteral("day"));

    const QPoint from = chart.Picture1->widget()->mapTo(&chart, QPoint(420, 120));
    const QPoint to = chart.Picture1->widget()->mapTo(&chart, QPoint(560, 330));
    QTest::mousePress(chart.windowHandle(), Qt::RightButton, {}, from);
    QTest::mouseMove(chart.windowHandle(), to);
    save(chart, QStringLiteral("band-drawn"));
    QTest::mouseRelease(chart.windowHandle(), Qt::RightButton, {}, to);
    EXPECT_LT(chart.State.Window.XSpan, 86400 / 4);
    save(chart, QStringLiteral("band-zoomed"));
}

TEST_F(ChartScreenshot, LegendWithoutLoadAndTemperature)
{
    DataCenter::SetHasLoad(DataCenter::False);
    DataCenter::SetHasTemperature(DataCenter::False);
    Form3 &chart = openWide();
    chart.ShowLegend();
    selectHours(chart, {10, 11, 12});
    save(chart, QStringLiteral("legend-no-load-temperature"));
}
