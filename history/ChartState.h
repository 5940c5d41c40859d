#pragma once
// The chart window's state: the loaded seconds of the chosen hours of one
// day, the day's events in them, and the shown window over them. Loading
// fills it (ChartLoad.h), drawing and navigation read it (ChartDrawing.h,
// ChartNavigation.h).
//
// Slot s holds second s after the loaded span's start. The selected hours
// may form several runs of adjacent hours (3-5 and 14); each run fills its
// own block of slots, one after the other, and the times shown for a slot
// count from its own run's hour.

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace chart {

// A second without a sample.
inline constexpr float NoSample = -999.0f;
// Input and output voltage, load, frequency, battery capacity, temperature.
inline constexpr int Quantities = 6;
inline constexpr int SecondsPerHour = 3600;

struct ChartEvent {
    qint32 Offset = 0;   // slot of the event; the span's length at its exact end
    quint8 Type = 0;     // event number 1-12
    QString Stamp;       // the stored time as text; kept, never read
};

// One run of adjacent selected hours: Hours hours from Hour on, loaded into
// the slots from FirstSlot on.
struct HourRun {
    qint16 Hour = 0;
    qint16 Hours = 0;
    qint32 FirstSlot = 0;
};

// The shown window, in slots across and in the quantities' units up.
struct ChartWindow {
    double XMin = 0;
    double XMax = 0;
    double YMin = 0;
    double YMax = 0;
    qint32 XSpan = 0;
    qint16 YSpan = 0;

    // XSpan and YSpan from the ends, rounded (halves to even) and held at
    // the ends of their types.
    void respan();
};

struct ChartState {
    QString ShownDay;          // "yyyymmdd"
    qint16 StartHour = 0;
    qint32 TotalSeconds = 0;
    std::array<std::vector<float>, Quantities> ChartSeries;
    std::vector<ChartEvent> ChartEvents;
    // The runs of the selected hours; one run (StartHour, the whole span)
    // when no day table was read.
    std::vector<HourRun> Runs;
    ChartWindow Window;

    qint32 ChartEventCount() const { return qint32(ChartEvents.size()); }

    // A load's start: TotalSeconds seconds, every slot without a sample, no
    // events, one run from StartHour.
    void reset(qint32 totalSeconds);

    // True for a slot of the loaded span (0..TotalSeconds).
    bool inSpan(qint64 s) const { return s >= 0 && s <= TotalSeconds && s < qint64(ChartSeries[0].size()); }
    // The sample of quantity k at slot s; NoSample outside the span.
    float sample(int k, qint64 s) const { return inSpan(s) ? ChartSeries[size_t(k)][size_t(s)] : NoSample; }
    // True when a run after the first begins at slot s: a curve does not
    // join its samples across that slot.
    bool runBeginsAt(qint64 s) const;
    // The time of slot s, "H:M" or "H:M:S" without leading zeros, counted
    // from the hour of the run the slot lies in (before the first slot,
    // the first run's; past a run's end, still that run's, so H may be 24).
    QString timeText(qint64 s, bool withSeconds) const;
};

} // namespace chart
