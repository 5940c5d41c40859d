#pragma once

#include <QString>
#include <QtGlobal>

namespace korva {

// How the run of an outside program came out, as the caller that started
// it hears it: it ended well, it could not start, it failed (and how), or
// it had not ended when the caller's patience ran out.
struct RunEnd
{
    enum Cause {
        EndedWell,       // exit status 0
        NotFound,        // no program file of that name
        NotExecutable,   // the file is no executable file
        NotAProgram,     // the name is a folder's
        NotStarted,      // the system did not start it; `detail` says why
        SaidWhy,         // it failed and said why: `detail` is its last line on standard error
        ExitStatus,      // it failed with exit status `number`, saying nothing
        Signal,          // signal `number` ended it
        NotEnded,        // it had not ended after `number` ms; it runs on, no longer watched
    };

    Cause cause = EndedWell;
    QString program;   // its path
    qint64 number = 0;
    QString detail;
    // The program's own last word in the user's language (its last line on
    // standard output), for a program started to give one; else empty.
    QString ownWords;

    bool failed() const { return cause != EndedWell; }
    // The program's file name.
    QString name() const;
    // What happened, in English (for standard error and the error list).
    QString text() const;

    // NotFound, NotAProgram or NotExecutable when `program` names no
    // executable file, else EndedWell (nothing stands against starting it).
    static RunEnd beforeStart(const QString &program);
};

} // namespace korva
