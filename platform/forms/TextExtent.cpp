/*
 * Measures each line with fractional font metrics and rounds the widest advance up to whole
 * pixels; an empty list gives 0.
 */
#include "platform/forms/TextExtent.h"

#include <QFontMetricsF>

#include <cmath>

namespace korva {

int textPixelWidth(const QFont &font, const QStringList &lines)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return static_cast<int>(std::ceil(widest));
}

} // namespace korva
