#include "platform/forms/ColumnWidths.h"

namespace korva {

QList<int> columnWidths(const QList<int> &needs, const QList<int> &weights, int room)
{
    QList<bool> sharing(needs.size(), true);
    int weight = 0;
    for (int w : weights)
        weight += w;
    // Columns whose need is above their share take their need, one at a
    // time; each one taken out only lowers the shares of the others, so
    // the order does not matter.
    for (bool taken = true; taken && weight > 0;) {
        taken = false;
        for (qsizetype i = 0; i < needs.size(); ++i) {
            if (sharing[i] && qint64(needs[i]) * weight > qint64(room) * weights[i]) {
                sharing[i] = false;
                room -= needs[i];
                weight -= weights[i];
                taken = true;
                break;
            }
        }
    }
    QList<int> widths = needs;
    for (qsizetype i = 0; i < needs.size(); ++i) {
        if (sharing[i] && weight > 0)
            widths[i] = int(qint64(room) * weights[i] / weight);
    }
    return widths;
}

} // namespace korva
