// The instrument panel's pictures: the nine backgrounds
// (instrument / OFFinstrument / NoLoadinstrument for the size tags 640, 800
// and 1024) and the battery and load bar pictures of the three size classes.
// Every dial, scale and bar trough is placed with the panel's own geometry
// (mainwindow/InstrumentGeometry.h), so the program's needles and bars land
// exactly on the art.
#include "PictureFamilies.h"
#include "mainwindow/DesignPictures.h"
#include "mainwindow/InstrumentGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>

using namespace InstrumentGeometry;

namespace {

const QColor GlowCentre(18, 25, 36);
const QColor FaceInner(30, 38, 52);
const QColor FaceOuter(14, 18, 26);
const QColor Rim(70, 84, 104);
const QColor TickColour(200, 214, 230);
const QColor MinorTick(120, 134, 152);
const QColor ScaleText(170, 186, 206);
const QColor Accent(0, 190, 210);
const QColor Trough(6, 8, 12);
const QColor Warn(230, 140, 20);
const QColor Alarm(205, 45, 45);

enum class Gauges { All, LoadOnly, None };

// One size class: base coordinates to the picture's pixels.
struct Frame {
    const SizeClass &sizeClass;

    double scale(double b) const { return sizeClass.fixMun * b; }
    // Placed as the panel places it: to the nearest whole pixel.
    double at(int b) const { return std::nearbyint(sizeClass.fixMun * static_cast<float>(b)); }
    QPointF centre(const Dial &d) const { return {at(PenX + d.offsetX), at(PenY + d.offsetY)}; }
    double radius(const Dial &d) const { return at(d.radius); }
};

// The point at `angle` degrees (0 right, clockwise) and distance r; a
// mirrored dial runs its angles right-to-left.
QPointF polar(QPointF c, double angleDegrees, double r, bool mirrored = false)
{
    const double a = radians(static_cast<float>(angleDegrees));
    const double x = std::cos(a) * r;
    return {mirrored ? c.x() - x : c.x() + x, c.y() + std::sin(a) * r};
}

QFont scaleFont(const Frame &f, double basePoints, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(7, static_cast<int>(std::lround(f.scale(basePoints)))));
    font.setBold(bold);
    return font;
}

void centredText(QPainter &p, QPointF at, const QString &text)
{
    const QFontMetricsF fm(p.font());
    const QRectF box(at.x() - fm.horizontalAdvance(text) / 2 - 2, at.y() - fm.height() / 2, fm.horizontalAdvance(text) + 4,
                     fm.height());
    p.drawText(box, Qt::AlignCenter, text);
}

// Black, as the panel around the picture is, with a faint glow behind the
// dials.
void paintBackdrop(QPainter &p, const QRectF &area, const Frame &f)
{
    p.fillRect(area, Qt::black);
    QRadialGradient glow(f.centre(InputDial), f.scale(330));
    glow.setColorAt(0, GlowCentre);
    glow.setColorAt(1, Qt::black);
    p.fillRect(area, glow);
}

// A dial face: a disc, or for a half dial (half < 0 left, half > 0 right)
// the half its scale uses and a little of the other side for the hub.
void paintFace(QPainter &p, QPointF c, double r, int half)
{
    QRadialGradient glow(c, r);
    glow.setColorAt(0, FaceInner);
    glow.setColorAt(1, FaceOuter);
    QPainterPath face;
    face.addEllipse(c, r, r);
    if (half != 0) {
        const double spare = r * 0.22;
        const QRectF side = half < 0 ? QRectF(c.x() - r - 1, c.y() - r - 1, r + spare + 1, 2 * r + 2)
                                     : QRectF(c.x() - spare, c.y() - r - 1, r + spare + 1, 2 * r + 2);
        QPainterPath keep;
        keep.addRect(side);
        face = face.intersected(keep);
    }
    p.setPen(QPen(Rim, 1.6));
    p.setBrush(glow);
    p.drawPath(face);
    p.setBrush(Qt::NoBrush);
}

struct ScaleLook {
    double step;         // value between minor ticks
    double majorEvery;   // value between labelled ticks
    double tickInner;    // distance of the ticks from the tip circle, in radii
    double labelAt;      // radius of the labels, in radii
    double fontPoints;   // base points of the labels
};

