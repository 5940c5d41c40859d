#pragma once
// The executor of today's scheduled actions, run by the controller's minute
// tick (ScheduleTimer). Each tick runs every minute of the clock's face since
// the last one it handled, in order and each once: a late tick catches up,
// and so does the tick after the hour that daylight saving time skips. The
// first tick runs only its own minute. No minute runs twice, whatever the
// clock does: the minutes that have run are remembered, so a clock set back
// (or the hour that repeats when daylight saving time ends) runs only the
// minutes it has not run yet.
//
// A clock move of more than five minutes either way, or a change of the
// zone's offset by more than an hour, starts afresh at the current minute
// with an error line: the minutes it skips do not run. A minute of a day
// other than that of today's list first reloads the list (RunToday.h,
// through the window when it is loaded), so the minutes left of the old day
// run from the old day's list. A failed reload leaves its minutes to the
// next ticks; once they lag more than five minutes behind, they are given up
// with an error line that names them.
//
// Entries whose time is the minute are carried out in list order, by the
// first letter of their code: T, L and C put "T", "TL" and "CT" into the
// command slot; S, R, A, B and M start the UPS and computer shutdowns with
// the configured delays. While the UPS is not connected, what is for the
// UPS is not sent (nor kept for later) and is said with its minute; A and
// B still start the computer's countdown. Within a minute the later command replaces the
// earlier; a tick that runs several minutes holds each minute's command in
// the slot, so that each reaches the UPS in order. The entries come from a
// copy taken when a day's minutes begin (the list may be rebuilt during the
// UPS start's wait), and once a shutdown countdown has been cancelled during
// the tick, no further shutdown starts.

#include "scheduler/RanMinutes.h"
#include "scheduler/ScheduleDay.h"

#include <QDateTime>
#include <QList>

class ScheduleExecutor
{
public:
    // Largest clock move, in minutes, still caught up minute by minute.
    static constexpr int MaxCatchUpMinutes = 5;
    // Largest change of the zone's offset, in minutes, that is no clock
    // move (daylight saving time begins or ends).
    static constexpr int MaxZoneShiftMinutes = 60;

    void tick();

private:
    // Where a tick found the clock.
    struct Reading {
        schedule::WallMinute wall = 0;  // on the clock's face
        qint64 real = 0;                // minutes since the epoch, in UTC
    };

    // Moves the next minute to handle after a clock move or a failed reload.
    void placeStart(const Reading &now);
    // Runs the minutes up to `last`; false when a day's list could not be
    // read (the rest waits for the next tick).
    bool runUpTo(schedule::WallMinute last, quint64 cancels);
    void runMinute(const QList<schedule::ScheduleRow> &entries, schedule::WallMinute minute, quint64 cancels);
    void runAction(const QString &event, schedule::WallMinute minute, quint64 cancels);

    bool m_started = false;
    Reading m_lastTick;
    // The real minute up to which every minute was handled.
    qint64 m_caughtUp = 0;
    // The last minute handled (run, found run already, or given up).
    schedule::WallMinute m_handled = 0;
    schedule::RanMinutes m_ran;
};
