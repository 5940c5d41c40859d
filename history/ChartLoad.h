#pragma once
// Reads the selected hours of one day into the chart state: the readings
// of the day table, one slot per second, and the events of allevent in
// them. Each run of adjacent selected hours is read with its own record
// sources into its own block of slots; one run reads exactly as the
// window always did.
//
//   ChartLoad load(*Data1, *Data2, settings().Celsius);
//   load.onProgress = [](int percent) { ... };
//   state.Runs = ChartLoad::runsOf(selected);
//   if (load.readReadings(state) > 0)
//       load.readEvents(state);

#include "history/ChartState.h"
#include "platform/db/DataControl.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace chart {

inline constexpr int Hours = 24;

class ChartLoad
{
public:
    ChartLoad(korva::DataControl &readings, korva::DataControl &events, bool celsius);

    // The progress of readReadings in percent, each value once, rising.
    std::function<void(int percent)> onProgress;

    // The runs of adjacent selected hours, in hour order, with their
    // blocks of slots one after the other.
    static std::vector<HourRun> runsOf(const std::array<bool, Hours> &selected);

    // The record sources of the run of hours a to n (n = 24: to the end of
    // the day) of day table `day`, whose first field is f0.
    static QString readingsSource(const QString &day, const QString &f0, int a, int n);
    static QString eventsSource(const QString &day, int a, int n);

    // Reads the readings of every run of state.Runs from state.ShownDay
    // into the series, which the caller has reset; a later row of the same
    // second wins, an empty field leaves its quantity without a sample, a
    // row outside the span is skipped. Returns the number of rows read.
    int readReadings(ChartState &state);
    // Appends the events of every run to state.ChartEvents.
    void readEvents(ChartState &state);

private:
    korva::Recordset *open(korva::DataControl &control, const QString &source);
    void report(int percent);

    korva::DataControl &m_readings;
    korva::DataControl &m_events;
    bool m_celsius;
    int m_percent = -1;
};

} // namespace chart
