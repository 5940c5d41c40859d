#pragma once

#include <string>

namespace upssim {

// A fault that damages the next status reply ("Q1") alone and is then used
// up: the monitor meets one bad reply among good ones.
enum class OneShotFault {
    None,
    Half,     // only the first half of the reply, without its CR
    Noise,    // junk in front of the reply
    Short,    // the reply two characters short (45 with its CR)
    Garbage,  // junk of the reply's length (CR kept)
    Split,    // the reply in two writes with a pause between
    Field,    // a letter in the output voltage's field ("2x0.0"), the rest whole
};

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
    OneShotFault once = OneShotFault::None;
    int oncePauseMs = 1600; // the pause of a one-shot split
    // A fault switched on once the UPS has received and acted on this
    // command ("after S01R0001 garbage"): the link fails at an exact moment
    // of a command's way, the command itself carried out. Empty: none.
    std::string afterCommand;
    bool LinkFaults::*afterFault = nullptr;
    // The next time this command comes, it is lost on its way: logged as
    // received, neither carried out nor answered. Empty: none.
    std::string dropCommand;
};

} // namespace upssim
