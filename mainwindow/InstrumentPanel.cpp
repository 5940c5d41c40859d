/*
 * Draws the instrument panel once per paint tick. paintTick asks ReNewBuffer whether the link, the
 * UPS version, the standby flag or the size class changed; only then does it reload the background
 * picture, set the temperature and load flags, and have ReNewBack scale the picture into the back
 * buffer. PaintMain then copies the background back over the previous frame's marks and draws
 * needles, bars and texts at base coordinates scaled by the class and the fit factor. GaugeNow and
 * GaugeTarget carry each gauge's position and goal from frame to frame, so start must seed them
 * before the first tick.
 */
#include "mainwindow/InstrumentPanel.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Label.h"
#include "platform/forms/LoadPicture.h"
#include "platform/forms/PictureBox.h"

#include <algorithm>
#include <cmath>

using namespace InstrumentGeometry;
using korva::vb::CInt;

namespace {

const QColor NeedleColour(255, 255, 255);
const QColor HubColour(200, 0, 0);
const QColor TextColour(0, 255, 255);

// A panel within these bounds of its class's base size is drawn at exactly scale 1: a medium panel
// 690 by 440 gives 690 / 664 = 1.039 by width and 440 / 425 = 1.035 by height, and the smaller,
// 1.035, becomes 1.
constexpr float FitLow = 0.95f;
constexpr float FitHigh = 1.09f;

// Captions kept measured; past this many a fresh set begins.
constexpr qsizetype MeasuredCaptionLimit = 64;

} // namespace

InstrumentPanel::InstrumentPanel(korva::PictureBox &panel, korva::PictureBox &buffer, korva::Label &measure)
    : m_panel(panel), m_buffer(buffer), m_measure(measure)
{
    // restoreBackground and PaintMain read back, through takeDrawnArea, where each box was drawn
    // on.
    m_panel.keepDrawnArea(true);
    m_buffer.keepDrawnArea(true);
}

void InstrumentPanel::start(qint16 standby)
{
    // Needles start at 120 degrees and bars at 120 pixels high. The seeded targets matter only to
    // the output and frequency needles, whose first step comes from the previous target: |90 -
    // 120| / 5 = 6 degrees for the output needle, (0 - 120) / 5 = -24 for the frequency needle.
    GaugeNow.fill(120.0f);
    GaugeTarget = {0.0f, 90.0f, 120.0f, 0.0f, 120.0f, 120.0f};
    LastStandby = standby;
    // The first frame copies the whole background, not only a previous frame's area.
    m_wholeBackground = true;
}

void InstrumentPanel::release()
{
    InstrumentPic = QImage();
    // No size class is numbered 0, so the next ReNewBuffer sees a change and loads the picture
    // again.
    LastSizeClass = 0;
    m_frameArea = QRegion();
    m_wholeBackground = true;
}

float InstrumentPanel::fitFactor(double width, double height, const SizeClass &sizeClass)
{
    // A medium panel 800 by 500 gives 800 / 664 = 1.205 by width and 500 / 425 = 1.176 by height;
    // the smaller, 1.176, is kept, so the whole base frame fits inside the panel.
    float f = static_cast<float>(width) / static_cast<float>(sizeClass.baseWidth);
    const float byHeight = static_cast<float>(height) / static_cast<float>(sizeClass.baseHeight);
    if (byHeight < f)
        f = byHeight;
    if (f > FitLow && f < FitHigh)
        f = 1.0f;
    return f;
}

void InstrumentPanel::paintTick(double formScaleWidth)
{
    // The background is rescaled into the buffer only when ReNewBuffer chose it anew; otherwise
    // the buffer keeps the previous one.
    if (ReNewBuffer(formScaleWidth))
        ReNewBack(formScaleWidth);
    const qint16 penx = PenX;
    const qint16 peny = PenY;
    const SizeClass &sizeClass = sizeClassFor(formScaleWidth);
    // The fit factor follows the visible panel's size, while ReNewBack scales the background by
    // the buffer's, so the two agree only while both boxes are the same size.
    const float LitPresent = fitFactor(m_panel.ScaleWidth(), m_panel.ScaleHeight(), sizeClass);
    PaintMain(static_cast<qint16>(sizeClass.drawW), sizeClass.fixMun, LitPresent, penx, peny,
              static_cast<qint16>(sizeClass.picMun));
}

