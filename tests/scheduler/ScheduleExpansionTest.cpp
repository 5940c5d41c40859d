// The scheduler window's lists over a real Event.db: the month lists with
// their flags, the chosen day's list and today's run list, their overflows
// and what each reports.

#include "ScheduleFixture.h"

#include "core/MessageHistory.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "scheduler/ScheduleExpansion.h"
#include "platform/ErrorList.h"
#include "platform/MsgBox.h"
#include "platform/StandardError.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>

using schedule::RunTodayEvent;
using schedule::TodayEvent;

namespace {

// Each helper works on the scheduler window through window(), which loads it when needed.
class ScheduleExpansionTest : public ScheduleFixture
{
protected:
    // Expands the month and returns each list's entries joined, index = day - 1.
    QStringList month(qint16 year, qint16 month)
    {
        // Sets the month shown and expands it again. The result holds one string per list, with
        // entries comma-joined, so index 14 is the 15th.
        Form4 &w = window();
        w.ShowYear = year;
        w.ShowMonth = month;
        w.reloadmon();
        QStringList lists;
        for (const schedule::ScheduleDay &list : w.MonthSchedule)
            lists << entries(list).join(u',');
        return lists;
    }

    // 31 lists: `text` where pick(day) holds, else empty.
    static QStringList expected(const std::function<bool(int day)> &pick, const QString &text)
    {
        // 31 strings indexed by day - 1, matching month()'s lists.
        QStringList lists;
        for (int day = 1; day <= 31; ++day)
            lists << (pick(day) ? text : QString());
        return lists;
    }

    // Rows first to last, once-only on 15 March.
    static QList<schedule::ScheduleRow> sameDay(int first, int last, const QString &event)
    {
        // All at 09:00 on one day, so that day holds last - first + 1 rows.
        QList<schedule::ScheduleRow> rows;
        for (int n = first; n <= last; ++n)
            rows.append({n, "2024-03-15", "09:00", event, "Null", ""});
        return rows;
    }

