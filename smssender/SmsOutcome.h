#pragma once

#include <QString>

namespace txtsend {

// Exit statuses of TXTSEND.
enum ExitStatus : int {
    ExitAnswered = 0,       // the gateway answered with a code of its table
    ExitBadCommandLine = 1, // fewer than eight fields
    ExitFailed = 2,         // no connection, no answer, an answer without a code
    ExitUnrecognised = 3,   // an answer, but with no code of the tables
};

// How a send ended, for the exit status and the one line on standard error.
// The detail never holds the account, the password or the request.
struct SmsOutcome
{
    enum Kind { Pending, Answered, Unrecognised, Failed };

    Kind kind = Pending;
    QString detail;

    int exitStatus() const;
    QString logLine() const;
};

} // namespace txtsend
