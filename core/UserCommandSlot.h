#pragma once
// Form12.UserCommand, the poll cycle's command slot, as the rest of the core
// reaches it: the buttons, the countdowns, the events, the web control and
// the scheduled actions put their commands here, the poll cycle sends and
// clears it.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The UPS commands waiting for the poll cycle's command steps, in order.
//
// A shutdown ("S…") or a cancel ("C") decides whether the UPS switches its
// load off, so it is kept: nothing replaces it, and it stays until the UPS
// has answered after it (over a serial port, a status reply to a query
// written after it; over USB, the device taking the report). A cancel to
// a UPS that reports bit 1 has arrived once bit 1 is gone. Only its owner
// withdraws it (a cancelled or ended countdown); one written already is
// then still followed until the UPS has said whether it holds it, but never
// written again.
//
// Where it is not known whether a kept command reached the UPS (it was
// written, and the link was lost before the UPS answered) or whether it is
// still wanted there (it waited for a link), the UPS is asked instead of
// guessed: every status reply says whether its output is on and, where the
// UPS reports it at all, whether it holds a shutdown (status bit 1). The
// first status reply after the link returns decides:
// - a shutdown the UPS holds is not sent again; one whose time at the UPS
//   ran out during the loss is not sent again either (the UPS may have
//   carried it out, and undone it by its restore time, unseen); any other
//   goes out only while the output is on (and its countdown still wants it);
// - a cancel goes out whenever the output is on, whether the UPS reports a
//   shutdown or not (many never report bit 1, and a cancel to a UPS whose
//   output is on cancels at most what it holds); never to a UPS whose
//   output is off, where it would switch the load back on;
// - a kept command behind which another kept command waits gives way to it.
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
    struct Given {
        Placed placed = Placed::Waiting;
        quint64 id = 0;  // what fateOf() knows the command by
    };

    // What a status reply says of the UPS's shutdown.
    struct UpsWord {
        bool holdsShutdown = false;  // status bit 1
        bool outputOn = false;       // an output voltage above 0
    };

    // How far a command given has come.
    enum class Fate {
        InLine,        // waiting, or written over the link and not yet answered
        AwaitingLink,  // kept for the link's return, where the UPS's word decides
        Arrived,       // reached the UPS (a shutdown: the UPS holds it)
        UpsOff,        // a shutdown or cancel not sent: the UPS reports its output off
        TimeRanOut,    // a shutdown not sent again: its time at the UPS ran out while the link was lost
        TooLate,       // not sent: the UPS's time for the shutdown it may hold has come (a cancel), or
                       // the UPS may hold one already (a shutdown, whose cancel did not go)
        Refused,       // a shutdown or cancel the USB device did not take, or a cancel the UPS
                       // answered while it kept reporting the shutdown (bit 1)
        Dropped,       // not sent: replaced, withdrawn, invalid, given way, or lost with the link
    };
    // A command whose fate became known.
    struct Settled {
        quint64 id = 0;
        QString text;
        Fate fate = Fate::Arrived;
        // It waited for a link (kept across a link loss, or given without
        // one) before this was known.
        bool waitedForLink = false;
        // Its last write came after such a wait: where it arrived, it
        // arrived then.
        bool late = false;
        // Clock::tickCount() of its last write; 0 when never written.
        qint64 writtenAt = 0;
    };

    // A shutdown or a cancel: kept until it has reached the UPS.
    static bool isKept(const QString &command);

    // Puts a command in line; an empty text withdraws the commands that
    // are neither held nor kept. A kept command equal to the last one
    // waiting is not put twice (the one waiting is given back). `late`
    // marks a kept command given while there is no link; `evenIfOff` a
    // cancel that goes whatever the output (the mains' return's).
    Given give(const QString &command, bool late = false, bool evenIfOff = false);
    // Told after every give(): the poll cycle's timer looks again at its
    // next step.
    std::function<void()> onGiven;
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
    // The next command may be written now: one that waited for the link
    // waits on until a status reply after the link's return has been heard,
    // and a cancel the UPS's record keeps back (its output is off while its
    // shutdown may still come) waits until the output is heard on.
    bool readyToWrite() const;

    // The UPS's word from a status reply, which the decisions go by.
    void heard(const UpsWord &word);
    // The last word heard, kept across a link loss; none before the first.
    std::optional<UpsWord> lastWord() const { return m_word; }
    // Settles the commands at the front that waited for the link and that
    // the UPS's word says are not to be sent (see the class comment), and a
    // shutdown or cancel at the front that the UPS's record judges not to
    // go (UpsClock::judge): the output off, or a cancel too late for the
    // UPS's time, which would switch the load back on. Run by the command
    // step that writes what is left at the front.
    QList<Settled> screen();

    // The next command has gone without needing an answer (dropped as
    // invalid, or it failed to reach a USB device): the next one moves up.
    void clear();
    // The USB device did not take the next command, a shutdown or a cancel:
    // settled as refused (the UPS does not have it); the next one moves up.
    Settled refused();
    // The next command was written to the UPS: a kept one now waits for the
    // UPS's answer; anything else has arrived, and is given back.
    std::optional<Settled> written();
    // The next command reached the UPS at once (a USB device took it).
    Settled delivered();
    // A status query was written after the commands written so far.
    void statusQueried();
    // The UPS answered a status query (its word heard first): the kept
    // commands written before that query have arrived, in order; those
    // whose fate was not known are decided by the UPS's word.
    QList<Settled> answered();

    // What a lost link did to the slot.
    struct LinkLoss {
        QStringList dropped;  // not kept: never sent
        QStringList kept;     // shutdowns and cancels, decided when the link returns
    };
    // The link is lost: kept commands written but not answered, and those
    // not written yet, wait for the link's return; everything else is
    // dropped.
    LinkLoss loseLink();
    // Drops what is not kept (written while there was no link).
    QStringList dropUnkept();

    // The owner of a kept command takes it back: it is not sent (again). One
    // written already is still followed until the UPS's answer tells its
    // fate. False when it was not in the slot.
    bool withdraw(quint64 id);
    // How far command `id` has come (Dropped for one long settled).
    Fate fateOf(quint64 id) const;
    // Command `id` has been written to the UPS and its fate is not known
    // yet: the UPS may hold it.
    bool wasWritten(quint64 id) const;
    // The kept commands whose fate is not known and that no later one
    // makes void, in order (said when Korva ends).
    struct Unsettled {
        QString text;
        bool written = false;  // written to the UPS at least once
    };
    QList<Unsettled> unsettled() const;

    // Holds every command waiting now, in order.
    void holdWaiting();
    // A write replaces all that waits and is not kept again.
    void releaseHeld();

    friend bool operator==(const CommandSlot &slot, const QString &command) { return slot.text() == command; }

