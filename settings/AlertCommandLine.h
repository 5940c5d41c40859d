#pragma once
// The command lines of the alert programs: the fields in brackets, one after
// the other, "[host][sender]...[language]", copied as they stand (no
// escaping, no trimming). The line never goes through a shell: it is the
// program's one argument, or, for TXTSEND, its standard input.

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

// Starts the program of the program folder named the old way ("\Sendrel.exe")
// with the line as its one argument, without waiting. Throws StartError.
void start(const QString &program, const QString &line);

// The same with the line on the program's standard input and "-" as its one
// argument: the line (a password among its fields) never shows in the
// process list. Throws StartError.
void startWithLineOnInput(const QString &program, const QString &line);

} // namespace AlertCommandLine
