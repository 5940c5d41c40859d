// The database layer's two budgets: the monitor appends one readings row a
// second (one autocommit row per call), and the history windows load a whole
// day table of 86,400 rows at once (must stay well under 0.2 s).
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QString Day = QStringLiteral("20240507");

QString makeDataFile(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("data.db"));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(db);
    korva::Database::open(file).createDayTable(Day);
    return file;
}

void appendRow(korva::Recordset &rs, int second)
{
    rs.addNew();
    rs.setValue(0, QTime(0, 0).addSecs(second % 86400));
    rs.setValue(1, 230.5);
    rs.setValue(2, 229.75);
    rs.setValue(3, 42);
    rs.setValue(4, 50.0);
    rs.setValue(5, 100);
    rs.setValue(6, 25.5);
    rs.update();
}

void AppendReadingRow(benchmark::State &state)
{
    QTemporaryDir dir;
    korva::Database db = korva::Database::open(makeDataFile(dir));
    auto rs = db.openRecordset(Day);   // held open all day, as the monitor does
    int second = 0;
    for (auto _ : state)
        appendRow(*rs, second++);
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = rs->recordCount();
}
BENCHMARK(AppendReadingRow)->Unit(benchmark::kMicrosecond);

void LoadFullDayTable(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = makeDataFile(dir);
    korva::Database db = korva::Database::open(file);
    db.execute(QStringLiteral("BEGIN"));
    auto writer = db.openRecordset(Day);
    for (int second = 0; second < 86400; ++second)
        appendRow(*writer, second);
    db.execute(QStringLiteral("COMMIT"));
    const QString source = state.range(0) == 0
                               ? Day
                               : QStringLiteral("Select * From [20240507] Where [date] > #08:00:00# And [date] < "
                                                "#17:00:00# And [Input voltage] > 200.0 Or [Load] > 050.0");
    for (auto _ : state) {
        auto rs = db.openRecordset(source);
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
BENCHMARK(LoadFullDayTable)->Arg(0)->Arg(1)->ArgNames({"filter"})->Unit(benchmark::kMillisecond);

} // namespace
