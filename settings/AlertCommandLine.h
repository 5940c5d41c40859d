#pragma once
// The command lines of the alert programs: the fields in brackets, one after
// the other, "[host][sender]...[language]", copied as they stand (no
// escaping, no trimming). The line never goes through a shell: it is the
// program's one argument, or, for TXTSEND, its standard input.

#include "platform/WatchedRun.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace AlertCommandLine {

// The longest line one argument can carry, in bytes: Linux takes at most
// 128 KiB for one argument, its closing zero byte included.
constexpr qsizetype MaxArgumentBytes = 128 * 1024 - 1;

// An alert program that could not be started (missing, not executable, a
// line too long for its one argument).
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "[" field 1 "][" field 2 ... "]".
QString bracketed(const QStringList &fields);

// True when a value would end its field early or break the line: it holds
// "[", "]" or a line break. The windows refuse such values.
bool breaksFields(const QString &value);

// True when the line fits into one argument (MaxArgumentBytes).
bool fitsOneArgument(const QString &line);

// Hears why an alert program that started did not do its work: it ended
// with an exit status other than 0 or by a signal (the reason is its last
// line on standard error, else the status), or it had not ended after the
// patience. Called at most once, later, from the event loop.
using Failed = korva::WatchedRun::Failed;

// How long an alert program may run before it is said as not ended (and no
// longer watched; it is never killed). A mail server may take minutes to
// answer; the SMS sender gives up on its gateway well within this.
constexpr qint64 PatienceMs = 5 * 60 * 1000;
// For a program whose window waits for the user (a test SMS): watched until
// it ends.
constexpr qint64 WatchedToTheEnd = 0;

// Starts the program of the program folder named the old way ("\Sendrel.exe")
// with the line as its one argument, without waiting; `failed` hears how a
// run that went wrong ended. Throws StartError when it cannot start.
void start(const QString &program, const QString &line, const Failed &failed, qint64 patienceMs = PatienceMs);

// The same with the line on the program's standard input and "-" as its one
// argument: the line (a password among its fields) never shows in the
// process list.
void startWithLineOnInput(const QString &program, const QString &line, const Failed &failed,
                          qint64 patienceMs = PatienceMs);

} // namespace AlertCommandLine
