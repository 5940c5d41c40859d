/*
 * Builds and drives a program folder for the chart window's tests. SetUp pins the clock, makes the
 * database and Image folders, copies the build's history pictures and language database, creates
 * empty data.db and Event.db, loads the event schema, and opens the core's databases with load,
 * temperature and Celsius turned on. Tests fill the day with addRows, addEvent or writeDay before
 * openChart, because the window reads its data when it opens and when the hour list is clicked.
 * showWindow, xOf and yOf all read the window's bounds, so a test sets the window, redraws, and
 * then maps seconds and values to pixels from those same bounds.
 */
#include "ChartFixture.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "history/ChartLoad.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTable.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace charttest {

namespace {

// Splits the script at every semicolon and drops each line that starts with -- after its leading
// spaces. Statements left empty are skipped. A failing statement stops the script and fails the
// test, printing the statement's text.
void runScript(korva::Database &db, const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QString &statement : QString::fromUtf8(file.readAll()).split(QLatin1Char(';'))) {
        QString body;
        for (const QString &line : statement.split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QLatin1String("--")))
                body += line + QLatin1Char('\n');
        }
        if (!body.trimmed().isEmpty()) {
            ASSERT_TRUE(db.execute(body)) << body.toStdString();
        }
    }
}

// The five values after the input are output 120, load 40, frequency 50, battery 90 and
// temperature 25, as the header describes.
Row reading(int hour, int minute, int second, double input)
{
    return {QTime(hour, minute, second), {input, 120, 40, 50, 90, 25}};
}

} // namespace

void ChartFixture::SetUp()
{
    // The fixed clock makes 20240517, the day table of every test, today's table.
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 17), QTime(3, 30)));
    QDir(folder.path()).mkpath(QStringLiteral("database"));
    QDir(folder.path()).mkpath(QStringLiteral("Image"));
    for (const QString &name : QDir(QStringLiteral(KORVA_PROGRAM_DIR "/Image")).entryList({QStringLiteral("hist*")}))
        QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/Image/") + name, folder.filePath(QStringLiteral("Image/")) + name);
    // Opening for writing creates an empty file, so the database opened below has a file to open.
    QFile(folder.filePath(QStringLiteral("database/data.db"))).open(QIODevice::WriteOnly);
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"), folder.filePath(QStringLiteral("database/LangData.db")));
    QFile(folder.filePath(QStringLiteral("database/Event.db"))).open(QIODevice::WriteOnly);
    data = korva::Database::open(folder.filePath(QStringLiteral("database/data.db")));
    events = korva::Database::open(folder.filePath(QStringLiteral("database/Event.db")));
    runScript(events, QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql"));
    // The core opens its databases only after both files exist and the event schema is loaded.
    DataCenter::InitDatabase();
    DataCenter::SetHasLoad(DataCenter::True);
    DataCenter::SetHasTemperature(DataCenter::True);
    DataCenter::settings().Celsius = true;
    // Copies language column 0 into LangText, so the window shows the English texts that the tests
    // compare against.
    LanguageTable::copyColumn(0, language::LangText);
}

void ChartFixture::TearDown()
{
    // Forms are dropped and their pending events processed before the databases close, so no
    // window is still using them.
    korva::forms().reset();
    QApplication::processEvents();
    DataCenter::CloseDatabase();
    korva::Clock::useSystem();
}

void ChartFixture::addRows(const QString &day, const QList<Row> &rows)
{
    if (!data.tableExists(day)) {
        ASSERT_TRUE(data.createDayTable(day));
    }
    // All rows go into one transaction. Each row binds seven parameters: the time as dbTimeOnly
    // text, then the six values, with an empty optional binding a null field.
    ASSERT_TRUE(data.execute(QStringLiteral("BEGIN")));
    for (const Row &row : rows) {
        QVariantList values{korva::dbTimeOnly(row.time)};
        for (const std::optional<double> &v : row.values)
            values << (v ? QVariant(*v) : QVariant());
        ASSERT_TRUE(data.execute(QStringLiteral("INSERT INTO [%1] VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)").arg(day), values));
    }
    ASSERT_TRUE(data.execute(QStringLiteral("COMMIT")));
}