// Ticks and labels of a dial, just outside its needle's tip circle.
void paintScale(QPainter &p, const Frame &f, const Dial &d, const ScaleLook &look, bool mirrored,
                const std::function<QColor(double)> &zone = {})
{
    const QPointF c = f.centre(d);
    const double r = f.radius(d);
    const double gap = f.scale(3);
    // The arc the needle's tip runs along, tinted by zone where given.
    const int steps = static_cast<int>(std::lround(d.fullScale / look.step));
    for (int k = 0; k < steps; ++k) {
        const double v0 = k * look.step;
        const double v1 = v0 + look.step;
        const QColor colour = zone ? zone((v0 + v1) / 2) : Accent;
        p.setPen(QPen(colour, f.scale(3), Qt::SolidLine, Qt::FlatCap));
        QPainterPath arc;
        arc.moveTo(polar(c, angleOf(d, static_cast<float>(v0)), r + gap, mirrored));
        for (int s = 1; s <= 8; ++s) {
            const double v = v0 + (v1 - v0) * s / 8;
            arc.lineTo(polar(c, angleOf(d, static_cast<float>(v)), r + gap, mirrored));
        }
        p.drawPath(arc);
    }
    for (int k = 0; k <= steps; ++k) {
        const double v = k * look.step;
        const bool major = std::fmod(v + 1e-6, look.majorEvery) < 1e-3;
        const double a = angleOf(d, static_cast<float>(v));
        const double inner = r + gap + f.scale(2);
        const double outer = inner + f.scale(major ? 9 : 5) * look.tickInner;
        p.setPen(QPen(major ? TickColour : MinorTick, f.scale(major ? 2.0 : 1.1), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(c, a, inner, mirrored), polar(c, a, outer, mirrored));
        if (major) {
            p.setPen(ScaleText);
            p.setFont(scaleFont(f, look.fontPoints));
            centredText(p, polar(c, a, r * look.labelAt, mirrored), QString::number(v, 'f', 0));
        }
    }
}

// The hub ring under the needle's red centre circle.
void paintHub(QPainter &p, QPointF c, double r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 48, 62));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
}

