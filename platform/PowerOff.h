#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// Powers the computer off through the command in KORVA_POWEROFF_COMMAND
// (default "systemctl poweroff"), split into program and arguments, no shell.
class PowerOff
{
public:
    static bool run(QString *error = nullptr);
    // The program and its arguments that run() would start.
    static QStringList command();
};

} // namespace korva
