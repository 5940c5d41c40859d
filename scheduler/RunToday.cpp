#include "scheduler/RunToday.h"

#include "core/ErrorLine.h"
#include "scheduler/ScheduleDay.h"
#include "scheduler/ScheduleExpansion.h"

#include <QList>
#include <QString>

namespace schedule {

bool renewRunToday(ScheduleStore &store, qint16 year, qint16 month, qint16 day)
{
    const QString dayText = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
    QList<ScheduleRow> rows;
    QString error;
    if (!store.dayRows(year, month, day, rows, &error)) {
        RunTodayEvent.count = 0;
        RunTodayDate = QDate();
        ErrorLine::addText(QStringLiteral("scheduled actions of %1 not read, none will run until they are: %2")
                               .arg(dayText, error));
        return false;
    }
    const int cut = expandRunDay(rows, year, month, day, RunTodayEvent);
    RunTodayDate = QDate(year, month, day);
    if (cut > 0)
        ErrorLine::addText(QStringLiteral("%1 holds %2 scheduled actions; only the first %3 will run")
                               .arg(dayText)
                               .arg(cut + MaxEntries)
                               .arg(MaxEntries));
    return true;
}

} // namespace schedule
