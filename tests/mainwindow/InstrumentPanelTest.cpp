/*
 * Tests InstrumentPanel, which draws gauge needles, bars and values onto a visible panel
 * PictureBox, with a hidden buffer PictureBox holding the background. The fixture hosts both on a
 * 1100 x 700 pixel form and fills the bar images with solid colours, so a probed pixel tells which
 * element covers it. Each test sets DataCenter::UPSReadings and calls paint, which resizes panel
 * and buffer to a size class's base size and runs paintTick a number of frames. Then it probes
 * panel pixels or reads gaugeNow. Needles and bars move toward a reading over several frames, so
 * most tests paint dozens of frames before probing. Free tests cover sizeClassFor and fitFactor.
 */
#include "MainWindowFixture.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/InstrumentPanel.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace InstrumentGeometry;

namespace {

// Needles are white and hubs HubRed; the bar colours are the ones SetUp fills the bar images with,
// so a probe tells the battery bar from the load bar.
const QColor White(255, 255, 255);
const QColor HubRed(200, 0, 0);
const QColor BarGreen(0, 200, 0);
const QColor LoadBlue(0, 0, 220);

// The panel and its buffer on a window of their own, sized like the
// background of one size class so that the fit factor is exactly 1.
class InstrumentPanelTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Pixel scale mode, so every position in these tests is in pixels.
        host = std::make_unique<korva::Form>(0, korva::ScaleMode::Pixels);
        host->setClientSize(1100, 700);
        buffer = new korva::PictureBox(host.get(), QStringLiteral("PictureOut"));
        buffer->setBackColor(Qt::black);
        buffer->setVisible(false);
        panel = new korva::PictureBox(host.get(), QStringLiteral("Picture11"));
        panel->setBackColor(Qt::black);
        measure = new korva::Label(panel, QStringLiteral("Label1"), 0);
        measure->setAutoSize(true);
        measure->setVisible(false);
        instruments = std::make_unique<InstrumentPanel>(*panel, *buffer, *measure);
        // Solid bar images at each class's bar size replace the real ones, making bar coverage
        // easy to probe.
        for (int k = 0; k < 3; ++k) {
            QImage battery(BarSizes[k].width, BarSizes[k].height, QImage::Format_RGB32);
            battery.fill(BarGreen);
            QImage load = battery;
            load.fill(LoadBlue);
            instruments->batteryBars[k] = battery;
            instruments->loadBars[k] = load;
        }
        instruments->start(0);
        // Link up, a version not starting with "ZT4" and no standby: the case table shows this
        // gives the full background with load and temperature.
        linkedOnlineUps();
    }

    void TearDown() override
    {
        // The panel goes first because it holds references to widgets the host owns.
        instruments.reset();
        host.reset();
        MainWindowFixture::TearDown();
    }

    static void linkedOnlineUps()
    {
        DataCenter::UPSReadings.LinkOK = DataCenter::True;
        DataCenter::UPSReadings.UPSVersion = QStringLiteral("VER 1.2");
        DataCenter::UPSReadings.StatusStandbyType = 0;
    }

    // A panel of the class's base size, painted `frames` times.
    void paint(const SizeClass &sizeClass, int frames)
    {
        panel->Move(0, 0, sizeClass.baseWidth, sizeClass.baseHeight);
        buffer->Move(0, 0, sizeClass.baseWidth, sizeClass.baseHeight);
        // One form width inside each class's range, matching the borders 780 and 1024 checked in
        // SizeClassBorders.
        const double formWidth = sizeClass.number == 1 ? 700 : sizeClass.number == 2 ? 900 : 1200;
        for (int k = 0; k < frames; ++k)
            instruments->paintTick(formWidth);
    }

    // Reads the visible panel, not the buffer.
    QColor pixel(int x, int y) const { return panel->Image().pixelColor(x, y); }

    std::unique_ptr<korva::Form> host;
    korva::PictureBox *panel = nullptr;
    korva::PictureBox *buffer = nullptr;
    korva::Label *measure = nullptr;
    std::unique_ptr<InstrumentPanel> instruments;
};

} // namespace

TEST(InstrumentGeometry, SizeClassBorders)
{
    // Below 780 is class 1, 780 to 1023 class 2, 1024 and up class 3.
    EXPECT_EQ(sizeClassFor(779).number, 1);
    EXPECT_EQ(sizeClassFor(780).number, 2);
    EXPECT_EQ(sizeClassFor(1023).number, 2);
    EXPECT_EQ(sizeClassFor(1024).number, 3);
}