// The trough a bar grows in, and its scale marks: 0 at the bottom line,
// fullScale at the top of the bar picture.
void paintTrough(QPainter &p, const Frame &f, int baseX, float fullScale, const QList<float> &marks,
                 float redFrom)
{
    const BarSize bar = BarSizes[f.sizeClass.picMun];
    const double x = f.at(baseX) + 1;
    const double top = f.at(BarTop);
    const double bottom = bar.height + top;           // the bar's fixed bottom line
    const double full = top + BarStep;                // where a full bar's top lands
    const QRectF trough(x - 3, full - 3, bar.width + 6, bottom - full + 6);
    p.setPen(QPen(Rim, 1.2));
    p.setBrush(Trough);
    p.drawRoundedRect(trough, 3, 3);
    p.setBrush(Qt::NoBrush);
    const bool marksLeft = baseX == LoadBarX;
    for (float v : marks) {
        const double y = bottom - v / fullScale * bar.height + BarStep;
        const double x0 = marksLeft ? trough.left() - f.scale(7) : trough.right() + 1;
        const double x1 = marksLeft ? trough.left() - 1 : trough.right() + f.scale(7);
        p.setPen(QPen(v >= redFrom ? Alarm : MinorTick, f.scale(1.4)));
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
}

void paintInstrument(QPainter &p, const QRectF &area, const SizeClass &sizeClass, Gauges gauges)
{
    const Frame f{sizeClass};
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackdrop(p, area, f);

    // Input voltage: a full dial, 0-300 V clockwise from lower left.
    const QPointF inC = f.centre(InputDial);
    const double inR = f.radius(InputDial);
    paintFace(p, inC, inR * 1.27, 0);
    paintScale(p, f, InputDial, {10, 50, 1.0, 0.80, 11}, false, [](double v) {
        return v > 270 ? Alarm : v < 150 ? Warn : Accent;
    });
    paintHub(p, inC, f.scale(8));

    // Output voltage: the left half, 0 V at the bottom, 260 V at the top.
    const QPointF outC = f.centre(OutputDial);
    const double outR = f.radius(OutputDial);
    paintFace(p, outC, outR * 1.55, -1);
    paintScale(p, f, OutputDial, {10, 50, 0.8, 1.42, 9}, false);
    paintHub(p, outC, f.scale(6));

    // Frequency: the right half, mirrored, 100 Hz at the top.
    const QPointF hzC = f.centre(FrequencyDial);
    const double hzR = f.radius(FrequencyDial);
    paintFace(p, hzC, hzR * 1.55, 1);
    paintScale(p, f, FrequencyDial, {5, 25, 0.8, 1.42, 9}, true);
    paintHub(p, hzC, f.scale(6));

    if (gauges == Gauges::All) {
        const QPointF tC = f.centre(TemperatureDial);
        const double tR = f.radius(TemperatureDial);
        paintFace(p, tC, tR * 1.45, 0);
        paintScale(p, f, TemperatureDial, {15, 75, 0.6, 0.62, 7}, false, [](double v) {
            return v > 105 ? Alarm : Accent;
        });
        paintHub(p, tC, f.scale(4));
    }

    if (gauges == Gauges::None) {
        paintTrough(p, f, BatteryBarAloneX, BatteryFullScale, {0, 25, 50, 75, 100}, 1000);
    } else {
        paintTrough(p, f, LoadBarX, LoadFullScale, {0, 20, 40, 60, 80, 100, 120}, 100);
        paintTrough(p, f, BatteryBarX, BatteryFullScale, {0, 25, 50, 75, 100}, 1000);
    }
}

// A bar picture: segmented, lit from the left, coloured from the bottom up
// by `colourAt(fraction of full scale)`.
void paintBar(QPainter &p, const QRectF &area, const std::function<QColor(double)> &colourAt)
{
    p.fillRect(area, Trough);
    const double h = area.height();
    const double segment = std::max(3.0, h / 48);
    for (double y = 0; y < h; y += segment) {
        const double fraction = 1.0 - (y + segment / 2) / h;
        const QColor colour = colourAt(fraction);
        QLinearGradient sheen(area.left(), 0, area.right(), 0);
        sheen.setColorAt(0, colour.darker(135));
        sheen.setColorAt(0.35, colour.lighter(120));
        sheen.setColorAt(1, colour.darker(150));
        p.fillRect(QRectF(area.left() + 1, y + 1, area.width() - 3, segment - 1), sheen);
    }
}

QColor batteryColour(double fraction)
{
    if (fraction < 0.2)
        return QColor(205, 45, 45);
    if (fraction < 0.4)
        return QColor(230, 160, 30);
    return QColor(46, 170, 80);
}

QColor loadColour(double fraction)
{
    // The top sixth is above 100 %.
    if (fraction > 100.0 / 120.0)
        return QColor(205, 45, 45);
    if (fraction > 80.0 / 120.0)
        return QColor(230, 160, 30);
    return QColor(40, 150, 210);
}

} // namespace

QList<Picture> instrumentPictures()
{
    struct Variant {
        const char *name;
        Gauges gauges;
    };
    const Variant variants[] = {{"instrument", Gauges::All}, {"OFFinstrument", Gauges::LoadOnly},
                                {"NoLoadinstrument", Gauges::None}};
    QList<Picture> pictures;
    for (const Variant &variant : variants) {
        for (const SizeClass &sizeClass : SizeClasses) {
            const Gauges gauges = variant.gauges;
            pictures.append(Picture{QStringLiteral("%1%2.jpg").arg(QLatin1String(variant.name), QLatin1String(sizeClass.tag)),
                                    QSize(sizeClass.baseWidth, sizeClass.baseHeight),
                                    [&sizeClass, gauges](QPainter &p, const QRectF &area) {
                                        paintInstrument(p, area, sizeClass, gauges);
                                    }});
        }
    }
    for (int k = 0; k < 3; ++k) {
        const QSize size(BarSizes[k].width, BarSizes[k].height);
        const auto fileName = [](const char *path) { return QString::fromLatin1(path).section(QLatin1Char('\\'), -1); };
        pictures.append(Picture{fileName(DesignPictures::BatteryBar[k]), size,
                                [](QPainter &p, const QRectF &area) { paintBar(p, area, batteryColour); }});
        pictures.append(Picture{fileName(DesignPictures::LoadBar[k]), size,
                                [](QPainter &p, const QRectF &area) { paintBar(p, area, loadColour); }});
    }
    return pictures;
}
