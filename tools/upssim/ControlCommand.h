#pragma once

#include "Simulation.h"

#include <functional>
#include <optional>
#include <string>

namespace upssim {

// One line of the control interface (standard input, the control FIFO or a
// scenario file), checked when parsed and carried out later.
class ControlCommand {
public:
    // Returns nothing and sets *error when the line is not a valid command.
    static std::optional<ControlCommand> parse(const std::string& line, std::string* error);

    // Carries the command out; returns the answer line ("ok", or the state
    // line for "state").
    std::string apply(Simulation& simulation) const { return m_action(simulation); }

    // The syntax of every command, for --help.
    static const char* syntax();

private:
    explicit ControlCommand(std::function<std::string(Simulation&)> action) : m_action(std::move(action)) {}

    std::function<std::string(Simulation&)> m_action;
};

} // namespace upssim