    static QStringList errorLines() { return korva::ErrorList::instance().lines(); }
};

// April has 30 days, yet the daily row from February fills list 31 too. Index 13 (the 14th) holds
// only row 3; index 30 holds both rows and so both flags.
TEST_F(ScheduleExpansionTest, DailyRowsFromTheirDateOnOverAll31Lists)
{
    addRow(1, "2024-04-15", "08:00", "T", "Day");
    addRow(2, "2024-05-02", "09:00", "L", "Day");   // after the month: nothing
    addRow(3, "2024-02-01", "10:00", "C", "Day");   // before: every list, also past 30 April
    const QStringList lists = month(2024, 4);
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(lists[day - 1], day >= 15 ? "1 08:00 T,3 10:00 C" : "3 10:00 C") << day;
    EXPECT_EQ(flags(window().MonthSchedule[13]), "C");
    EXPECT_EQ(flags(window().MonthSchedule[30]), "TC");
}

TEST_F(ScheduleExpansionTest, WeeklyRowFromWednesdayThe10th)
{
    // 10 April 2024 is a Wednesday; the 31st list (no day cell) is a
    // Wednesday too.
    addRow(4, "2024-04-10", "12:00", "S", "W3");
    // The 31st list counts as the Wednesday after the 24th. The 10th is flagged, but the 3rd,
    // before the row's date, is not.
    EXPECT_EQ(month(2024, 4), expected([](int d) { return d == 10 || d == 17 || d == 24 || d == 31; }, "4 12:00 S"));
    EXPECT_EQ(flags(window().MonthSchedule[9]), "S");
    EXPECT_EQ(flags(window().MonthSchedule[2]), "");
}

TEST_F(ScheduleExpansionTest, MonthlyRowsAndTheDayPastAShortMonth)
{
    // The M31 row lands on the 31st list although April has only 30 days. M15, dated the 20th,
    // first falls in May, at index 14.
    addRow(5, "2024-01-31", "06:00", "M", "M31");
    addRow(6, "2024-04-20", "06:30", "A", "M15");   // dated after the 15th of April
    addRow(7, "2024-04-03", "07:00", "B0100", "Null", "107:00");
    QStringList april = expected([](int d) { return d == 31; }, "5 06:00 M");
    april[2] = "7 07:00 B0100";
    EXPECT_EQ(month(2024, 4), april);
    EXPECT_EQ(month(2024, 5)[14], "6 06:30 A");

    // The day lists of a 30-day month have no monthly day 31.
    window().ReNewTodayEvent(2024, 4, 30);
    // Nothing falls on the 30th, and the day-31 row does not move there.
    EXPECT_EQ(TodayEvent.count, 0);
}

TEST_F(ScheduleExpansionTest, AnExceptionCancelsItsRowOnItsDayOnly)
{
    addRow(7, "2024-03-01", "08:00", "T", "Day");
    addRow(9, "2024-03-15", "08:00", "D7", "Null");
    addRow(10, "2024-03-20", "08:00", "D7", "Null");
    addRow(11, "2024-03-20", "08:00", "D7", "Null");   // a second one that day finds nothing left
    // A D7 row replaces row 7's entry on its day with "-1" and is listed itself. A second D7 on
    // the same day finds no entry of row 7 left and only adds itself. A cancelled T sets no flag.
    const QStringList lists = month(2024, 3);
    EXPECT_EQ(lists[13], "7 08:00 T");
    EXPECT_EQ(lists[14], "-1,9 08:00 D7");
    EXPECT_EQ(lists[19], "-1,10 08:00 D7,11 08:00 D7");
    EXPECT_EQ(flags(window().MonthSchedule[13]), "T");
    EXPECT_EQ(flags(window().MonthSchedule[14]), "");

    // The lists of the day hold the same two entries; nothing runs at 08:00.
    window().ReNewTodayEvent(2024, 3, 15);
    EXPECT_EQ(entries(TodayEvent), QStringList({"-1", "9 08:00 D7"}));
    ASSERT_TRUE(window().ReNewRunTodayEvent(2024, 3, 15));
    EXPECT_EQ(entries(RunTodayEvent), QStringList({"-1", "9 08:00 D7"}));
    EXPECT_EQ(schedule::RunTodayDate, QDate(2024, 3, 15));
    EXPECT_EQ(flags(TodayEvent), "") << "the day lists' flags are never set";
}

TEST_F(ScheduleExpansionTest, WeeklyAndMonthlyExceptionsRepeatFromTheirDate)
{
    addRow(1, "2024-03-01", "08:00", "T", "Day");
    addRow(2, "2024-03-08", "08:00", "D1", "W5");    // every Friday from the 8th
    addRow(3, "2024-03-20", "08:00", "D1", "M20");   // every 20th from March
    // Fridays from the 8th are the 8th, 15th, 22nd and 29th, so the 1st, a Friday before the
    // exception's date, keeps its T. The M20 exception cancels the 20th in March and in April.
    const QStringList lists = month(2024, 3);
    EXPECT_EQ(lists[0], "1 08:00 T") << "the Friday before the exception's date";
    EXPECT_EQ(lists[21], "-1,2 08:00 D1");
    EXPECT_EQ(lists[19], "-1,3 08:00 D1");
    EXPECT_EQ(month(2024, 4)[19], "-1,3 08:00 D1");
    ASSERT_TRUE(window().ReNewRunTodayEvent(2024, 3, 22));
    EXPECT_EQ(entries(RunTodayEvent), QStringList({"-1", "2 08:00 D1"}));
}

TEST_F(ScheduleExpansionTest, DecemberEndsAtTheFirstOfJanuary)
{
    // The November row does not reach December, and the January row shows only in January's first
    // list.
    addRow(1, "2024-12-31", "23:00", "T", "Null");
    addRow(2, "2025-01-01", "00:00", "L", "Null");
    addRow(3, "2024-11-30", "00:00", "C", "Null");
    const QStringList lists = month(2024, 12);
    EXPECT_EQ(lists, expected([](int d) { return d == 31; }, "1 23:00 T"));
    EXPECT_EQ(month(2025, 1)[0], "2 00:00 L");
}

TEST_F(ScheduleExpansionTest, MonthZeroExpandsTheRowsReadLast)
{
    addRow(1, "2024-03-05", "08:00", "T", "Null");
    month(2024, 3);
    folder.exec(folder.eventDb(), "DELETE FROM schedule");
    // After the table is emptied, month 0 still puts row 1 on the 5th. It expands the rows read by
    // the previous call instead of reading the table again.
    EXPECT_EQ(month(2024, 0)[4], "1 08:00 T");
}

TEST_F(ScheduleExpansionTest, EmptyTableGivesEmptyListsAndRefillsTodaysList)
{
    // A stale count that the expansion must reset to 0 even though the table is empty.
    TodayEvent.count = 3;
    EXPECT_EQ(month(2024, 3), expected([](int) { return false; }, QString()));
    for (const schedule::ScheduleDay &list : window().MonthSchedule)
        EXPECT_EQ(flags(list), "");
    EXPECT_EQ(TodayEvent.count, 0);
}

TEST_F(ScheduleExpansionTest, HundredRowsADayFitTheHundredAndFirstOverflows)
{
    addRows(sameDay(1, 100, "T"));
    korva::MsgBoxRecorder boxes;
    // 99 commas mean 100 entries on the 15th. No box is shown, and today's list holds all 100.
    EXPECT_EQ(month(2024, 3)[14].count(u','), 99);
    EXPECT_TRUE(boxes.entries().isEmpty());
    EXPECT_EQ(TodayEvent.count, 100);

    // The 101st: the box, the expansion ends there (no flags, TodayEvent
    // left as it was), the list counts its empty slot 100.
    addRow(101, "2024-03-15", "09:00", "L", "Null");
    addRow(102, "2024-03-01", "09:00", "T", "Null");
    // Row 102 on the 1st comes after the overflow. The count of 7 shows that today's list is left
    // alone once the expansion stops.
    TodayEvent.count = 7;
    const QStringList lists = month(2024, 3);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, "DATA EVENT ERROR");
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly);
    EXPECT_EQ(boxes.entries()[0].title, QCoreApplication::applicationName());
    // The overflowing list counts 101 entries, with an empty entry at index 100.
    EXPECT_EQ(window().MonthSchedule[14].count, 101);
    EXPECT_EQ(window().MonthSchedule[14].entry[100], schedule::ScheduleRow{});
    EXPECT_EQ(flags(window().MonthSchedule[14]), "");
    EXPECT_EQ(lists[0], "") << "rows after the overflow are not expanded";
    EXPECT_EQ(TodayEvent.count, 7);
}