TEST(InstrumentGeometry, FitFactorSnapsOnlyStrictlyInsideTheBand)
{
    struct Case {
        double width, height;
        float expected;
    };
    // Medium base 664 x 425; 403.75 and 463.25 are 0.95 and 1.09 of 425.
    const Case cases[] = {
        {2000, 403.75, 0.95f},   // exactly 0.95: kept
        {2000, 404, 1.0f},
        {2000, 463, 1.0f},
        {2000, 463.25, 1.09f},   // exactly 1.09: kept
        {332, 1000, 0.5f},       // the smaller scale wins
        {0, 425, 0.0f},
    };
    // Inside the open band (0.95, 1.09) the factor snaps to 1; at either end it is kept; otherwise
    // the smaller of the two scales is used, as 332 / 664 = 0.5 beats 1000 / 425.
    for (const Case &c : cases)
        EXPECT_EQ(InstrumentPanel::fitFactor(c.width, c.height, Medium), c.expected) << c.width << " x " << c.height;
}

TEST_F(InstrumentPanelTest, InputNeedleEndsAtTheReadingsAngle)
{
    // 150 V of 300: straight up from the centre (262, 255), 100 pixels long.
    DataCenter::UPSReadings.InputVolt = 150;
    paint(Medium, 80);
    // White at 157 but not at 150 brackets the tip just short of 100 pixels.
    EXPECT_EQ(pixel(262, 157), White);
    EXPECT_NE(pixel(262, 150), White);
    EXPECT_EQ(pixel(262, 262), White);      // the tail, 10 pixels behind
    // Three pixels right of the centre lies on the hub, not the needle.
    EXPECT_EQ(pixel(265, 255), HubRed);
    // 0 V: the start of the scale at 120 degrees, lower left.
    DataCenter::UPSReadings.InputVolt = 0;
    // More frames, so the needle has time to swing all the way back.
    paint(Medium, 120);
    // 49 left of and 85 below the centre, about 98 pixels along the 120-degree line.
    EXPECT_EQ(pixel(213, 340), White);
    EXPECT_NE(pixel(262, 157), White);
}

TEST_F(InstrumentPanelTest, AReadingThatIsNotFiniteNeverSticksANeedle)
{
    DataCenter::UPSReadings.InputVolt = std::numeric_limits<float>::infinity();
    DataCenter::UPSReadings.LoadPercent = 0;
    DataCenter::UPSReadings.OutputVolt = std::numeric_limits<float>::quiet_NaN();
    paint(Medium, 5);
    // Each gauge value stays finite, so a later reading can still move its needle.
    for (int gauge = 0; gauge < InstrumentPanel::Gauges; ++gauge)
        EXPECT_TRUE(std::isfinite(instruments->gaugeNow(gauge))) << "gauge " << gauge;
    // The next good reading moves the needle as always.
    DataCenter::UPSReadings.InputVolt = 150;
    paint(Medium, 80);
    EXPECT_EQ(pixel(262, 157), White);
}

TEST_F(InstrumentPanelTest, SmallClassScalesPositionsButNotPens)
{
    DataCenter::UPSReadings.InputVolt = 150;
    paint(Small, 80);
    // Centre round(0.8 * 262) = 210, round(0.8 * 255) = 204, radius 80.
    EXPECT_EQ(pixel(210, 126), White);
    EXPECT_NE(pixel(210, 120), White);
    EXPECT_EQ(pixel(213, 204), HubRed);
    // Still three pixels wide at 0.8 scale: pens keep their width.
    EXPECT_EQ(pixel(209, 150), White);       // three pixels wide
    EXPECT_EQ(pixel(211, 150), White);
}

TEST_F(InstrumentPanelTest, OutputNeedleSnapsAndWaitsOneFrame)
{
    DataCenter::UPSReadings.OutputVolt = 130;   // 180 degrees: straight left
    paint(Medium, 80);
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::OutputGauge), 180.0f);
    // Centre (103, 251), tip 58 pixels to the left.
    EXPECT_EQ(pixel(103 - 58, 251), White);
    // A new reading: one frame still, then the needle moves.
    DataCenter::UPSReadings.OutputVolt = 260;
    paint(Medium, 1);
    // The first frame after a new reading leaves the needle still.
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::OutputGauge), 180.0f);
    paint(Medium, 1);
    // Then it moves a fifth of the way: 180 + (270 - 180) / 5 = 198.
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::OutputGauge), 198.0f);
    paint(Medium, 80);
    // 260 V settles at 270 degrees, straight up from the centre.
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::OutputGauge), 270.0f);
    EXPECT_EQ(pixel(103, 251 - 58), White);
}

