// The data-log viewer's budgets on a day table of 86,400 rows: opening the
// window (0.3 s), a day pick with the grid at the last row (0.3 s), a reload
// (0.3 s), the filter's second example (0.2 s), the CSV export (0.5 s, with
// events processed at least every 50 ms), and the one-second readings writer
// losing no second while the viewer works (rows = seconds, +-1; no two rows
// more than 2 s apart).
#include "FilterExample.h"
#include "FullDayTable.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "history/Form2.h"
#include "mainwindow/LanguageTable.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Recordset.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QDateTime Now(QDate(2024, 5, 7), QTime(10, 0));

// A program folder with two full days (6 and 7 May 2024), the installed
// language table in English and the history pictures; today is 7 May.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        const QString program = QStringLiteral(KORVA_PROGRAM_DIR);
        QDir(m_dir.path()).mkpath(QStringLiteral("database"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Image"));
        for (const char *file : {"data.db", "Event.db", "LangData.db"}) {
            const QString name = QStringLiteral("database/") + QLatin1String(file);
            QFile::copy(program + QLatin1Char('/') + name, m_dir.filePath(name));
            QFile(m_dir.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        for (const QString &name : QDir(program + QStringLiteral("/Image")).entryList({QStringLiteral("hist*")}))
            QFile::copy(program + QStringLiteral("/Image/") + name, m_dir.filePath(QStringLiteral("Image/") + name));
        korva::ProgramFolder::setPath(m_dir.path());
        korva::Database db = korva::Database::open(m_dir.filePath(QStringLiteral("database/data.db")));
        QString error;
        for (const char *day : {"20240506", "20240507"}) {
            if (!makeFullDayTable(db, QString::fromLatin1(day), &error))
                qFatal("cannot make day %s: %s", day, qPrintable(error));
        }
        korva::Clock::setNow(Now);
        DataCenter::InitDatabase();
        DataCenter::SetLinkOK(DataCenter::True);
        DataCenter::SetHasLoad(DataCenter::True);
        DataCenter::SetHasTemperature(DataCenter::True);
        LanguageTable::copyColumn(0, language::LangText);
        language::SetLanguageText(0);
    }
    ~ProgramFolder()
    {
        korva::forms().reset();
        DataCenter::CloseDatabase();
        korva::ProgramFolder::setPath(QString());
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

Form2 &openViewer()
{
    Form2 &viewer = korva::form<Form2>();
    viewer.Show();
    QApplication::processEvents();
    return viewer;
}

void pick(Form2 &viewer, int day)
{
    DayPicker &picker = *viewer.picker;
    picker.PickYear = 2024;
    picker.PickMonth = 5;
    picker.RepaintTable(0);
    picker.onDayDown(picker.cellOfDay(day));
}

// The widest step in seconds between two rows next to each other in a day
// table's order: 1 while the writer keeps up, more for every second lost.
qint64 widestGapSeconds(korva::Recordset &rows)
{
    const int date = rows.fieldIndex(QStringLiteral("date"));
    qint64 widest = 0;
    for (int i = 1; i < rows.recordCount(); ++i)
        widest = std::max(widest, rows.valueAt(i - 1, date).toDateTime().secsTo(rows.valueAt(i, date).toDateTime()));
    return widest;
}

void BM_OpenViewerOnAFullDay(benchmark::State &state)
{
    ProgramFolder folder;
    korva::MsgBoxRecorder boxes;
    for (auto _ : state) {
        Form2 &viewer = openViewer();
        benchmark::DoNotOptimize(viewer.DBgrid1->Rows());
        state.PauseTiming();
        korva::forms().reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenViewerOnAFullDay)->Unit(benchmark::kMillisecond);

void BM_DayPickWithTheGridAtTheLastRow(benchmark::State &state)
{
    ProgramFolder folder;
    korva::MsgBoxRecorder boxes;
    Form2 &viewer = openViewer();
    int day = 6;
    for (auto _ : state) {
        state.PauseTiming();
        viewer.MoveRecord(3);   // the grid shows the last row
        QApplication::processEvents();
        state.ResumeTiming();
        pick(viewer, day);
        QApplication::processEvents();
        day = day == 6 ? 7 : 6;
    }
    state.counters["rows"] = viewer.DBgrid1->Rows() - 1;
}
BENCHMARK(BM_DayPickWithTheGridAtTheLastRow)->Unit(benchmark::kMillisecond);

void BM_Reload(benchmark::State &state)
{
    ProgramFolder folder;
    Form2 &viewer = openViewer();
    for (auto _ : state) {
        viewer.RefreshData();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

void BM_FilterExample2(benchmark::State &state)
{
    ProgramFolder folder;
    Form2 &viewer = openViewer();
    setFilterExample2(viewer);
    for (auto _ : state) {
        viewer.Command4->click();
        QApplication::processEvents();
    }
    state.counters["rows"] = viewer.DBgrid1->Rows() - 1;
}
BENCHMARK(BM_FilterExample2)->Unit(benchmark::kMillisecond);

void BM_CsvExportOfAFullDay(benchmark::State &state)
{
    ProgramFolder folder;
    Form2 &viewer = openViewer();
    korva::FileDialogRecorder dialog(folder.file(QStringLiteral("day.csv")));
    // A timer that should tick every 5 ms: the longest wait between its
    // ticks is the longest time without events processed.
    QElapsedTimer sinceTick;
    qint64 longestWait = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTick.restart()); });
    for (auto _ : state) {
        sinceTick.start();
        probe.start(5);
        viewer.ExportDialog();
        probe.stop();
    }
    state.counters["longest_ms_without_events"] = double(longestWait);
}
BENCHMARK(BM_CsvExportOfAFullDay)->Unit(benchmark::kMillisecond);

// The writer's ticks against the clock while the viewer picks, filters,
// reloads and exports full days over and over for 20 s (KORVA_BENCH_SECONDS).
void BM_WriterWhileTheViewerWorks(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("KORVA_BENCH_SECONDS")
                            ? qEnvironmentVariableIntValue("KORVA_BENCH_SECONDS")
                            : 20;
    for (auto _ : state) {
        ProgramFolder folder;
        korva::MsgBoxRecorder boxes;
        korva::FileDialogRecorder dialog(folder.file(QStringLiteral("day.csv")));
        // Today is a new day whose rows the writer adds at real speed.
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 8), QTime(10, 0)));
        QElapsedTimer real;
        real.start();
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { korva::Clock::advance(real.restart()); });
        clock.start(10);
        QTimer writer;
        QObject::connect(&writer, &QTimer::timeout, [] { DataCenter::AddDataRecord(); });
        writer.start(1000);

        Form2 &viewer = openViewer();
        QElapsedTimer wall;
        wall.start();
        int round = 0;
        while (wall.elapsed() < seconds * 1000) {
            pick(viewer, round % 2 == 0 ? 6 : 7);
            setFilterExample2(viewer);
            viewer.Command4->click();
            viewer.RefreshData();
            viewer.Command8->click();
            viewer.Command4->click();
            viewer.ExportDialog();
            QApplication::processEvents();
            ++round;
        }
        const double elapsed = double(wall.elapsed()) / 1000;
        writer.stop();
        const auto rows = korva::Database::open(folder.file(QStringLiteral("database/data.db")))
                              .openRecordset(QStringLiteral("20240508"));
        state.counters["seconds"] = elapsed;
        state.counters["rows"] = rows ? rows->recordCount() : 0;
        state.counters["widest_gap_s"] = rows ? double(widestGapSeconds(*rows)) : -1;
        state.counters["rounds"] = round;
    }
}
BENCHMARK(BM_WriterWhileTheViewerWorks)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
