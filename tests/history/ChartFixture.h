#pragma once
// A program folder for the chart window's tests: data.db and Event.db made
// from the schema and opened by the core, the history pictures of the
// build, the English texts, the clock at 2024-05-17 03:30 and a UPS that
// reports load and temperature, in degrees Celsius.

#include "../forms/FormsTestSupport.h"
#include "TempProgramFolder.h"

#include "history/Form3.h"
#include "platform/MsgBox.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>

namespace charttest {

inline const QString Day = QStringLiteral("20240517");

// One readings row: the time and the six values (none: an empty field).
struct Row {
    QTime time;
    std::array<std::optional<double>, 6> values;
};

// The day of most tests, table 20240517:
//  - 03:00:00 (never loaded: the lower bound is strict), input 999.5;
//  - the ramp, every second from 03:00:01 to 03:20:00: input voltage
//    200 + 0.5 x (second mod 100), output 120, load 40, frequency 50,
//    battery 90, temperature 25; without 03:05:00-03:05:09 (10 missing
//    seconds) and 03:10:00-03:10:10 (11); load empty at 03:15:00; at
//    03:20:00 a second row with input 231.5 after one with 100.5;
//  - a lone sample at 04:00:00 (input 250 only), 04:59:59 (input 210.5),
//    05:00:00, 14:10:00 (input 222.5), 23:30:00 and 23:59:59 (input 205);
//  - events: type 6 at 03:00:00, type 8 at 03:40:00, type 6 at 05:00:00
//    and type 3 at 06:00:00.
inline constexpr float RampInput(int second) { return 200 + 0.5f * float(second % 100); }

// A chart window of the given bounds with its spans worked out.
chart::ChartWindow windowOf(double xMin, double xMax, double yMin, double yMax);

// Pixels of `colour` in `area` of the image (the whole image by default).
int countColour(const QImage &image, const QColor &colour, QRect area = {});

class ChartFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes day table `day` when it is missing and appends the rows.
    void addRows(const QString &day, const QList<Row> &rows);
    void addEvent(const QDateTime &when, int type);
    // The day described above.
    void writeDay();

    // Opens the chart window: its Load, Resize and Activate run.
    Form3 &openChart();
    // Replaces the hour list's selection, then its Click runs once.
    static void selectHours(Form3 &chart, const QList<int> &hours);
    // Sets the shown window and redraws the chart.
    static void showWindow(Form3 &chart, double xMin, double xMax, double yMin, double yMax);
    // A pixel of the chart as shown; x and y of second s and value v.
    static QColor shown(Form3 &chart, double x, double y);
    static double xOf(Form3 &chart, double s);
    static double yOf(Form3 &chart, double v);

    TempProgramFolder folder;
    korva::Database data;
    korva::Database events;
    korva::MsgBoxRecorder boxes;
};

} // namespace charttest
