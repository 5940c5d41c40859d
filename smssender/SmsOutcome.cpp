/*
 * Maps an outcome's kind to the exit status and builds its line for standard error.
 */
#include "smssender/SmsOutcome.h"

namespace txtsend {

int SmsOutcome::exitStatus() const
{
    switch (kind) {
    case Answered: return ExitAnswered;
    case Refused: return ExitRefused;
    case Unrecognised: return ExitUnrecognised;
    case Unknown: return ExitUnknown;
    case Pending:
    // A send still pending when asked counts as failed.
    case Failed: break;
    }
    return ExitFailed;
}

QString SmsOutcome::logLine(const QString &about) const
{
    // Kinds other than Answered get no prefix here.
    const bool named = kind == Answered && !about.isEmpty();
    return QStringLiteral("TXTSEND: ") + (named ? about + QStringLiteral(": ") : QString()) + detail;
}

} // namespace txtsend
