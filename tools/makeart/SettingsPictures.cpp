// The pictures of the settings window and of the e-mail and SMS alert
// windows: strips, caption backdrops, button faces and the two emblems.
// They share the main window's dark blue-grey with a cyan edge.
#include "ArtStyle.h"
#include "PictureFamilies.h"
#include "settings/SettingsPictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor Deep(16, 23, 34);
const QColor Slate(44, 58, 78);
const QColor Rim(86, 104, 130);
const QColor Cyan(0, 190, 210);

QString fileName(const char *path)
{
    return QString::fromLatin1(path).section(QLatin1Char('\\'), -1);
}

// A vertical gradient from `top` to `bottom`, with a cyan rule of `rule`
// pixels at the bottom edge.
void paintColumn(QPainter &p, const QRectF &area, const QColor &top, const QColor &bottom, double rule)
{
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(area, shade);
    if (rule > 0)
        p.fillRect(QRectF(area.left(), area.bottom() - rule, area.width(), rule), Cyan.darker(150));
}

void paintAlertStrip(QPainter &p, const QRectF &area)
{
    paintColumn(p, area, Slate, Deep, 2);
}

void paintSettingsRow(QPainter &p, const QRectF &area)
{
    paintColumn(p, area, QColor(38, 50, 68), QColor(22, 30, 42), 1);
}

void paintCaptionBackdrop(QPainter &p, const QRectF &area)
{
    p.fillRect(area, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(area.topLeft(), area.topRight());
    shade.setColorAt(0, QColor(20, 70, 110));
    shade.setColorAt(1, QColor(30, 40, 56));
    p.setPen(QPen(Rim, 1));
    p.setBrush(shade);
    p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// A raised (or sunk, when pressed) face on black with rounded corners.
void paintButtonFace(QPainter &p, const QRectF &area, bool pressed, double radius)
{
    p.fillRect(area, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = area.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, pressed ? QColor(14, 48, 80) : QColor(62, 78, 102));
    shade.setColorAt(1, pressed ? QColor(28, 86, 134) : QColor(28, 36, 50));
    p.setPen(QPen(pressed ? Cyan.darker(120) : Rim, 1.4));
    p.setBrush(shade);
    p.drawRoundedRect(face, radius, radius);
    p.setBrush(Qt::NoBrush);
}

// The test button: a paper dart above the caption, which the window puts
// on its lower half.
void paintTestFace(QPainter &p, const QRectF &area, bool pressed)
{
    paintButtonFace(p, area, pressed, 9);
    const double shift = pressed ? 1 : 0;
    const double cx = area.center().x() + shift;
    const double top = 10 + shift;
    QPolygonF dart({QPointF(cx - 16, top + 13), QPointF(cx + 16, top), QPointF(cx + 4, top + 24),
                    QPointF(cx - 2, top + 16)});
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPolygon(dart);
    p.drawLine(QPointF(cx - 2, top + 16), QPointF(cx + 16, top));
}

void paintSearchFace(QPainter &p, const QRectF &area, bool pressed)
{
    paintButtonFace(p, area, pressed, 7);
}

void paintOkFace(QPainter &p, const QRectF &area)
{
    paintButtonFace(p, area, false, 8);
}

// An emblem: the window's glyph on a tile, over the top strip's gradient.
void paintEmblem(QPainter &p, const QRectF &area, void (*glyph)(QPainter &))
{
    paintColumn(p, area, Slate, Deep, 2);
    const double side = area.height() - 16;
    ArtStyle::beginTile(p, QRectF(area.right() - side - 12, 8, side, side), ArtStyle::Colour::Info);
    glyph(p);
}

void letter(QPainter &p)
{
    p.setPen(QPen(ArtStyle::Colour::Glyph, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRect(QRectF(18, 30, 64, 42));
    p.drawPolyline(QPolygonF({QPointF(20, 33), QPointF(50, 55), QPointF(80, 33)}));
}

void phone(QPainter &p)
{
    p.setPen(QPen(ArtStyle::Colour::Glyph, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(32, 16, 36, 68), 7, 7);
    p.drawLine(QPointF(44, 72), QPointF(56, 72));
    p.setPen(QPen(ArtStyle::Colour::Glyph, 4, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 3; ++k)
        p.drawLine(QPointF(40, 30 + 10 * k), QPointF(60 - 6 * k, 30 + 10 * k));
}

} // namespace

QList<Picture> settingsPictures()
{
    using namespace SettingsPictures;
    QList<Picture> pictures{
        {fileName(AlertStrip), AlertStripSize, &paintAlertStrip},
        {fileName(AlertLabel), AlertLabelSize, &paintCaptionBackdrop},
        {fileName(MailEmblem), EmblemSize, [](QPainter &p, const QRectF &a) { paintEmblem(p, a, &letter); }},
        {fileName(SmsEmblem), EmblemSize, [](QPainter &p, const QRectF &a) { paintEmblem(p, a, &phone); }},
        {fileName(SettingsRow), SettingsRowSize, &paintSettingsRow},
        {fileName(SettingsOkFace), SettingsOkFaceSize, &paintOkFace},
    };
    for (int k = 0; k < 2; ++k) {
        const bool pressed = k == 1;
        pictures.append({fileName(AlertTestFace[k]), AlertTestFaceSize,
                         [pressed](QPainter &p, const QRectF &a) { paintTestFace(p, a, pressed); }});
        pictures.append({fileName(SearchFace[k]), SearchFaceSize,
                         [pressed](QPainter &p, const QRectF &a) { paintSearchFace(p, a, pressed); }});
    }
    return pictures;
}
