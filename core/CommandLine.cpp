#include "core/CommandLine.h"

QString CommandLine::text(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

CommandLine::Outcome CommandLine::handle(const QString &text, Host &host)
{
    if (text == QLatin1String("\\install")) {
        if (!host.installService())
            host.writeRunEntry();
        return Outcome::End;
    }
    if (text == QLatin1String("\\start")) {
        if (host.anotherInstance())
            host.showOtherInstance();
        else
            host.startService();
        return Outcome::End;
    }
    if (text == QLatin1String("\\close")) {
        host.stopService();
        return Outcome::End;
    }
    if (text == QLatin1String("\\uninstall")) {
        host.uninstallService();
        return Outcome::End;
    }
    if (text == QLatin1String("\\M") && host.anotherInstance())
        return Outcome::End;
    host.connectServiceManager();
    return Outcome::GoOn;
}
