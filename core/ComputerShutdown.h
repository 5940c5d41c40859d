#pragma once
// What became of the computer shutdown's power-off command in this run, and
// the cancel the mains' return holds back because of it.
//
// Once the command has run, the computer is halting: the mains' return
// (event 8) then sends no cancel C to the UPS, whose shutdown must switch
// the load off and back on by its restore time, or the halted computer
// would stay off until someone pressed its button. Should the command fail
// after that, the computer still runs on the mains, and the cancel goes out
// after all.

namespace DataCenter {

// The power-off command of the computer shutdown has run in this run of
// the program: true from the moment it started until it failed (a later
// start makes it true again). A command that ended well, or still runs,
// counts as run.
bool ComputerShutdownCommandRan();

// Called by the computer countdown: its power-off command started, or a
// started one failed.
void ComputerShutdownCommandStarted();
void ComputerShutdownCommandFailed();

// For the mains' return: true when its cancel C is held back because the
// computer shutdown command ran; false when the cancel goes as always.
bool HoldBackMainsReturnCancel();
// Says why the mains' return sent no cancel, on standard error and the
// message line.
void TellMainsReturnCancelHeldBack();

// Program-wide state of the above (tests start from a fresh one).
struct ComputerShutdownRecord {
    bool commandRan = false;
    // The mains' return held its cancel back: it goes out should the
    // command fail while the mains is there.
    bool cancelHeldBack = false;
};
extern ComputerShutdownRecord ComputerShutdownState;

} // namespace DataCenter
