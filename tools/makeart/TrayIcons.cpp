// The tray icons: one per UPS state code 0-8 (Ico<n>.ico), and ico1.ico, the
// picture the program shows in the tray before the first state is known.
#include "ArtStyle.h"
#include "PictureFamilies.h"

using namespace ArtStyle;

namespace {

const QSize IconSize(32, 32);

Picture icon(const QString &fileName, const QColor &colour, void (*glyph)(QPainter &))
{
    return Picture{fileName, IconSize, [colour, glyph](QPainter &p, const QRectF &area) {
                       beginTile(p, area, colour);
                       glyph(p);
                   }};
}

void charging(QPainter &p)
{
    battery(p, 0);
    bolt(p, QRectF(33, 33, 26, 34));
}

void onBattery(QPainter &p) { battery(p, 0.75); }
void batteryLow(QPainter &p) { battery(p, 0.15); }
void noLink(QPainter &p) { chain(p, true); }
void overload(QPainter &p) { gauge(p, 1.0); }

} // namespace

QList<Picture> trayIcons()
{
    const QList<Picture> states = {
        icon(QStringLiteral("Ico0.ico"), Colour::Normal, &check),       // normal
        icon(QStringLiteral("Ico1.ico"), Colour::Idle, &noLink),        // no link
        icon(QStringLiteral("Ico2.ico"), Colour::Info, &charging),      // charging
        icon(QStringLiteral("Ico3.ico"), Colour::Test, &stopwatch),     // self-test
        icon(QStringLiteral("Ico4.ico"), Colour::Warning, &thermometer),// over temperature
        icon(QStringLiteral("Ico5.ico"), Colour::Alarm, &exclamation),  // UPS fault
        icon(QStringLiteral("Ico6.ico"), Colour::Alarm, &overload),     // overload
        icon(QStringLiteral("Ico7.ico"), Colour::Warning, &onBattery),  // on battery
        icon(QStringLiteral("Ico8.ico"), Colour::Alarm, &batteryLow),   // battery low
    };
    QList<Picture> all = states;
    Picture first = states[1];
    first.fileName = QStringLiteral("ico1.ico");
    all.append(first);
    return all;
}
