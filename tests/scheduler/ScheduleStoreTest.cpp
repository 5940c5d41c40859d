// Writing the schedule table: numbering, refused rows, changes and deletes,
// checked in the file with SQL.

#include "ScheduleFixture.h"

#include "scheduler/ScheduleStore.h"

#include <functional>

using schedule::ScheduleRow;

namespace {

class ScheduleStoreTest : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        // This runs after the base SetUp, so the store opens the Event.db of the freshly reset
        // folder, the same file the window and addRows use.
        store.setDatabaseName(folder.eventDb());
    }

    schedule::ScheduleStore store;
};

TEST_F(ScheduleStoreTest, ANumberIsNeverHandedOutTwice)
{
    QString error;
    // The first add into an empty table gets number 1.
    ASSERT_TRUE(window().addschdeule("2024/3/5", "08:00", "T", "Null", "", &error)) << error.toStdString();
    EXPECT_EQ(tableRows(), QStringList{"1|2024-03-05 00:00:00|08:00|T|Null|"});

    // The largest number, not the last row, counts.
    addRow(57, "2024-03-06", "09:00", "L", "Day");
    // Rows 57 and 41 go in out of order, so the next number is 57 + 1 = 58, not 41 + 1.
    addRow(41, "2024-03-07", "10:00", "C", "W4");
    ASSERT_TRUE(window().addschdeule("2024/3/8", "23:59", "B0120", "M8", "101:59"));
    EXPECT_EQ(tableRows().last(), "58|2024-03-08 00:00:00|23:59|B0120|M8|101:59");

    // Deleting the newest rows gives their numbers back to nobody, in the
    // window and through the store alike.
    ASSERT_TRUE(store.removeWithExceptions(58, &error)) << error.toStdString();
    ASSERT_TRUE(store.remove(57, &error)) << error.toStdString();
    // Rows 58 and 57 are gone and 41 is now the largest row, yet the store hands out 59. The
    // highest number ever given is remembered, not read from the table.
    EXPECT_EQ(store.add({0, "2024/3/9", "00:00", "T", "Null", ""}), 59);
    ASSERT_TRUE(store.remove(59));
    // The window and the store share that remembered number: 59 was removed, so the window's add
    // gets 60.
    ASSERT_TRUE(window().addschdeule("2024/3/9", "07:00", "L", "Null", "", &error)) << error.toStdString();
    EXPECT_EQ(tableRows().last(), "60|2024-03-09 00:00:00|07:00|L|Null|");
}

TEST_F(ScheduleStoreTest, AFileOfTheOldSchemaGetsItsMarkAtItsFirstChange)
{
    // Dropping schedulenumber leaves the file with no remembered number, as in the old schema.
    folder.exec(folder.eventDb(), "DROP TABLE IF EXISTS schedulenumber");
    addRow(12, "2024-03-06", "09:00", "L", "Day");
    addRow(9, "2024-03-07", "10:00", "C", "Null");
    QList<ScheduleRow> rows;
    ASSERT_TRUE(store.monthRows(2024, 3, rows));
    EXPECT_EQ(rows.size(), 2);
    // Deleting the largest row first keeps its number from coming back.
    ASSERT_TRUE(store.remove(12));
    // The first change, removing 12, recorded 12 as the mark, so the add gets 13 rather than 9 + 1
    // = 10.
    EXPECT_EQ(store.add({0, "2024/3/9", "00:00", "T", "Null", ""}), 13);
    EXPECT_EQ(folder.query(folder.eventDb(), "SELECT last FROM schedulenumber"), QStringList{"13"});
}

TEST_F(ScheduleStoreTest, AChangeNamingARowThatIsGoneIsRefused)
{
    ASSERT_EQ(store.add({0, "2024/3/1", "08:00", "T", "Day", ""}), 1);
    ASSERT_EQ(store.add({0, "2024/3/2", "08:00", "L", "Day", ""}), 2);
    ASSERT_TRUE(store.remove(2));
    const QStringList before = tableRows();
    struct Case {
        const char *what;
        std::function<bool(QString *)> change;
    };
    // Every case names the removed row 2: the exceptions through event "D2", the rest through the
    // number.
    const Case cases[] = {
        {"exception", [&](QString *e) { return store.add({0, "2024/3/9", "08:00", "D2", "Null", ""}, e).has_value(); }},
        {"weekly exception", [&](QString *e) { return store.add({0, "2024/3/9", "08:00", "D2", "W6", ""}, e).has_value(); }},
        {"delete", [&](QString *e) { return store.remove(2, e); }},
        {"delete with exceptions", [&](QString *e) { return store.removeWithExceptions(2, e); }},
        {"change", [&](QString *e) { return store.change(2, {0, "2024/3/9", "08:00", "T", "Null", ""}, e); }},
    };
    for (const Case &c : cases) {
        QString error;
        // Each refusal must set rowGone, name the number in its error and leave the table exactly
        // as before.
        EXPECT_FALSE(c.change(&error)) << c.what;
        EXPECT_TRUE(store.rowGone()) << c.what;
        EXPECT_TRUE(error.contains("2")) << c.what << ": " << error.toStdString();
        EXPECT_EQ(tableRows(), before) << c.what;
    }
    // The scheduler window says it through its error path.
    QString error;
    EXPECT_FALSE(window().addschdeule("2024/3/9", "08:00", "D2", "M9", "", &error));
    EXPECT_TRUE(error.contains("no row numbered 2")) << error.toStdString();

    // A row that is there takes its exception; a refusal of another kind is
    // no gone row.
    EXPECT_EQ(store.add({0, "2024/3/9", "08:00", "D1", "Null", ""}), 3);
    EXPECT_FALSE(store.rowGone());
    // "8:00" lacks the leading zero, so the refusal is a format one and rowGone stays false.
    EXPECT_FALSE(store.add({0, "2024/3/9", "8:00", "T", "Null", ""}));
    EXPECT_FALSE(store.rowGone());
}

