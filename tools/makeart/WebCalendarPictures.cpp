// The pictures of the web server's calendar pages and charts: the event-log
// month's ev1.jpg-ev12.jpg in the event pictures' look, the schedule
// month's eight action pictures (one look per action kind, each its own
// function), and the charts' no-data picture in Image/.
#include "ArtStyle.h"
#include "PictureFamilies.h"
#include "WebPictures.h"
#include "web/WebPictureNames.h"

#include <QFont>

using namespace ArtStyle;

namespace {

// A small white triangle in the tile's lower right corner: the UPS starts
// again afterwards.
void restartBadge(QPainter &p)
{
    p.setPen(QPen(Colour::Glyph, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Colour::Glyph);
    p.drawPolygon(QPolygonF({QPointF(66, 64), QPointF(66, 88), QPointF(86, 76)}));
    p.setBrush(Qt::NoBrush);
}

// A screen: the computer.
void screen(QPainter &p)
{
    p.setPen(QPen(Colour::Glyph, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(22, 24, 56, 38), 4, 4);
    p.drawLine(QPointF(50, 62), QPointF(50, 74));
    p.drawLine(QPointF(36, 76), QPointF(64, 76));
}

void selfTestLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Test);
    stopwatch(p);
}

void testToLowLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Test);
    battery(p, 0.15);
}

void cancelTestLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Idle);
    cross(p);
}

void upsShutdownLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Warning);
    power(p);
}

void upsShutdownRestartLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Warning);
    power(p);
    restartBadge(p);
}

void bothShutdownLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Alarm);
    power(p);
}

void bothShutdownRestartLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Alarm);
    power(p);
    restartBadge(p);
}

void computerShutdownLook(QPainter &p, const QRectF &area)
{
    beginTile(p, area, Colour::Info);
    screen(p);
}

} // namespace

QList<Picture> webCalendarPictures()
{
    using Look = void (*)(QPainter &, const QRectF &);
    const Look looks[] = {&selfTestLook,         &testToLowLook,    &cancelTestLook,          &upsShutdownLook,
                          &upsShutdownRestartLook, &bothShutdownLook, &bothShutdownRestartLook, &computerShutdownLook};
    const QSize actionSize(WebPictureNames::ActionPictureSize, WebPictureNames::ActionPictureSize);
    QList<Picture> pictures;
    for (std::size_t k = 0; k < WebPictureNames::ActionPictures.size(); ++k)
        pictures.append(Picture{QString::fromLatin1(WebPictureNames::ActionPictures[k]), actionSize, looks[k]});
    const QSize eventSize(WebPictureNames::EventPictureSize, WebPictureNames::EventPictureSize);
    for (int type = 1; type <= 12; ++type)
        pictures.append(eventLookPicture(type, QStringLiteral("ev%1.jpg").arg(type), eventSize));
    return pictures;
}

QList<Picture> webNoDataPicture()
{
    const QString name = QString::fromLatin1(WebPictureNames::NoData).section(QLatin1Char('\\'), -1);
    return {Picture{name, WebPictureNames::NoDataSize, [](QPainter &p, const QRectF &area) {
                        p.fillRect(area, Qt::white);
                        QFont font(QStringLiteral("DejaVu Serif"));
                        font.setPixelSize(19);
                        font.setBold(true);
                        p.setFont(font);
                        p.setPen(Qt::black);
                        // Centred in the 117 x 37 part the charts show.
                        p.drawText(QRectF(area.topLeft(), QSizeF(WebPictureNames::NoDataShown)), Qt::AlignCenter,
                                   QStringLiteral("NO DATA"));
                    }}};
}
