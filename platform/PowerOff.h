#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// Powers the computer off through the command in KORVA_POWEROFF_COMMAND
// (default "systemctl poweroff"), split into program and arguments, no shell.
class PowerOff
{
public:
    // Handles kept open for the power-off's own start.
    static constexpr int ReserveHandles = 16;

    // Called once at the program's start: raises the soft limit of open
    // handles to the hard one and keeps a few handles in reserve, so that
    // the power-off can start even when everything else used up the
    // handles. run() releases the reserve just before it starts the command.
    static void keepReserve();

    static bool run(QString *error = nullptr);
    // The program and its arguments that run() would start.
    static QStringList command();
};

} // namespace korva
