#pragma once
// Form12.UserCommand, the poll cycle's command slot, as the rest of the core
// reaches it: the buttons, the countdowns, the events, the web control and
// the scheduled actions put their commands here, the poll cycle sends and
// clears it.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The UPS commands waiting for the poll cycle's command steps, in order.
//
// A shutdown ("S…") or a cancel ("C") decides whether the UPS switches its
// load off, so it is kept: nothing replaces it, and it stays until the UPS
// has answered after it (over a serial port, a status reply to a query
// written after it; over USB, the device taking the report). A link lost
// before that keeps it for the link's return; only its owner withdraws it
// (a cancelled or ended countdown).
//
// Any other command (a test, its cancel, the beeper) takes the place of
// another such command still waiting, goes behind a waiting shutdown or
// cancel, and is dropped when the link is lost. The scheduled-action
// executor, which may run several minutes' actions in one tick, can hold
// the commands waiting so far: a held command is not replaced either.
class CommandSlot
{
public:
    // Where a command given was put.
    enum class Placed {
        Waiting,   // first in line, or behind held commands only
        Replaced,  // in place of a test or beeper command not yet sent
        Behind,    // behind a shutdown or cancel not yet written to the UPS
    };
    // A kept command that has reached the UPS; `late` when it waited for a
    // link that was lost or not up when it was given.
    struct Arrived {
        QString text;
        bool late = false;
    };

    // A shutdown or a cancel: kept until it has reached the UPS.
    static bool isKept(const QString &command);

    // Puts a command in line; an empty text withdraws the commands that
    // are neither held nor kept. A kept command equal to the last one
    // waiting is not put twice. `late` marks a kept command given while
    // there is no link.
    Placed give(const QString &command, bool late = false);
    CommandSlot &operator=(const QString &command)
    {
        give(command);
        return *this;
    }

    // Nothing waits to be written.
    bool isEmpty() const { return m_waiting.isEmpty(); }
    // The command the next command step writes; empty when none waits.
    const QString &text() const;
    operator const QString &() const { return text(); }
    // The next command has gone without needing an answer (written, or
    // dropped as invalid): the next one waiting moves up.
    void clear();
    // The next command was written to the UPS: a kept one now waits for the
    // UPS's answer, anything else is done with.
    void written();
    // A status query was written after the commands written so far.
    void statusQueried();
    // The UPS answered a status query: the kept commands written before
    // that query have arrived, in order.
    QList<Arrived> answered();

    // What a lost link did to the slot.
    struct LinkLoss {
        QStringList dropped;  // not kept: never sent
        QStringList kept;     // shutdowns and cancels, sent when the link returns
    };
    // The link is lost: kept commands written but not answered wait again,
    // in front, with those not yet written; everything else is dropped.
    LinkLoss loseLink();
    // Drops what is not kept (written while there was no link).
    QStringList dropUnkept();

    // The owner of a kept command takes it back: it is not sent, nor sent
    // again after a link loss. False when it was not in the slot.
    bool withdraw(const QString &command);
    // `command` is in the slot and has not reached the UPS.
    bool holds(const QString &command) const;
    // `command` has been written to the UPS at least once and has not
    // reached it for sure (the UPS may hold it).
    bool wasWritten(const QString &command) const;

    // Holds every command waiting now, in order.
    void holdWaiting();
    // A write replaces all that waits and is not kept again.
    void releaseHeld();

    friend bool operator==(const CommandSlot &slot, const QString &command) { return slot.text() == command; }

private:
    struct Entry {
        QString text;
        bool held = false;     // not replaced by a later command
        bool written = false;  // has gone to the UPS at least once
        bool queried = false;  // a status query went out after it was written
        bool late = false;     // waited for a link
    };
    // Can be replaced by a later command.
    static bool replaceable(const Entry &entry) { return !entry.held && !isKept(entry.text); }
    // Some entry, waiting or unanswered, passes `test`.
    bool anyEntry(const std::function<bool(const Entry &)> &test) const;

    QList<Entry> m_waiting;   // first: the one the next command step writes
    QList<Entry> m_unanswered;  // kept commands written, waiting for the UPS's answer
};

namespace DataCenter {

// The slot of the running controller; a spare slot while none is loaded
// (tests of the countdowns without the controller read it there).
CommandSlot &UserCommand();
// The controller hands in its slot when it is built and takes it back
// (nullptr) when it goes.
void SetUserCommandSlot(CommandSlot *slot);

// The link reports here each command of the slot that reached the UPS (a
// kept one once the UPS answered after it, see CommandSlot), so that whoever
// needs to know (the UPS countdown, whose shutdown command must have arrived
// before it logs the UPS shutdown) learns it; `late` when it waited for a
// link. One listener; a later one replaces it.
void UserCommandSent(const QString &command, bool late = false);
void SetUserCommandSentListener(std::function<void(const QString &command, bool late)> listener);

// What became of a command given to the UPS.
enum class CommandGiven {
    Waiting,          // in the slot, for the link's next command step
    ReplacedWaiting,  // in the slot, in place of a command not yet sent
    Behind,           // in the slot, behind a shutdown or cancel not yet sent
    NotConnected,     // refused: there is no link to the UPS
};

// Gives a command to the UPS through the slot, only while the link is up.
// Nothing is kept for a link that returns later: a test that reaches the UPS
// long after it was asked for is one nobody expects any more. Says nothing;
// the caller tells whoever gave the command.
[[nodiscard]] CommandGiven GiveUPSCommand(const QString &command);
// The same for a command of the user's own: without a link, says so,
// naming the action in the user's language.
void GiveUPSCommandOrSay(const QString &command);
// Puts a shutdown or a cancel in the slot whatever the link: it goes out
// once the link is up. True when the link is up now.
bool KeepForUPS(const QString &command);
// Says on the message line (after the language's "not connected" text) and
// on standard error that the UPS is not connected and `command` was not
// sent; the message line names `shown` in its place when given (a scheduled
// action and its minute), else the command's action in the user's language.
void TellNotConnected(const QString &command, const QString &shown = QString());
// Says, at a link loss, that the kept commands wait for the link's return.
void TellKeptForLink(const QStringList &kept);
// The action of a command in the user's language ("UPS self-test" for "T");
// the command itself without a language.
QString UPSCommandName(const QString &command);

} // namespace DataCenter
