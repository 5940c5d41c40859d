// The reading and event databases on real SQLite files: start-up, the day
// table and its rows, the day switch, the fourteen-day purge.

#include "CapturedOutput.h"
#include "EventsFixture.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/DueWallClock.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace DataCenter;
using eventtest::ProgramFolderFixture;

namespace {

QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override { eventtest::resetProgramState(at(2024, 12, 15, 14, 3, 7)); }

    void linkWith(float input, float output, qint16 load, float freq, float battery, float temp)
    {
        UPSReadings.LinkOK = True;
        UPSReadings.InputVolt = input;
        UPSReadings.OutputVolt = output;
        UPSReadings.LoadPercent = load;
        UPSReadings.Frequency = freq;
        UPSReadings.BatteryVolt = battery;
        UPSReadings.UPSTemp = temp;
    }

    QStringList tables() const
    {
        return folder.query(folder.dataDb(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    }

    ProgramFolderFixture folder;
};

TEST_F(DatabaseTest, StartCreatesTodaysTableWithItsSevenFieldsAndWritesOneRowPerTick)
{
    EXPECT_EQ(GetDBReady(), False);
    EXPECT_EQ(InitDatabase(), True);
    EXPECT_EQ(GetDBReady(), True);
    EXPECT_EQ(TableExists(QStringLiteral("20241215")), True);
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('20241215')")),
              QStringList{QStringLiteral("date,Input voltage,Output voltage,Load,Frequency,Battery capacious,Temperature")});

    // The user shows Fahrenheit; the table keeps Celsius.
    settings().Celsius = false;
    linkWith(230.4f, 229.9f, 25, 50.0f, 2.27f, 25.5f);
    AddDataRecord();
    korva::Clock::advance(1000);
    UPSReadings.LoadPercent = 300;   // more than the byte field holds
    AddDataRecord();
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT * FROM \"20241215\" ORDER BY rowid")),
              (QStringList{QStringLiteral("1899-12-30 14:03:07|230.399993896484|229.899993896484|25|50.0|100|25.5"),
                           QStringLiteral("1899-12-30 14:03:08|230.399993896484|229.899993896484|NULL|50.0|100|25.5")}));
}

// The row's timer wakes a little late, by a different amount each time.
// Where its one-second grid lies next to a whole second of the wall clock,
// the second read at each wake-up wobbles across it; each row takes the
// second its tick was due for instead: one row a second, none twice, none
// left out.
TEST_F(DatabaseTest, EachRowTakesTheSecondItsTickWasDueFor)
{
    using namespace std::chrono;
    // The wake-ups' lateness in microseconds, over and over: up to 30 ms,
    // as under load, often less than a millisecond, and now and then early
    // (the pacer runs a tick due within 2 ms of a wake-up in it).
    const int lateUs[] = {0, 300, 700, 1200, -400, 27000, 600, 30000, -1500, 5000, 900, 0, 450, 550};
    constexpr int Rows = 100;
    InitDatabase();
    linkWith(230.0f, 230.0f, 25, 50.0f, 2.27f, 25.0f);
    const struct {
        int phaseUs;    // of the grid past the whole second the run starts at
        QTime start;
    } phases[] = {{999500, QTime(14, 10)}, {1000500, QTime(14, 20)}};
    for (const auto &phase : phases) {
        korva::DueWallClock rowClock;
        const korva::DueWallClock::Instant firstTick{hours(100) + microseconds(phase.phaseUs)};
        const QDateTime start(QDate(2024, 12, 15), phase.start);
        QSet<qint64> wokeIn;   // the seconds of the wake-ups
        for (int tick = 0; tick < Rows; ++tick) {
            const microseconds late(lateUs[tick % std::size(lateUs)]);
            const auto due = firstTick + seconds(tick);
            const microseconds wallAt = microseconds(phase.phaseUs) + seconds(tick) + late;
            korva::Clock::setNow(start.addMSecs(floor<milliseconds>(wallAt).count()));
            wokeIn.insert(start.secsTo(korva::Clock::now()));
            AddDataRecord(rowClock.dueTime(due, due + late, korva::Clock::now()));
        }
        EXPECT_LT(wokeIn.size(), Rows) << "the wake-ups' seconds do not wobble: the case shows nothing";

        const QStringList times = folder.query(
            folder.dataDb(), QStringLiteral("SELECT substr(date, 12) FROM \"20241215\" WHERE date >= '1899-12-30 %1' "
                                            "AND date < '1899-12-30 %2' ORDER BY rowid")
                                 .arg(phase.start.toString(QStringLiteral("HH:mm:ss")),
                                      phase.start.addSecs(Rows + 2).toString(QStringLiteral("HH:mm:ss"))));
        ASSERT_EQ(times.size(), Rows) << phase.phaseUs;
        for (int row = 1; row < Rows; ++row)
            EXPECT_EQ(QTime::fromString(times[row - 1], QStringLiteral("HH:mm:ss")).secsTo(
                          QTime::fromString(times[row], QStringLiteral("HH:mm:ss"))),
                      1)
                << "phase " << phase.phaseUs << " us, rows " << times[row - 1].toStdString() << " and "
                << times[row].toStdString();
    }
}

