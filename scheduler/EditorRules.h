#pragma once
// The action editor's rules, apart from its controls: the restart minutes
// of an R or B action and the codes it writes, and how its three lists map
// to the codes of a row.

#include <QString>
#include <QtGlobal>

namespace schedule {

// The restart minutes written into an R or B code are 1 to 9999.
inline constexpr int MinRestartMinutes = 1;
inline constexpr int MaxRestartMinutes = 9999;

// The minutes from the UPS shutdown of an action at time of day t1 to its
// next start at t2, `dayOffset` days later: (h2 - h1) x 60 + dayOffset x
// 1440 + (m2 - m1) - delay, where h is the number in a time's first two
// characters and m that in its fourth and fifth, and delay the minutes from
// the action to the UPS shutdown.
qint32 restartMinutes(const QString &t1, const QString &t2, int dayOffset, int delay);

// The code of an R or B action: its letter and the minutes in four digits
// with leading zeros ("R0005", "B1234").
QString restartCode(QChar letter, int minutes);
// The note of an R or B action: the day offset's digit and the time ("106:30").
QString nextStartNote(int dayOffset, const QString &time);

// The action list's items 0-7 are T, L, C, S, R, A, B, M. The item of a
// row's code: "T" exactly is 0, a code beginning with L, C, S, R, A, B or M
// is 1 to 7; -1 for any other code (an exception row).
int actionItemOf(const QString &event);
// The code the item writes (R and B without their minutes).
QString actionCodeOf(int item);

// The repetition list's items 0-3: once, daily, weekly, monthly. The item
// of a row's code: "", "Null" or "null" 0, "Day" (D...) 1, W... 2, M... 3;
// -1 for any other code.
int reptItemOf(const QString &rept);
// The code the item writes for a day of weekday `weekday` (0 Sunday) and
// day of the month `day`: "Null" (also for no item), "Day", "W" and the
// weekday, "M" and the day.
QString reptCodeOf(int item, int weekday, int day);

} // namespace schedule
