// The main window's pictures: the background back.jpg, the status icons,
// the toolbar pictures menupic1-10, and the design pictures of the main,
// About and documents windows (button faces, port-search panel and bar).
// The background's colour is the one the toolbar and status pictures are
// painted on, so icons and background meet without a seam.
#include "ArtStyle.h"
#include "PictureFamilies.h"
#include "mainwindow/DesignPictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

using namespace ArtStyle;

namespace {

// back.jpg is drawn from its top-left 765 x 508 pixels, scaled to the window.
const QSize BackSize(765, 508);
// paintBack fills the background with this colour, and paintMenu fills each toolbar picture's
// whole area with it before drawing the tile.
const QColor Back(16, 23, 34);
// The column behind the status icons (cells at x 16, y 96 + 56 k, 65 x 41).
const QColor Side(27, 37, 52);
// Spans x 8 to 90 and y 86 to 372, so status cells k = 0 to 4 (the last ending at y 96 + 224 + 41
// = 361) fit inside with 8 to 11 px to spare on each side.
const QRectF SidePanel(8, 86, 82, 286);
const QColor Edge(60, 76, 98);
const QColor Cyan(0, 190, 210);

const QSize StatusSize(65, 42);
const QSize MenuSize(120, 115);

// Keeps only the text after the last backslash, so "a\\b.jpg" gives "b.jpg"; a path with no
// backslash comes back whole.
QString fileOf(const char *path)
{
    return QString::fromLatin1(path).section(QLatin1Char('\\'), -1);
}

// Round caps make drawPoint render a disc as wide as the pen, which eventList uses for its
// bullets; widths are in the active transform's units, the 100-unit square for glyphs.
QPen line(double width, const QColor &colour = Colour::Glyph)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ------------------------------------------------------------- background

void paintBack(QPainter &p, const QRectF &area)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Back);
    // A faint rule under the toolbar.
    QLinearGradient rule(0, 0, area.width(), 0);
    rule.setColorAt(0, QColor(0, 190, 210, 0));
    rule.setColorAt(0.5, QColor(0, 190, 210, 110));
    rule.setColorAt(1, QColor(0, 190, 210, 0));
    // A 1.5 px rule at y 61 whose alpha rises from 0 at both ends to 110 in the middle, so it
    // fades out toward the edges.
    p.fillRect(QRectF(0, 61, area.width(), 1.5), rule);
    p.setPen(QPen(Edge, 1.2));
    p.setBrush(Side);
    p.drawRoundedRect(SidePanel, 10, 10);
    // The program's name under the status column.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(font);
    p.setPen(QColor(70, 90, 116));
    // The box spans x 4 to 96, centred near the side panel's middle, and begins 20 px below the
    // panel's bottom at y 372.
    p.drawText(QRectF(4, 392, 92, 24), Qt::AlignCenter, QStringLiteral("KORVA"));
}

// ----------------------------------------------------------- status icons

// A pill in the state colour over the status column's colour, the glyph in
// the square at its middle.
void paintStatus(QPainter &p, const QRectF &area, const QColor &colour, void (*glyph)(QPainter &))
{
    p.setRenderHint(QPainter::Antialiasing);
    // Whatever lies outside the pill's rounded corners shows Side, the status column's colour.
    p.fillRect(area, Side);
    {
        // Tells the glyphs' cut-outs the tile colour.
        p.save();
        // An empty rectangle is passed, and save/restore undoes any painter state beginTile
        // changes, so the pill below is drawn in the icon's own pixels.
        beginTile(p, QRectF(), colour);
        p.restore();
    }
    // For a 65 x 42 icon the 2.5 px inset gives a 60 x 37 pill.
    const QRectF pill = area.adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(QPen(colour.darker(140), 1.4));
    p.setBrush(colour);
    p.drawRoundedRect(pill, 9, 9);
    p.setPen(QPen(colour.lighter(135), 1.2));
    // A lighter highlight 1.5 px under the pill's top, kept 8 px short of each end.
    p.drawLine(QPointF(pill.left() + 8, pill.top() + 1.5), QPointF(pill.right() - 8, pill.top() + 1.5));
    p.setBrush(Qt::NoBrush);
    // With a 42 px icon the pill is 37 high, so side is 39 and the centred square spans x 13 to 52
    // and y 1.5 to 40.5.
    const double side = pill.height() + 2;
    p.translate(area.center().x() - side / 2, area.center().y() - side / 2);
    // Maps the glyph's 0 to 100 square onto side pixels: for side 39, glyph coordinate 50 lands
    // 19.5 px into the square.
    p.scale(side / 100.0, side / 100.0);
    // The transform is still in effect when the glyph returns; the painter is not restored here.
    glyph(p);
}

