// The scheduler over a real Event.db of 1,000 and 10,000 rows:
//  - the scheduler window's month expansion (reloadmon) of a busy month;
//  - the rebuild of today's run list (ReNewRunTodayEvent);
//  - appending a row (addschdeule), which reads the last row only;
//  - one executor tick without a date change; counter "errors" counts
//    the error lines of the run: the table is gone during it, so any
//    database access would show there.
//
// The table: March 2024 holds about 34 actions a day (600 once-only rows,
// 60 weekly, 30 monthly, 5 daily rows and 5 exceptions), 300 once-only rows
// lie in other months of 2024, and every further row is a once-only row of
// another year.

#include "core/UserCommandSlot.h"
#include "scheduler/Form4.h"
#include "scheduler/ScheduleExecutor.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

const QDate Today(2024, 3, 15);

void runSql(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QString row(int munber, const QDate &date, int minuteOfDay, const QString &event, const QString &rept)
{
    return QStringLiteral("INSERT INTO schedule VALUES (%1, '%2 00:00:00', '%3', '%4', '%5', '');")
        .arg(munber)
        .arg(date.toString(Qt::ISODate), QTime(0, 0).addSecs(minuteOfDay % 1440 * 60).toString(QStringLiteral("HH:mm")),
             event, rept);
}

// A program folder whose Event.db holds `rows` rows as described above.
class ScheduleFolder
{
public:
    explicit ScheduleFolder(int rows)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("database"));
        QFile schema(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql"));
        schema.open(QIODevice::ReadOnly);
        runSql(eventDb(), QString::fromUtf8(schema.readAll()));
        const QString actions = QStringLiteral("TLCSAM");
        QString sql = QStringLiteral("BEGIN;");
        int n = 0;
        for (int k = 0; k < 600; ++k)
            sql += row(++n, QDate(2024, 3, 1 + k % 31), 7 * k, actions.mid(k % 6, 1), QStringLiteral("Null"));
        for (int k = 0; k < 60; ++k)
            sql += row(++n, QDate(2024, 1, 1 + k % 28), 11 * k, QStringLiteral("T"), QStringLiteral("W%1").arg(k % 7));
        for (int k = 0; k < 30; ++k)
            sql += row(++n, QDate(2024, 2, 1), 13 * k, QStringLiteral("L"), QStringLiteral("M%1").arg(1 + k));
        for (int k = 0; k < 5; ++k)
            sql += row(++n, QDate(2024, 1, 1), 17 * k, QStringLiteral("C"), QStringLiteral("Day"));
        for (int k = 0; k < 5; ++k)
            sql += row(++n, QDate(2024, 3, 10 + k), 0, QStringLiteral("D%1").arg(691 + k), QStringLiteral("Null"));
        for (int k = 0; k < 300; ++k)
            sql += row(++n, QDate(2024, 4 + k % 9, 1 + k % 28), k, QStringLiteral("T"), QStringLiteral("Null"));
        while (n < rows) {
            ++n;
            sql += row(n, QDate(2000 + n % 20, 1 + n % 12, 1 + n % 28), n, QStringLiteral("S"), QStringLiteral("Null"));
        }
        runSql(eventDb(), sql + QStringLiteral("COMMIT;"));
        korva::ProgramFolder::setPath(m_dir.path());
        korva::Clock::setNow(QDateTime(Today, QTime(0, 0, 30)));
    }

    ~ScheduleFolder()
    {
        korva::forms().reset();
        korva::ProgramFolder::setPath(QString());
        korva::Clock::useSystem();
    }

    QString eventDb() const { return m_dir.filePath(QStringLiteral("database/Event.db")); }

private:
    QTemporaryDir m_dir;
};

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
