#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korva {

// Powers the computer off through the command in KORVA_POWEROFF_COMMAND
// (default "systemctl poweroff"), split into program and arguments, no shell.
// The command runs beside the monitor, which never waits for it to end: a
// command that takes its time holds up neither the polling, the web pages
// nor the events. It is never killed by the monitor.
class PowerOff
{
public:
    // Handles kept open for the power-off's own start.
    static constexpr int ReserveHandles = 16;

    // Hears, from the event loop, how a started power-off ended: an empty
    // text when it ended well, else why it failed.
    using Ended = std::function<void(const QString &failure)>;

    // Called once at the program's start: raises the soft limit of open
    // handles to the hard one and keeps a few handles in reserve, so that
    // the power-off can start even when everything else used up the
    // handles. start() releases the reserve just before it starts the command.
    static void keepReserve();

    // Starts the command and returns once it runs, without waiting for its
    // end. False, with the reason in `error`, when it could not start. A
    // started command calls `ended` once it ends: a failure (an exit status
    // other than 0, or a signal) with the reason, what the command wrote on
    // its standard error included. One that runs on calls nothing.
    static bool start(const Ended &ended, QString *error = nullptr);
    // A command started here has not ended yet.
    static bool running();
    // The program and its arguments that start() would run.
    static QStringList command();
};

} // namespace korva
