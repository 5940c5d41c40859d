// The design pictures of the event-log calendar: the background of the
// month title on the black window, and the title strip of the light blue
// day panel. Both are stretched across their boxes, so they only shade
// from top to bottom.
#include "PictureFamilies.h"
#include "history/EventCalendarPictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// A vertical shade through the given colours, evenly spaced, with a
// one-pixel line of `edge` at the bottom.
void shade(QPainter &p, const QRectF &area, std::initializer_list<QColor> stops, const QColor &edge)
{
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    qreal at = 0;
    const qreal step = 1.0 / qreal(stops.size() - 1);
    for (const QColor &c : stops) {
        g.setColorAt(at, c);
        at += step;
    }
    p.fillRect(area, g);
    p.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), edge);
}

QString fileOf(const char *path)
{
    return QString::fromLatin1(path).section(QLatin1Char('\\'), -1);
}

} // namespace

QList<Picture> eventCalendarPictures()
{
    using namespace EventCalendarPictures;
    return {
        Picture{fileOf(TitleBack), TitleBackSize,
                [](QPainter &p, const QRectF &a) {
                    shade(p, a, {QColor(24, 44, 92), QColor(40, 78, 150), QColor(14, 26, 58)}, QColor(90, 130, 210));
                }},
        Picture{fileOf(DayTitle), DayTitleSize,
                [](QPainter &p, const QRectF &a) {
                    shade(p, a, {QColor(92, 128, 214), QColor(58, 92, 182)}, QColor(40, 64, 140));
                }},
    };
}