private:
    struct Entry {
        quint64 id = 0;
        QString text;
        bool held = false;        // not replaced by a later command
        qint64 writtenAt = 0;     // last write; 0: never written
        bool queried = false;     // a status query went out after its last write
        bool unsure = false;      // written, and the link was lost before the UPS answered
        bool awaitsLink = false;  // waits for the link's return and the UPS's word on it
        bool waitedForLink = false;
        bool late = false;        // last written after waiting for the link
        bool watchOnly = false;   // withdrawn after it was written: only its fate is followed
        int writes = 0;           // a cancel written again while the UPS kept reporting bit 1
        bool evenIfOff = false;   // a cancel that goes whatever the output
        bool waitSaid = false;    // said to wait for the output to be on
    };
    // A cancel is written this often at most while the UPS, answering after
    // it, still reports the shutdown by bit 1; then it counts as refused.
    static constexpr int CancelWrites = 3;
    // The UPS answered after cancel `entry` and still reports a shutdown
    // (bit 1) with its output on: it has not taken the cancel.
    bool cancelStillHeld(const Entry &entry) const;
    // Can be replaced by a later command.
    static bool replaceable(const Entry &entry) { return !entry.held && !isKept(entry.text); }
    // Some entry, waiting or unanswered, passes `test`.
    bool anyEntry(const std::function<bool(const Entry &)> &test) const;
    // A kept command its owner still wants is unanswered or waits behind
    // the entries taken from the front.
    bool keptWantedBehind() const;
    // What the UPS's word makes of a kept command whose fate was not known:
    // settled, or (nullopt) to be written (again).
    std::optional<Fate> decide(const Entry &entry, bool givesWay) const;
    Settled settle(const Entry &entry, Fate fate);
    Entry takeFront();
    // Appends `entry` to be written again; a shutdown written before goes
    // behind a cancel of its own.
    static void againAfterCancel(QList<Entry> &again, const Entry &entry);
    // A shutdown or cancel was written: the UPS's clock counts from here.
    static void tellClockOfWrite(const Entry &entry);

    QList<Entry> m_waiting;     // first: the one the next command step writes
    QList<Entry> m_unanswered;  // kept commands written, waiting for the UPS's answer
    std::optional<UpsWord> m_word;
    bool m_wordSinceLink = false;  // a status reply was heard since the last link loss
    QMap<quint64, Fate> m_settled;  // the most recent settled commands' fates
};

namespace DataCenter {

// The slot of the running controller; a spare slot while none is loaded
// (tests of the countdowns without the controller read it there).
CommandSlot &UserCommand();
// The controller hands in its slot when it is built and takes it back
// (nullptr) when it goes.
void SetUserCommandSlot(CommandSlot *slot);

// The link reports here each command of the slot whose fate became known
// (a kept one once the UPS answered after it, or its word decided it), so
// that whoever needs to know (the UPS countdown, whose shutdown command must
// have arrived before it logs the UPS shutdown) learns it. One listener; a
// later one replaces it.
void UserCommandSettled(const CommandSlot::Settled &settled);
void SetUserCommandSettledListener(std::function<void(const CommandSlot::Settled &)> listener);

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
// once the link is up (and the UPS's word allows). Gives its number.
quint64 KeepForUPS(const QString &command, bool evenIfOff = false);
// Waits, letting the program run, while command `id` is in line over a live
// link (written or not), at most `maxMs`, or until the waits are cut: its
// fate then, InLine when the time ran out first.
CommandSlot::Fate WaitForFate(quint64 id, int maxMs);
// A WaitForFate runs (its caller, a web request, answers once it returns).
bool FateWaitsRunning();
// Ends every WaitForFate running now with the fate known so far: Korva
// ends, and their answers go out first.
void CutFateWaits();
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
