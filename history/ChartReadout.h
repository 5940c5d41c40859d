#pragma once
// The chart's readout: what curve or event line lies under the pointer,
// told by the colour of the drawn pixel, and the caption that names it with
// the time and the value.

#include "history/ChartState.h"
#include "platform/forms/PictureBox.h"

#include <QColor>
#include <QString>

namespace chart {

// Index 0 nothing, 1-6 quantity Index - 1, 10-21 event number Index - 9.
struct ReadoutHit {
    quint8 Index = 0;
    QString OutTxt;
};

// The pixel of `picture` at (x, y); while it is white, the pixels 1, 2 and
// 3 below and above (below first). A point outside the picture matches
// nothing.
ReadoutHit readoutAt(const korva::PictureBox &picture, float x, float y);

// The colour of what was hit (invalid for Index 0).
QColor hitColour(quint8 Index);

// The caption for a hit at slot s: the name, CR LF, the time "H:M:S",
// CR LF and, for a quantity, its value; the name alone when the value is
// the missing one. A slot outside the span has no value.
QString readoutCaption(const ChartState &state, quint8 Index, const QString &OutTxt, qint64 s);

} // namespace chart
