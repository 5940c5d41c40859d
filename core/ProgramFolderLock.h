#pragma once
// One monitor per program folder, whoever starts it. The monitor of a
// program folder holds an advisory lock (flock) on database/Korva.lock,
// beside the databases all its users share: root's service and a desktop
// user's start exclude each other, which the per-user single-instance lock
// cannot do.
//
// Every user who may run the monitor must be able to open the file: it is
// made readable by all (whatever the umask of its maker) and opened for
// reading where it cannot be opened for writing, which a flock does not
// need. The lock dies with its process, so nothing is left that would keep
// another user from starting later.

#include <QString>

class ProgramFolderLock
{
public:
    enum class State {
        Taken,          // this process holds the lock
        HeldElsewhere,  // another monitor runs on this program folder
        Unavailable,    // the file cannot be locked (problem() says why)
    };

    // database/Korva.lock in the program folder.
    static QString defaultPath();

    explicit ProgramFolderLock(const QString &path = defaultPath());
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock &) = delete;
    ProgramFolderLock &operator=(const ProgramFolderLock &) = delete;

    // Takes the lock unless another process holds it; once taken it stays
    // this process's until release() or its end.
    State take();
    void release();

    QString path() const { return m_path; }
    QString problem() const { return m_problem; }

private:
    int open();

    QString m_path;
    QString m_problem;
    int m_fd = -1;
};
