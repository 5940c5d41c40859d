#pragma once

#include "ControlCommand.h"

#include <string>
#include <vector>

namespace upssim {

// A scenario file: lines "<seconds> <control command>", the seconds counted
// in real time from upssim's start (fractions allowed), applied in time order.
// Blank lines and lines beginning with "#" are skipped. Every line is checked
// when the file is loaded.
class Scenario {
public:
    bool load(const std::string& path, std::string* error);

    // The commands whose time has come, in order; each is handed out once.
    std::vector<ControlCommand> takeDue(double elapsedSeconds);
    // Seconds until the next command; -1 when none is left.
    double secondsUntilNext(double elapsedSeconds) const;

private:
    struct Step {
        double at;
        ControlCommand command;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

} // namespace upssim
