#pragma once
// Display texts of the schedule's codes in the chosen language, shown by the
// scheduler window's day detail and hover pop-up and by the web server's
// schedule day page. The repetition and next-start texts come from lists
// the scheduler window's language branch fills: they are empty until the
// window has been loaded once.

#include <QString>

namespace DataCenter {

// T L C S R A B M: the action's name (R and B without their restore
// minutes); D: the exception's name followed by the row number; else "".
QString GetActionText(const QString &code);
// "Day": the daily text; "W0" to "W6": the weekday; "M" and a day: the
// monthly template with each "0" replaced by the day; "Null": the once-only
// text; anything else (also W7 or W with no number) "".
QString GetReptText(const QString &code);
// A next start: the day offset's text (a first character that is no digit
// counts as 0) followed by the rest, the time of day; "" for an empty note
// and for the offsets 7 to 9.
QString GetNoteText(const QString &note);

} // namespace DataCenter
