#pragma once
// The forms of a schedule row: action codes (column `event`), repetition
// codes (`rept`), the time of day and the next start of R and B rows
// (`note`). Every writer of the table (the scheduler window, the web
// server) checks a row here first, so that nothing the expansion or the
// executor cannot read ever reaches the table.
//
// Action codes, by first letter: T, L, C, S, A, M alone; R and B followed by
// the four digits of the restore time; D followed by the number (1 or more)
// of the row an exception cancels. Repetition codes: "Null", "Day", "W0" to
// "W6" (0 = Sunday), "M1" to "M31".

#include "scheduler/ScheduleDay.h"

#include <QString>
#include <optional>

namespace schedule {

// The kinds of action codes, by their first letter; the index of a kind is
// its place in every list of the scheduler (texts, flags, icons).
enum ActionKind : int {
    NoAction = -1,
    ActionT,
    ActionL,
    ActionC,
    ActionS,
    ActionR,
    ActionA,
    ActionB,
    ActionM,
    ExceptionIndex,   // D
};

// The kind of an action code by its first character (compared exactly: a
// lower-case letter is no action).
int actionIndex(const QString &event);

// True for the codes that shut the UPS or the computer down: S, R, A, B, M.
bool isShutdown(const QString &event);

// The restore minutes of an R or B code (its four digits), else -1.
int restoreMinutes(const QString &event);

// The minute of the day (0-1439) of a time of day ("08:30", also "8:30" or
// "08:30:15" as rows written by other programs may hold), else -1.
int minuteOfDay(const QString &time);

// The next start of an R or B row: a day offset 0-6 directly followed by
// the time of day "HH:MM", six characters ("106:30").
struct NextStart {
    int dayOffset = 0;
    QString time;
};
// The next start a note holds, or nothing when it is not of that form.
std::optional<NextStart> nextStartOf(const QString &note);

// Why a row may not be written, or an empty text when it may: a date that is
// no day, a time other than HH:MM (00-23, 00-59), an action or repetition
// code outside the lists, an R or B row without a next start (a day offset
// 0-6 followed by HH:MM), or a note on any other row. An exception row may
// have an empty time (its time takes no part in expansion or execution).
// The row's munber is not looked at.
QString rowRefusal(const ScheduleRow &row);

} // namespace schedule
