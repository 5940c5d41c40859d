#pragma once
// A program folder for the event, database and countdown tests: real
// SQLite files made from the schema of data/schema, stub outside programs
// that record how they were started, a clock the test sets, and a stand-in
// for the poll cycle that records every command put into the slot.

#include "ClockDriver.h"
#include "TempProgramFolder.h"
#include "WaitFor.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace eventtest {

// One start of a stub program: its name and arguments.
struct Launched {
    QString program;
    QStringList args;
    bool operator==(const Launched &) const = default;
};

class ProgramFolderFixture
{
public:
    // Makes database/data.db and database/Event.db, the stubs Tonvik,
    // Sendrel, TXTSEND and Kestrum, and points the program folder here.
    ProgramFolderFixture();
    ~ProgramFolderFixture();

    QString path() const { return m_dir.path(); }
    QString dataDb() const;
    QString eventDb() const;

    // Runs SQL on a database file through its own connection; the result
    // rows as "a|b|c" texts.
    QStringList query(const QString &file, const QString &sql) const;
    void exec(const QString &file, const QString &sql) const;

    // The event types in allevent, in row order.
    QList<int> eventTypes() const;

    // The power-off requests recorded so far.
    QStringList powerOffs() const;

    // Removes a stub program (its start then fails).
    void removeProgram(const QString &name);

    // Every start recorded so far, oldest first; waits (up to the generous
    // bound) for at least `count` of them.
    QList<Launched> launches(int count = 0) const;

private:
    TempProgramFolder m_dir;   // the program folder while the fixture lives
};

// Holds the computer countdown still: its window's one-second timer is
// stopped as soon as the window is there (checked every real millisecond),
// so the seconds it shows are the ones the events set, however long a loaded
// machine takes to reach the check. Its ticks are tested by calling them.
class ComputerCountdownHold
{
public:
    ComputerCountdownHold();
    ~ComputerCountdownHold();

private:
    QTimer m_timer;
};

// Stands in for the poll cycle: takes whatever is in the command slot every
// 50 ms (real time), records it and reports it sent.
class CommandRecorder
{
public:
    CommandRecorder();
    ~CommandRecorder();
    // Takes the slot now, as a poll cycle over a live link would: the next
    // command ready to be written reaches the UPS at once.
    void take();
    // Lets events run until the stand-in has looked at the slot `turns` more
    // times on its own: whatever the program's timers put into the slot
    // meanwhile has arrived, however slowly a loaded machine runs them.
    // Used before checking that nothing more was sent.
    void waitTurns(int turns = 6);
    QStringList sent;

private:
    QTimer m_timer;
    int m_turns = 0;
};

// Calls `action` once, from inside the program's waits, as soon as `when`
// holds (checked every real millisecond while events run).
class DuringWait
{
public:
    DuringWait(std::function<bool()> when, std::function<void()> action);
    bool done() const { return m_done; }

private:
    QTimer m_timer;
    bool m_done = false;
};

// Resets the program-wide state every test touches: readings, settings,
// latches, history, error list, command slot, windows, clock.
void resetProgramState(const QDateTime &now);

} // namespace eventtest