void sine(QPainter &p)
{
    QPainterPath wave;
    // One full period over x 18 to 82 around y 50, amplitude 20; since the sine is subtracted the
    // first half rises: at x 34 the angle is pi/2 and y is 30.
    wave.moveTo(18, 50);
    for (int x = 18; x <= 82; x += 2)
        wave.lineTo(x, 50 - 20 * std::sin((x - 18) / 64.0 * 2 * M_PI));
    p.setPen(line(9));
    p.drawPath(wave);
}

void sineBoosted(QPainter &p)
{
    p.save();
    // Shrinks the wave to 0.9 and shifts it, mapping x 18..82 to 8.2..65.8 and its axis to y 51,
    // which leaves x 80 free for the up arrow.
    p.translate(-8, 6);
    p.scale(0.9, 0.9);
    sine(p);
    p.restore();
    p.setPen(line(6));
    p.drawLine(QPointF(80, 62), QPointF(80, 22));
    p.drawPolyline(QPolygonF({QPointF(70, 32), QPointF(80, 20), QPointF(90, 32)}));
}

void bypassArrow(QPainter &p)
{
    p.setPen(line(8));
    // The curve leaves the baseline at x 22, arches over it and ends at 78, 54, where the head at
    // y 58 points back down at the line.
    p.drawLine(QPointF(16, 66), QPointF(84, 66));
    QPainterPath arc;
    arc.moveTo(22, 66);
    arc.cubicTo(24, 22, 76, 22, 78, 54);
    p.drawPath(arc);
    p.drawPolyline(QPolygonF({QPointF(68, 46), QPointF(78, 58), QPointF(88, 46)}));
}

void chargeGlyph(QPainter &p)
{
    // An empty battery with the bolt in the 34..64 by 34..66 box, drawn with no pen.
    battery(p, 0);
    p.setPen(Qt::NoPen);
    bolt(p, QRectF(34, 34, 30, 32));
}

void batteryHalf(QPainter &p) { battery(p, 0.75); }
void batteryFull(QPainter &p) { battery(p, 1.0); }
void batteryLowGlyph(QPainter &p) { battery(p, 0.15); }

void batteryFault(QPainter &p)
{
    // An empty battery crossed by an X over the 36..56 by 40..60 square.
    battery(p, 0);
    p.setPen(line(6));
    p.drawLine(QPointF(36, 40), QPointF(56, 60));
    p.drawLine(QPointF(56, 40), QPointF(36, 60));
}

// Parameterless wrappers, since the status table stores plain void(QPainter &) pointers that carry
// no arguments.
void plugOn(QPainter &p) { plug(p, false); }
void plugOff(QPainter &p) { plug(p, true); }
void linked(QPainter &p) { chain(p, false); }
void unlinked(QPainter &p) { chain(p, true); }
void overloaded(QPainter &p) { gauge(p, 1.0); }

// ------------------------------------------------------------ menu glyphs

void globe(QPainter &p, double width)
{
    // The width parameter is there for webLog, which draws the globe at 0.42 scale with width 10,
    // about 4.2 units on screen.
    p.setPen(line(width));
    p.drawEllipse(QPointF(50, 50), 30, 30);
    p.drawEllipse(QPointF(50, 50), 13, 30);
    p.drawLine(QPointF(20, 50), QPointF(80, 50));
    p.drawLine(QPointF(50, 20), QPointF(50, 80));
}

void languageGlyph(QPainter &p)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Colour::Glyph);
    // The Latin letter's box (x 8..56) and the CJK character's box (x 44..94) overlap, so the two
    // glyphs sit close, one up left, one down right.
    p.drawText(QRectF(8, 14, 48, 48), Qt::AlignCenter, QStringLiteral("A"));
    QFont cjk(QStringLiteral("Noto Sans CJK TC"));
    cjk.setPixelSize(36);
    p.setFont(cjk);
    p.drawText(QRectF(44, 40, 50, 50), Qt::AlignCenter, QString::fromUtf8("文"));
}

