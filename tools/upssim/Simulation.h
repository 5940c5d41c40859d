#pragma once

#include "LinkFaults.h"
#include "Responder.h"
#include "UpsModel.h"

#include <vector>

namespace upssim {

// Everything the control commands act on.
struct Simulation {
    UpsModel ups;
    LinkFaults faults;
    double speed = 1;             // simulated seconds per real second
    bool quitRequested = false;
    std::vector<Chunk> rawSends;  // bytes queued by "send", written as they are
};

} // namespace upssim
