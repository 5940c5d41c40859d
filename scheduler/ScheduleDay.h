#pragma once
// One row of the schedule table and the per-day lists the rows expand into:
// the scheduler window's month lists, the list of the day chosen in it
// (TodayEvent) and today's list that the controller runs (RunTodayEvent).

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <array>

namespace schedule {

// A row of table `schedule`, or an entry of a day list (a copy of the row;
// a cancelled occurrence has munber -1 and empty texts). `date` is the text
// form of the row's date, "2024/3/5".
struct ScheduleRow {
    qint32 munber = 0;
    QString date;
    QString time;
    QString event;
    QString rept;
    QString note;

    bool operator==(const ScheduleRow &) const = default;
};

// Entries a day list holds; the 101st due row is an overflow.
inline constexpr int MaxEntries = 100;
// Action kinds with a flag: T, L, C, S, R, A, B, M.
inline constexpr int ActionKinds = 8;

// One day's occurrences. Entries 0 to count - 1 are valid; slot 100 is never
// written and only an overflow (count 101) brings it into the valid range.
struct ScheduleDay {
    qint16 count = 0;
    std::array<ScheduleRow, MaxEntries + 1> entry{};
    // An entry of action index k (T, L, C, S, R, A, B, M) is in the list;
    // set for the month lists only.
    std::array<bool, ActionKinds> flags{};

    bool overflowed() const { return count > MaxEntries; }
};

// The 31 lists of a month, index = day - 1; lists past the month's last day
// are filled like the others.
using MonthLists = std::array<ScheduleDay, 31>;

// The day last chosen in the scheduler window (or today after its month
// reload). Its flags are never set.
inline ScheduleDay TodayEvent;
// Today's actions, run by the controller minute by minute, and the day they
// were read for (invalid until a fill succeeds, and after a failed one).
inline ScheduleDay RunTodayEvent;
inline QDate RunTodayDate;

} // namespace schedule
