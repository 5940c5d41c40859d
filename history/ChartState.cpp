/*
 * Keeps the slot arrays, hour runs and window spans consistent. reset sizes each series to
 * TotalSeconds + 1 slots. runBeginsAt and timeText read the runs as ordered blocks of slots.
 */
#include "history/ChartState.h"

#include "platform/VbRuntime.h"

namespace chart {

void ChartWindow::respan()
{
    XSpan = korva::vb::CLng(XMax - XMin);
    YSpan = korva::vb::CInt(YMax - YMin);
}

void ChartState::reset(qint32 totalSeconds)
{
    TotalSeconds = totalSeconds;
    for (std::vector<float> &series : ChartSeries)
        series.assign(size_t(totalSeconds) + 1, NoSample);
    ChartEvents.clear();
    // The run starts at slot 0 with whole hours only: a 5400-second span gives a run of 1 hour.
    Runs = {HourRun{StartHour, qint16(totalSeconds / SecondsPerHour), 0}};
}

bool ChartState::runBeginsAt(qint64 s) const
{
    // Starts at 1 because the first run's start is no break in a curve.
    for (size_t i = 1; i < Runs.size(); ++i) {
        if (Runs[i].FirstSlot == s)
            return true;
    }
    return false;
}

QString ChartState::timeText(qint64 s, bool withSeconds) const
{
    HourRun run = Runs.empty() ? HourRun{StartHour, 0, 0} : Runs.front();
    // The last run in order whose FirstSlot is at most s wins. With runs (3, 3 hours, slot 0) and
    // (14, 1 hour, slot 10800), slot 10805 reads "14:0:5".
    for (const HourRun &r : Runs) {
        if (r.FirstSlot <= s)
            run = r;
    }
    // Whole-number division and remainder truncate towards zero, as the
    // time of a slot before the span's start was always written.
    const qint64 r = s - run.FirstSlot;
    QString text = QString::number(run.Hour + r / SecondsPerHour) + QLatin1Char(':')
                   + QString::number((r % SecondsPerHour) / 60);
    if (withSeconds)
        text += QLatin1Char(':') + QString::number(r % 60);
    return text;
}

} // namespace chart
