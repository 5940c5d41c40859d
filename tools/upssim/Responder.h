#pragma once

#include "LinkFaults.h"
#include "UpsModel.h"

#include <string>
#include <vector>

namespace upssim {

// One write to the terminal, made `delayMs` after the previous one.
struct Chunk {
    int delayMs = 0;
    std::string bytes;
};

// Turns one command received from the monitor into what goes back over the
// link: the UPS model's reply, altered by the link faults in force.
class Responder {
public:
    Responder(UpsModel& ups, LinkFaults& faults) : m_ups(ups), m_faults(faults) {}

    // `terminalBaud` is the speed the monitor set on its end of the terminal.
    std::vector<Chunk> respond(const std::string& command, int terminalBaud);

private:
    // The reply as a one-shot fault leaves it (a split is made by the caller).
    std::string damaged(const std::string& reply, OneShotFault fault);

    UpsModel& m_ups;
    LinkFaults& m_faults;
    unsigned m_garbageSeed = 0;
};

} // namespace upssim
