#pragma once
// The one record of the UPS's shutdown. A UPS of the Q1 protocol counts a
// shutdown command's delay from the command's arrival and its restore time
// from its switch-off, whatever becomes of the link or of Korva meanwhile.
// This record follows it through one set of phases:
//
//   none --S written--> written --answered after it, or bit 1--> held
//   written/held --output off--> off --output on--> none
//   written/held --cancel taken, bit 1 gone, or played out unseen--> none
//
// a shutdown the UPS reports (status bit 1) that Korva did not give entering
// at held (or at off). Every writer asks it whether a cancel may go; the
// countdown window, the status page, the close prompt and Korva's end ask it
// what the UPS may still do, and it says every switch-off (event 9) and
// every output back on itself, once. What Korva wrote to the UPS outlives
// Korva: the record is kept in a file, and a Korva started again takes it
// up where the earlier run left it.
//
// Many Q1 UPSes never report bit 1: a reply without it does not show that
// the UPS holds no shutdown. Only an output that is off shows that the UPS
// switched off, and a shutdown whose time ran out while the link was lost
// may have been carried out (and undone by the restore time) unseen.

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

    // Keeps the record in `file` from now on, taking up what an earlier run
    // left there (said once the UPS's first word is heard).
    void keepIn(const QString &file);

    // A shutdown command was written to the UPS at tick count `at`.
    void shutdownWritten(const QString &command, qint64 at);
    // A cancel was written to the UPS (what became of it is settled later).
    void cancelWritten();
    // A command of the slot whose fate became known.
    void settled(const CommandSlot::Settled &settled);
    // A status reply's word, heard after the command slot's verdicts on it.
    // Says (once each) a shutdown found at the start or at the link's
    // return, a switch-off (event 9), an output back on, and a shutdown
    // that played out or was cancelled unseen, and closes what is over.
    void heard(const CommandSlot::UpsWord &word);
    // The link is lost: the next reply is the first of a new link.
    void linkLost();

    Phase phase() const;
    // The UPS may hold a shutdown that has not switched it off yet.
    bool mayHoldShutdown() const { return phase() == Phase::Written || phase() == Phase::Held; }
    // The UPS has switched its output off by the shutdown.
    bool switchedOff() const { return phase() == Phase::Off; }
    // A cancel may go to the UPS now: its output is on as last heard (a
    // cancel to a UPS whose output is off would switch the load back on).
    // Nothing where the UPS has not been heard since the start.
    std::optional<bool> cancelMayGo() const;
    // The UPS is still to switch off by the shutdown it may hold (whatever
    // the present link says): Korva's command not yet run out, or one it
    // reports by bit 1. What the end, the close prompt and the status page
    // say.
    bool switchOffPending() const;
    // A shutdown that played out unseen while the link was lost was said
    // since the link returned: a cancel reaching the UPS now says nothing
    // more of it.
    bool playedOutUnseenSinceLink() const { return m_playedOutUnseen; }
    // The command of the shutdown the record follows; empty for one Korva
    // did not give.
    QString command() const;
    // When the UPS switches off and back on by the shutdown command written
    // last (Clock::tickCount() values); nothing where not known, and no
    // back-on time where the command keeps the output off.
    std::optional<qint64> switchOffAt() const;
    std::optional<qint64> backOnAt() const;
    // The UPS's time for the shutdown command written last had run out at
    // tick count `tick`.
    bool ranOutBy(qint64 tick) const;
    // The UPS's time for the shutdown it may hold has come, and nothing was
    // heard of it since: it has switched off, or is switching off now.
    bool timeCameUnheard() const;

    // Event 9 (UPS shutdown) for the shutdown the UPS held, once per
    // shutdown: stamped at tick count `at`, or now. False when it was
    // logged for this shutdown already.
    bool logSwitchOff(std::optional<qint64> at = std::nullopt);
    // Says that the UPS may have switched off (and back on) by the shutdown
    // command written last while nobody heard it, with the times, logs event
    // 9 at its switch-off time, and closes the record; once.
    void tellMayHaveSwitchedOff();
    // The sentence of what the UPS still does by the shutdown it holds
    // ("The UPS holds ...: it switches off at about HH:MM:SS."), in the
    // user's language; empty where it switches off by none.
    QString pendingSentence() const;
    // Said as Korva ends, where the UPS still switches off by a shutdown it
    // holds: when, where Korva knows it.
    void tellHeldAtEnd() const;

    // "HH:mm:ss" of tick count `tick` on the wall clock.
    static QString timeOfDay(qint64 tick);

private:
    struct Shutdown {
        Phase phase = Phase::Written;
        QString command;          // empty: one Korva did not give
        qint64 writtenAt = 0;     // its last write; 0 for one Korva did not give
        bool loggedOff = false;   // event 9 logged for it
        bool bitHeard = false;    // the UPS reported it by bit 1
        bool earlierRun = false;  // taken up from a run before this one
        bool cancelWritten = false;  // a cancel went to the UPS after it, not confirmed
    };
    // A shutdown the UPS reports that Korva did not give.
    void foundForeign(bool outputOn);
    // The first word of a link (or of the run) with the output on.
    void firstWordWithOutput(const CommandSlot::UpsWord &word);
    void switchedOffNow(bool heardGoingOff);
    void backOn();
    // A UPS that reports bit 1 reports the shutdown no more, its output on.
    void shutdownGone();
    // The shutdown is over: the record closes.
    void close();
    // "HH:mm:ss" of the switch-off by the shutdown command written last,
    // where Korva knows it and it is still to come.
    std::optional<QString> comingSwitchOffTime() const;
    // Writes the record to its file (removes the file when none is held).
    void save() const;
    void load();

    std::optional<Shutdown> m_shutdown;
    // The last word heard over the present link; none before its first.
    std::optional<CommandSlot::UpsWord> m_word;
    // The last word heard in this run, kept across link losses.
    std::optional<CommandSlot::UpsWord> m_lastWord;
    // Tick counts of the last word, and of the last that reported bit 1.
    qint64 m_lastWordAt = 0;
    qint64 m_bitLastAt = 0;
    bool m_playedOutUnseen = false;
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
