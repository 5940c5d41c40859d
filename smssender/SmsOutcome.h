#pragma once

#include <QString>

namespace txtsend {

// Exit statuses of TXTSEND.
enum ExitStatus : int {
    ExitAnswered = 0,       // the gateway took the SMS
    ExitBadCommandLine = 1, // fewer than eight fields
    ExitFailed = 2,         // nothing sent, no connection, no answer, an answer without a code
    ExitUnrecognised = 3,   // an answer, but with no code of the tables
    ExitRefused = 4,        // the gateway refused the SMS with one of its error codes
};

// How a send ended, for the exit status and the one line on standard error.
// The detail never holds the account, the password or the request.
struct SmsOutcome
{
    enum Kind { Pending, Answered, Refused, Unrecognised, Failed };

    Kind kind = Pending;
    QString detail;

    int exitStatus() const;
    QString logLine() const;
};

} // namespace txtsend