TEST_F(ScheduleStoreTest, RefusedRowsAreNotWritten)
{
    // A row holding INT_MAX leaves no next number, since 2147483647 + 1 would overflow.
    addRow(2147483647, "2024-03-06", "09:00", "L", "Day");
    QString error;
    EXPECT_FALSE(window().addschdeule("2024/3/5", "8:00", "T", "Null", "", &error));
    EXPECT_TRUE(error.contains("time")) << error.toStdString();
    EXPECT_FALSE(store.add({0, "2024/2/31", "08:00", "T", "Null", ""}, &error));
    EXPECT_FALSE(store.add({0, "2024/3/5", "08:00", "T", "Null", ""}, &error)) << "no number left";
    EXPECT_TRUE(error.contains("2147483647")) << error.toStdString();
    // Only the row from addRow is in the table; none of the refused adds wrote anything.
    EXPECT_EQ(tableRows().size(), 1);

    folder.exec(folder.eventDb(), "DROP TABLE schedule");
    // With the table dropped the add fails, and the error text is not empty.
    EXPECT_FALSE(store.add({0, "2024/3/5", "08:00", "T", "Null", ""}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ScheduleStoreTest, ChangeAndDeleteActOnTheFirstRowOfTheNumber)
{
    addRow(5, "2024-03-01", "08:00", "T", "Day");
    addRow(6, "2024-03-02", "08:00", "D5", "Null");
    addRow(5, "2024-03-03", "08:00", "L", "Null");   // a second row under the same number
    addRow(7, "2024-03-04", "08:00", "D5", "W1");

    QString error;
    // An R action needs its next start in the note ("007:55"), so the same change without it is
    // refused next.
    EXPECT_TRUE(store.change(5, {0, "2024/3/10", "06:15", "R0100", "W0", "007:55"}, &error)) << error.toStdString();
    EXPECT_FALSE(store.change(5, {0, "2024/3/10", "06:15", "R0100", "W0", ""}, &error)) << "no next start";
    EXPECT_FALSE(store.change(99, {0, "2024/3/10", "06:15", "T", "W0", ""}, &error));
    // Only the first row numbered 5 in rowid order changes; the second one, at index 2, is
    // untouched.
    EXPECT_EQ(tableRows()[0], "5|2024-03-10 00:00:00|06:15|R0100|W0|007:55");
    EXPECT_EQ(tableRows()[2], "5|2024-03-03 00:00:00|08:00|L|Null|");

    EXPECT_TRUE(store.remove(6));
    EXPECT_FALSE(store.removeWithExceptions(99, &error));
    EXPECT_EQ(tableRows().size(), 3) << "a number without a row deletes nothing";
    // This removes the first row 5 and row 7, whose event "D5" names it. The second row 5 is the
    // only row left.
    EXPECT_TRUE(store.removeWithExceptions(5));
    EXPECT_EQ(tableRows(), QStringList{"5|2024-03-03 00:00:00|08:00|L|Null|"});
}

TEST_F(ScheduleStoreTest, MonthAndDayRowsAreThoseOfTheQueries)
{
    addRow(1, "2024-03-01", "08:00", "T", "Null");
    addRow(2, "2024-04-01", "08:00", "T", "Null");
    addRow(3, "2030-01-01", "08:00", "T", "W2");
    addRow(4, "2024-02-29", "08:00", "T", "Day");
    addRow(5, "2024-03-15", "08:00", "T", "M15");
    addRow(6, "2024-03-15", "08:00", "T", "W4");
    const auto numbers = [](const QList<ScheduleRow> &rows) {
        QList<int> n;
        for (const ScheduleRow &r : rows)
            n << r.munber;
        return n;
    };
    QList<ScheduleRow> rows;
    ASSERT_TRUE(store.monthRows(2024, 3, rows));
    // Row 2 is a once-only row in April and is left out. Row 3 is weekly and is listed even though
    // its date is in 2030.
    EXPECT_EQ(numbers(rows), (QList<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(rows[0], (ScheduleRow{1, "2024/3/1", "08:00", "T", "Null", ""}));
    ASSERT_TRUE(store.dayRows(2024, 3, 15, rows));   // a Friday
    EXPECT_EQ(numbers(rows), (QList<int>{4, 5, 6}));
    ASSERT_TRUE(store.dayRows(2024, 3, 19, rows));   // a Tuesday
    // On Tuesday the 19th only the weekly row 3 and the daily row 4 apply.
    EXPECT_EQ(numbers(rows), (QList<int>{3, 4}));
    QString error;
    // Month 13 is refused and the out list is emptied.
    EXPECT_FALSE(store.monthRows(2024, 13, rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    // 30 February is not a valid day, so it is refused as well.
    EXPECT_FALSE(store.dayRows(2024, 2, 30, rows, &error));
}

} // namespace
