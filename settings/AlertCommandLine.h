#pragma once
// The command lines of the alert programs: the fields in brackets, one after
// the other, "[host][sender]...[language]", copied as they stand (no
// trimming), except that no field carries a bracket: a "[" is passed as
// "(", a "]" as ")", so that no value (say a mail text stored before the
// windows refused brackets) can end its field early and shift the others.
// The line never goes through a shell: it is the program's one argument,
// or, for TXTSEND, its standard input.

#include "platform/RunEnd.h"
#include "platform/WatchedRun.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace AlertCommandLine {

// The longest line one argument can carry, in bytes: Linux takes at most
// 128 KiB for one argument, its closing zero byte included.
constexpr qsizetype MaxArgumentBytes = 128 * 1024 - 1;

// An alert program that could not be started (missing, not executable, a
// line too long for its one argument).
class StartError : public std::runtime_error {
public:
    explicit StartError(const korva::RunEnd &why);
    const korva::RunEnd &why() const { return m_why; }

private:
    korva::RunEnd m_why;
};

// "[" field 1 "][" field 2 ... "]", each field without brackets.
QString bracketed(const QStringList &fields);

// True when a value would end its field early or break the line: it holds
// "[", "]" or a line break. The windows refuse such values.
bool breaksFields(const QString &value);

// True when the line fits into one argument (MaxArgumentBytes).
bool fitsOneArgument(const QString &line);

// Hears how an alert program that started came out: it ended well; it
// ended with an exit status other than 0 or by a signal (the reason is its
// last line on standard error, else the status); or it had not ended after
// the patience. Called once, later, from the event loop.
using Ended = korva::WatchedRun::Ended;

// How long an alert program may run before it is said as not ended (and no
// longer watched; it is never killed). A mail server may take minutes to
// answer; the SMS sender gives up on its gateway well within this.
constexpr qint64 PatienceMs = 5 * 60 * 1000;
// For a program whose window waits for the user (a test SMS): watched until
// it ends.
constexpr qint64 WatchedToTheEnd = 0;

// Starts the program of the program folder named the old way ("\Sendrel.exe")
// with the line as its one argument, without waiting; `ended` hears how the
// run came out. Throws StartError when it cannot start.
void start(const QString &program, const QString &line, const Ended &ended, qint64 patienceMs = PatienceMs);

// The same for TXTSEND: the line on its standard input and "-" as its
// argument, so that the line (a password among its fields) never shows in
// the process list, then `about` where given (what the message is about,
// for TXTSEND's line on standard error). TXTSEND's last line on standard
// output is its status line in the language of the line's last field
// (RunEnd::ownWords).
void startWithLineOnInput(const QString &program, const QString &line, const QString &about, const Ended &ended,
                          qint64 patienceMs = PatienceMs);

// Why a run failed, as the user reads it in the chosen language, whose
// language-table rows `row` gives: the program's own words where it gave
// them in that language, else this program's text for what happened (a
// text the table does not have, and the program's own reason in whatever
// language it wrote it, stay as they are).
QString shownReason(const korva::RunEnd &end, const std::function<QString(int row)> &row);

} // namespace AlertCommandLine
