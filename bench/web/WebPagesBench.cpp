// The web server's page builders on full tables, against their budgets:
//  - the status page with both charts of the last hour at 23:30 of a full
//    day (86,400 rows): at most 40 ms;
//  - the hour's table page (3,600 rows) and its chart with all six curves:
//    at most 40 ms each;
//  - the schedule month page over 1,000 rows: at most 20 ms; its day page:
//    at most 10 ms (the day post, which loads the month again, is shown
//    beside it);
//  - the event-log month page over 20,000 events: at most 30 ms;
//  - the status page within one second (its charts drawn already) over
//    3,000 and 200,000 events: at most 5 ms either way (it reads only the
//    five newest events).
#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/forms/FormRegistry.h"
#include "web/Form8.h"
#include "web/TemplateTags.h"
#include "web/WebFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One row a second all day on 7 May 2024.
const char *const FullDay = R"(WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 86399)
INSERT INTO [20240507] SELECT printf('1899-12-30 %02d:%02d:%02d', n / 3600, n / 60 % 60, n % 60),
230 + n % 7, 229.5, 35 + n % 11, 50, 100 - n % 5, 35.5 FROM s)";

// 1,000 rows in May 2024: 930 once-only rows, 30 on each day, 40 weekly and
// 30 monthly rows; about 37 actions a day.
const char *const Schedule = R"(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000)
INSERT INTO schedule SELECT n, printf('2024-05-%02d 00:00:00', CASE WHEN n <= 930 THEN (n - 1) % 31 + 1 ELSE 1 END),
printf('%02d:%02d', n % 24, n % 60), substr('TLCSRABM', n % 8 + 1, 1) || CASE WHEN n % 8 IN (4, 6) THEN '0100' ELSE '' END,
CASE WHEN n <= 930 THEN 'Null' WHEN n <= 970 THEN 'W' || (n % 7) ELSE 'M' || (n % 31 + 1) END,
CASE WHEN n % 8 IN (4, 6) THEN '107:00' ELSE '' END FROM s)";

// 20,000 events in May 2024, one every 2 minutes 13 seconds, types 1-12 in turn.
const char *const Events = R"(WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 19999)
INSERT INTO allevent SELECT datetime('2024-05-01 00:00:00', '+' || (n * 133) || ' seconds'), n % 12 + 1 FROM s)";

// `count` events, one a minute up to 7 May 2024 23:30, types 1-12 in turn.
QString eventRows(int count)
{
    return QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) INSERT INTO allevent"
                          " SELECT datetime('2024-05-07 23:30:00', '-' || (%1 - n) || ' minutes'), n % 12 + 1 FROM s")
        .arg(count);
}

korva::Database db(const QString &name)
{
    return korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\") + name));
}

// A program folder with the English web folder, the full day, the schedule
// and the server window loaded; made once per run.
Form8 &server()
{
    static QTemporaryDir dir;
    static bool ready = false;
    if (!ready) {
        ready = true;
        for (const char *folder : {"database", "httpEnglish", "Image"}) {
            QDir().mkpath(dir.filePath(QLatin1String(folder)));
            const QDir built(QStringLiteral(KORVA_PROGRAM_DIR "/") + QLatin1String(folder));
            for (const QString &name : built.entryList(QDir::Files)) {
                const QString copy = dir.filePath(QLatin1String(folder) + u'/' + name);
                QFile::copy(built.filePath(name), copy);
                QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
        }
        korva::ProgramFolder::setPath(dir.path());
        korva::Database data = db(QStringLiteral("data.mdb"));
        data.createDayTable(QStringLiteral("20240507"));
        data.execute(QString::fromLatin1(FullDay));
        db(QStringLiteral("Event.mdb")).execute(QString::fromLatin1(Schedule));
        DataCenter::SetHasLoad(-1);
        DataCenter::SetHasTemperature(-1);
        DataCenter::settings().Celsius = false;
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(23, 30, 0)));
    }
    return korva::form<Form8>();
}

void BM_StatusPageWithBothCharts(benchmark::State &state)
{
    server();
    const QString page = WebSever::ReadTextFile(WebSever::WebFilePath(QStringLiteral("index.htm")));
    for (auto _ : state) {
        // A new second: the last hour is read and drawn again.
        korva::Clock::advance(1000);
        QString filled = page;
        benchmark::DoNotOptimize(WebSever::ApplyTemplateTags(filled));
    }
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(23, 30, 0)));
}
BENCHMARK(BM_StatusPageWithBothCharts)->Unit(benchmark::kMillisecond);

void BM_StatusPageOverEvents(benchmark::State &state)
{
    server();
    korva::Database events = db(QStringLiteral("Event.mdb"));
    events.execute(eventRows(int(state.range(0))));
    const QString page = WebSever::ReadTextFile(WebSever::WebFilePath(QStringLiteral("index.htm")));
    for (auto _ : state) {
        QString filled = page;
        benchmark::DoNotOptimize(WebSever::ApplyTemplateTags(filled));
    }
    events.execute(QStringLiteral("DELETE FROM allevent"));
}
BENCHMARK(BM_StatusPageOverEvents)->Arg(3000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_HourTablePage(benchmark::State &state)
{
    Form8 &form = server();
    for (auto _ : state)
        form.QueryDataHour(QStringLiteral("2024%2F05%2F07+13"));
}
BENCHMARK(BM_HourTablePage)->Unit(benchmark::kMillisecond);

void BM_HourChartAllCurves(benchmark::State &state)
{
    Form8 &form = server();
    for (auto _ : state)
        form.QueryChartHour(QStringLiteral("2024%2F05%2F07+13+63"));
}
BENCHMARK(BM_HourChartAllCurves)->Unit(benchmark::kMillisecond);

void BM_ScheduleMonthPage(benchmark::State &state)
{
    Form8 &form = server();
    for (auto _ : state)
        form.MakeScheduleShowPage(2024, 5);
}
BENCHMARK(BM_ScheduleMonthPage)->Unit(benchmark::kMillisecond);

void BM_ScheduleDayPage(benchmark::State &state)
{
    Form8 &form = server();
    form.MakeScheduleShowPage(2024, 5);
    for (auto _ : state)
        form.MakeEventPage1(2024, 5, 7);
}
BENCHMARK(BM_ScheduleDayPage)->Unit(benchmark::kMillisecond);

void BM_ScheduleDayPost(benchmark::State &state)
{
    Form8 &form = server();
    for (auto _ : state)
        form.MakeeventPage(QStringLiteral("2024%2F5%2F7"));
}
BENCHMARK(BM_ScheduleDayPost)->Unit(benchmark::kMillisecond);

void BM_EventMonthPage(benchmark::State &state)
{
    Form8 &form = server();
    korva::Database events = db(QStringLiteral("Event.mdb"));
    events.execute(QString::fromLatin1(Events));
    for (auto _ : state)
        form.MakeEventSelectPage(2024, 5);
    events.execute(QStringLiteral("DELETE FROM allevent"));
}
BENCHMARK(BM_EventMonthPage)->Unit(benchmark::kMillisecond);

} // namespace
