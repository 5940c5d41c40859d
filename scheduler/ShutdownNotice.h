#pragma once
// A scheduled shutdown that will not run is something the user must act on:
// it goes into the error list (and so to standard error) and, after the
// language's "Scheduled shutdown will not run:", onto the message line.

#include <QString>

namespace schedule {

// The language row that heads the message line.
constexpr int ShutdownNotRunRow = 278;

// `line` is the error line; `what` says on the message line what will not
// run and why.
void tellShutdownNotRun(const QString &line, const QString &what);

} // namespace schedule
