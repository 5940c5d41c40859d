// The executor of scheduled actions over a real Event.db and the real
// countdowns: which commands reach the command slot and which shutdowns
// start, in what order, for the entries of the day and the times its ticks
// come at.

#include "ScheduleFixture.h"

#include "core/CoreTexts.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/MessageHistory.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "mainwindow/Language.h"
#include "scheduler/Form4.h"
#include "scheduler/ScheduleExecutor.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/forms/FormRegistry.h"

#include <QTimeZone>
#include <QTimer>
#include <ctime>
#include <functional>

using eventtest::DuringWait;

namespace {

// What the program did, in order, sampled every millisecond while events
// run: "sys <seconds>" when a computer countdown window appears, "queue
// <command>" when the UPS countdown gives its shutdown command, "send
// <command>" for what the poll cycle takes out of the command slot (and
// the UPS receives at once).
class Timeline
{
public:
    // Sampling starts at construction but runs only while an event loop turns. Between ticks the
    // tests therefore call sample() themselves; the 1 ms period lets the waits inside a tick be
    // watched as they happen.
    Timeline()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(1);
    }

    // Logs edges, not states. "sys" is written when the computer countdown window is found loaded
    // with a countdown after a sample that did not find it loaded. "queue" is written when the
    // pending UPS command goes from false to true. A window or command that stays up over many
    // samples is logged once.
    void sample()
    {
        auto *computer = dynamic_cast<Form10 *>(korva::forms().loadedForm(Form10::Number));
        if (computer && computer->ShuntDown != Form10::NoCountdown && !m_computerSeen)
            log << QStringLiteral("sys %1").arg(computer->ShuntDown);
        // The flag follows the window's presence, not its countdown, so a second "sys" needs the
        // window to be gone for at least one sample in between.
        m_computerSeen = computer != nullptr;
        if (Form11::CommandPending && !m_queueSeen)
            log << QStringLiteral("queue ") + Form11::PendingCommand;
        m_queueSeen = Form11::CommandPending;
        // Every command waiting, in the order the poll cycle sends them.
        for (CommandSlot &slot = DataCenter::UserCommand(); !slot.isEmpty();) {
            log << QStringLiteral("send ") + slot.text();
            // Settling the delivered command either empties the slot or moves the next waiting
            // command in. The loop ends only once the slot is empty, so all the commands one tick
            // left are logged in the order they are taken.
            DataCenter::UserCommandSettled(slot.delivered());
        }
    }

    // The timer keeps running. Resetting the edge flags lets the next case log a window or command
    // that was already up in the previous one.
    void clear()
    {
        log.clear();
        m_computerSeen = m_queueSeen = false;
    }

    // Samples until the UPS countdown's command has reached the UPS.
    QStringList settle()
    {
        // The first sample catches what the last tick left. The wait lets the timer go on sampling
        // while the UPS countdown sends. The last sample drains the shutdown command that follows
        // it. With no command pending, the predicate already holds.
        sample();
        waitFor([] { return !Form11::CommandPending; });
        sample();
        return log;
    }

    // Public so a test can measure how many entries a single tick added.
    QStringList log;

private:
    QTimer m_timer;
    bool m_computerSeen = false;
    bool m_queueSeen = false;
};