TEST_F(ScheduleExpansionTest, DayOverflowLineGoesToTheMessageLineOnlyWhenTheMainWindowIsThere)
{
    addRows(sameDay(1, 101, "T"));
    const QString line = "Load todayschedule error! more then 100 event!";

    window().ReNewTodayEvent(2024, 3, 15);
    // The day list keeps counting past 100, with row 100 at index 99. Without the main window, the
    // line goes to the error list only.
    EXPECT_EQ(TodayEvent.count, 101);
    EXPECT_EQ(TodayEvent.entry[99].munber, 100);
    EXPECT_FALSE(korva::forms().isLoaded(Form1::Number)) << "the main window is not loaded for the line";
    ASSERT_FALSE(errorLines().isEmpty());
    EXPECT_TRUE(errorLines().first().endsWith(line));

    korva::ErrorList::instance().clear();
    // With the main window loaded, the line goes to its combo list instead of the error list. It
    // is also written once to standard error through the sink set here, which is cleared right
    // after.
    Form1 &main = korva::form<Form1>();
    QStringList said;
    korva::StandardError::setSink([&](const QString &l) { said << l; });
    window().ReNewTodayEvent(2024, 3, 15);
    korva::StandardError::setSink({});
    EXPECT_EQ(main.Combo1->List(0), line);
    EXPECT_TRUE(errorLines().isEmpty());
    EXPECT_EQ(said, QStringList{korva::StandardError::named(line)}) << "said once on standard error too";
}

