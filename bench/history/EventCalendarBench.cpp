// The event-log calendar's budgets, on a month of 31 days x 2000 events
// (62,000 rows, every type on every day):
//  - the month load with the event texts: at most 0.2 s;
//  - drawing the month at the design size, and one step of a resize (which
//    redraws the month): at most 30 ms each;
//  - a day click listing 2000 events: at most 50 ms;
//  - the one-second writer of the monitor loses no tick while the window
//    opens, loads months and redraws (counter lost_ticks, must stay 0;
//    counted at a tick of the writer's own).
#include "history/Form6.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int EventsPerDay = 2000;

// 2000 events on each day of May 2024, one every 40 seconds, types 1-12 in turn.
const char *const FullMonth = R"(WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 61999)
INSERT INTO allevent SELECT printf('2024-05-%02d %02d:%02d:%02d', n / 2000 + 1, (n % 2000) * 40 / 3600,
(n % 2000) * 40 / 60 % 60, (n % 2000) * 40 % 60), n % 12 + 1 FROM s)";

// A program folder with the painted pictures and the full month, the clock
// in that month; made once per run.
void prepareFolder()
{
    static QTemporaryDir dir;
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    QDir().mkpath(dir.filePath(QStringLiteral("database")));
    QDir().mkpath(dir.filePath(QStringLiteral("Image")));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name : painted.entryList(QDir::Files))
        QFile::copy(painted.filePath(name), dir.filePath(QStringLiteral("Image/") + name));
    const QString events = dir.filePath(QStringLiteral("database/Event.db"));
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/Event.db"), events);
    QFile(events).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    korva::Database::open(events).execute(QString::fromLatin1(FullMonth));
    korva::ProgramFolder::setPath(dir.path());
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
}

Form6 &openCalendar()
{
    prepareFolder();
    Form6 &calendar = korva::form<Form6>();
    calendar.Show();
    QApplication::processEvents();
    return calendar;
}

void closeCalendar()
{
    korva::forms().reset();
    QApplication::processEvents();
}

void BM_MonthLoadWithTexts(benchmark::State &state)
{
    Form6 &calendar = openCalendar();
    for (auto _ : state)
        calendar.reloadmon();
    state.counters["events"] = calendar.Data1->recordset()->recordCount();
    closeCalendar();
}
BENCHMARK(BM_MonthLoadWithTexts)->Unit(benchmark::kMillisecond);

void BM_MonthRecordsetOpen(benchmark::State &state)
{
    Form6 &calendar = openCalendar();
    for (auto _ : state)
        calendar.Data1->refresh();
    closeCalendar();
}
BENCHMARK(BM_MonthRecordsetOpen)->Unit(benchmark::kMillisecond);

void BM_MonthDrawDesignSize(benchmark::State &state)
{
    Form6 &calendar = openCalendar();
    for (auto _ : state)
        calendar.renewdatetable(calendar.ShowYear, calendar.ShowMonth, Form6::NoCell);
    state.counters["icon_size"] = calendar.IconSize;
    closeCalendar();
}
BENCHMARK(BM_MonthDrawDesignSize)->Unit(benchmark::kMillisecond);

// One step of dragging the window's edge: a few pixels wider or narrower.
void BM_ResizeStep(benchmark::State &state)
{
    Form6 &calendar = openCalendar();
    int step = 0;
    for (auto _ : state) {
        calendar.setClientSize(Form6::DesignWidth + 15 * 4 * (++step % 2), Form6::DesignHeight);
        QApplication::processEvents();
    }
    closeCalendar();
}
BENCHMARK(BM_ResizeStep)->Unit(benchmark::kMillisecond);

void BM_DayClick2000Events(benchmark::State &state)
{
    Form6 &calendar = openCalendar();
    const int cell = 3 + 6;   // 7 May 2024
    for (auto _ : state)
        calendar.Picture1_Click(cell);
    state.counters["rows"] = calendar.DayPanel.MSFlexGrid1->Rows() - 1;
    if (calendar.DayPanel.MSFlexGrid1->Rows() - 1 != EventsPerDay)
        state.SkipWithError("the day did not list its 2000 events");
    closeCalendar();
}
BENCHMARK(BM_DayClick2000Events)->Unit(benchmark::kMillisecond);

// A writer ticking every second, as the monitor's row writer does, while
// the window is opened, months are chosen, days clicked and the window
// resized, one action every 200 ms, for five seconds.
void BM_WriterTicksWhileBrowsing(benchmark::State &state)
{
    prepareFolder();
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        int ticks = 0;
        qint64 lastTickAt = 0;
        qint64 longest = 0;
        QTimer writer;
        QObject::connect(&writer, &QTimer::timeout, [&] {
            ++ticks;
            lastTickAt = wall.elapsed();
        });
        writer.start(1000);
        int action = 0;
        QTimer browse;
        QObject::connect(&browse, &QTimer::timeout, [&] {
            QElapsedTimer took;
            took.start();
            Form6 &calendar = korva::form<Form6>();
            switch (action++ % 4) {
            case 0:
                calendar.Show();
                break;
            case 1:
                calendar.Combo2->setCurrentIndex(action % 2 ? 3 : 4);
                emit calendar.Combo2->activated(calendar.Combo2->currentIndex());
                break;
            case 2:
                calendar.Picture1_Click(3 + 14);
                break;
            default:
                calendar.setClientSize(Form6::DesignWidth + 150 * (action % 3), Form6::DesignHeight);
                break;
            }
            longest = std::max(longest, took.elapsed());
        });
        browse.start(200);
        while (wall.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        browse.stop();
        // The ticks are counted at one of the writer's own ticks, the first
        // after the browsing: counted at any other moment, a tick due just
        // then would count as lost whether it comes or not. A writer that
        // stays silent for three seconds is counted where it stopped.
        const int seen = ticks;
        QElapsedTimer tail;
        tail.start();
        while (ticks == seen && tail.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        writer.stop();
        const qint64 countedAt = ticks > seen ? lastTickAt : wall.elapsed();
        state.counters["lost_ticks"] = double(std::llround(countedAt / 1000.0) - ticks);
        state.counters["longest_action_ms"] = double(longest);
        closeCalendar();
    }
}
BENCHMARK(BM_WriterTicksWhileBrowsing)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
