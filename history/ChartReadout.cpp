/*
 * Finds what the pointer is over on the chart from the exact colour of the drawn pixel. A series
 * colour gives quantity hits 1-6 and an event colour gives hits from 10 on. hitColour maps a hit
 * back to its colour, and readoutCaption builds the text shown for a hit at a slot from the chart
 * state.
 */
#include "history/ChartReadout.h"

#include "history/ChartDrawing.h"
#include "mainwindow/Language.h"
#include "platform/VbRuntime.h"

namespace chart {

namespace {

constexpr quint8 FirstEventIndex = 10;
const QColor White(255, 255, 255);

const QString &quantityName(int k)
{
    // Listed in SeriesColor's order, so hit k + 1 names the curve drawn in SeriesColor[k].
    const QString *names[Quantities] = {&language::InputVoltStr, &language::OutputVoltStr, &language::LoadStr,
                                        &language::FrequencyStr, &language::BatteryCapStr, &language::TemperatureStr};
    return *names[k];
}

} // namespace

ReadoutHit readoutAt(const korva::PictureBox &picture, float x, float y)
{
    QColor col = picture.Point(x, y);
    // Only a white pixel starts the nearby search; the order is (x, y + 1), (x, y - 1), then
    // distance 2 and 3.
    for (int d = 1; d <= 3 && col == White; ++d) {
        col = picture.Point(x, y + d);
        if (col == White)
            col = picture.Point(x, y - d);
    }
    // An invalid colour, as from a point outside the picture, gives the empty hit.
    if (!col.isValid())
        return {};
    for (int k = 0; k < Quantities; ++k) {
        if (col == SeriesColor[size_t(k)])
            return {quint8(k + 1), quantityName(k)};
    }
    // Event colour t - 1 becomes hit 9 + t, so the first event colour is hit 10.
    for (int t = 1; t <= int(EventColor.size()); ++t) {
        if (col == EventColor[size_t(t - 1)])
            return {quint8(FirstEventIndex + t - 1), language::EventTypeName[size_t(t - 1)]};
    }
    return {};
}

QColor hitColour(quint8 Index)
{
    if (Index >= 1 && Index <= Quantities)
        return SeriesColor[Index - 1];
    if (Index >= FirstEventIndex && Index < FirstEventIndex + EventColor.size())
        return EventColor[Index - FirstEventIndex];
    return {};
}

QString readoutCaption(const ChartState &state, quint8 Index, const QString &OutTxt, qint64 s)
{
    QString value;
    // Only a quantity hit at a slot in the span gets a value; otherwise the caption ends with an
    // empty line.
    if (Index >= 1 && Index <= Quantities && state.inSpan(s))
        value = korva::vb::NumText(state.sample(Index - 1, s));
    if (value == QLatin1String("-999"))
        return OutTxt;
    const QString crlf = QStringLiteral("\r\n");
    return OutTxt + crlf + state.timeText(s, true) + crlf + value;
}

} // namespace chart
