#pragma once
// The one record of the UPS's shutdown. A UPS of the Q1 protocol counts a
// shutdown command's delay from the command's arrival and its restore time
// from its switch-off, whatever becomes of the link or of Korva meanwhile.
// This record follows it through one set of phases:
//
//   none --S written--> written --answered after it, or bit 1--> held
//   written/held --output off--> off --output on--> none
//   written/held --cancel taken, bit 1 gone, not carried out at its time,
//                  or played out unseen--> none
//
// a shutdown the UPS reports (status bit 1) that Korva did not give entering
// at held (or at off). It keeps why Korva gave its shutdown (a power
// failure, a low battery, or a command someone gave) and when the mains
// failed and the battery went low, so that a Korva started again knows
// whether the cause has passed.
//
// It is the only voice of what the UPS did: every writer asks it at the
// command step whether a shutdown or a cancel may go (judge()), every reader
// asks it what the UPS may still do, and it says every change of the
// shutdown once (standard error and the message line, each notice giving
// way to the next) and logs event 9 (UPS shutdown). What Korva wrote to the
// UPS outlives Korva: the record is kept in a file, and a Korva started
// again takes it up where the earlier run left it.
//
// Many Q1 UPSes never report bit 1: a reply without it does not show that
// the UPS holds no shutdown. Only an output that is off shows that the UPS
// switched off, only an output heard on past the UPS's time (over a link
// that never went silent meanwhile) shows that it did not, and a shutdown
// whose time ran out while nobody heard the UPS may have been carried out
// (and undone by the restore time) unseen.

