#pragma once
// Where everything on the instrument panel sits, in the base frame of the
// medium size class (664 x 425 pixels at scale 1). The panel's needles, bars
// and texts and the background pictures painted by tools/makeart both come
// from these numbers, so the dials' art and the needles cannot drift apart.
// A base coordinate b lands at round(FixMun * b * LitPresent) on the panel.

#include <array>

namespace InstrumentGeometry {

// The old runtime's value of pi that the needle angles use.
inline constexpr float Pi = 3.1415f;

struct SizeClass {
    int number;          // 1 small, 2 medium, 3 large
    int baseWidth;       // background picture's used region
    int baseHeight;
    int picMun;          // index of the bar pictures
    int drawW;           // pen width handed to PaintMain
    float fixMun;        // scale of the base coordinates
    const char *tag;     // size tag of the background file names
};

inline constexpr SizeClass Small{1, 531, 340, 1, 1, 0.8f, "640"};
inline constexpr SizeClass Medium{2, 664, 425, 0, 3, 1.0f, "800"};
inline constexpr SizeClass Large{3, 850, 540, 2, 6, 1.28f, "1024"};
inline constexpr std::array<SizeClass, 3> SizeClasses{Small, Medium, Large};

// The class for a main window of this inner width in pixels.
constexpr const SizeClass &sizeClassFor(double scaleWidth)
{
    if (scaleWidth < 780)
        return Small;
    if (scaleWidth > 1023)
        return Large;
    return Medium;
}

// Offset of the dial centres.
inline constexpr int PenX = 2;
inline constexpr int PenY = 5;

struct Dial {
    int offsetX;         // centre = (penx + offsetX, peny + offsetY)
    int offsetY;
    int radius;
    float fullScale;
    int startAngle;      // degrees, 0 = right, clockwise on screen
    int endAngle;
};

inline constexpr Dial InputDial{260, 250, 100, 300.0f, 120, 420};
inline constexpr Dial OutputDial{101, 246, 60, 260.0f, 90, 270};
// Drawn mirrored left to right: its scale runs over the right half.
inline constexpr Dial FrequencyDial{415, 255, 60, 100.0f, 90, 270};
inline constexpr Dial TemperatureDial{374, 62, 30, 150.0f, 120, 420};

// Needle drawing, in pixels whatever the class.
inline constexpr int NeedleWidth = 3;
inline constexpr int NeedleTail = 10;
inline constexpr int HubRadius = 3;
inline constexpr int FrequencyStartNear = 5;     // value above 20 Hz
inline constexpr int FrequencyStartFar = 35;     // 20 Hz or less
inline constexpr float FrequencyNearAbove = 20.0f;

struct Point {
    int x;
    int y;
};

// Bars: x of the bar picture's left edge, common top; the bar picture is
// stretched one pixel right of x and three below top.
inline constexpr int BarTop = 28;
inline constexpr int BatteryBarX = 605;
inline constexpr int LoadBarX = 537;
inline constexpr int BatteryBarAloneX = 558;
inline constexpr int BarStep = 3;
inline constexpr float BatteryFullScale = 100.0f;
inline constexpr float LoadFullScale = 120.0f;

struct BarSize {
    int width;
    int height;
};
// Battery and load bar pictures by PICMun: 0 medium, 1 small, 2 large.
inline constexpr std::array<BarSize, 3> BarSizes{BarSize{33, 289}, BarSize{31, 231}, BarSize{49, 377}};

// Value texts (top-left) and centred captions (top centre).
inline constexpr Point InputValueAt{248, 327};
inline constexpr Point OutputValueAt{85, 387};
inline constexpr Point FrequencyValueAt{400, 389};
inline constexpr Point OutputCaptionAt{100, 405};
inline constexpr Point InputCaptionAt{265, 346};
inline constexpr Point FrequencyCaptionAt{410, 405};
inline constexpr Point TemperatureCaptionAt{472, 75};
inline constexpr Point TemperatureValueAt{465, 60};
inline constexpr Point BatteryValueAt{615, 353};
inline constexpr Point LoadValueAt{546, 352};
inline constexpr Point LoadCaptionAt{555, 370};
inline constexpr Point BatteryCaptionAt{628, 370};
inline constexpr Point LoadScaleTopAt{555, 26};
inline constexpr Point BatteryScaleTopAt{624, 26};
inline constexpr Point BatteryAloneValueAt{570, 353};
inline constexpr Point BatteryAloneCaptionAt{581, 370};
inline constexpr Point BatteryAloneScaleTopAt{577, 26};

// Angle of a value on a scale from startAngle (0) to endAngle (fullScale),
// in degrees.
constexpr float angleOf(float value, float fullScale, int startAngle, int endAngle)
{
    return value / fullScale * static_cast<float>(endAngle - startAngle) + static_cast<float>(startAngle);
}

// Angle of a value on a dial, in degrees.
constexpr float angleOf(const Dial &dial, float value)
{
    return angleOf(value, dial.fullScale, dial.startAngle, dial.endAngle);
}

// Degrees to radians with the panel's pi.
constexpr float radians(float degrees)
{
    return degrees / 180.0f * Pi;
}

} // namespace InstrumentGeometry
