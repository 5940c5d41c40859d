#pragma once
// The executor of today's scheduled actions, run by the controller's minute
// tick (ScheduleTimer). Each tick runs every minute since the last one it
// handled, in order and each once: a late tick catches up, a second tick in
// the same minute runs nothing. The first tick runs only its own minute, and
// a clock move of more than five minutes either way starts afresh at the
// current minute (with an error line). A minute of a day other than that of
// today's list first reloads the list (RunToday.h, through the window when
// it is loaded), so the minutes left of the old day run from the old day's
// list; a failed reload leaves its minutes to the next tick.
//
// Entries whose time is the minute are carried out in list order, by the
// first letter of their code: T, L and C put "T", "TL" and "CT" into the
// command slot; S, R, A, B and M start the UPS and computer shutdowns with
// the configured delays. The entries come from a copy taken when the tick
// begins (the list may be rebuilt during the UPS start's wait), and once a
// shutdown countdown has been cancelled during the tick, no further shutdown
// starts.

#include "scheduler/ScheduleDay.h"

#include <QDateTime>
#include <QList>

class ScheduleExecutor
{
public:
    // Largest clock move, in minutes, still caught up minute by minute.
    static constexpr int MaxCatchUpMinutes = 5;

    void tick();

private:
    QList<QDateTime> minutesDue(const QDateTime &minute) const;
    void runMinute(const QList<schedule::ScheduleRow> &entries, const QDateTime &minute, quint64 cancels);
    void runAction(const QString &event, const QDateTime &minute, quint64 cancels);

    // The last minute handled; invalid before the first tick.
    QDateTime m_lastMinute;
};
