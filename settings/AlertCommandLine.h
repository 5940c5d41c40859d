#pragma once
// The command lines of the alert programs: the fields in brackets, one after
// the other, "[host][sender]...[language]", copied as they stand (no
// escaping, no trimming). The whole line goes to the program as its one
// argument, never through a shell.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace AlertCommandLine {

// An alert program that could not be started (missing, not executable).
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "[" field 1 "][" field 2 ... "]".
QString bracketed(const QStringList &fields);

// True when a value would end its field early or break the line: it holds
// "[", "]" or a line break. The windows refuse such values.
bool breaksFields(const QString &value);

// Starts the program of the program folder named the old way ("\Sendrel.exe")
// with the line as its one argument, without waiting. Throws StartError.
void start(const QString &program, const QString &line);

} // namespace AlertCommandLine