void ChartFixture::addEvent(const QDateTime &when, int type)
{
    ASSERT_TRUE(events.execute(QStringLiteral("INSERT INTO allevent VALUES (?1, ?2)"), {korva::dbDateTime(when), type}));
}

void ChartFixture::writeDay()
{
    // 03:00:00 sits exactly on the lower bound, which loading excludes, so 999.5 must never reach
    // the series.
    QList<Row> rows{reading(3, 0, 0, 999.5)};
    for (int s = 1; s <= 1200; ++s) {
        // Seconds 300 to 309 are skipped (ten) and 600 to 610 are skipped (eleven), on either side
        // of the bridging limit.
        if ((s >= 300 && s <= 309) || (s >= 600 && s <= 610))
            continue;
        Row r = reading(3, s / 60, s % 60, RampInput(s));
        // values[2] is the load, so only that field is empty at 03:15:00.
        if (s == 900)
            r.values[2].reset();
        // The ramp's row for second 1200 carries 100.5, and the row for 03:20:00 appended after
        // the loop carries 231.5, so the second has two rows.
        if (s == 1200)
            r.values[0] = 100.5;
        rows << r;
    }
    rows << reading(3, 20, 0, 231.5);
    rows << Row{QTime(4, 0, 0), {250, {}, {}, {}, {}, {}}};
    // Hour 4 rows carry 210.5, hour 14 carries 222.5, and all other hours carry 205.
    for (const QTime &t : {QTime(4, 59, 59), QTime(5, 0, 0), QTime(14, 10, 0), QTime(23, 30, 0), QTime(23, 59, 59)})
        rows << reading(t.hour(), t.minute(), t.second(), t.hour() == 4 ? 210.5 : t.hour() == 14 ? 222.5 : 205);
    addRows(Day, rows);
    const QDate date(2024, 5, 17);
    addEvent(QDateTime(date, QTime(3, 0)), 6);
    addEvent(QDateTime(date, QTime(3, 40)), 8);
    addEvent(QDateTime(date, QTime(5, 0)), 6);
    addEvent(QDateTime(date, QTime(6, 0)), 3);
}

Form3 &ChartFixture::openChart()
{
    Form3 &chart = korva::form<Form3>();
    chart.Show();
    QApplication::processEvents();
    return chart;
}

void ChartFixture::selectHours(Form3 &chart, const QList<int> &hours)
{
    // Every hour's selection is set before the single call to List1_Click, so the load runs once
    // on the whole new selection rather than once per change.
    for (int h = 0; h < chart::Hours; ++h)
        chart.List1->setSelected(h, hours.contains(h));
    chart.List1_Click();
}

void ChartFixture::showWindow(Form3 &chart, double xMin, double xMax, double yMin, double yMax)
{
    chart::ChartWindow &w = chart.State.Window;
    w = {xMin, xMax, yMin, yMax, 0, 0};
    // respan works out the spans from the new bounds, and RedrawChart then uses them.
    w.respan();
    chart.RedrawChart();
}

QColor ChartFixture::shown(Form3 &chart, double x, double y)
{
    return chart.Picture1->Point(x, y);
}

double ChartFixture::xOf(Form3 &chart, double s)
{
    const chart::ChartWindow &w = chart.State.Window;
    // Maps a second linearly to a rounded picture x, with XMin at 0 and XMax at ScaleWidth. For
    // example, window 280 to 640 on a width of 720 puts second 290 at (290-280)*720/360 = 20.
    return std::nearbyint((s - w.XMin) * chart.Picture1->ScaleWidth() / (w.XMax - w.XMin));
}

double ChartFixture::yOf(Form3 &chart, double v)
{
    const chart::ChartWindow &w = chart.State.Window;
    const double h = chart.Picture1->ScaleHeight();
    // Picture y grows downward, so YMin maps to h and YMax to 0. For example, h 300 with window 0
    // to 300 puts value 120 at 300-120 = 180.
    return std::nearbyint(h - (v - w.YMin) * h / (w.YMax - w.YMin));
}

chart::ChartWindow windowOf(double xMin, double xMax, double yMin, double yMax)
{
    chart::ChartWindow w{xMin, xMax, yMin, yMax, 0, 0};
    w.respan();
    return w;
}

int countColour(const QImage &image, const QColor &colour, QRect area)
{
    // A default (null) rectangle means the whole image. Both loops include the rectangle's right
    // and bottom edges.
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace charttest
