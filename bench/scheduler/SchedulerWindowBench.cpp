// The scheduler window's budgets over a schedule of 1,000 rows
// (ScheduleFolder.h), shown offscreen at its design size with the painted
// icons:
//  - renewdatetable, the month read, expanded and drawn: at most 15 ms;
//  - a day click: at most 10 ms;
//  - the editor's OK adding a row, with the month read again and the day
//    repainted: at most 30 ms;
//  - one resize step: at most 16 ms;
//  - a hover over a day's icons: at most 1 ms;
// and, for comparison, the month query alone and a repaint of every day
// cell with all eight icons.
#include "ScheduleFolder.h"

#include "scheduler/Form4.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 1000;
constexpr int Fifteenth = 5 + 14;   // 1 March 2024 is a Friday

Form4 &openWindow()
{
    Form4 &window = korva::form<Form4>();
    window.Show();
    QApplication::processEvents();
    return window;
}

void Renewdatetable(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    for (auto _ : state)
        window.renewdatetable(window.ShowYear, window.ShowMonth);
    state.counters["entries_15th"] = window.MonthSchedule[14].count;
}
BENCHMARK(Renewdatetable)->Unit(benchmark::kMillisecond);

void MonthQuery(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    QList<schedule::ScheduleRow> rows;
    for (auto _ : state)
        window.Store.monthRows(2024, 3, rows);
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(MonthQuery)->Unit(benchmark::kMillisecond);

void RepaintAllIcons(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    for (schedule::ScheduleDay &day : window.MonthSchedule)
        day.flags.fill(true);
    for (auto _ : state)
        window.reNewTable();
    state.counters["icon_px"] = window.Month.IconSize;
}
BENCHMARK(RepaintAllIcons)->Unit(benchmark::kMillisecond);

void DayClick(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    for (auto _ : state)
        window.Picture1_Click(Fifteenth);
    state.counters["rows"] = window.Day.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(DayClick)->Unit(benchmark::kMillisecond);

void EditorOk(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    window.Picture1_Click(Fifteenth);
    for (auto _ : state) {
        window.Command3_Click();
        window.Command1_Click();
    }
    state.counters["rows_15th"] = window.Day.MSFlexGrid1->Rows() - 1;
    if (window.Edit.Frame2->isVisible())
        state.SkipWithError("OK did not write the row");
}
BENCHMARK(EditorOk)->Iterations(60)->Unit(benchmark::kMillisecond);

void ResizeStep(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    int step = 0;
    for (auto _ : state) {
        window.setClientSize(Form4::DesignWidth + 15 * 4 * (++step % 2), Form4::DesignHeight);
        QApplication::processEvents();
    }
}
BENCHMARK(ResizeStep)->Unit(benchmark::kMillisecond);

// Over the 15th's icons and back to its day number, which hides the pop-up.
void Hover(benchmark::State &state)
{
    ScheduleFolder folder(Rows);
    Form4 &window = openWindow();
    const float w = float(window.Month.Picture1(Fifteenth)->ScaleWidth());
    const float s = window.Month.IconSize;
    int step = 0;
    for (auto _ : state)
        window.Picture1_MouseMove(Fifteenth, ++step % 2 ? w - 3 * s + 2 : 2, 2);
    state.counters["tip_shown"] = window.Tip.Picture8->isVisible();
}
BENCHMARK(Hover)->Unit(benchmark::kMicrosecond);

} // namespace
