#pragma once
// The command-line switches of the monitor. The whole argument text (the
// arguments joined by single blanks) must equal one switch exactly, letter
// case included: "\install", "\start", "\close", "\uninstall", "\M";
// anything else starts the monitor normally.
//
// On Linux the monitor has a system service (a systemd unit), so:
//   \install    install the service; when that fails, write the log-on
//               start entry with "\M" and fail; end
//   \start      an instance runs: it shows its main window; else start the
//               service; end
//   \close      stop the service; end
//   \uninstall  remove the service; end
// A switch whose action failed ends with Outcome::Failed (a non-zero exit).
//   \M          an instance runs: end quietly; else go on
// Every start that goes on connects to the service manager first.

#include <QString>
#include <QStringList>

class CommandLine
{
public:
    // What the switches act on.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual bool anotherInstance() = 0;
        // Has the running instance show its main window.
        virtual void showOtherInstance() = 0;
        // Each says whether it worked.
        virtual bool installService() = 0;
        virtual bool uninstallService() = 0;
        virtual bool startService() = 0;
        virtual bool stopService() = 0;
        // The log-on start entry with "\M"; false when it was not written.
        virtual bool writeRunEntry() = 0;
        virtual void connectServiceManager() = 0;
    };

    enum class Outcome { GoOn, End, Failed };

    // The text the switches are compared with.
    static QString text(const QStringList &arguments);

    static Outcome handle(const QString &text, Host &host);
};
