#pragma once

namespace upssim {

// Faults of the link the operator switches on and off: they change how (and
// whether) the UPS's replies reach the monitor, not the UPS's state.
struct LinkFaults {
    bool silent = false;    // commands are logged but neither carried out nor answered
    bool garbage = false;   // replies are replaced by junk of the same length
    bool split = false;     // a reply goes out in two writes with a pause between
    int splitPauseMs = 700;
    int splitAt = -1;       // characters in the first write; -1 = half the reply
    bool echo = false;      // the command and CR are sent back before the reply
    bool noRating = false;  // "F" is not answered
    bool noInfo = false;    // "I" is not answered
    int delayMs = 0;        // pause before a reply
    int baud = 0;           // only a terminal set to this speed is served; 0 = any
};

} // namespace upssim