void gear(QPainter &p)
{
    const QPointF c(50, 50);
    QPolygonF teeth;
    // 16 points at 22.5 degree steps alternate between radius 34 and 26, each widened to two
    // vertices 0.13 rad apart: 32 vertices, 8 teeth.
    for (int k = 0; k < 16; ++k) {
        const double a = k * M_PI / 8;
        const double r = (k % 2 == 0) ? 34 : 26;
        teeth << QPointF(c.x() + r * std::cos(a - 0.13), c.y() + r * std::sin(a - 0.13))
              << QPointF(c.x() + r * std::cos(a + 0.13), c.y() + r * std::sin(a + 0.13));
    }
    p.setPen(line(4));
    p.setBrush(Colour::Glyph);
    p.drawPolygon(teeth);
    // The hub takes the menu tile's colour, so it reads as a hole in the gear.
    p.setBrush(Colour::Info);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 11, 11);
    p.setBrush(Qt::NoBrush);
}

void calendar(QPainter &p)
{
    p.setPen(line(6));
    p.drawRoundedRect(QRectF(20, 24, 60, 56), 6, 6);
    p.drawLine(QPointF(20, 40), QPointF(80, 40));
    p.drawLine(QPointF(36, 16), QPointF(36, 30));
    p.drawLine(QPointF(64, 16), QPointF(64, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(Colour::Glyph);
    // A 2 by 3 grid of day cells at x 29, 45, 61 and y 48, 62, under the header line at y 40.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRoundedRect(QRectF(29 + 16 * c, 48 + 14 * r, 10, 9), 2, 2);
    p.setBrush(Qt::NoBrush);
}

void eventList(QPainter &p)
{
    p.setPen(line(6));
    for (int k = 0; k < 4; ++k) {
        const double y = 26 + 16 * k;
        p.drawPoint(QPointF(26, y));
        p.drawLine(QPointF(38, y), QPointF(76, y));
    }
    // The bullets are drawn a second time with an 8-unit pen so they come out larger than the
    // 6-unit lines.
    p.setPen(line(8));
    for (int k = 0; k < 4; ++k)
        p.drawPoint(QPointF(26, 26 + 16 * k));
}

void table(QPainter &p)
{
    p.setPen(line(5));
    p.drawRoundedRect(QRectF(18, 22, 64, 56), 4, 4);
    p.drawLine(QPointF(18, 36), QPointF(82, 36));
    p.drawLine(QPointF(18, 50), QPointF(82, 50));
    p.drawLine(QPointF(18, 64), QPointF(82, 64));
    p.drawLine(QPointF(40, 22), QPointF(40, 78));
}

void chart(QPainter &p)
{
    p.setPen(line(5));
    p.drawPolyline(QPolygonF({QPointF(20, 18), QPointF(20, 80), QPointF(84, 80)}));
    p.setPen(line(7));
    p.drawPolyline(QPolygonF({QPointF(28, 66), QPointF(42, 46), QPointF(56, 56), QPointF(78, 28)}));
}

void message(QPainter &p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(16, 22, 68, 46), 12, 12);
    QPolygonF tail({QPointF(32, 64), QPointF(26, 82), QPointF(48, 66)});
    // simplified() merges tail and rectangle into one outline, so their overlap is not cut out
    // when the path is filled.
    bubble.addPolygon(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour::Glyph);
    p.drawPath(bubble.simplified());
    // The three dots take the menu tile's colour and read as holes in the bubble.
    p.setBrush(Colour::Info);
    for (int k = 0; k < 3; ++k)
        p.drawEllipse(QPointF(36 + 14 * k, 45), 4.5, 4.5);
    p.setBrush(Qt::NoBrush);
}

void envelope(QPainter &p)
{
    p.setPen(line(6));
    p.drawRoundedRect(QRectF(16, 28, 68, 46), 5, 5);
    p.drawPolyline(QPolygonF({QPointF(19, 32), QPointF(50, 56), QPointF(81, 32)}));
}

void webLog(QPainter &p)
{
    p.setPen(line(5));
    p.drawRoundedRect(QRectF(14, 20, 72, 58), 6, 6);
    p.drawLine(QPointF(14, 34), QPointF(86, 34));
    p.setPen(line(6));
    p.drawPoint(QPointF(22, 27));
    p.drawPoint(QPointF(31, 27));
    p.save();
    // At 0.42 scale from 30, 36 the globe's 20..80 outline lands at about 38..64 across and 44..70
    // down.
    p.translate(30, 36);
    p.scale(0.42, 0.42);
    globe(p, 10);
    p.restore();
    p.setPen(line(5));
    p.drawLine(QPointF(60, 50), QPointF(78, 50));
    p.drawLine(QPointF(60, 62), QPointF(78, 62));
}

void info(QPainter &p)
{
    p.setPen(line(6));
    p.drawEllipse(QPointF(50, 50), 32, 32);
    p.setPen(line(10));
    p.drawLine(QPointF(50, 46), QPointF(50, 68));
    p.setPen(Qt::NoPen);
    p.setBrush(Colour::Glyph);
    p.drawEllipse(QPointF(50, 32), 6, 6);
    p.setBrush(Qt::NoBrush);
}

// A toolbar picture: the background colour, then a tile in Colour::Info with the glyph drawn on
// it.
void paintMenu(QPainter &p, const QRectF &area, void (*glyph)(QPainter &))
{
    p.fillRect(area, Back);
    // The picture is shown stretched to a square: the tile fills it whole.
    beginTile(p, area, Colour::Info);
    glyph(p);
}

// --------------------------------------------------------- design pictures

struct FaceLook {
    QColor top, bottom, border;
    double sheen;
};

// The face is the area inset 2 px, its margin filled with around; it is shaded top to bottom, and
// a sheen above 0 adds a white gloss fading out across the upper half.
void paintFace(QPainter &p, const QRectF &area, const QColor &around, const FaceLook &look, double radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, around);
    const QRectF face = area.adjusted(2, 2, -2, -2);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, look.top);
    shade.setColorAt(1, look.bottom);
    p.setPen(QPen(look.border, 1.6));
    p.setBrush(shade);
    p.drawRoundedRect(face, radius, radius);
    if (look.sheen > 0) {
        QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
        // Gloss alpha is 60 times sheen: 60 for sheen 1, 36 for the search panel's 0.6.
        gloss.setColorAt(0, QColor(255, 255, 255, static_cast<int>(60 * look.sheen)));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        // The gloss box is the face inset 2 px at top and sides and cut at half height, its radius
        // 2 smaller so the corners follow the border.
        p.drawRoundedRect(face.adjusted(2, 2, -2, -face.height() / 2), radius - 2, radius - 2);
    }
    p.setBrush(Qt::NoBrush);
}

