#pragma once

#include "PseudoTerminal.h"
#include "Responder.h"

#include <deque>
#include <string>
#include <vector>

namespace upssim {

// Writes waiting for their time: replies delayed or split by the link faults.
// Writes keep their order; a new reply never overtakes one still waiting.
class OutputQueue {
public:
    void add(const std::vector<Chunk>& chunks, double nowMs);
    void writeDue(PseudoTerminal& terminal, double nowMs);
    // Milliseconds until the next write is due; -1 when nothing waits.
    double msUntilNext(double nowMs) const;

private:
    struct Pending {
        double dueMs;
        std::string bytes;
    };
    std::deque<Pending> m_pending;
};

} // namespace upssim
