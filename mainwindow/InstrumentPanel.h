#pragma once
// The instrument panel on the main window's first tab: three needle dials
// (input voltage, output voltage, frequency), a small temperature dial and
// the battery and load bars, drawn every paint tick over a back buffer that
// holds the background picture of the window's size class.
//
// The panel draws on two picture boxes of the main window: the visible
// panel and the back buffer (same size). The background picture is decoded
// and scaled only when the link, the UPS version, its standby flag or the
// size class changed, or after a resize.

#include "mainwindow/InstrumentGeometry.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QtGlobal>
#include <array>

namespace korva {
class Label;
class PictureBox;
}

class InstrumentPanel
{
public:
    // Gauge indices.
    enum Gauge { InputGauge = 0, OutputGauge = 1, LoadGauge = 2, FrequencyGauge = 3, BatteryGauge = 4,
                 TemperatureGauge = 5 };
    static constexpr int Gauges = 6;

    // `panel` is shown, `buffer` holds the scaled background, `measure` is
    // an auto-sizing label in the panel's font used to centre captions.
    InstrumentPanel(korva::PictureBox &panel, korva::PictureBox &buffer, korva::Label &measure);

    // The window's load: needles and bars at their start values, the standby
    // flag remembered.
    void start(qint16 standby);
    // The window's unload: the background is released and chosen anew at the
    // next load.
    void release();

    // Battery bar (Picture3) and load bar (Picture5) pictures by PICMun.
    std::array<QImage, 3> batteryBars;
    std::array<QImage, 3> loadBars;

    // The fit factor of a panel this big for a class: the smaller of the
    // two scales, exactly 1 when strictly between 0.95 and 1.09.
    static float fitFactor(double width, double height, const InstrumentGeometry::SizeClass &sizeClass);

    // One paint tick for a main window `formScaleWidth` pixels wide inside.
    void paintTick(double formScaleWidth);
    // Chooses the background and the capability flags when something they
    // depend on changed; -1 when it chose anew, 0 otherwise.
    qint16 ReNewBuffer(double formScaleWidth);
    // Paints the background scaled into the back buffer.
    void ReNewBack(double formScaleWidth);
    // One frame.
    void PaintMain(qint16 DrawW, float FixMun, float LitPresent, qint16 penx, qint16 peny, qint16 PICMun);

    void DrawNeedle(float value, int gauge, float fullScale, qint16 startAngle, qint16 endAngle, qint16 x,
                    qint16 y, qint16 radius);
    void DrawNeedleSnap(float value, int gauge, float fullScale, qint16 startAngle, qint16 endAngle, qint16 x,
                        qint16 y, qint16 radius);
    void DrawNeedleMirror(float value, int gauge, float fullScale, qint16 startAngle, qint16 endAngle,
                          qint16 x, qint16 y, qint16 radius);
    void DrawBar(float value, int gauge, float fullScale, float lowEnd, qint16 barHeight, qint16 x, qint16 top,
                 float LitPresent, const QImage &bar);
    void PrintValue(qint16 x, qint16 y, float value, const QString &unit);
    void PrintCenterText(const QString &text, qint16 x, qint16 y);

    float gaugeNow(int gauge) const { return GaugeNow[gauge]; }
    float gaugeTarget(int gauge) const { return GaugeTarget[gauge]; }
    qint16 lastSizeClass() const { return LastSizeClass; }
    const QImage &instrumentPicture() const { return InstrumentPic; }

private:
    // The value the gauges compute with: 0 for a value that is not finite.
    static float finiteOrZero(float value);
    // The width of a caption as the measuring label gives it.
    double captionWidth(const QString &text);
    void target(int gauge, float value, float fullScale, qint16 startAngle, qint16 endAngle);
    // Puts the background back where the previous frame drew.
    void restoreBackground();

    korva::PictureBox &m_panel;
    korva::PictureBox &m_buffer;
    korva::Label &m_measure;

    std::array<float, Gauges> GaugeNow{};
    std::array<float, Gauges> GaugeTarget{};
    QImage InstrumentPic;
    QString LastVersion;
    qint16 LastLinkOK = 0;
    qint16 LastStandby = 0;
    qint16 LastSizeClass = 0;
    // Captions measured before in the label's font: every frame centres
    // the same captions, and measuring a text costs more than drawing it.
    QHash<QString, double> m_captionWidths;
    QFont m_measuredFont;
    // Where the last frame drew over the background.
    QRegion m_frameArea;
    // The next frame starts from the whole background.
    bool m_wholeBackground = true;
};