// The local zone of this process set to `zone` for the life of the object.
class ZoneForTest
{
public:
    // Saves both the old value and whether TZ was set at all, because restoring an empty value is
    // not the same as removing the variable. tzset makes the C library read the zone given here.
    explicit ZoneForTest(const char *zone)
        : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneForTest()
    {
        // Puts TZ back exactly as it was and rereads it, so later tests do not run in the test's
        // zone.
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// A once-only schedule entry. The default date is the day that at() puts bare times on, so rows
// and ticks without a date meet on the same day.
struct Row {
    const char *time;
    const char *event;
    const char *date = "2024-03-15";
};

// Text holding a '-' is read as a full date and time; any other text is read as a time on
// 2024-03-15. For example, "08:00:30.000" gives 2024-03-15 08:00:30. Both forms need the
// milliseconds. The result is in the local zone.
QDateTime at(const char *text)
{
    const QString t = QString::fromLatin1(text);
    return t.contains(u'-') ? QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                            : QDateTime(QDate(2024, 3, 15), QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz")));
}

class ScheduleExecutorTest : public ScheduleFixture
{
protected:
    // A link that is up and an output voltage of 230 let UPS shutdowns through; the cases at 0
    // show S and R doing nothing. A UPS delay of 1 shows in the shutdown command as "S01", and a
    // delay of 2 as "S02".
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        DataCenter::UPSReadings.LinkOK = DataCenter::True;
        DataCenter::UPSReadings.OutputVolt = 230;
        DataCenter::settings().SysShuntDownDelay = 5;
        DataCenter::settings().UPSShuntDownDelay = 1;
    }

    // Once-only rows numbered from 1.
    void addDayRows(const std::vector<Row> &rows)
    {
        // Numbers follow each row's place in the list, so the first Row gets 1. The repeat is
        // "Null", which makes every row once-only.
        QList<schedule::ScheduleRow> table;
        for (const Row &r : rows)
            table.append({int(table.size()) + 1, r.date, r.time, r.event, QStringLiteral("Null"), QString()});
        addRows(table);
    }

    // One tick at the given moment, the clock running on through the UPS
    // countdown's waits; what it left in the command slot is sent.
    void tickAt(const QDateTime &moment)
    {
        // The clock is set before the tick so the tick sees that moment. The driver lives only as
        // long as the tick. The sample afterwards picks up what the tick left in the slot without
        // waiting for the timer.
        korva::Clock::setNow(moment);
        {
            ClockDriver driver;
            executor.tick();
        }
        timeline.sample();
    }

    // A fresh executor and timeline over a fresh table and windows.
    void restart(const std::vector<Row> &rows)
    {
        // Each step undoes one thing the previous case left behind: its rows, its loaded windows
        // (countdowns among them), its error lines, the date of the list already read, the
        // executor's record of which minutes ran, and the timeline's log and edges.
        folder.exec(folder.eventDb(), "DELETE FROM schedule");
        addDayRows(rows);
        korva::forms().reset();
        korva::ErrorList::instance().clear();
        schedule::RunTodayDate = QDate();
        executor = ScheduleExecutor();
        timeline.clear();
    }

    // All error lines in one string, for substring checks and failure messages.
    static QString errors() { return korva::ErrorList::instance().lines().join(u'\n'); }

    // Replaced by a fresh executor in restart(), which drops the minutes it has run.
    ScheduleExecutor executor;
    Timeline timeline;
};

TEST_F(ScheduleExecutorTest, ActionsOfTheMinuteInListOrder)
{
    // Each case gives the table, the tick times, the output voltage, the UPS delay and the
    // expected timeline after settling. Within one minute, a later command replaces an earlier one
    // in the slot. A shutdown's "C" and its command are sent after a test of an earlier row of the
    // same minute, but before a test of a later row.
    const struct {
        const char *name;
        std::vector<Row> rows;
        std::vector<const char *> ticks;
        float outputVolt;
        qint16 upsDelay;
        QStringList expected;
    } cases[] = {
        {"T then C: the later wins the slot", {{"08:00", "T"}, {"08:00", "C"}}, {"08:00:30.000"}, 230, 1, {"send CT"}},
        {"L alone", {{"08:00", "L"}, {"08:01", "T"}}, {"08:00:30.000"}, 230, 1, {"send TL"}},
        {"T then S: the T, then the shutdown's C",
         {{"08:00", "T"}, {"08:00", "S"}}, {"08:00:30.000"}, 230, 1,
         {"queue S01R9999", "send T", "send C", "send S01R9999"}},
        {"S then T: the T goes behind the shutdown command",
         {{"08:00", "S"}, {"08:00", "T"}}, {"08:00:30.000"}, 230, 1,
         {"queue S01R9999", "send C", "send S01R9999", "send T"}},
        {"R", {{"08:00", "R0045"}}, {"08:00:30.000"}, 230, 2, {"queue S02R0045", "send C", "send S02R0045"}},
        {"A: the computer first", {{"08:00", "A"}}, {"08:00:30.000"}, 230, 1,
         {"sys 300", "queue S01R9999", "send C", "send S01R9999"}},
        {"B: the UPS first", {{"08:00", "B0120"}}, {"08:00:30.000"}, 230, 2,
         {"queue S02R0120", "send C", "send S02R0120", "sys 300"}},
        {"M", {{"08:00", "M"}}, {"08:00:30.000"}, 230, 1, {"sys 300"}},
        {"no output voltage: S and R nothing, T still", {{"08:00", "S"}, {"08:00", "R0045"}, {"08:00", "T"}},
         {"08:00:30.000"}, 0, 1, {"send T"}},
        {"no output voltage: A", {{"08:00", "A"}}, {"08:00:30.000"}, 0, 1, {"sys 300"}},
        {"no output voltage: B", {{"08:00", "B0120"}}, {"08:00:30.000"}, 0, 2, {"sys 300"}},
        {"exception rows and unknown codes do nothing", {{"08:00", "D1"}, {"08:00", "t"}, {"08:00", "X"}},
         {"08:00:30.000"}, 230, 1, {}},
        {"a stored 8:00 matches 08:00", {{"8:00", "T"}}, {"08:00:30.000"}, 230, 1, {"send T"}},
        {"first tick at 08:00:30 of a start at 07:59:30: 07:59 never runs", {{"07:59", "L"}, {"08:00", "T"}},
         {"08:00:30.000"}, 230, 1, {"send T"}},
        {"a late tick runs the minute it skipped",
         {{"08:00", "T"}, {"08:01", "M"}, {"08:02", "C"}}, {"08:00:59.999", "08:02:00.001"}, 230, 1,
         {"send T", "sys 300", "send CT"}},
        {"two ticks in one minute run it once", {{"08:00", "T"}}, {"08:00:01.000", "08:00:59.000"}, 230, 1,
         {"send T"}},
        {"midnight: the old day's last minute from its list, then the new day's",
         {{"23:59", "M"}, {"00:00", "T", "2024-03-16"}, {"00:00", "L"}},
         {"23:58:30.000", "2024-03-16 00:00:10.000"}, 230, 1, {"sys 300", "send T"}},
        {"a clock set 3 minutes on runs the minutes between",
         {{"08:00", "T"}, {"08:02", "M"}, {"08:03", "L"}}, {"08:00:30.000", "08:03:30.000"}, 230, 1,
         {"send T", "sys 300", "send TL"}},
        {"a clock set 30 minutes on runs only the current minute",
         {{"08:00", "T"}, {"08:10", "M"}, {"08:30", "L"}}, {"08:00:30.000", "08:30:30.000"}, 230, 1,
         {"send T", "send TL"}},
        {"a clock set 30 minutes back starts afresh at the current minute",
         {{"08:00", "T"}, {"08:29", "M"}, {"08:30", "L"}}, {"08:30:30.000", "08:00:30.000"}, 230, 1,
         {"send TL", "send T"}},
        {"a clock set 2 minutes back runs nothing twice, but a minute that never ran",
         {{"08:29", "T"}, {"08:30", "L"}}, {"08:30:30.000", "08:28:50.000", "08:29:50.000", "08:30:50.000"}, 230, 1,
         {"send TL", "send T"}},
        {"a late tick sends each minute's command in order; within a minute the later wins",
         {{"08:00", "T"}, {"08:01", "T"}, {"08:02", "L"}, {"08:02", "C"}, {"08:03", "L"}},
         {"08:00:30.000", "08:03:30.000"}, 230, 1, {"send T", "send T", "send CT", "send TL"}},
        {"a caught-up shutdown's C goes after the command of the minute before",
         {{"08:01", "L"}, {"08:02", "S"}}, {"08:00:30.000", "08:02:30.000"}, 230, 1,
         {"queue S01R9999", "send TL", "send C", "send S01R9999"}},
    };
    // Voltage and delay are set per case over SetUp's values. settle() then waits out any UPS
    // command, so the expected list is complete.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart(c.rows);
        DataCenter::UPSReadings.OutputVolt = c.outputVolt;
        DataCenter::settings().UPSShuntDownDelay = c.upsDelay;
        for (const char *tick : c.ticks)
            tickAt(at(tick));
        EXPECT_EQ(timeline.settle(), c.expected);
    }
}

// Ticks 5 minutes apart (08:00 to 08:05) are an ordinary catch-up and give no line. The 6-minute
// move from 08:05 to 08:11 is reported, naming both minutes.
TEST_F(ScheduleExecutorTest, ClockMovesOfMoreThanFiveMinutesAreReported)
{
    addDayRows({{"08:00", "T"}});
    tickAt(at("08:00:30.000"));
    tickAt(at("08:05:30.000"));
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    tickAt(at("08:11:30.000"));
    EXPECT_TRUE(errors().contains("the clock moved from 2024/3/15 08:05 to 2024/3/15 08:11")) << errors().toStdString();
}

// A self-test at every minute from 18:00 to 19:39 and ticks one real
// minute apart; each segment of ticks starts where the clock was set and
// gives, per tick, how many minutes ran.
TEST_F(ScheduleExecutorTest, ClockMovesRunNoMinuteTwice)
{
    // 18:00 through 19:39 is 100 minutes with one T row each, exactly the number a day may run.
    // Every minute that runs adds one "send T" to the log.
    QList<schedule::ScheduleRow> everyMinute;
    for (QTime t(18, 0); t < QTime(19, 40); t = t.addSecs(60))
        everyMinute.append({int(everyMinute.size()) + 1, "2024-03-15", t.toString(QStringLiteral("HH:mm")), "T", "Null", ""});
    // In each segment, the k-th digit is how many log entries the tick at start plus k minutes
    // added. For example, forward 4 minutes: 18:58:30 and 18:59:30 give "11"; 19:03:30 runs 19:00
    // to 19:03 and gives "4"; 19:04:30 gives "1".
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> segments;
        const char *line;   // the error line, or "" for none
    } cases[] = {
        {"back 7 minutes: nothing runs until the clock passes 19:02",
         {{"18:55:30.000", "11111111"}, {"18:56:30.000", "00000001"}},
         "the clock moved from 2024/3/15 19:02 to 2024/3/15 18:56; minutes whose actions have run do not run again"},
        {"back 14 minutes, to before the first tick: the minutes that never ran run",
         {{"18:30:30.000", "1111111111"}, {"18:25:30.000", "1111100000000001"}},
         "the clock moved from 2024/3/15 18:39 to 2024/3/15 18:25; minutes whose actions have run do not run again"},
        {"back 2 minutes: no line", {{"18:58:30.000", "111"}, {"18:59:30.000", "0011"}}, ""},
        {"forward 4 minutes: the minutes between run", {{"18:58:30.000", "11"}, {"19:03:30.000", "41"}}, ""},
        {"forward 11 minutes: only the current minute runs", {{"18:58:30.000", "11"}, {"19:10:30.000", "11"}},
         "the clock moved from 2024/3/15 18:59 to 2024/3/15 19:10; only the actions of 2024/3/15 19:10 run"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart({});
        addRows(everyMinute);
        // The segments run on the same executor, so the second one meets the minutes the first has
        // already run.
        for (const auto &[first, expected] : c.segments) {
            QString ran;
            for (int k = 0; expected[k] != '\0'; ++k) {
                const qsizetype before = timeline.log.size();
                // Tick k comes k minutes after the segment's start, like ticks one real minute
                // apart.
                tickAt(at(first).addSecs(60 * k));
                ran += QString::number(timeline.log.size() - before);
            }
            EXPECT_EQ(ran, QString::fromLatin1(expected)) << "from " << first;
        }
        // A case with an empty line expects no error line at all, since contains("") holds for any
        // text.
        EXPECT_EQ(korva::ErrorList::instance().lines().size(), *c.line ? 1 : 0) << errors().toStdString();
        EXPECT_TRUE(errors().contains(QLatin1String(c.line))) << errors().toStdString();
    }
}

// Daily rows through the nights daylight saving time begins and ends, the
// ticks one real minute apart.
TEST_F(ScheduleExecutorTest, DaylightSavingTimeNightsRunEveryMinuteOnce)
{
    // Every tick time below is built in UTC and turned into wall-clock time in this zone. The zone
    // is restored when the test ends.
    const ZoneForTest zone("Europe/Berlin");
    // First case: 00:25:30 UTC is 02:25:30 summer time. 96 ticks reach 02:00:30 UTC, which is
    // 03:00:30 winter time, so the wall clock passes 02:25 to 02:59 twice before 03:00. Second
    // case: 00:55:30 UTC is 01:55:30, and 8 ticks reach 03:02:30 summer time, so 02:00 to 02:59
    // never shows. In both, each daily row must run exactly once.
    const struct {
        const char *name;
        std::vector<const char *> times;  // T, L and C, in this order
        const char *firstTickUtc;
        int ticks;
    } cases[] = {
        {"the hour from 02:00 repeats", {"02:30", "02:59", "03:00"}, "2024-10-27 00:25:30.000", 96},
        {"the hour from 02:00 is skipped: its minutes run at 03:00, in order", {"02:30", "03:00", "03:01"},
         "2024-03-31 00:55:30.000", 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart({});
        // rows.size() is read before each append, so the n-th row gets the n-th time. T, L and C
        // each repeat daily ("Day") from a date before either night.
        QList<schedule::ScheduleRow> rows;
        for (const char *event : {"T", "L", "C"})
            rows.append({int(rows.size()) + 1, "2024-03-01", c.times[rows.size()], event, "Day", ""});
        addRows(rows);
        const QDateTime first = at(c.firstTickUtc);
        // at() reads the text as local time. Keeping only its date and time fields and marking
        // them UTC gives the intended instant, which each tick turns back into local summer or
        // winter time.
        const QDateTime firstUtc(first.date(), first.time(), QTimeZone::utc());
        for (int k = 0; k < c.ticks; ++k)
            tickAt(firstUtc.addSecs(60 * k).toLocalTime());
        EXPECT_EQ(timeline.settle(), QStringList({"send T", "send TL", "send CT"}));
        // No clock-move line either, because the ticks stay one real minute apart while the wall
        // clock repeats or skips an hour.
        EXPECT_EQ(errors(), QString());
    }
}

TEST_F(ScheduleExecutorTest, ReloadFailingLongerThanTheCatchUpNamesTheMinutesNotRun)
{
    // The 15th's list is read at 23:58; reads of the 16th then fail for the ticks 00:00 to 00:04.
    // Once the table is back, the 00:05 tick reads the list and sends C. Only 00:00 to 00:03, M
    // among them, are named as not run, and nothing is said about the clock.
    addDayRows({{"23:58", "L"}, {"00:00", "M", "2024-03-16"}, {"00:05", "C", "2024-03-16"}});
    tickAt(at("23:58:30.000"));
    folder.exec(folder.eventDb(), "ALTER TABLE schedule RENAME TO away");
    for (int minute = 0; minute < 5; ++minute)
        tickAt(at("2024-03-16 00:00:10.000").addSecs(60 * minute));
    folder.exec(folder.eventDb(), "ALTER TABLE away RENAME TO schedule");
    tickAt(at("2024-03-16 00:05:10.000"));
    EXPECT_EQ(timeline.settle(), QStringList({"send TL", "send CT"}));
    EXPECT_TRUE(errors().contains("scheduled actions of 2024/3/16 00:00 to 00:03 not run: the schedule could not be read"))
        << errors().toStdString();
    EXPECT_FALSE(errors().contains("clock")) << errors().toStdString();
}

TEST_F(ScheduleExecutorTest, FailedReloadOfTheNewDayIsRetriedWithItsMinutes)
{
    // The failed read leaves the run list empty and names the day. The next tick, with the table
    // back, reads the 16th and runs both 00:00 (M starts the computer countdown) and 00:01 (T), in
    // minute order.
    addDayRows({{"23:58", "L"}, {"00:00", "M", "2024-03-16"}, {"00:01", "T", "2024-03-16"}});
    tickAt(at("23:58:30.000"));
    EXPECT_EQ(schedule::RunTodayDate, QDate(2024, 3, 15));
    folder.exec(folder.eventDb(), "ALTER TABLE schedule RENAME TO away");
    tickAt(at("2024-03-16 00:00:10.000"));
    EXPECT_EQ(schedule::RunTodayEvent.count, 0);
    EXPECT_TRUE(errors().contains("scheduled actions of 2024/3/16 not read")) << errors().toStdString();
    folder.exec(folder.eventDb(), "ALTER TABLE away RENAME TO schedule");
    tickAt(at("2024-03-16 00:01:10.000"));
    EXPECT_EQ(schedule::RunTodayDate, QDate(2024, 3, 16));
    EXPECT_EQ(timeline.settle(), QStringList({"send TL", "sys 300", "send T"}));
}

TEST_F(ScheduleExecutorTest, TicksWithoutADateChangeRunFromTheListAlreadyRead)
{
    // The deletion after the first tick does not stop 08:01's L. Without a new date, the tick runs
    // from the list already in memory.
    addDayRows({{"08:00", "T"}, {"08:01", "L"}});
    tickAt(at("08:00:30.000"));
    // Changes reach the run list only through its rebuild by the window or
    // the web server.
    folder.exec(folder.eventDb(), "DELETE FROM schedule");
    tickAt(at("08:01:30.000"));
    EXPECT_EQ(timeline.settle(), QStringList({"send T", "send TL"}));
}

TEST_F(ScheduleExecutorTest, RebuildDuringTheUpsWaitRunsTheTickFromItsCopy)
{
    // A UPS delay of 2 gives "S02". The rebuild runs while the UPS countdown window is loaded,
    // that is, inside the tick's wait for B. It empties the run list, yet the same minute's T is
    // still sent after B's shutdown and computer countdown.
    DataCenter::settings().UPSShuntDownDelay = 2;
    addDayRows({{"08:00", "B0120"}, {"08:00", "T"}});
    DuringWait rebuild([] { return korva::forms().isLoaded(Form11::Number); }, [this] {
        folder.exec(folder.eventDb(), "DELETE FROM schedule");
        ASSERT_TRUE(window().ReNewRunTodayEvent(2024, 3, 15));
    });
    tickAt(at("08:00:30.000"));
    ASSERT_TRUE(rebuild.done());
    EXPECT_EQ(schedule::RunTodayEvent.count, 0);
    EXPECT_EQ(timeline.settle(), QStringList({"queue S02R0120", "send C", "send S02R0120", "sys 300", "send T"}));
}

TEST_F(ScheduleExecutorTest, CancelDuringTheUpsWaitStartsNoFurtherShutdown)
{
    // Both ways of cancelling are used while the UPS countdown window for B is loaded.
    const std::pair<const char *, std::function<void()>> cancels[] = {
        {"the UPS countdown's cancel", [] { Form11::Command1_Click(); }},
        {"the remote cancel", [] { DataCenter::CancelShuntDown(); }},
    };
    DataCenter::settings().UPSShuntDownDelay = 2;
    for (const auto &[name, cancel] : cancels) {
        SCOPED_TRACE(name);
        // B, M and T share 08:00. The cancel must stop B's computer countdown and keep M from
        // starting one, while the T still goes out.
        restart({{"08:00", "B0120"}, {"08:00", "M"}, {"08:00", "T"}});
        DuringWait press([] { return korva::forms().isLoaded(Form11::Number); }, cancel);
        tickAt(at("08:00:30.000"));
        ASSERT_TRUE(press.done());
        const QStringList log = timeline.settle();
        EXPECT_FALSE(korva::forms().isLoaded(Form10::Number));
        EXPECT_FALSE(log.join(u',').contains("sys")) << log.join(u',').toStdString();
        // The shutdown command, where it had gone before the cancel, is
        // followed by the cancel's "C".
        const qsizetype shutdown = log.indexOf(QStringLiteral("send S02R0120"));
        // Either the cancel came before the shutdown command left the slot (index -1), or a "C"
        // follows that command.
        EXPECT_TRUE(shutdown < 0 || log.indexOf(QStringLiteral("send C"), shutdown) > shutdown) << log.join(u',').toStdString();
        EXPECT_EQ(log.last(), "send T") << "a test is no shutdown";
        // Besides the UPS's shutdown as it changed: the two actions not run.
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("scheduled action")).size(), 2)
            << errors().toStdString();
        EXPECT_TRUE(errors().contains("scheduled action B0120 of 2024/3/15 08:00 not run: a shutdown countdown was cancelled"))
            << errors().toStdString();
    }
}

