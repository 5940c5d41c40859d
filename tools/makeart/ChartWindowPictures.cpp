// The chart window's background: a deep blue-black field with a faint
// pattern of graph-paper lines, behind the chart's margin and the zoom
// buttons, in the colours of the other history pictures.
#include "PictureFamilies.h"
#include "history/ChartWindowPictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

void paintBackground(QPainter &p, const QRectF &area)
{
    QLinearGradient shade(area.topLeft(), area.bottomRight());
    shade.setColorAt(0, QColor(22, 31, 46));
    shade.setColorAt(1, QColor(6, 9, 14));
    p.fillRect(area, shade);
    p.setPen(QPen(QColor(40, 56, 80), 1));
    for (int x = 0; x < area.width(); x += 25)
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, area.height()));
    for (int y = 0; y < area.height(); y += 25)
        p.drawLine(QPointF(0, y + 0.5), QPointF(area.width(), y + 0.5));
    p.setPen(QPen(QColor(0, 190, 210, 90), 1));
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

QList<Picture> chartWindowPictures()
{
    const QString file = QString::fromLatin1(ChartWindowPictures::Background).section(QLatin1Char('\\'), -1);
    return {Picture{file, ChartWindowPictures::BackgroundSize, &paintBackground}};
}
