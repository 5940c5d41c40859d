// The scheduler over a real Event.db of 1,000 and 10,000 rows:
//  - the scheduler window's month expansion (reloadmon) of a busy month;
//  - the rebuild of today's run list (ReNewRunTodayEvent);
//  - appending a row (addschdeule), which reads the last row only;
//  - one executor tick without a date change; counter "errors" counts
//    the error lines of the run: the table is gone during it, so any
//    database access would show there.
//
// The table is ScheduleFolder's (ScheduleFolder.h).

#include "ScheduleFolder.h"

#include "core/UserCommandSlot.h"
#include "scheduler/Form4.h"
#include "scheduler/ScheduleExecutor.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void ReloadMonth(benchmark::State &state)
{
    ScheduleFolder folder(int(state.range(0)));
    Form4 &window = korva::form<Form4>();
    for (auto _ : state)
        window.reloadmon();
    state.counters["entries_15th"] = window.MonthSchedule[14].count;
}
BENCHMARK(ReloadMonth)->Arg(1000)->Arg(10000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

void RebuildRunList(benchmark::State &state)
{
    ScheduleFolder folder(int(state.range(0)));
    Form4 &window = korva::form<Form4>();
    for (auto _ : state)
        window.ReNewRunTodayEvent(2024, 3, 15);
    state.counters["entries"] = schedule::RunTodayEvent.count;
}
BENCHMARK(RebuildRunList)->Arg(1000)->Arg(10000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

void AddRow(benchmark::State &state)
{
    ScheduleFolder folder(int(state.range(0)));
    Form4 &window = korva::form<Form4>();
    for (auto _ : state)
        window.addschdeule(QStringLiteral("2024/3/20"), QStringLiteral("12:00"), QStringLiteral("T"),
                           QStringLiteral("Null"), QString());
}
BENCHMARK(AddRow)->Arg(1000)->Arg(10000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

// One tick a minute through the day from 00:01, against today's list
// already read.
void TickWithoutDateChange(benchmark::State &state)
{
    ScheduleFolder folder(1000);
    korva::form<Form4>().ReNewRunTodayEvent(2024, 3, 15);
    auto executor = std::make_unique<ScheduleExecutor>();
    executor->tick();
    runSql(folder.eventDb(), QStringLiteral("ALTER TABLE schedule RENAME TO away"));
    korva::ErrorList::instance().clear();
    for (auto _ : state) {
        korva::Clock::advance(60'000);
        executor->tick();
        DataCenter::UserCommand().clear();
    }
    state.counters["entries"] = schedule::RunTodayEvent.count;
    state.counters["errors"] = double(korva::ErrorList::instance().lines().size());
}
BENCHMARK(TickWithoutDateChange)->Iterations(1400)->Unit(benchmark::kMicrosecond);

} // namespace
