#pragma once
// Problems a user or an administrator must learn of, said where they look:
// the error list, the main window's message line, and standard error (the
// journal, for the service). Used where a silent failure would leave the
// machine unprotected or lose data: a power-off that did not start, a UPS
// that was not told to shut down, a delay the UPS cannot carry, a database
// that cannot be written, a settings file that cannot be saved, an alert
// that did not go out, a scheduled shutdown that will not run.

#include <QString>

namespace UserNotice {

// An error line (which the error list also says on standard error) and a
// notice on the message line, which stays in sight until the next notice;
// standard error gets the line once, the error line's, every time a notice
// is told (a notice is never folded into a streak).
void tell(const QString &text);
// What a notice is about, where it must give way once it is no longer
// true: the UPS shutdown and its cancel (a command waiting for the link,
// reaching the UPS late).
enum Topic { NoTopic = 0, UpsShutdownTopic = 1 };

// The same with the error line for the administrator and, in the user's
// language, the message line.
void tell(const QString &line, const QString &messageLine, Topic topic = NoTopic);
// A notice about `topic` on show gives way: what it said has come true or
// was overtaken. Where given, a line of what is true now takes its place
// (`line` on standard error, `messageLine` on the message line).
void endTopic(Topic topic, const QString &line = QString(), const QString &messageLine = QString());

// A problem that goes on (a port that cannot be opened, a power-off tried
// again): the error line, whose repeats the error list folds into a streak
// on standard error, and the notice on the message line. The caller tells
// it when the problem begins, and adds only the error line (ErrorLine::
// addText) each time it comes again.
void tellOngoing(const QString &line, const QString &messageLine);

// One line "<program name>: <text>" on standard error only, for what is no
// error line (the program ends, or nothing shows the list yet).
void toStandardError(const QString &text);

} // namespace UserNotice
