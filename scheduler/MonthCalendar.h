#pragma once
// The program's one computation of a month's first weekday and of the month
// lengths. Every month calendar (the scheduler window, the history viewers'
// day picker and event-log calendar, the web server's calendar pages) uses it.

#include <QtGlobal>
#include <array>

namespace schedule {

// Days of months 1 to 12 of one year; entry 0 is never set.
using MonthLengths = std::array<qint16, 13>;

// Weekday of the first day of month `monthin` of `year` (0 Sunday to
// 6 Saturday), filling `MonthLength` for that year. A month of -1 counts as 1,
// 0 and 1 give the weekday of 1 January, a month above 12 sums the whole year.
qint16 Getfirstday(qint16 year, qint16 monthin, MonthLengths &MonthLength);

// The same without keeping the lengths.
qint16 Getfirstday(qint16 year, qint16 monthin);

} // namespace schedule