const FaceLook NormalFace{QColor(58, 72, 94), QColor(30, 39, 53), QColor(86, 104, 130), 1.0};
const FaceLook HoverFace{QColor(36, 118, 178), QColor(20, 70, 118), Cyan, 1.0};
// Runs dark to lighter downward, unlike the other two, and with sheen 0 paintFace skips its gloss.
const FaceLook PressedFace{QColor(16, 52, 88), QColor(30, 90, 140), QColor(0, 150, 170), 0.0};

// The control-button face; the caption sits just below its middle, so a
// small rule above it marks the button's top half.
void paintButton(QPainter &p, const QRectF &area, const FaceLook &look)
{
    paintFace(p, area, Qt::black, look, 12);
    p.setPen(QPen(look.border.lighter(110), 2, Qt::SolidLine, Qt::RoundCap));
    // A 36 px rule, 22 px below the picture's top and centred across it.
    p.drawLine(QPointF(area.center().x() - 18, 22), QPointF(area.center().x() + 18, 22));
}

void paintSearchPanel(QPainter &p, const QRectF &area)
{
    paintFace(p, area, Qt::black, {QColor(44, 56, 74), QColor(22, 29, 40), QColor(86, 104, 130), 0.6}, 10);
    const QSize bar = DesignPictures::SearchBarSize;
    p.setPen(QPen(QColor(70, 86, 108), 1));
    p.setBrush(QColor(6, 9, 14));
    // Half-pixel offsets put the 1 px border on whole pixel columns 25 and 26 + bar width, leaving
    // an inside exactly the search bar picture's size, starting at 26, 26.
    p.drawRoundedRect(QRectF(25.5, 25.5, bar.width() + 1, bar.height() + 1), 3, 3);
    p.setBrush(Qt::NoBrush);
}

void paintSearchBar(QPainter &p, const QRectF &area)
{
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, QColor(90, 230, 240));
    fill.setColorAt(0.5, QColor(0, 170, 200));
    fill.setColorAt(1, QColor(0, 110, 150));
    p.fillRect(area, fill);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Stripes 12 wide every 24 px slant by the bar's height; starting at minus the height lets the
    // first stripe's top reach x 0, so the left end is striped too.
    for (double x = -area.height(); x < area.width(); x += 24) {
        p.drawPolygon(QPolygonF({QPointF(x, area.bottom()), QPointF(x + 12, area.bottom()),
                                 QPointF(x + 12 + area.height(), 0), QPointF(x + area.height(), 0)}));
    }
}

