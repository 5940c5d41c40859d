#pragma once
// Opens a user document of the program folder with the program the desktop
// associates with its type (xdg-open, started with an argument list, never
// through a shell). Only files inside the program folder are opened.

#include <QString>

class DocumentOpener
{
public:
    enum class Result {
        Opened,
        FileNotFound,     // no such file inside the program folder
        NoAssociation,    // no program for its type, or no xdg-open
        Failed,           // anything else
    };

    // `relative` is a path of the program folder in the language table's
    // form ("\doc\KorvaGuide_en.html").
    static Result open(const QString &relative);

private:
    static QString documentPath(const QString &relative);
    static bool hasHandler(const QString &path);
};
