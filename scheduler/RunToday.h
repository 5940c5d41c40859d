#pragma once
// Today's run list (schedule::RunTodayEvent and RunTodayDate), the list the
// minute executor runs, rebuilt from the schedule table for a day. The
// executor rebuilds it through a store of its own, so that the scheduler
// window is loaded only when somebody opens it; the window's
// ReNewRunTodayEvent rebuilds it through the window's store.

#include "scheduler/ScheduleStore.h"

#include <QtGlobal>

namespace schedule {

// Reads the day's rows and makes them the run list, cut to MaxEntries with
// an error line; a list built again for the same day from the same rows
// says its cut no more. On a failed read the list is emptied and its date
// cleared, with an error line, and the result is false. A cut that leaves
// out a shutdown, and the first of a run of failed reads, are also said on
// the message line: a scheduled shutdown will not run.
bool renewRunToday(ScheduleStore &store, qint16 year, qint16 month, qint16 day);

} // namespace schedule
