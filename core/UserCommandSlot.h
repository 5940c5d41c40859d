#pragma once
// Form12.UserCommand, the poll cycle's command slot, as the rest of the core
// reaches it: the buttons, the countdowns, the events, the web control and
// the scheduled actions put their commands here, the poll cycle sends and
// clears it.

#include <QString>
#include <QStringList>
#include <functional>

// The UPS command waiting for the poll cycle's next command step. A writer
// replaces the waiting command. The scheduled-action executor, which may run
// several minutes' actions in one tick, can hold the commands waiting so far:
// held commands go out first, one command step after the other, and a later
// write goes behind them instead of replacing them.
class CommandSlot
{
public:
    // Replaces the command that is not held; an empty text withdraws it.
    CommandSlot &operator=(const QString &command);
    // The command the next command step sends has gone (sent, or dropped
    // as invalid): the next one waiting moves up.
    void clear();
    bool isEmpty() const { return m_waiting.isEmpty(); }
    // The command the next command step sends; empty when none waits.
    const QString &text() const;
    operator const QString &() const { return text(); }

    // Holds every command waiting now, in order.
    void holdWaiting() { m_held = m_waiting.size(); }
    // A write replaces all that waits again.
    void releaseHeld() { m_held = 0; }
    // A write now would replace a command not yet sent.
    bool writeReplaces() const { return m_waiting.size() > m_held; }
    // Empties the slot, held commands too; what waited, in order.
    QStringList dropAll();

    friend bool operator==(const CommandSlot &slot, const QString &command) { return slot.text() == command; }

private:
    QStringList m_waiting;  // first: the one the next command step sends
    qsizetype m_held = 0;   // the first m_held commands stay when a writer writes
};

namespace DataCenter {

// The slot of the running controller; a spare slot while none is loaded
// (tests of the countdowns without the controller read it there).
CommandSlot &UserCommand();
// The controller hands in its slot when it is built and takes it back
// (nullptr) when it goes.
void SetUserCommandSlot(CommandSlot *slot);

// The link reports here each command of the slot that reached the UPS's
// port or device, so that whoever needs to know (the UPS countdown, whose
// shutdown command must have left before it logs the UPS shutdown) learns
// it. One listener; a later one replaces it.
void UserCommandSent(const QString &command);
void SetUserCommandSentListener(std::function<void(const QString &)> listener);

// What became of a command given to the UPS.
enum class CommandGiven {
    Waiting,          // in the slot, for the link's next command step
    ReplacedWaiting,  // in the slot, in place of a command not yet sent
    NotConnected,     // refused: there is no link to the UPS
};

// Gives a command to the UPS through the slot, only while the link is up.
// Nothing is kept for a link that returns later: a test or a shutdown that
// reaches the UPS long after it was asked for is one nobody expects any
// more. Says nothing; the caller tells whoever gave the command.
[[nodiscard]] CommandGiven GiveUPSCommand(const QString &command);
// The same for a command of the user's own: without a link, says so.
void GiveUPSCommandOrSay(const QString &command);
// Says on the message line (after the language's "not connected" text) and
// on standard error that the UPS is not connected and `command` was not
// sent; the message line names `shown` in its place when given (a scheduled
// action and its minute, in the user's language).
void TellNotConnected(const QString &command, const QString &shown = QString());

} // namespace DataCenter
