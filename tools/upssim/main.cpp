/*
 * Parses the options, prints the usage for --help, and otherwise runs the simulator loop and
 * returns its exit status.
 */
#include "Options.h"
#include "SimulatorLoop.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<upssim::Options> options = upssim::Options::parse(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "upssim: %s\nTry upssim --help.\n", error.c_str());
        // Status 2 marks a bad command line.
        return 2;
    }
    if (options->help) {
        std::fputs(upssim::Options::usage().c_str(), stdout);
        return 0;
    }
    upssim::SimulatorLoop loop(*options);
    return loop.run();
}