TEST_F(InstrumentPanelTest, FrequencyNeedleIsMirroredAndStartsFartherOutAtLowValues)
{
    DataCenter::UPSReadings.Frequency = 50;     // 180 degrees, mirrored: to the right
    paint(Medium, 100);
    EXPECT_EQ(pixel(417 + 58, 260), White);
    // Centre (417, 260); white 7 pixels out but not 2 shows the needle starts 5 pixels out.
    EXPECT_EQ(pixel(417 + 7, 260), White);      // starts 5 pixels out
    EXPECT_NE(pixel(417 + 2, 260), White);

    DataCenter::UPSReadings.Frequency = 20;     // 126 degrees, mirrored: lower right
    paint(Medium, 100);
    // 35 pixels out: (417 + 35 * 0.588, 260 + 35 * 0.809).
    EXPECT_EQ(pixel(438, 289), White);
    // At 20 Hz the needle starts beyond 20 pixels out.
    EXPECT_NE(pixel(428, 276), White);          // 20 pixels out: not drawn
}

TEST_F(InstrumentPanelTest, FrequencyNeedleFollowsOneFrameLate)
{
    DataCenter::UPSReadings.Frequency = 50;
    paint(Medium, 100);
    const float settled = instruments->gaugeNow(InstrumentPanel::FrequencyGauge);
    DataCenter::UPSReadings.Frequency = 100;
    paint(Medium, 1);
    // The first frame still aims at the old target of 180, moving a fifth of the remaining way.
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::FrequencyGauge), settled + (180.0f - settled) / 5);
    paint(Medium, 1);
    // Only the second frame heads past 180 toward the new reading.
    EXPECT_GT(instruments->gaugeNow(InstrumentPanel::FrequencyGauge), 181.0f);
}

TEST_F(InstrumentPanelTest, BarsFillToTheTopAtFullScale)
{
    DataCenter::UPSReadings.BatteryVolt = 2.25f;   // on-line cell voltage: 100 %
    DataCenter::UPSReadings.LoadPercent = 120;
    paint(Medium, 120);
    // Battery bar at x 605 + 1, load bar at 537 + 1, from top 28 + 3 down
    // to 28 + 289; the "100%" and "120%" captions cover the top rows, so
    // probe just below them (a bar below 96 % would not reach there).
    EXPECT_EQ(pixel(610, 43), BarGreen);
    EXPECT_EQ(pixel(610, 315), BarGreen);
    EXPECT_EQ(pixel(542, 43), LoadBlue);
    // Row 318 is below the bar's bottom at 28 + 289 = 317.
    EXPECT_NE(pixel(610, 318), BarGreen);

    DataCenter::UPSReadings.LoadPercent = 60;      // half the bar
    paint(Medium, 120);
    // 60 of 120 fills half of the 289 pixels, so the top is near 317 - 144 = 173: row 150 is above
    // it, row 200 below.
    EXPECT_NE(pixel(542, 150), LoadBlue);
    EXPECT_EQ(pixel(542, 200), LoadBlue);
}

TEST_F(InstrumentPanelTest, BarAboveFullScaleStopsAtTheTop)
{
    DataCenter::UPSReadings.LoadPercent = 250;
    paint(Medium, 150);
    // The gauge stops at 289, the bar's full height, though 250 % is beyond the scale.
    EXPECT_FLOAT_EQ(instruments->gaugeNow(InstrumentPanel::LoadGauge), 289.0f);
    EXPECT_EQ(pixel(542, 43), LoadBlue);
}

