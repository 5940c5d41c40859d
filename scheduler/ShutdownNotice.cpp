/*
 * Passes UserNotice the language text of row ShutdownNotRunRow, a blank and `what`, trimmed so
 * that an empty `what` leaves no trailing blank.
 */
#include "scheduler/ShutdownNotice.h"

#include "core/UserNotice.h"
#include "mainwindow/Language.h"

namespace schedule {

void tellShutdownNotRun(const QString &line, const QString &what)
{
    UserNotice::tell(line, (language::LangText[ShutdownNotRunRow] + QLatin1Char(' ') + what).trimmed());
}

} // namespace schedule