qint16 InstrumentPanel::ReNewBuffer(double formScaleWidth)
{
    const SizeClass &sizeClass = sizeClassFor(formScaleWidth);
    const QString version = DataCenter::GetUPSVersion();
    const qint16 link = DataCenter::GetLinkOK();
    const qint16 standby = DataCenter::GetStandbyType();
    // Nothing the flags or the picture depend on changed, so both stay as they are.
    if (version == LastVersion && link == LastLinkOK && standby == LastStandby
        && sizeClass.number == LastSizeClass)
        return DataCenter::False;

    // A version beginning with ZT4, no version or no link gives neither temperature nor load; a
    // linked unit not on standby gives both; on standby, load only.
    if (version.left(3) == QLatin1String("ZT4") || version.isEmpty() || !link) {
        DataCenter::SetHasTemperature(DataCenter::False);
        DataCenter::SetHasLoad(DataCenter::False);
    } else if (!standby) {
        DataCenter::SetHasTemperature(DataCenter::True);
        DataCenter::SetHasLoad(DataCenter::True);
    } else {
        DataCenter::SetHasTemperature(DataCenter::False);
        DataCenter::SetHasLoad(DataCenter::True);
    }

    // The picture is instrument for both flags, OFFinstrument for exactly one and NoLoadinstrument
    // for neither; a medium window with both loads \image\instrument800.jpg.
    QString name = QStringLiteral("NoLoadinstrument");
    if (DataCenter::GetHasLoad() || DataCenter::GetHasTemperature())
        name = DataCenter::GetHasLoad() && DataCenter::GetHasTemperature() ? QStringLiteral("instrument")
                                                                           : QStringLiteral("OFFinstrument");
    InstrumentPic = korva::LoadPicture(QStringLiteral("\\image\\") + name + QLatin1String(sizeClass.tag)
                                       + QStringLiteral(".jpg"));

    // Remembered only after the picture is loaded, so the next tick compares against what is
    // shown.
    LastStandby = standby;
    LastVersion = version;
    LastSizeClass = static_cast<qint16>(sizeClass.number);
    LastLinkOK = link;
    return DataCenter::True;
}

void InstrumentPanel::ReNewBack(double formScaleWidth)
{
    const SizeClass &sizeClass = sizeClassFor(formScaleWidth);
    const float f = fitFactor(m_buffer.ScaleWidth(), m_buffer.ScaleHeight(), sizeClass);
    // For the small class a fit factor of zero or less, as from a box with no size, paints
    // nothing.
    if (sizeClass.number == Small.number && f <= 0)
        return;
    // Each class's picture already covers baseWidth by baseHeight at its own size, so only f
    // scales it and FixMun plays no part here.
    m_buffer.PaintPicture(InstrumentPic, 0, 0, f * sizeClass.baseWidth, f * sizeClass.baseHeight, 0, 0,
                          sizeClass.baseWidth, sizeClass.baseHeight);
}

