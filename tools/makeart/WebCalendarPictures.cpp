// The pictures of the web server's calendar pages: the event-log month's
// ev1.jpg-ev12.jpg in the event pictures' look and the schedule month's
// eight action pictures in the scheduler's look of each action.
#include "PictureFamilies.h"
#include "SchedulePictures.h"
#include "WebPictures.h"
#include "web/WebPictureNames.h"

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
