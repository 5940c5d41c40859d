// The month's first weekday and the month lengths, against known dates and
// against QDate over the whole Gregorian range the calendars show.

#include "scheduler/MonthCalendar.h"

#include <QDate>
#include <gtest/gtest.h>

using schedule::Getfirstday;
using schedule::MonthLengths;

TEST(MonthCalendarTest, KnownFirstWeekdays)
{
    struct Case {
        qint16 year, month, weekday;
    };
    const Case cases[] = {
        {2024, 1, 1}, {2024, 3, 5}, {2023, 12, 5}, {2000, 2, 2}, {1900, 3, 4},
        {2024, -1, 1}, {2024, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Getfirstday(c.year, c.month), c.weekday) << c.year << "/" << c.month;
}

TEST(MonthCalendarTest, FebruaryLengths)
{
    MonthLengths lengths{};
    for (auto [year, days] : {std::pair{2000, 29}, {2024, 29}, {1900, 28}, {2023, 28}, {2100, 28}}) {
        Getfirstday(qint16(year), 2, lengths);
        EXPECT_EQ(lengths[2], days) << year;
    }
    EXPECT_EQ(lengths[0], 0);
}

TEST(MonthCalendarTest, MonthAboveTwelveStaysInsideTheTable)
{
    // Past December the sum covers the whole year: the first of "month 13"
    // is the first of January of the next year.
    EXPECT_EQ(Getfirstday(2024, 13), Getfirstday(2025, 1));
    EXPECT_EQ(Getfirstday(2024, 40), Getfirstday(2025, 1));
}

TEST(MonthCalendarTest, EveryMonthFrom1601To2400MatchesQDate)
{
    MonthLengths lengths{};
    for (int year = 1601; year <= 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            ASSERT_EQ(Getfirstday(qint16(year), qint16(month), lengths), first.dayOfWeek() % 7)
                << year << "/" << month;
            ASSERT_EQ(lengths[month], first.daysInMonth()) << year << "/" << month;
        }
    }
}