void InstrumentPanel::PaintMain(qint16 DrawW, float FixMun, float LitPresent, qint16 penx, qint16 peny,
                                qint16 PICMun)
{
    // A base coordinate to the panel.
    const auto at = [&](int base) -> qint16 { return CInt(FixMun * static_cast<float>(base) * LitPresent); };
    const auto dial = [&](void (InstrumentPanel::*draw)(float, int, float, qint16, qint16, qint16, qint16,
                                                         qint16),
                          const Dial &d, float value, int gauge) {
        (this->*draw)(value, gauge, d.fullScale, static_cast<qint16>(d.startAngle),
                      static_cast<qint16>(d.endAngle), at(penx + d.offsetX), at(peny + d.offsetY),
                      at(d.radius));
    };
    const auto value = [&](const Point &p, float v, const QString &unit) { PrintValue(at(p.x), at(p.y), v, unit); };
    const auto caption = [&](const Point &p, const QString &text) { PrintCenterText(text, at(p.x), at(p.y)); };

    // The previous frame's marks must go before this frame draws, or old needle positions would
    // stay on screen.
    restoreBackground();
    m_panel.setDrawWidth(DrawW);

    const float input = DataCenter::GetInputVolt();
    const float output = DataCenter::GetOutputVolt();
    const float frequency = static_cast<float>(korva::vb::Val(DataCenter::GetFrequencyText()));
    dial(&InstrumentPanel::DrawNeedle, InputDial, input, InputGauge);
    dial(&InstrumentPanel::DrawNeedleSnap, OutputDial, output, OutputGauge);
    // DrawNeedleMirror sets no pen width, so it draws with the NeedleWidth the output needle left.
    dial(&InstrumentPanel::DrawNeedleMirror, FrequencyDial, frequency, FrequencyGauge);

    value(InputValueAt, input, QStringLiteral("V"));
    value(OutputValueAt, output, QStringLiteral("V"));
    value(FrequencyValueAt, frequency, QStringLiteral("Hz"));
    // Captions set no colour of their own; they print in the text colour PrintValue set just
    // above.
    caption(OutputCaptionAt, language::OutputVoltStr);
    caption(InputCaptionAt, language::InputVoltStr);
    caption(FrequencyCaptionAt, language::FrequencyStr);

    // While the flag is off the temperature gauge is not updated and keeps its last angle.
    if (DataCenter::GetHasTemperature()) {
        const float temperature = DataCenter::GetTemperature();
        caption(TemperatureCaptionAt, language::TemperatureStr);
        value(TemperatureValueAt, temperature,
              DataCenter::settings().Celsius ? QStringLiteral("C") : QStringLiteral("F"));
        dial(&InstrumentPanel::DrawNeedle, TemperatureDial, temperature, TemperatureGauge);
    }

    const float battery = DataCenter::GetBatteryPercent(DataCenter::GetBatteryVolt());
    // PICMun picks the class's bar pictures and their height from BarSizes; an empty picture gives
    // a bar of width 0.
    const QImage &batteryBar = batteryBars[PICMun];
    const auto barHeight = static_cast<qint16>(BarSizes[PICMun].height);
    // With a load bar the two bars stand side by side; without one, the battery bar moves to
    // BatteryBarAloneX and the load gauge is left untouched.
    if (DataCenter::GetHasLoad()) {
        const float load = DataCenter::GetLoadPercent();
        DrawBar(battery, BatteryGauge, BatteryFullScale, 0, barHeight, at(BatteryBarX), at(BarTop), LitPresent,
                batteryBar);
        DrawBar(load, LoadGauge, LoadFullScale, 0, barHeight, at(LoadBarX), at(BarTop), LitPresent,
                loadBars[PICMun]);
        value(BatteryValueAt, battery, QStringLiteral("%"));
        value(LoadValueAt, load, QStringLiteral("%"));
        caption(LoadCaptionAt, language::LoadStr);
        caption(BatteryCaptionAt, language::BatteryCapStr);
        caption(LoadScaleTopAt, QStringLiteral("120%"));
        caption(BatteryScaleTopAt, QStringLiteral("100%"));
    } else {
        DrawBar(battery, BatteryGauge, BatteryFullScale, 0, barHeight, at(BatteryBarAloneX), at(BarTop),
                LitPresent, batteryBar);
        value(BatteryAloneValueAt, battery, QStringLiteral("%"));
        caption(BatteryAloneCaptionAt, language::BatteryCapStr);
        caption(BatteryAloneScaleTopAt, QStringLiteral("100%"));
    }
    // Kept so that the next frame's restoreBackground copies back only this area.
    m_frameArea = m_panel.takeDrawnArea();
}

