// The pictures of the scheduler window: the action icons SchedulePic0-7
// (T L C S R A B M), the panels' title-bar texture and close box, and the
// background strip of the month title. The icons are tiles of the program's
// style: the colour says what is acted on (teal the UPS test, grey a cancel,
// amber the UPS, red the computer and the UPS, blue the computer), the glyph
// what happens, and the action's letter in the lower right corner tells the
// kinds apart that share a glyph.
#include "ArtStyle.h"
#include "PictureFamilies.h"
#include "SchedulePictures.h"
#include "scheduler/SchedulerPictures.h"

#include <QLinearGradient>
#include <QPainterPath>

using namespace ArtStyle;

namespace {

QPen glyphPen(double width)
{
    return QPen(Colour::Glyph, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A screen on a stand.
void monitor(QPainter &p)
{
    p.setPen(glyphPen(8));
    p.drawRoundedRect(QRectF(18, 18, 58, 42), 5, 5);
    p.drawLine(QPointF(47, 62), QPointF(47, 72));
    p.drawLine(QPointF(32, 74), QPointF(62, 74));
}

// A circular arrow: off and on again.
void restart(QPainter &p)
{
    const QRectF circle(18, 18, 56, 56);
    p.setPen(glyphPen(9));
    p.drawArc(circle, 70 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour::Glyph);
    // The head at the arc's start (70 degrees), pointing along it.
    p.drawPolygon(QPolygonF({QPointF(44, 6), QPointF(64, 18), QPointF(44, 32)}));
    p.setBrush(Qt::NoBrush);
}

void selfTest(QPainter &p) { stopwatch(p); }
void testToLow(QPainter &p) { battery(p, 0.15); }
void cancel(QPainter &p) { cross(p); }
void shutdown(QPainter &p) { power(p); }

struct ActionLook {
    QColor colour;
    void (*glyph)(QPainter &);
    char letter;
};

const ActionLook Looks[8] = {
    {Colour::Test, &selfTest, 'T'},
    {Colour::Test, &testToLow, 'L'},
    {Colour::Idle, &cancel, 'C'},
    {Colour::Warning, &shutdown, 'S'},
    {Colour::Warning, &restart, 'R'},
    {Colour::Alarm, &shutdown, 'A'},
    {Colour::Alarm, &restart, 'B'},
    {Colour::Info, &monitor, 'M'},
};

// The letter on a white disc in the tile's lower right corner.
void badge(QPainter &p, const ActionLook &look)
{
    const QRectF disc(60, 60, 37, 37);
    p.setPen(QPen(look.colour.darker(150), 3));
    p.setBrush(Colour::Glyph);
    p.drawEllipse(disc);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(look.colour.darker(130));
    p.drawText(disc.adjusted(0, 1, 0, 1), Qt::AlignCenter, QString(QLatin1Char(look.letter)));
}

QString fileOf(const QString &path)
{
    return path.section(QLatin1Char('\\'), -1);
}

const QColor TitleBase(44, 84, 176);

// A glossy bar: a lighter upper half over the base colour, a dark last line.
void paintTitle(QPainter &p, const QRectF &area)
{
    p.fillRect(area, TitleBase);
    const QRectF upper(area.left(), area.top(), area.width(), area.height() / 2);
    QLinearGradient gloss(upper.topLeft(), upper.bottomLeft());
    gloss.setColorAt(0, TitleBase.lighter(165));
    gloss.setColorAt(1, TitleBase.lighter(120));
    p.fillRect(upper, gloss);
    p.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), TitleBase.darker(170));
}

// A small red tile with a cross, on the title bar's shade.
void paintClose(QPainter &p, const QRectF &area)
{
    paintTitle(p, area);
    const double side = area.height() - 4;
    beginTile(p, QRectF(area.center().x() - side / 2, 2, side, side), Colour::Alarm);
    cross(p);
}

void paintTitleStrip(QPainter &p, const QRectF &area)
{
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    g.setColorAt(0, QColor(18, 40, 84));
    g.setColorAt(0.55, QColor(36, 74, 146));
    g.setColorAt(1, QColor(10, 22, 50));
    p.fillRect(area, g);
    p.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), QColor(96, 140, 220));
}

} // namespace

void paintScheduleAction(QPainter &painter, const QRectF &area, int action)
{
    const ActionLook &look = Looks[qBound(0, action, 7)];
    painter.save();
    beginTile(painter, area, look.colour);
    // The glyph a little up and left, clear of the letter.
    painter.save();
    painter.translate(2, 2);
    painter.scale(0.84, 0.84);
    look.glyph(painter);
    painter.restore();
    badge(painter, look);
    painter.restore();
}

QList<Picture> schedulePictures()
{
    using namespace SchedulerPictures;
    QList<Picture> pictures;
    for (int k = 0; k < 8; ++k) {
        pictures.append(Picture{fileOf(actionPicture(k)), ActionPictureSize,
                                [k](QPainter &p, const QRectF &area) { paintScheduleAction(p, area, k); }});
    }
    pictures.append(Picture{fileOf(QString::fromLatin1(PanelTitle)), PanelTitleSize, &paintTitle});
    pictures.append(Picture{fileOf(QString::fromLatin1(CloseBox)), CloseBoxSize, &paintClose});
    pictures.append(Picture{fileOf(QString::fromLatin1(TitleStrip)), TitleStripSize, &paintTitleStrip});
    return pictures;
}
