#pragma once
// What the schedule day page's add-or-delete post asks for. Its ten fields:
// the year, month and day of the page, the hour and minute of the action,
// the code, the repetition letter, and for R and B the restart's day offset,
// hour and minute. Codes: T, L, C, S, R, A, B, M add an action (repeated
// once N, daily D, weekly W on the date's weekday, monthly M on its day);
// DA<n> deletes row n with its exception rows; DN<n>, DW<n>, DM<n> add an
// exception row of row n for this date only, this weekday or this day of
// the month from the date on.
//
// Everything is checked before the table is touched: a real date, hour
// 0-23, minute 0-59, the code list, row numbers of digits only (32 bits),
// the repetition letter, and for R and B a restart 1 to 9999 minutes after
// the action less the UPS's shutdown delay, on a day offset 0-6 at a time
// of day. Actions that shut something down (S, R, A, B, M) also need the
// control password's hash, as the remote control does: the caller asks
// for it (Change::shutsDown).

#include "scheduler/ScheduleDay.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace SchedulePost {

struct Change {
    enum class Refused {
        No,
        Value,     // a field outside its range or list
        Restart,   // an R or B restart that is no time 1 to 9999 minutes after the UPS is off
    };
    Refused refused = Refused::No;
    // Why the post is refused (nothing is changed).
    QString refusal;
    // The row to add shuts something down.
    bool shutsDown = false;
    // A row to delete with its exception rows.
    std::optional<qint32> deleteRow;
    // Otherwise the row to add (its munber is given by the table).
    schedule::ScheduleRow add;
};

// fields: the ten fields as posted; year, month, day: fields 1-3 read;
// shutdownDelay: UPSShuntDownDelay in minutes.
Change read(const QStringList &fields, int year, int month, int day, int shutdownDelay);

} // namespace SchedulePost