#include "core/UserCommandSlot.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class UpsClock
{
public:
    enum class Phase {
        None,     // the UPS holds no shutdown, as far as Korva knows
        Written,  // Korva wrote a shutdown command; the UPS has not answered after it
        Held,     // the UPS took it (answered after it, or reported bit 1)
        Off,      // the UPS switched its output off by it
    };
    // Why Korva gave a shutdown.
    enum class Cause {
        Given,       // a command of the user's, the web's or the calendar's
        PowerFail,   // the power failure's countdown
        BatteryLow,  // the low battery's countdown
    };
    // What a command step does with the shutdown or cancel at the front of
    // the command slot.
    enum class Verdict {
        Write,    // it goes now
        Wait,     // a cancel kept back: the output is off, and the shutdown may still come
        UpsOff,   // not sent: the output is off (a cancel would switch the load back on)
        TooLate,  // not sent: the UPS's time for the shutdown it may hold has come
    };

    // The delay and restore minutes of a shutdown command: "S05" (no
    // restore), "S01R0001"; R9999 keeps the output off. Nothing for any
    // other text.
    struct Minutes {
        int delay = 0;
        std::optional<int> restore;
    };
    static std::optional<Minutes> minutesOf(const QString &command);
    // When a shutdown command written at tick count `writtenAt` switches the
    // UPS off; nothing for any other text.
    static std::optional<qint64> switchOffAt(const QString &command, qint64 writtenAt);
    // How long before the UPS's reckoned time a cancel no longer goes: a
    // second, plus 1% of the delay (the UPS counts from the command's
    // arrival on a clock of its own).
    static qint64 guardMs(const QString &command);

    // Keeps the record in `file` from now on, taking up what an earlier run
    // left there (said once the UPS's first word is heard).
    void keepIn(const QString &file);

    // Korva gives the shutdown `command` for `cause`: the record keeps the
    // cause for its write.
    void shutdownGiven(const QString &command, Cause cause);
    // A shutdown command was written to the UPS at tick count `at`.
    void shutdownWritten(const QString &command, qint64 at);
    // A cancel was written to the UPS at tick count `at` (what became of it
    // is settled later).
    void cancelWritten(qint64 at);
    // Whether the shutdown or cancel `command` may be written now; a cancel
    // the mains' return sends (`evenIfOff`) always goes.
    Verdict judge(const QString &command, bool evenIfOff) const;
    // A command of the slot whose fate became known: said, and the record
    // follows it.
    void settled(const CommandSlot::Settled &settled);
    // A status reply's word, heard after the command slot's verdicts on it.
    // Says (once each) a shutdown found at the start or at the link's
    // return, a switch-off (event 9), an output back on, a shutdown not
    // carried out at its time, and one that played out or was cancelled
    // unseen, and closes what is over.
    void heard(const CommandSlot::UpsWord &word);
    // The link is lost: the next reply is the first of a new link.
    void linkLost();

    // The mains failed (event 6), and the low battery's countdowns began
    // (event 7 on battery): kept from the first time, also across Korva's
    // restarts, until the mains returns (event 8) or the battery is no
    // longer low.
    void mainsFailed();
    void mainsReturned();
    void batteryWentLow();
    void batteryNoLongerLow();
    // When the mains failed and the battery went low (tick counts), where
    // they have.
    std::optional<qint64> mainsFailedAt() const { return m_mainsFailedAt; }
    std::optional<qint64> batteryLowAt() const { return m_batteryLowAt; }
    // The mains failed before this run, and no mains' return was heard yet.
    bool mainsFailedBeforeThisRun() const { return m_mainsFailedAt && m_failureFromEarlierRun; }
    // The mains' return's cancel was given for the shutdown the record
    // follows (kept until the UPS takes a cancel or the shutdown is over).
    void mainsReturnCancelGiven();
    // An earlier run gave the mains' return's cancel, and the UPS may still
    // hold the shutdown it was for: this run has not given it again yet.
    bool mainsReturnCancelOwed() const;
    // Since when the cause of a shutdown has been present (tick count): the
    // mains' failure, or the low battery's countdowns.
    std::optional<qint64> causeSince(Cause cause) const;
    // The UPS took the shutdown the record follows, given for `cause` since
    // the present failure (or low battery) began: a Korva started again
    // keeps it instead of giving it again. (One the UPS never confirmed is
    // given again, behind its cancel, as at a link's return.)
    bool followsShutdownFor(Cause cause) const;
    // The countdown of the present failure's `cause` was cancelled, or its
    // shutdown played out: a Korva started again does not start it anew.
    bool failureCountdownOver(Cause cause) const;
    // The computer or UPS countdown of the present power failure was
    // cancelled.
    void failureCountdownCancelled(bool computer);
    bool failureComputerCountdownCancelled() const { return m_failureComputerCancelled; }

    // The computer shutdown ran: a shutdown the UPS holds is logged (event
    // 9) now, once, with its switch-off time in its words, since Korva
    // rarely lives to hear that switch-off.
    void computerShutdown();

    Phase phase() const;
    Cause cause() const;
    // The UPS may hold a shutdown that has not switched it off yet.
    bool mayHoldShutdown() const { return phase() == Phase::Written || phase() == Phase::Held; }
    // The UPS has switched its output off by the shutdown.
    bool switchedOff() const { return phase() == Phase::Off; }
    // A status reply was heard in this run.
    bool heardThisRun() const { return m_lastWord.has_value(); }
    // The UPS is still to switch off by the shutdown it may hold (whatever
    // the present link says): Korva's command not yet run out, or one it
    // reports by bit 1. What the end, the close prompt and the status page
    // say.
    bool switchOffPending() const;
    // The command of the shutdown the record follows; empty for one Korva
    // did not give.
    QString command() const;
    // When the UPS switches off by the shutdown command written last
    // (Clock::tickCount() values); nothing where not known.
    std::optional<qint64> switchOffAt() const;
    // The UPS's time for the shutdown command `command` written at
    // `writtenAt` has come, where the record follows it (a cancel no
    // longer goes).
    bool timeHasComeFor(const QString &command, qint64 writtenAt) const;
    // The time left until the UPS switches off by the shutdown it holds:
    // what the status page and the countdown window show. "--:--" where the
    // UPS holds one at its own time; nothing where none is pending.
    std::optional<qint64> msLeft() const;

    // Says that a cancel was not sent as too late for the UPS's time, with
    // that time; and that one waits for the output to be on again.
    void tellCancelTooLate() const;
    void tellCancelWaits() const;
    // The sentence of what the UPS still does by the shutdown it holds
    // ("The UPS holds ...: it switches off at about HH:MM:SS."), in the
    // user's language; empty where it switches off by none.
    QString pendingSentence() const;
    // Said as Korva ends: what the UPS may still do by the shutdown it may
    // hold, with a cancel that has not reached it (`cancelLeft`); and each
    // shutdown command of the slot that was never written.
    void tellAtEnd(bool cancelLeft, const QStringList &neverWritten);

    // "HH:mm:ss" of tick count `tick` on the wall clock.
    static QString timeOfDay(qint64 tick);

private:
    // The output is on as last heard in this run; nothing before the
    // first reply.
    std::optional<bool> outputOnAsLastHeard() const;
    // The UPS's time for the shutdown command written last had run out at
    // tick count `tick`.
    bool ranOutBy(qint64 tick) const;
    // The UPS's time for the shutdown it may hold has come, and nothing was
    // heard of it since: it has switched off, or is switching off now.
    bool timeCameUnheard() const;
    // When the UPS is back on by the shutdown command written last; nothing
    // where not known or the command keeps the output off.
    std::optional<qint64> backOnAt() const;

    struct Shutdown {
        Phase phase = Phase::Written;
        QString command;          // empty: one Korva did not give
        qint64 writtenAt = 0;     // its last write; 0 for one Korva did not give
        Cause cause = Cause::Given;
        bool loggedOff = false;   // event 9 logged for it
        bool bitHeard = false;    // the UPS reported it by bit 1
        bool earlierRun = false;  // taken up from a run before this one
        bool cancelWritten = false;  // a cancel went to the UPS after it, not confirmed
        qint64 cancelAt = 0;         // that cancel's write
        // The output was heard on past the UPS's time over a link that was
        // never silent since before it (0: not).
        qint64 onPastTimeAt = 0;
        // An end said that the UPS may have switched off by it unheard: no
        // later end says it again.
        bool mayHaveToldAtEnd = false;
        // The mains' return's cancel was given for it.
        bool mainsReturnCancel = false;
    };
    // A shutdown the UPS reports that Korva did not give.
    void foundForeign(bool outputOn);
    // The first word of a link (or of the run) with the output on.
    void firstWordWithOutput(const CommandSlot::UpsWord &word);
    // A word with the output on over a link that has been heard before.
    void outputStillOn(const CommandSlot::UpsWord &word, qint64 now);
    void switchedOffNow(bool heardGoingOff);
    void backOn();
    // A UPS that reports bit 1 reports the shutdown no more, its output on.
    void shutdownGone();
    // The output was heard on well past the UPS's time: not carried out.
    void notCarriedOut();
    // Says, with event 9 at its switch-off time, that the UPS may have
    // switched off (and back on) by the shutdown command written last while
    // nobody heard it, and closes the record; once.
    void tellMayHaveSwitchedOff();
    void shutdownSettled(const CommandSlot::Settled &settled);
    void cancelSettled(const CommandSlot::Settled &settled);
    void cancelTaken(const CommandSlot::Settled &settled);
    // Event 9 (UPS shutdown) for the shutdown the UPS held, once per
    // shutdown: stamped at tick count `at`, or now, with `words` on the
    // message line where given. False when it was logged already.
    bool logSwitchOff(std::optional<qint64> at = std::nullopt, const QString &words = QString());
    // The shutdown is over: the record closes.
    void close();
    // How long past the UPS's time an output heard on shows that it did
    // not switch off by the shutdown.
    qint64 notCarriedOutAfterMs() const;
    // "HH:mm:ss" of the switch-off by the shutdown command written last,
    // where Korva knows it and it is still to come.
    std::optional<QString> comingSwitchOffTime() const;
    // Says `sentence` (row `row` of the language table) with the UPS's
    // reckoned switch-off time of day in place of its %1, or dashes.
    void tellWithSwitchOffTime(int row, const QString &sentence) const;
    // Writes the record to its file (removes the file when it holds
    // nothing).
    void save() const;
    void load();

    std::optional<Shutdown> m_shutdown;
    // The commands given and not yet written, with their causes.
    QList<QPair<QString, Cause>> m_given;
    // The last word heard over the present link; none before its first.
    std::optional<CommandSlot::UpsWord> m_word;
    // The last word heard in this run, kept across link losses.
    std::optional<CommandSlot::UpsWord> m_lastWord;
    // Tick counts of the last word, of the last that reported bit 1, and of
    // the first word of the present link.
    qint64 m_lastWordAt = 0;
    qint64 m_bitLastAt = 0;
    qint64 m_linkSince = 0;
    // When this run took the record up.
    qint64 m_startedAt = 0;
    // The power failure and the low battery in progress (tick counts), and
    // what became of the failure's countdowns.
    std::optional<qint64> m_mainsFailedAt;
    std::optional<qint64> m_batteryLowAt;
    bool m_failureFromEarlierRun = false;
    bool m_mainsReturnCancelGivenThisRun = false;
    bool m_failureComputerCancelled = false;
    bool m_failureUpsOver = false;
    bool m_lowUpsOver = false;
    QString m_file;
};

namespace DataCenter {

// The clock of the running controller's link; a spare one while none is
// loaded (tests of the countdowns without the controller read it there).
UpsClock &UpsShutdownClock();
// The controller hands in its clock when it is built and takes it back
// (nullptr) when it goes.
void SetUpsShutdownClock(UpsClock *clock);

} // namespace DataCenter