TEST_F(ScheduleExpansionTest, RunListAppliesEveryExceptionBeforeKeepingTheFirstHundred)
{
    addRow(1, "2024-03-15", "08:00", "T", "Null");
    addRows(sameDay(2, 120, "L"));
    addRow(121, "2024-03-15", "10:00", "D1", "Null");
    // Row 1 (T at 08:00), rows 2 to 120 (L) and row 121 cancelling row 1 make 121 actions. The
    // exception is applied before the cut, so index 0 is "-1" and index 99 is row 100. Loading the
    // window reports the overfull month, so the error list is cleared to leave only the run list's
    // line.
    window();   // its load finds the month overfull
    korva::ErrorList::instance().clear();
    ASSERT_TRUE(window().ReNewRunTodayEvent(2024, 3, 15));
    EXPECT_EQ(RunTodayEvent.count, 100);
    EXPECT_EQ(entries(RunTodayEvent).first(), "-1");
    EXPECT_EQ(RunTodayEvent.entry[99].munber, 100);
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines().first().contains("2024/3/15 holds 121 scheduled actions; only the first 100 will run"))
        << errorLines().first().toStdString();
}

// Every schedule page the web serves builds today's list again: a cut that
// leaves out a shutdown is said once (error list and message line) for the
// day's actions as they are, and again only once they change, or the list
// was built for another day in between.
TEST_F(ScheduleExpansionTest, CutOfTodaysListIsSaidOncePerChangeOfTheDaysActions)
{
    // 101 L rows plus M at 23:00 make 102 actions, and the cut leaves out the shutdown.
    addRows(sameDay(1, 101, "L"));
    addRow(102, "2024-03-15", "23:00", "M", "Null");
    QStringList said;   // what reached the message line
    // Clears both outputs and rebuilds the given number of times. It collects the message lines
    // without their prefix and returns only the error lines about a cut.
    const auto rebuildTimes = [&](qint16 day, int times) {
        korva::ErrorList::instance().clear();
        MessageHistory::instance().clear();
        for (int n = 0; n < times; ++n)
            EXPECT_TRUE(window().ReNewRunTodayEvent(2024, 3, day));
        said.clear();
        for (const QString &line : MessageHistory::instance().lines())
            if (!line.isEmpty())
                said << line.section(QStringLiteral("  "), 1);
        return errorLines().filter(QStringLiteral("scheduled actions; only the first"));
    };
    const auto cutOf = [](int actions) {
        return QStringLiteral("2024/3/15 holds %1 scheduled actions; only the first 100 will run").arg(actions);
    };

    // Three rebuilds of the same actions say the cut once, and five more say nothing. Adding a row
    // changes the count to 103 and the cut is said again.
    QStringList cuts = rebuildTimes(15, 3);
    ASSERT_EQ(cuts.size(), 1) << cuts.join(u'\n').toStdString();
    EXPECT_TRUE(cuts.first().endsWith(cutOf(102))) << cuts.first().toStdString();
    EXPECT_EQ(said, QStringList{"R278 " + cutOf(102)});
    EXPECT_EQ(RunTodayEvent.count, 100);

    EXPECT_TRUE(rebuildTimes(15, 5).isEmpty()) << "the same actions, nothing new to say";
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

    addRow(103, "2024-03-15", "23:30", "T", "Null");
    cuts = rebuildTimes(15, 3);
    ASSERT_EQ(cuts.size(), 1) << "an action added: " << cuts.join(u'\n').toStdString();
    EXPECT_TRUE(cuts.first().endsWith(cutOf(103))) << cuts.first().toStdString();
    EXPECT_EQ(said, QStringList{"R278 " + cutOf(103)});

    // Editing only a note also counts as a change of the day's actions.
    folder.exec(folder.eventDb(), "UPDATE schedule SET note = 'changed' WHERE munber = 102");
    EXPECT_EQ(rebuildTimes(15, 3).size(), 1) << "an action edited";

    folder.exec(folder.eventDb(), "DELETE FROM schedule WHERE munber > 100");
    EXPECT_TRUE(rebuildTimes(15, 2).isEmpty()) << "all fit";
    addRow(102, "2024-03-15", "23:00", "M", "Null");
    EXPECT_EQ(rebuildTimes(15, 2).size(), 1) << "cut again";

    // Building the 16th, which holds no action, says nothing. The next build of the 15th says the
    // cut again.
    EXPECT_TRUE(rebuildTimes(16, 1).isEmpty()) << "the next day holds no action";
    EXPECT_EQ(rebuildTimes(15, 2).size(), 1) << "the list was another day's in between";
}

