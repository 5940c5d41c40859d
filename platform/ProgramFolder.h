#pragma once

#include <QString>

namespace korva {

// The folder the program's files live in: KORVA_HOME when set, else the
// folder of the executable. Paths written with backslashes ("\database\x.db")
// are resolved against it one component at a time, ignoring letter case.
class ProgramFolder
{
public:
    static QString path();
    // Overrides the folder (tests); an empty text returns to the default.
    static void setPath(const QString &folder);
    // An absolute path under path(). Every component that exists under
    // another letter case is taken with its real letters; a component that
    // does not exist (a file about to be made) keeps the letters given.
    static QString resolve(const QString &relative);
};

} // namespace korva
