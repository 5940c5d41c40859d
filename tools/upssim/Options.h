#pragma once

#include <optional>
#include <string>
#include <vector>

namespace upssim {

// upssim's command line.
struct Options {
    std::string linkPath;               // --link PATH: symlink to the slave device
    std::string logPath;                // --log FILE: command log
    std::string controlPath;            // --control FIFO: second control channel
    std::string scenarioPath;           // --scenario FILE
    std::vector<std::string> commands;  // --command CMD (repeatable), applied before start
    bool help = false;

    // Returns nothing and sets *error on a bad command line.
    static std::optional<Options> parse(int argc, char** argv, std::string* error);
    static std::string usage();
};

} // namespace upssim