TEST_F(ScheduleExpansionTest, UnreadableScheduleEmptiesTheListsAndSaysSo)
{
    // After one good read, the renamed table makes every read fail. The 16th's run list empties
    // and loses its date, the month expansion gives 31 empty lists, and each failure adds its own
    // error line.
    addRow(1, "2024-03-15", "08:00", "T", "Day");
    ASSERT_TRUE(window().ReNewRunTodayEvent(2024, 3, 15));
    EXPECT_EQ(RunTodayEvent.count, 1);
    folder.exec(folder.eventDb(), "ALTER TABLE schedule RENAME TO gone");

    EXPECT_FALSE(window().ReNewRunTodayEvent(2024, 3, 16));
    EXPECT_EQ(RunTodayEvent.count, 0);
    EXPECT_FALSE(schedule::RunTodayDate.isValid());
    EXPECT_EQ(month(2024, 3), expected([](int) { return false; }, QString()));
    const QString lines = errorLines().join(u'\n');
    EXPECT_TRUE(lines.contains("scheduled actions of 2024/3/16 not read")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("schedule of 2024/3 not read")) << lines.toStdString();
}

TEST_F(ScheduleExpansionTest, LoadFillsTheWindowListsAndExpandsTheCurrentMonth)
{
    addRow(1, "2024-03-15", "08:00", "T", "Null");
    // The window's load fills the language texts. Row n shows here as "R" followed by n, so
    // NoteText 0 to 6 are rows 84 to 90.
    EXPECT_TRUE(language::MonthlyStr.isEmpty()) << "empty until the window is loaded";
    Form4 &w = window();
    EXPECT_TRUE(korva::forms().FormOpen(Form4::Number));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.ShowYear, 2024);
    EXPECT_EQ(w.ShowMonth, 3);
    EXPECT_EQ(entries(w.MonthSchedule[14]), QStringList{"1 08:00 T"});
    EXPECT_EQ(entries(TodayEvent), QStringList{"1 08:00 T"});
    EXPECT_EQ(language::NoteText[0], "R84");
    EXPECT_EQ(language::NoteText[6], "R90");
    EXPECT_EQ(language::ReptText, (std::array<QString, 4>{"R91", "R92", "R93", "R94"}));
    EXPECT_EQ(language::NoReptStr, "R111");
    EXPECT_EQ(language::WeeklyText[0], "R119");
    EXPECT_EQ(language::WeeklyText[1], "R113");
    EXPECT_EQ(language::WeeklyText[6], "R118");
    EXPECT_EQ(language::MonthlyStr, "R120");
    EXPECT_EQ(language::TimeErrorStr, "R263");

    // Getfirstday gives the weekday of the 1st, counting Sunday as 0: 1 February 2024 is a
    // Thursday (4), and 1 December 2023 is a Friday (5). It also sets February's length in
    // MonthLength for the year asked: 29 for 2024, then 28 after the 2023 call.
    EXPECT_EQ(w.Getfirstday(2024, 2), 4);
    EXPECT_EQ(w.MonthLength[2], 29);
    EXPECT_EQ(w.Getfirstday(2023, 12), 5);
    EXPECT_EQ(w.MonthLength[2], 28);
    w.Unload();
    EXPECT_FALSE(korva::forms().FormOpen(Form4::Number));
}

TEST_F(ScheduleExpansionTest, DateOnOrAfterComparesFieldByField)
{
    const struct {
        qint16 y, m, d;
        const char *date;
        bool after;
    } cases[] = {
        {2024, 3, 15, "2024/3/15", true}, {2024, 3, 14, "2024/3/15", false}, {2024, 2, 31, "2024/3/1", false},
        {2024, 4, 1, "2024/3/31", true},  {2025, 1, 1, "2024/12/31", true}, {2024, 2, 31, "2024/2/29", true},
        {2024, 3, 15, "", false},         {2024, 3, 15, "2024/2/30", false},
    };
    // Year, month and day are compared as numbers, so the impossible 2024/2/31 is after 2024/2/29
    // and before 2024/3/1. A date text that is empty or names no calendar day, such as 2024/2/30,
    // gives false.
    for (const auto &c : cases)
        EXPECT_EQ(schedule::DateOnOrAfter(c.y, c.m, c.d, c.date), c.after) << c.y << "/" << c.m << "/" << c.d << " " << c.date;
}

} // namespace
