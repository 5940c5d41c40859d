#pragma once
// What Korva knows of the UPS's own shutdown clock. A UPS of the Q1
// protocol counts a shutdown command's delay from the command's arrival
// and its restore time from its switch-off, whatever becomes of the link
// or of Korva meanwhile. This is the one place that follows it: the
// shutdown command written last and when, whether the UPS took it, when
// the UPS switches off and back on by it, a shutdown the UPS reports
// (status bit 1) that Korva did not give, and the UPS's last word. It is
// kept across link losses; the UPS countdown, the cancels, the status
// page and Korva's end and start ask it instead of the reply of the moment.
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

    // A shutdown command was written to the UPS at tick count `at`.
    void shutdownWritten(const QString &command, qint64 at);
    // A command of the slot whose fate became known.
    void settled(const CommandSlot::Settled &settled);
    // A status reply's word, heard after the command slot's verdicts on it
    // (which ask what the clock knew before). A shutdown the UPS reports that
    // Korva did not give is said (at the start, at the link's return, or at
    // any time); an output going off while the UPS may hold a shutdown logs
    // event 9; an output back on, or bit 1 gone with the output on, ends it.
    void heard(const CommandSlot::UpsWord &word);
    // The link is lost: the next reply is the first of a new link, which
    // the command slot's verdicts speak for.
    void linkLost();

    // The UPS may hold a shutdown: one Korva wrote that is not known to be
    // over, or one it reported.
    bool mayHoldShutdown() const;
    // The link returned past the UPS's time for the shutdown command written
    // last, the UPS reporting no shutdown and its output on: it may have
    // switched off and back on unseen.
    bool mayHaveSwitchedOffUnseen() const;
    // The UPS reports its output on and is still to switch off by the
    // shutdown it holds: its bit 1, or Korva's command taken and its time
    // not run out.
    bool switchOffPending() const;
    // When the UPS switches off and back on by the shutdown command written
    // last (Clock::tickCount() values); nothing where not known, and no
    // back-on time where the command keeps the output off.
    std::optional<qint64> switchOffAt() const;
    std::optional<qint64> backOnAt() const;
    // The UPS's time for the shutdown command written last had run out at
    // tick count `tick`.
    bool ranOutBy(qint64 tick) const;

    // Event 9 (UPS shutdown) for the shutdown the UPS held, once per
    // shutdown: stamped at tick count `at`, or now. False when it was
    // logged for this shutdown already.
    bool logSwitchOff(std::optional<qint64> at = std::nullopt);
    // Says that the UPS may have switched off (and back on) by the shutdown
    // command written last while nobody heard it, with the times, and logs
    // event 9 at its switch-off time; once.
    void tellMayHaveSwitchedOff();
    // Said as Korva ends, where the UPS still switches off by a shutdown it
    // holds: when, where Korva knows it.
    void tellHeldAtEnd() const;

    // "HH:mm:ss" of tick count `tick` on the wall clock.
    static QString timeOfDay(qint64 tick);

private:
    struct Shutdown {
        QString command;          // empty: one Korva did not give
        qint64 writtenAt = 0;     // its last write; 0 for one Korva did not give
        bool taken = false;       // the UPS answered after it, or reported bit 1
        bool loggedOff = false;   // event 9 logged for it
        // The link returned past its time, the UPS reporting none held and
        // its output on: it may have switched off and back on unseen.
        bool unseen = false;
        bool toldUnseen = false;  // that was said
    };
    // A shutdown the UPS reports that Korva did not give.
    void foundForeign(bool outputOn);

    std::optional<Shutdown> m_shutdown;
    // The last word heard over the present link; none before its first.
    std::optional<CommandSlot::UpsWord> m_word;
};

namespace DataCenter {

// The clock of the running controller's link; a spare one while none is
// loaded (tests of the countdowns without the controller read it there).
UpsClock &UpsShutdownClock();
// The controller hands in its clock when it is built and takes it back
// (nullptr) when it goes.
void SetUpsShutdownClock(UpsClock *clock);

} // namespace DataCenter
