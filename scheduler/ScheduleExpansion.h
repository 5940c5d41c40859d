#pragma once
// The expansion of schedule rows into per-day lists, as pure functions over
// the rows read from the table (ScheduleStore). The scheduler window and the
// web server's schedule pages both expand with these, each into its own
// lists, and each reports an overflow its own way.
//
// Rows qualify by the first letter of `rept`: D (daily) on every day from
// the row's date on, W (weekly) on its weekday from the date on, M
// (monthly) on its day of the month from the date on, N (once) on its own
// day. An exception row ("D" and a row number) cancels the first entry of
// that number in the same list: the entry keeps its place with munber -1
// and empty texts, and the exception entry stays in the list.

#include "scheduler/ScheduleDay.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace schedule {

struct DayParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Year, month and day of a date's text form ("2024/3/5", also "2024-03-05"
// and either followed by a blank and a time of day); nothing when the text
// names no day of the years 100 to 9999.
std::optional<DayParts> dateParts(const QString &date);

// True when the day year/month/day lies on or after `date`, compared field
// by field (a day past the month's end is compared as the number it is);
// false when `date` names no day.
bool DateOnOrAfter(qint16 year, qint16 month, qint16 day, const QString &date);

// Expands the rows of the month query (ScheduleStore::monthRows) into the 31
// lists of month `month` of `year`: every list's count and flags cleared,
// each row added by its repetition rule, in the order given, over all 31
// indexes whatever the month's length; then the exceptions and the flags of
// each list. False at an overflow: the expansion stopped at the row that
// made a list's count 101, without exceptions or flags anywhere.
bool expandMonth(const QList<ScheduleRow> &rows, qint16 year, qint16 month, MonthLists &lists);

// Expands the rows of the day query (ScheduleStore::dayRows) into the list
// of one day: the rows dated on or before it, in the order given, then the
// exceptions. Flags are left alone. False at an overflow: the list holds the
// first 100 due rows with count 101 and no exception applied.
bool expandDay(const QList<ScheduleRow> &rows, qint16 year, qint16 month, qint16 day, ScheduleDay &list);

// The same for the list the controller runs: the exceptions are applied over
// every due row first, then the list keeps the first 100 entries. Returns
// the entries left out (none when all fit).
QList<ScheduleRow> expandRunDay(const QList<ScheduleRow> &rows, qint16 year, qint16 month, qint16 day,
                                ScheduleDay &list);

} // namespace schedule