TEST_F(DatabaseTest, TableExistsComparesTheWholeNameWithLetterCase)
{
    InitDatabase();
    folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE Notes (a)"));
    EXPECT_EQ(TableExists(QStringLiteral("Notes")), True);
    EXPECT_EQ(TableExists(QStringLiteral("notes")), False);
    EXPECT_EQ(TableExists(QStringLiteral("2024121")), False);
}

TEST_F(DatabaseTest, MissingFileOrTableFailsTheStart)
{
    folder.exec(folder.eventDb(), QStringLiteral("DROP TABLE schedule"));
    EXPECT_THROW(InitDatabase(), DatabaseError);
    EXPECT_EQ(GetDBReady(), False);
    QFile::remove(folder.dataDb());
    EXPECT_THROW(InitDatabase(), DatabaseError);
    EXPECT_FALSE(QFile::exists(folder.dataDb())) << "the program makes no database file";
}

TEST_F(DatabaseTest, PurgeCutoffFollowsTheMonthLengths)
{
    const struct {
        QDate today;
        QDate cutoff;
    } cases[] = {
        {QDate(2024, 12, 15), QDate(2024, 12, 1)},
        {QDate(2023, 3, 10), QDate(2023, 2, 24)},   // 28-day February
        {QDate(2024, 3, 5), QDate(2024, 2, 20)},    // divisible by 4
        {QDate(2000, 3, 5), QDate(2000, 2, 20)},    // divisible by 400
        {QDate(2100, 3, 5), QDate(2100, 2, 19)},    // divisible by 100, not 400
        {QDate(2025, 1, 5), QDate(2024, 12, 22)},
        {QDate(2024, 5, 14), QDate(2024, 4, 30)},
        {QDate(2024, 5, 15), QDate(2024, 5, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PurgeCutoff(c.today), c.cutoff) << c.today.toString(Qt::ISODate).toStdString();
}

TEST_F(DatabaseTest, PurgeDropsOnlyDayTablesOfRealDatesBeforeTheCutoff)
{
    const QDate cutoff(2024, 12, 1);
    const struct {
        const char *name;
        bool dropped;
    } cases[] = {
        {"20241130", true},   {"20241201", false}, {"20231215", true},
        {"20241199", false},  // not a date
        {"2024113", false},   {"202411300", false}, {"20241130x", false}, {"1Backup", false},
        {"5", false},         {"allevent", false},  {"sqlite_sequence", false},
        {"00000000", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPurgedDayTable(QString::fromLatin1(c.name), cutoff), c.dropped) << c.name;
}

TEST_F(DatabaseTest, NewDayTableRunsThePurgeOfTablesEventsAndLogins)
{
    for (const char *name : {"20241120", "20241130", "20241201", "20241214", "1Backup", "20241130old"})
        folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE \"%1\" (a)").arg(QLatin1String(name)));
    folder.exec(folder.eventDb(),
                QStringLiteral("INSERT INTO allevent VALUES ('2024-11-30 23:59:59', 6), ('2024-12-01 00:00:00', 8);"
                               "INSERT INTO HTTPLOG VALUES ('2024-11-01 10:00:00', '10.0.0.1'), ('2024-12-02 10:00:00', '10.0.0.2');"));
    InitDatabase();
    EXPECT_EQ(tables(), (QStringList{"1Backup", "20241130old", "20241201", "20241214", "20241215"}));
    EXPECT_EQ(folder.query(folder.eventDb(), QStringLiteral("SELECT DateANDTime FROM allevent")),
              QStringList{"2024-12-01 00:00:00"});
    EXPECT_EQ(folder.query(folder.eventDb(), QStringLiteral("SELECT loginIP FROM HTTPLOG")), QStringList{"10.0.0.2"});
}

TEST_F(DatabaseTest, StartOnADayWhoseTableExistsDeletesNothing)
{
    folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE \"20241215\" (\"date\" DATETEXT, a, b, c, d, e, f);"
                                                "CREATE TABLE \"20241101\" (a)"));
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-11-01 10:00:00', 1)"));
    InitDatabase();
    EXPECT_EQ(tables(), (QStringList{"20241101", "20241215"}));
    EXPECT_EQ(folder.eventTypes(), QList<int>{1});
}

