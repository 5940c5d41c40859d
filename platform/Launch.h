#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// Starts outside programs: detached, with an argument list, never a shell.
class Launch
{
public:
    // False with an error text when the program is missing, not executable
    // or cannot be started. Never throws. The program's standard input is
    // empty.
    static bool start(const QString &program, const QStringList &args, QString *error = nullptr);
    // True when `program` names an executable file; else false with the
    // error text start() would give.
    static bool runnable(const QString &program, QString *error = nullptr);
    // "\Sendrel.exe" -> <program folder>/Sendrel (no .exe on Linux; letter
    // case of the folder's real entries).
    static QString programPath(const QString &partsName);
};

} // namespace korva
