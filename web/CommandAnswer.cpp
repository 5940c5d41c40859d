/*
 * Turns each CommandAnswer into the fixed code string that a page's GETANSWER tag receives,
 * through one switch with a case for every enumerator.
 */
#include "web/CommandAnswer.h"

QString answerCode(CommandAnswer answer)
{
    // Pages match these strings exactly, so changing one here means changing it in every page's
    // texts. Enumerator names can change freely, since several codes already differ from them:
    // SysShutdown is pc-shutdown and UnknownCommand is unknown.
    switch (answer) {
    // The empty string means a request with no command gives the tag nothing to show.
    case CommandAnswer::None: return QString();
    case CommandAnswer::Sent: return QStringLiteral("sent");
    case CommandAnswer::Replaced: return QStringLiteral("replaced");
    case CommandAnswer::Queued: return QStringLiteral("queued");
    case CommandAnswer::NotLinked: return QStringLiteral("not-linked");
    case CommandAnswer::Cancelled: return QStringLiteral("cancelled");
    case CommandAnswer::CancelWaiting: return QStringLiteral("cancel-waiting");
    case CommandAnswer::CancelledNotSent: return QStringLiteral("cancelled-not-sent");
    case CommandAnswer::CancelRefused: return QStringLiteral("cancel-refused");
    case CommandAnswer::CancelTooLate: return QStringLiteral("cancel-too-late");
    case CommandAnswer::UPSShutdown: return QStringLiteral("ups-shutdown");
    // Every code that names the computer uses pc.
    case CommandAnswer::SysShutdown: return QStringLiteral("pc-shutdown");
    case CommandAnswer::BothShutdown: return QStringLiteral("both-shutdown");
    case CommandAnswer::SysShutdownUPSNotLinked: return QStringLiteral("pc-shutdown-ups-not-linked");
    case CommandAnswer::SysShutdownUPSNoOutput: return QStringLiteral("pc-shutdown-ups-no-output");
    case CommandAnswer::SysShutdownUPSRefused: return QStringLiteral("pc-shutdown-ups-refused");
    case CommandAnswer::UPSRefused: return QStringLiteral("ups-refused");
    case CommandAnswer::BadTestMinutes: return QStringLiteral("bad-minutes");
    case CommandAnswer::BadRestart: return QStringLiteral("bad-restart");
    case CommandAnswer::NoOutput: return QStringLiteral("no-output");
    case CommandAnswer::WrongPassword: return QStringLiteral("wrong-password");
    case CommandAnswer::StalePage: return QStringLiteral("stale-page");
    case CommandAnswer::NoControlPassword: return QStringLiteral("no-control-password");
    case CommandAnswer::UnknownCommand: return QStringLiteral("unknown");
    case CommandAnswer::Added: return QStringLiteral("added");
    case CommandAnswer::Deleted: return QStringLiteral("deleted");
    case CommandAnswer::Excepted: return QStringLiteral("excepted");
    case CommandAnswer::RowGone: return QStringLiteral("row-gone");
    case CommandAnswer::BadValue: return QStringLiteral("bad-value");
    case CommandAnswer::NotWritten: return QStringLiteral("not-written");
    }
    // Reached only by a value outside the enumerators, such as one cast from an int, which is
    // treated like None.
    return QString();
}