TEST_F(DatabaseTest, DateChangeSwitchesTablesAtTheFirstRowAndPurges)
{
    folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE \"20241201\" (a)"));
    InitDatabase();
    linkWith(230, 230, 20, 50, 2.2f, 30);
    korva::Clock::setNow(at(2024, 12, 16, 0, 0, 1));
    EXPECT_EQ(TableExists(QStringLiteral("20241216")), False) << "no switch before a row is written";
    AddDataRecord();
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT count(*) FROM \"20241216\"")), QStringList{"1"});
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT count(*) FROM \"20241215\"")), QStringList{"0"});
    EXPECT_EQ(TableExists(QStringLiteral("20241201")), False);
}

TEST_F(DatabaseTest, FailedDaySwitchNeverWritesIntoYesterdaysTableAndIsRetried)
{
    InitDatabase();
    linkWith(230, 230, 20, 50, 2.2f, 30);
    // The new day's table cannot be made: a view of that name is in the way.
    folder.exec(folder.dataDb(), QStringLiteral("CREATE VIEW \"20241216\" AS SELECT 1"));
    korva::Clock::setNow(at(2024, 12, 16, 0, 0, 1));
    AddDataRecord();
    korva::Clock::advance(1000);
    AddDataRecord();
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT count(*) FROM \"20241215\"")), QStringList{"0"});
    ASSERT_FALSE(korva::ErrorList::instance().lines().isEmpty());
    EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains(QLatin1String("20241216")));
    EXPECT_EQ(korva::ErrorList::instance().lines().size(), 1) << "reported once, not every second";

    folder.exec(folder.dataDb(), QStringLiteral("DROP VIEW \"20241216\""));
    korva::Clock::advance(1000);
    AddDataRecord();
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT date FROM \"20241216\"")),
              QStringList{"1899-12-30 00:00:03"});
}

