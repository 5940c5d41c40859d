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
    ExitUnknown = 5,        // the test window was closed after the whole request reached the
                            // gateway, before its answer: whether the SMS went out is not known
};

// How a send ended, for the exit status and the one line on standard error.
// The detail never holds the account, the password or the request.
struct SmsOutcome
{
    enum Kind { Pending, Answered, Refused, Unrecognised, Failed, Unknown };

    Kind kind = Pending;
    QString detail;

    int exitStatus() const;
    // "TXTSEND: <detail>". The line of an SMS that went out names first
    // what it was about, where that is given (the event of an alert): it is
    // the journal's one line of it. A failure is the reason its caller
    // says, with what the SMS was about.
    QString logLine(const QString &about = QString()) const;
};

} // namespace txtsend
