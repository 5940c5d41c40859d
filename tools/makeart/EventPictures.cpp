// The event pictures EventPic0.jpg-EventPic11.jpg, one per event type 1-12
// (EventPic<k> shows type k + 1) for the event-log calendar.
#include "ArtStyle.h"
#include "PictureFamilies.h"

using namespace ArtStyle;

namespace {

const QSize PictureSize(32, 32);

void powerFail(QPainter &p) { plug(p, true); }
void powerRestore(QPainter &p) { plug(p, false); }
void linked(QPainter &p) { chain(p, false); }
void unlinked(QPainter &p) { chain(p, true); }
void batteryLow(QPainter &p) { battery(p, 0.15); }
void overload(QPainter &p) { gauge(p, 1.0); }

void batteryBad(QPainter &p)
{
    battery(p, 0);
    p.setPen(QPen(Colour::Glyph, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(35, 40), QPointF(57, 60));
    p.drawLine(QPointF(57, 40), QPointF(35, 60));
}

struct EventLook
{
    QColor colour;
    void (*glyph)(QPainter &);
};

} // namespace

Picture eventLookPicture(int type, const QString &fileName, QSize size)
{
    static const EventLook looks[12] = {
        {Colour::Info, &play},              // 1 program start
        {Colour::Idle, &stop},              // 2 program close
        {Colour::Normal, &linked},          // 3 connection made
        {Colour::Idle, &unlinked},          // 4 connection lost
        {Colour::Info, &power},             // 5 computer shutdown
        {Colour::Warning, &powerFail},      // 6 power failure
        {Colour::Alarm, &batteryLow},       // 7 battery low
        {Colour::Normal, &powerRestore},    // 8 power restored
        {Colour::Warning, &power},          // 9 UPS shutdown
        {Colour::Alarm, &overload},         // 10 overload
        {Colour::Alarm, &batteryBad},       // 11 battery bad
        {Colour::Test, &stopwatch},         // 12 UPS test
    };
    const EventLook look = looks[type - 1];
    return Picture{fileName, size, [look](QPainter &p, const QRectF &area) {
                       beginTile(p, area, look.colour);
                       look.glyph(p);
                   }};
}

QList<Picture> eventPictures()
{
    QList<Picture> pictures;
    for (int k = 0; k < 12; ++k)
        pictures.append(eventLookPicture(k + 1, QStringLiteral("EventPic%1.jpg").arg(k), PictureSize));
    return pictures;
}
