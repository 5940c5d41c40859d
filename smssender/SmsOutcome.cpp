#include "smssender/SmsOutcome.h"

namespace txtsend {

int SmsOutcome::exitStatus() const
{
    switch (kind) {
    case Answered: return ExitAnswered;
    case Refused: return ExitRefused;
    case Unrecognised: return ExitUnrecognised;
    case Pending:
    case Failed: break;
    }
    return ExitFailed;
}

QString SmsOutcome::logLine() const
{
    return QStringLiteral("TXTSEND: ") + detail;
}

} // namespace txtsend