void paintEmblem(QPainter &p, const QRectF &area)
{
    p.fillRect(area, Qt::black);
    beginTile(p, area, Colour::Info);
    // The bolt fills the 30..70 by 16..84 box of the tile.
    bolt(p, QRectF(30, 16, 40, 68));
}

} // namespace

QList<Picture> mainWindowPictures()
{
    QList<Picture> pictures;
    pictures.append(Picture{QStringLiteral("back.jpg"), BackSize, &paintBack});

    struct StatusLook {
        const char *name;
        QColor colour;
        void (*glyph)(QPainter &);
    };
    // Each name gets ".jpg" appended; some entries share a glyph and differ only in colour, such
    // as "online" and "offline" or "testing" and "notest".
    const StatusLook status[] = {
        {"connect", Colour::Normal, &linked},       {"disconnect", Colour::Idle, &unlinked},
        {"powerok", Colour::Normal, &plugOn},       {"powerf", Colour::Warning, &plugOff},
        {"batterylow", Colour::Alarm, &batteryLowGlyph}, {"nobatterylow", Colour::Normal, &batteryHalf},
        {"batteryok", Colour::Normal, &batteryFull}, {"batteryf", Colour::Alarm, &batteryFault},
        {"online", Colour::Normal, &sine},          {"bypass", Colour::Warning, &bypassArrow},
        {"offline", Colour::Info, &sine},           {"avr", Colour::Warning, &sineBoosted},
        {"testing", Colour::Test, &stopwatch},      {"notest", Colour::Idle, &stopwatch},
        {"good", Colour::Normal, &check},           {"hot", Colour::Warning, &thermometer},
        {"overload", Colour::Alarm, &overloaded},   {"charge", Colour::Info, &chargeGlyph},
    };
    for (const StatusLook &look : status) {
        // look is captured by copy, so each lambda keeps its own colour and glyph after the loop
        // moves on.
        pictures.append(Picture{QString::fromLatin1(look.name) + QStringLiteral(".jpg"), StatusSize,
                                [look](QPainter &p, const QRectF &area) {
                                    paintStatus(p, area, look.colour, look.glyph);
                                }});
    }

    // Toolbar icon i shows menupic<i + 1>: language, settings, scheduler,
    // event log, data log, chart, SMS, e-mail, web access log, About.
    void (*const menu[10])(QPainter &) = {&languageGlyph, &gear, &calendar, &eventList, &table,
                                          &chart, &message, &envelope, &webLog, &info};
    // i runs 0 to 9 and the name uses i + 1: menupic1.jpg to menupic10.jpg.
    for (int i = 0; i < 10; ++i) {
        const auto glyph = menu[i];
        pictures.append(Picture{QStringLiteral("menupic%1.jpg").arg(i + 1), MenuSize,
                                [glyph](QPainter &p, const QRectF &area) { paintMenu(p, area, glyph); }});
    }

    const FaceLook *faces[3] = {&NormalFace, &HoverFace, &PressedFace};
    for (int k = 0; k < 3; ++k) {
        // A copy, so the lambda owns its FaceLook; the k-th face is saved under ButtonFace[k].
        const FaceLook look = *faces[k];
        pictures.append(Picture{fileOf(DesignPictures::ButtonFace[k]), DesignPictures::ButtonSize,
                                [look](QPainter &p, const QRectF &area) { paintButton(p, area, look); }});
    }
    pictures.append(Picture{fileOf(DesignPictures::SearchPanel), DesignPictures::SearchPanelSize, &paintSearchPanel});
    pictures.append(Picture{fileOf(DesignPictures::SearchBar), DesignPictures::SearchBarSize, &paintSearchBar});
    // About and documents buttons: 0 pressed, 1 released.
    const FaceLook small[2] = {PressedFace, NormalFace};
    // These use 8 px corners, against 12 for the control button, and no rule.
    for (int k = 0; k < 2; ++k) {
        const FaceLook look = small[k];
        pictures.append(Picture{fileOf(DesignPictures::SmallButton[k]), DesignPictures::SmallButtonSize,
                                [look](QPainter &p, const QRectF &area) { paintFace(p, area, Qt::black, look, 8); }});
    }
    pictures.append(Picture{fileOf(DesignPictures::AboutEmblem), DesignPictures::AboutEmblemSize, &paintEmblem});
    return pictures;
}