// The clock set years ahead and back again: the day switch into the future
// purges nothing (it would drop two weeks of real data); the next normal
// day switch purges as always.
TEST_F(DatabaseTest, AClockSetForwardPurgesNothingUntilANormalDaySwitch)
{
    for (const char *name : {"20241201", "20241214"})
        folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE \"%1\" (a)").arg(QLatin1String(name)));
    folder.exec(folder.eventDb(),
                QStringLiteral("INSERT INTO allevent VALUES ('2024-12-01 10:00:00', 6), ('2024-12-14 10:00:00', 8);"
                               "INSERT INTO HTTPLOG VALUES ('2024-12-02 10:00:00', '10.0.0.2');"));
    InitDatabase();
    linkWith(230, 230, 20, 50, 2.2f, 30);
    korva::Clock::setNow(at(2030, 1, 1, 14, 3, 8));
    AddDataRecord();
    korva::Clock::setNow(at(2024, 12, 15, 14, 3, 9));
    AddDataRecord();
    EXPECT_EQ(tables(), (QStringList{"20241201", "20241214", "20241215", "20300101"}));
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8}));
    EXPECT_EQ(folder.query(folder.eventDb(), QStringLiteral("SELECT count(*) FROM HTTPLOG")), QStringList{"1"});
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("the clock moved forward")).size(), 1);

    korva::Clock::setNow(at(2024, 12, 15, 23, 59, 59));
    AddDataRecord();
    korva::Clock::setNow(at(2024, 12, 16, 0, 0, 1));
    AddDataRecord();
    EXPECT_EQ(tables(), (QStringList{"20241214", "20241215", "20241216", "20300101"}));
    EXPECT_EQ(folder.eventTypes(), QList<int>{8});
}

// A start far past the newest data (a machine off for a month, or a clock
// set wrong while it was off) purges nothing; the first normal day switch
// does.
TEST_F(DatabaseTest, AStartFarPastTheNewestDataPurgesAtTheFirstNormalDaySwitch)
{
    folder.exec(folder.dataDb(), QStringLiteral("CREATE TABLE \"20241110\" (a)"));
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-11-12 10:00:00', 2)"));
    InitDatabase();
    EXPECT_EQ(tables(), (QStringList{"20241110", "20241215"}));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("past the newest data (2024-11-12)")).size(), 1);
    linkWith(230, 230, 20, 50, 2.2f, 30);
    korva::Clock::setNow(at(2024, 12, 16, 0, 0, 1));
    AddDataRecord();
    EXPECT_EQ(tables(), (QStringList{"20241215", "20241216"}));
    EXPECT_TRUE(folder.eventTypes().isEmpty());
}

// Rows that cannot be written (here another program holds the write lock;
// on a machine, a full disk or a file system gone read-only) are said once
// on the message line and standard error, and so is the end of it; no row
// goes anywhere else meanwhile.
TEST_F(DatabaseTest, ARunOfFailedWritesIsSaidOnceAndSoIsItsEnd)
{
    InitDatabase();
    linkWith(230, 230, 20, 50, 2.2f, 30);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.dataDb()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    captureStandardError();
    for (int second = 0; second < 3; ++second) {
        korva::Clock::advance(1000);
        AddDataRecord();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (int second = 0; second < 2; ++second) {
        korva::Clock::advance(1000);
        AddDataRecord();
    }
    const QString errors = QString::fromStdString(capturedStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("data.db cannot be written")), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("data.db is written again")), 1) << errors.toStdString();
    EXPECT_TRUE(MessageHistory::instance().entry(1).contains(QLatin1String("data.db cannot be written")));
    EXPECT_TRUE(MessageHistory::instance().entry(0).contains(QLatin1String("data.db is written again")));
    EXPECT_EQ(folder.query(folder.dataDb(), QStringLiteral("SELECT count(*) FROM \"20241215\"")), QStringList{"2"});
}

TEST_F(DatabaseTest, EventRowsCarryDateAndType)
{
    InitDatabase();
    AddEventRow(6);
    EXPECT_EQ(folder.query(folder.eventDb(), QStringLiteral("SELECT * FROM allevent")),
              QStringList{"2024-12-15 14:03:07|6"});
    CloseDatabase();
    EXPECT_THROW(AddEventRow(2), DatabaseError);
    EXPECT_EQ(GetDBReady(), True);
}

} // namespace