void InstrumentPanel::restoreBackground()
{
    // The needles, bars and texts of the previous frame, and whatever else
    // was drawn on the panel since, go back to the background; all of the
    // panel when the background itself was drawn anew. A frame then copies
    // a few small areas instead of the whole panel.
    QRegion area = m_frameArea + m_panel.takeDrawnArea();
    // Anything drawn into the buffer, as ReNewBack does, means a new background, so the whole
    // panel is refreshed.
    if (!m_buffer.takeDrawnArea().isEmpty() || m_wholeBackground)
        area = m_panel.Image().rect();
    m_wholeBackground = false;
    m_panel.copyPixels(m_buffer.Image(), area);
    // Drops the area the copy itself marked, so the next frame does not count it as drawn.
    m_panel.takeDrawnArea();
}

float InstrumentPanel::finiteOrZero(float value)
{
    // A value that is not finite would turn the needle's angle (and every
    // later frame's, which moves on from it) into NaN.
    return std::isfinite(value) ? value : 0.0f;
}

void InstrumentPanel::target(int gauge, float value, float fullScale, qint16 startAngle, qint16 endAngle)
{
    // Stores the angle the needle moves toward: 230 V on the input dial gives 230 / 300 * 300 +
    // 120 = 350 degrees.
    GaugeTarget[gauge] = angleOf(finiteOrZero(value), fullScale, startAngle, endAngle);
}

void InstrumentPanel::DrawNeedle(float value, int gauge, float fullScale, qint16 startAngle, qint16 endAngle,
                                 qint16 x, qint16 y, qint16 radius)
{
    target(gauge, value, fullScale, startAngle, endAngle);
    // Moves a fifth of the remaining distance each frame: from 120 toward 350 the needle goes to
    // 166, then 202.8, closing in without reaching it exactly.
    GaugeNow[gauge] += (GaugeTarget[gauge] - GaugeNow[gauge]) / 5.0f;
    const float a = radians(GaugeNow[gauge]);
    const float c = std::cos(a);
    const float s = std::sin(a);
    m_panel.setDrawWidth(NeedleWidth);
    // With screen y pointing down, a growing angle turns clockwise; the line starts NeedleTail
    // pixels behind the centre, and the hub is drawn last so it covers the joint.
    m_panel.Line(x - NeedleTail * c, y - NeedleTail * s, x + c * radius, y + s * radius, NeedleColour);
    m_panel.Circle(x, y, HubRadius, HubColour);
}

void InstrumentPanel::DrawNeedleSnap(float value, int gauge, float fullScale, qint16 startAngle,
                                     qint16 endAngle, qint16 x, qint16 y, qint16 radius)
{
    // The step comes from the distance left in the previous frame, so a
    // needle at rest stays still for one frame after the reading changes.
    const double step = std::abs(static_cast<double>(GaugeTarget[gauge]) - GaugeNow[gauge]) / 5.0;
    target(gauge, value, fullScale, startAngle, endAngle);
    double now = GaugeNow[gauge];
    const double goal = GaugeTarget[gauge];
    // Within one step of the goal the needle snaps onto it, and the comparisons below then leave
    // it there. From the start, with previous target 90 and now 120, the step is 6; 220 V gives a
    // goal of 220 / 260 * 180 + 90 = 242.3, so the needle moves to 126, and next frame by 23.3 to
    // 149.3.
    if (std::abs(goal - now) < step)
        now = goal;
    if (goal > now)
        now += step;
    else if (goal < now)
        now -= step;
    GaugeNow[gauge] = static_cast<float>(now);
    const float a = radians(GaugeNow[gauge]);
    m_panel.setDrawWidth(NeedleWidth);
    m_panel.Line(x, y, x + std::cos(a) * radius, y + std::sin(a) * radius, NeedleColour);
}

