#include "scheduler/RunToday.h"

#include "core/ErrorLine.h"
#include "scheduler/ScheduleCodes.h"
#include "scheduler/ScheduleDay.h"
#include "scheduler/ScheduleExpansion.h"
#include "scheduler/ShutdownNotice.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace schedule {

namespace {
// A run of failed reads is said on the message line once, when it begins.
bool readFailureTold = false;
// The rows today's list was last built from. The list is built again for
// every schedule page the web serves; a cut is said once for the day's
// actions as they are, and again only once they change.
QList<ScheduleRow> rowsOfTheList;
} // namespace

bool renewRunToday(ScheduleStore &store, qint16 year, qint16 month, qint16 day)
{
    const QString dayText = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
    QList<ScheduleRow> rows;
    QString error;
    if (!store.dayRows(year, month, day, rows, &error)) {
        RunTodayEvent.count = 0;
        RunTodayDate = QDate();
        const QString line =
            QStringLiteral("scheduled actions of %1 not read, none will run until they are: %2").arg(dayText, error);
        if (std::exchange(readFailureTold, true))
            ErrorLine::addText(line);
        else
            tellShutdownNotRun(line, line);
        return false;
    }
    readFailureTold = false;
    const QDate date(year, month, day);
    const bool unchanged = RunTodayDate == date && rows == rowsOfTheList;
    rowsOfTheList = rows;
    const QList<ScheduleRow> cut = expandRunDay(rows, year, month, day, RunTodayEvent);
    RunTodayDate = date;
    if (cut.isEmpty() || unchanged)
        return true;
    const QString line = QStringLiteral("%1 holds %2 scheduled actions; only the first %3 will run")
                             .arg(dayText)
                             .arg(cut.size() + MaxEntries)
                             .arg(MaxEntries);
    if (std::any_of(cut.cbegin(), cut.cend(), [](const ScheduleRow &row) { return isShutdown(row.event); }))
        tellShutdownNotRun(line, line);
    else
        ErrorLine::addText(line);
    return true;
}

} // namespace schedule