TEST_F(ScheduleExecutorTest, OverfullDayRunsNoCancelledOccurrence)
{
    // Row 1 is a T at 08:00, rows 2 to 100 are L at 10:00, and row 101 at 11:00 cancels row 1.
    // That makes 101 entries, so the cut applies. The exception still cancels the 08:00 T although
    // it lies beyond the first 100, so nothing is sent.
    QList<schedule::ScheduleRow> rows{{1, "2024-03-15", "08:00", "T", "Null", ""}};
    for (int n = 2; n <= 100; ++n)
        rows.append({n, "2024-03-15", "10:00", "L", "Null", ""});
    rows.append({101, "2024-03-15", "11:00", "D1", "Null", ""});
    addRows(rows);
    tickAt(at("08:00:30.000"));
    EXPECT_TRUE(timeline.settle().isEmpty());
    EXPECT_TRUE(errors().contains("only the first 100 will run")) << errors().toStdString();
}

} // namespace

TEST_F(ScheduleExecutorTest, TodaysListIsReadWithoutLoadingTheSchedulerWindow)
{
    // A monitor nobody looks at never builds the scheduler window.
    addDayRows({{"08:00", "T"}});
    tickAt(at("08:00:30.000"));
    // The tick alone sets the run list's date to today; the scheduler window stays unloaded
    // throughout.
    EXPECT_EQ(schedule::RunTodayDate, QDate(2024, 3, 15));
    EXPECT_FALSE(korva::forms().isLoaded(Form4::Number));
    EXPECT_EQ(timeline.settle(), QStringList({"send T"}));
}

