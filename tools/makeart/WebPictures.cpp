// The status pictures of the web status page: the UPS's state for an
// on-line UPS (On*) and a standby UPS (Off*), and the battery's.
#include "ArtStyle.h"
#include "WebPictures.h"

using namespace ArtStyle;

namespace {

const QSize StatusSize(48, 48);

enum class Path { Normal, Pass, Fail };

// Mains through the UPS (normal), around it (bypass, boost or buck), or the
// battery (failure or test). A standby UPS's picture carries a ring in its
// corner.
void statusGlyph(QPainter &p, Path path, bool standby)
{
    switch (path) {
    case Path::Normal: plug(p, false); break;
    case Path::Pass: bolt(p, QRectF(30, 18, 40, 64)); break;
    case Path::Fail: battery(p, 0.5); break;
    }
    if (standby) {
        p.setPen(QPen(Colour::Glyph, 5));
        p.drawEllipse(QPointF(80, 20), 9, 9);
    }
}

Picture statusPicture(const QString &name, const QColor &colour, Path path, bool standby)
{
    return Picture{name, StatusSize, [colour, path, standby](QPainter &p, const QRectF &area) {
                       beginTile(p, area, colour);
                       statusGlyph(p, path, standby);
                   }};
}

Picture batteryPicture(const QString &name, const QColor &colour, double charge, bool failed)
{
    return Picture{name, StatusSize, [colour, charge, failed](QPainter &p, const QRectF &area) {
                       beginTile(p, area, colour);
                       battery(p, charge);
                       if (failed) {
                           p.setPen(QPen(Colour::Glyph, 6, Qt::SolidLine, Qt::RoundCap));
                           p.drawLine(QPointF(35, 40), QPointF(57, 60));
                           p.drawLine(QPointF(57, 40), QPointF(35, 60));
                       }
                   }};
}

} // namespace

QList<Picture> webStatusPictures()
{
    QList<Picture> pictures;
    for (bool standby : {false, true}) {
        const QString kind = standby ? QStringLiteral("Off") : QStringLiteral("On");
        pictures << statusPicture(kind + QStringLiteral("Normal.gif"), Colour::Normal, Path::Normal, standby)
                 << statusPicture(kind + QStringLiteral("Pass.gif"), Colour::Warning, Path::Pass, standby)
                 << statusPicture(kind + QStringLiteral("Fail.gif"), Colour::Alarm, Path::Fail, standby);
    }
    pictures << batteryPicture(QStringLiteral("BatteryOK.gif"), Colour::Normal, 1.0, false)
             << batteryPicture(QStringLiteral("batteryOKTest.gif"), Colour::Test, 0.6, false)
             << batteryPicture(QStringLiteral("BatteryFail.gif"), Colour::Alarm, 0, true);
    return pictures;
}

QList<PictureFamilyEntry> webPictureFamilies()
{
    return {
        {"web status pictures", &webStatusPictures},
        {"web calendar pictures", &webCalendarPictures},
    };
}
