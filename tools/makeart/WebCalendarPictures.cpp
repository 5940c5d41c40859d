// The pictures of the web server's calendar pages and charts: the event-log
// month's ev1.jpg-ev12.jpg in the event pictures' look, the schedule
// month's eight action pictures in the scheduler's look of each action, and
// the charts' no-data picture in Image/.
#include "PictureFamilies.h"
#include "SchedulePictures.h"
#include "WebPictures.h"
#include "web/WebPictureNames.h"

#include <QFont>
#include <QPainter>

QList<Picture> webCalendarPictures()
{
    const QSize actionSize(WebPictureNames::ActionPictureSize, WebPictureNames::ActionPictureSize);
    QList<Picture> pictures;
    for (std::size_t k = 0; k < WebPictureNames::ActionPictures.size(); ++k)
        pictures.append(Picture{QString::fromLatin1(WebPictureNames::ActionPictures[k]), actionSize,
                                [k](QPainter &p, const QRectF &area) { paintScheduleAction(p, area, int(k)); }});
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