// A scheduled shutdown that will not run is said on the message line too,
// after the language's row 278 ("R278" here): a row the executor refuses,
// a day cut to 100 entries with a shutdown among those left out (a cut of
// tests only stays in the error list), and an unreadable schedule, whose
// run of failed reads is said there once.
TEST_F(ScheduleExecutorTest, ScheduledShutdownsThatWillNotRunAreSaidOnTheMessageLine)
{
    // 100 L rows at 10:00 plus one at 11:00 make 101 entries, so the last one (a shutdown M or a
    // test T) is cut.
    const auto overfull = [](const char *last) {
        std::vector<Row> rows(100, Row{"10:00", "L"});
        rows.push_back({"11:00", last});
        return rows;
    };
    struct Case {
        const char *name;
        std::vector<Row> rows;
        const char *notice;   // what the shown line holds after R278; nullptr: no notice
    };
    const Case cases[] = {
        {"no restore time", {{"08:00", "R"}}, "2024/3/15 08:00: no restore time"},
        {"a shutdown cut", overfull("M"), "2024/3/15 holds 101 scheduled actions; only the first 100 will run"},
        {"only tests cut", overfull("T"), nullptr},
    };
    MessageHistory &history = MessageHistory::instance();
    // The shown line is the history line at the history's visible index, read again on each call.
    const auto shownLine = [&] { return history.lines().at(history.visibleIndex()); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart(c.rows);
        history.clear();
        tickAt(at("08:00:30.000"));
        // Where a notice is expected, the line carries the language row's text and ends with the
        // notice; otherwise nothing is shown. The error list is written in all three cases.
        if (c.notice) {
            EXPECT_TRUE(shownLine().contains(QStringLiteral("R278 "))) << shownLine().toStdString();
            EXPECT_TRUE(shownLine().endsWith(QLatin1String(c.notice))) << shownLine().toStdString();
        } else {
            EXPECT_TRUE(shownLine().isEmpty()) << shownLine().toStdString();
        }
        EXPECT_FALSE(errors().isEmpty());
    }

    // With the table gone, both ticks fail and each adds an error line, yet the message line gets
    // the failure only once.
    restart({{"08:00", "M"}});
    history.clear();
    folder.exec(folder.eventDb(), "ALTER TABLE schedule RENAME TO away");
    tickAt(at("08:00:30.000"));
    tickAt(at("08:01:30.000"));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("scheduled actions of 2024/3/15 not read")).size(), 2);
    EXPECT_TRUE(shownLine().contains(QStringLiteral("R278 scheduled actions of 2024/3/15 not read")))
        << shownLine().toStdString();
    EXPECT_TRUE(history.entry(1).isEmpty()) << "said once: " << history.entry(1).toStdString();
}

