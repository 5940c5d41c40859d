/*
 * Joins the arguments into one command text and dispatches on it. handle matches the text exactly
 * against four backslash commands and answers End or Failed through the Host; any other text, and
 * "\M" when no other instance runs, connects to the service manager and goes on.
 */
#include "core/CommandLine.h"

QString CommandLine::text(const QStringList &arguments)
{
    // Drops the program name and joins with single spaces, so "\start" followed by another word
    // matches no command.
    return arguments.mid(1).join(QLatin1Char(' '));
}

CommandLine::Outcome CommandLine::handle(const QString &text, Host &host)
{
    const auto ended = [](bool done) { return done ? Outcome::End : Outcome::Failed; };
    if (text == QLatin1String("\\install")) {
        if (host.installService())
            return Outcome::End;
        // The service is not installed, whatever the log-on entry does.
        host.writeRunEntry();
        return Outcome::Failed;
    }
    if (text == QLatin1String("\\start")) {
        if (host.anotherInstance()) {
            host.showOtherInstance();
            return Outcome::End;
        }
        return ended(host.startService());
    }
    if (text == QLatin1String("\\close"))
        return ended(host.stopService());
    if (text == QLatin1String("\\uninstall"))
        return ended(host.uninstallService());
    if (text == QLatin1String("\\M") && host.anotherInstance())
        return Outcome::End;
    host.connectServiceManager();
    return Outcome::GoOn;
}
