// The reading database under load:
//  - rows written per second of wall time when rows come as fast as they can;
//  - one AddDataTimer tick (row + status evaluation) with a full day table;
//  - rows lost when the writing process is killed with SIGKILL (a child
//    process of this binary writes and reports every saved row).

#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DataCenter;

namespace {

const QDate Day(2024, 12, 15);

void runSql(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

qint64 countRows(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8().constData(), -1, &st,
                           nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

QString readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A program folder with empty databases, opened at midnight of Day.
class Folder
{
public:
    Folder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("database"));
        runSql(data(), QStringLiteral("PRAGMA journal_mode=WAL"));
        runSql(dir.filePath(QStringLiteral("database/Event.db")),
               readFile(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql")));
        korva::ProgramFolder::setPath(dir.path());
        korva::Clock::setNow(QDateTime(Day, QTime(0, 0, 0)));
        UPSReadings.LinkOK = True;
        UPSReadings.InputVolt = 230.1f;
        UPSReadings.OutputVolt = 229.8f;
        UPSReadings.LoadPercent = 37;
        UPSReadings.Frequency = 50;
        UPSReadings.BatteryVolt = 2.25f;
        UPSReadings.UPSTemp = 31.5f;
        settings().Celsius = true;
    }
    ~Folder() { CloseDatabase(); }
    QString data() const { return dir.filePath(QStringLiteral("database/data.db")); }

    QTemporaryDir dir;
};

void BM_RowBurst(benchmark::State &state)
{
    Folder folder;
    InitDatabase();
    int second = 0;
    for (auto _ : state) {
        AddDataRecord();
        // Distinct seconds of the same day.
        if (++second == 86000) {
            state.PauseTiming();
            second = 0;
            korva::Clock::setNow(QDateTime(Day, QTime(0, 0, 0)));
            state.ResumeTiming();
        } else {
            korva::Clock::advance(1000);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TickWithFullDayTable(benchmark::State &state)
{
    Folder folder;
    InitDatabase();
    // A whole day of rows, 00:00:00 to 23:59:58.
    QString fill = QStringLiteral("BEGIN; WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 86398) "
                                  "INSERT INTO \"20241215\" SELECT '1899-12-30 ' || printf('%02d:%02d:%02d', n / 3600, "
                                  "n / 60 % 60, n % 60), 230.1, 229.8, 37, 50, 98, 31.5 FROM s; COMMIT;");
    runSql(folder.data(), fill);
    korva::Clock::setNow(QDateTime(Day, QTime(23, 59, 59)));
    for (auto _ : state) {
        // What the controller's one-second timer does.
        if (GetLinkOK() && GetDBReady())
            AddDataRecord();
        CheckUPSState();
    }
    state.counters["rows_in_table"] = double(countRows(folder.data(), QStringLiteral("20241215")));
}
BENCHMARK(BM_TickWithFullDayTable)->Unit(benchmark::kMicrosecond);

// The child: writes rows as fast as it can and reports each saved one.
[[noreturn]] void writeUntilKilled(const QString &folder, int reportFd)
{
    korva::ProgramFolder::setPath(folder);
    korva::Clock::setNow(QDateTime(Day, QTime(0, 0, 0)));
    UPSReadings.LinkOK = True;
    UPSReadings.OutputVolt = 230;
    InitDatabase();
    for (quint32 saved = 1;; ++saved) {
        AddDataRecord();
        if (::write(reportFd, &saved, sizeof saved) != sizeof saved)
            ::_exit(1);
        korva::Clock::advance(1000);
    }
}

void BM_RowsLostOnSigkill(benchmark::State &state)
{
    std::mt19937 random(7);
    qint64 worstLoss = 0;
    for (auto _ : state) {
        Folder folder;
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(folder.dir.path(), fds[1]);
        }
        ::close(fds[1]);
        const quint32 killAfter = 200 + random() % 2000;
        quint32 reported = 0;
        quint32 value = 0;
        while (reported < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value;
        ::kill(child, SIGKILL);
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value;
        ::close(fds[0]);
        ::waitpid(child, nullptr, 0);
        const qint64 stored = countRows(folder.data(), QStringLiteral("20241215"));
        worstLoss = std::max(worstLoss, qint64(reported) - stored);
    }
    // Rows reported saved but missing afterwards; the row being written when
    // the kill came was never reported, so 0 means at most that one is lost.
    state.counters["rows_lost_worst"] = double(worstLoss);
}
BENCHMARK(BM_RowsLostOnSigkill)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