// With the UPS not connected, what is for the UPS is neither sent nor kept
// for the link's return: each such action is said on the message line with
// its minute, after the language's row 281 ("R281" here); A and B still
// start the computer's countdown.
TEST_F(ScheduleExecutorTest, ActionsForTheUpsWithoutALinkAreSaidWithTheirMinute)
{
    // Language rows are read from LangText, where row 281 appears as "R281". ActionText k becomes
    // "action" plus the first letter of code k. Both are reset at the end for the tests that
    // follow.
    DataCenter::coreTexts().langText = [](int row) { return language::LangText[row]; };
    const char *const codes[] = {"T", "L", "C", "S", "R0045", "A", "B0120", "M"};
    // left(1) keeps only the letter, so "R0045" gives "action R" and "B0120" gives "action B".
    for (int k = 0; k < 8; ++k)
        language::ActionText[k] = QStringLiteral("action %1").arg(QLatin1String(codes[k]).left(1));
    // Seven actions at 08:00, M not among them. With no link and no output voltage, none reaches
    // the slot. The computer countdown window is logged once while it stays loaded.
    restart({{"08:00", "T"}, {"08:00", "L"}, {"08:00", "C"}, {"08:00", "S"}, {"08:00", "R0045"}, {"08:00", "A"},
             {"08:00", "B0120"}});
    DataCenter::UPSReadings.LinkOK = DataCenter::False;
    DataCenter::UPSReadings.OutputVolt = 0;
    MessageHistory::instance().clear();
    tickAt(at("08:00:30.000"));
    EXPECT_EQ(timeline.settle(), QStringList({"sys 300"}));
    // Each line is cut at its first double space, keeping the text after the prefix.
    QStringList said;
    for (const QString &line : MessageHistory::instance().lines())
        if (!line.isEmpty())
            said << line.section(QStringLiteral("  "), 1);
    EXPECT_EQ(said, QStringList({"R281 action T 2024/3/15 08:00", "R281 action L 2024/3/15 08:00",
                                 "R281 action C 2024/3/15 08:00", "R281 action S 2024/3/15 08:00",
                                 "R281 action R 2024/3/15 08:00", "R281 action A 2024/3/15 08:00",
                                 "R281 action B 2024/3/15 08:00"}));
    // Of the seven, S alone is also checked for its own error line.
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(QStringLiteral("scheduled action S of 2024/3/15 08:00 was not sent")).size(), 1)
        << errors().toStdString();
    DataCenter::coreTexts() = {};
    language::ActionText.fill(QString());
}