void InstrumentPanel::DrawNeedleMirror(float value, int gauge, float fullScale, qint16 startAngle,
                                       qint16 endAngle, qint16 x, qint16 y, qint16 radius)
{
    // One frame late: the step comes from the previous frame's target.
    const float step = (GaugeTarget[gauge] - GaugeNow[gauge]) / 5.0f;
    target(gauge, value, fullScale, startAngle, endAngle);
    GaugeNow[gauge] += step;
    const float a = radians(GaugeNow[gauge]);
    const float c = std::cos(a);
    const float s = std::sin(a);
    // The mirrored line subtracts the cosine: at 180 degrees (50 Hz is 50 / 100 * 180 + 90) the
    // cosine is -1, so the needle points right of the centre. It starts 5 pixels out above 20 Hz
    // and 35 pixels out at or below it.
    const int from = value > FrequencyNearAbove ? FrequencyStartNear : FrequencyStartFar;
    m_panel.Line(x - c * from, y + s * from, x - c * radius, y + s * radius, NeedleColour);
}

void InstrumentPanel::DrawBar(float value, int gauge, float fullScale, float lowEnd, qint16 barHeight, qint16 x,
                              qint16 top, float LitPresent, const QImage &bar)
{
    const float h = barHeight;
    // A reading above full scale (or below the low end) fills the bar to
    // its edge: the bar picture has nothing beyond it.
    const float goal = std::clamp(finiteOrZero(value) / fullScale * (h - lowEnd) + lowEnd, lowEnd, h);
    // Bars keep their target and position in pixels of the bar picture, not in degrees: 40% on the
    // medium battery bar, 289 high, gives 115.6.
    GaugeTarget[gauge] = goal;
    float &now = GaugeNow[gauge];
    // Bars move a fixed BarStep of 3 pixels a frame and snap onto the goal once within it.
    if (std::abs(goal - now) < BarStep)
        now = goal;
    if (goal > now)
        now += BarStep;
    else if (goal < now)
        now -= BarStep;

    // Only the bottom now pixels of the picture are shown, scaled by LitPresent alone since the
    // picture is already the class's size. At 115.6 on a medium panel at fit 1: source top
    // CInt(173.4) = 173, bottom 289 + 28 = 317, destination top 173 + 28 + 3 = 204, so 113 rows
    // are drawn from 116 source rows.
    const qint16 sourceTop = CInt(h - now);
    const qint16 bottom = CInt(h * LitPresent + top);
    const qint16 destTop = CInt(sourceTop * LitPresent + top + BarStep);
    const int w = bar.isNull() ? 0 : bar.width();
    m_panel.PaintPicture(bar, x + 1, destTop, CInt(w * LitPresent), bottom - destTop, 0, sourceTop, CInt(w - 1),
                         CInt(now));
}

void InstrumentPanel::PrintValue(qint16 x, qint16 y, float value, const QString &unit)
{
    m_panel.setCurrentX(x);
    m_panel.setCurrentY(y);
    m_panel.setForeColor(TextColour);
    m_panel.Print(korva::vb::NumText(value) + unit);
}

double InstrumentPanel::captionWidth(const QString &text)
{
    // The cache is dropped when the label's font changes, since widths differ by font, and when it
    // reaches 64 entries, which bounds its size.
    if (m_measure.font() != m_measuredFont || m_captionWidths.size() >= MeasuredCaptionLimit) {
        m_captionWidths.clear();
        m_measuredFont = m_measure.font();
    }
    if (const auto it = m_captionWidths.constFind(text); it != m_captionWidths.cend())
        return it.value();
    // The label sizes itself to its caption, so its width after the text is set is the text's
    // width.
    m_measure.setCaption(text);
    return m_captionWidths.insert(text, m_measure.Width()).value();
}

void InstrumentPanel::PrintCenterText(const QString &text, qint16 x, qint16 y)
{
    // y is the caption's top; x moves left by half the measured width so the text is centred on
    // the point.
    m_panel.setCurrentX(static_cast<float>(x - captionWidth(text) / 2));
    m_panel.setCurrentY(y);
    m_panel.Print(text);
}