TEST_F(InstrumentPanelTest, BackgroundAndGaugesFollowTheUpsKind)
{
    struct Case {
        qint16 link;
        QString version;
        qint16 standby;
        qint16 hasLoad, hasTemperature;
        QString picture;
    };
    // A link value of 0 removes load and temperature; standby -1 gives the OFF background without
    // temperature; an upper-case "ZT4" version or an empty version means no load, while lower-case
    // "zt4" counts as normal.
    const Case cases[] = {
        {-1, QStringLiteral("VER 1.2"), 0, -1, -1, QStringLiteral("instrument800")},
        {-1, QStringLiteral("VER 1.2"), -1, -1, 0, QStringLiteral("OFFinstrument800")},
        {-1, QStringLiteral("ZT4 9"), 0, 0, 0, QStringLiteral("NoLoadinstrument800")},
        {-1, QStringLiteral("zt4 9"), 0, -1, -1, QStringLiteral("instrument800")},
        {-1, QString(), 0, 0, 0, QStringLiteral("NoLoadinstrument800")},
        {0, QStringLiteral("VER 1.2"), 0, 0, 0, QStringLiteral("NoLoadinstrument800")},
    };
    for (const Case &c : cases) {
        DataCenter::UPSReadings.LinkOK = c.link;
        DataCenter::UPSReadings.UPSVersion = c.version;
        DataCenter::UPSReadings.StatusStandbyType = c.standby;
        paint(Medium, 1);
        SCOPED_TRACE(c.picture.toStdString());
        EXPECT_EQ(DataCenter::GetHasLoad(), c.hasLoad);
        EXPECT_EQ(DataCenter::GetHasTemperature(), c.hasTemperature);
        // The buffer's corner pixel shows which background was chosen.
        EXPECT_EQ(buffer->Image().pixelColor(3, 3), colourOf(c.picture));
    }
}

TEST_F(InstrumentPanelTest, WithoutLoadOnlyTheBatteryBarIsDrawnInTheMiddle)
{
    DataCenter::UPSReadings.LinkOK = 0;
    DataCenter::UPSReadings.BatteryVolt = 2.25f;
    DataCenter::UPSReadings.LoadPercent = 100;
    paint(Medium, 120);
    // Without load the battery bar moves to x 563 and neither usual bar position is drawn.
    EXPECT_EQ(pixel(563, 100), BarGreen);
    EXPECT_NE(pixel(610, 100), BarGreen);
    EXPECT_NE(pixel(542, 100), LoadBlue);
}

TEST_F(InstrumentPanelTest, ChoosesTheBackgroundOnlyOnChange)
{
    panel->Move(0, 0, 664, 425);
    buffer->Move(0, 0, 664, 425);
    // True only when the background has to change: 900 and 1023 stay in class 2, and 1024 moves to
    // class 3.
    EXPECT_EQ(instruments->ReNewBuffer(900), DataCenter::True);
    EXPECT_EQ(instruments->ReNewBuffer(900), DataCenter::False);
    EXPECT_EQ(instruments->ReNewBuffer(1023), DataCenter::False);
    EXPECT_EQ(instruments->ReNewBuffer(1024), DataCenter::True);
    EXPECT_EQ(instruments->lastSizeClass(), 3);
    DataCenter::UPSReadings.StatusStandbyType = -1;
    // A change in standby state alone also picks a new background, and after release the next call
    // always does.
    EXPECT_EQ(instruments->ReNewBuffer(1024), DataCenter::True);
    instruments->release();
    EXPECT_EQ(instruments->ReNewBuffer(1024), DataCenter::True);
}

TEST_F(InstrumentPanelTest, AFrameLeavesNothingOfTheFramesBefore)
{
    // A frame puts the background back only where the frames before drew:
    // after every needle, bar and value moved, the panel must be what a
    // frame drawn over the whole background shows.
    const auto readings = [](float input, float output, float frequency, float cell, float load) {
        DataCenter::UPSReadings.InputVolt = input;
        DataCenter::UPSReadings.OutputVolt = output;
        DataCenter::UPSReadings.Frequency = frequency;
        DataCenter::UPSReadings.BatteryVolt = cell;
        DataCenter::UPSReadings.LoadPercent = load;
    };
    readings(230, 220, 50, 2.25f, 90);
    paint(Medium, 300);
    readings(40, 120, 60.5f, 1.9f, 5);
    paint(Medium, 300);
    const QImage moved = panel->Image();

    buffer->copyPixels(buffer->Image(), buffer->Image().rect());   // the background drawn anew
    paint(Medium, 1);
    // The whole image must match, pixel for pixel.
    EXPECT_TRUE(panel->Image() == moved);
}
