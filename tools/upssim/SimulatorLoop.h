#pragma once

#include "CommandLog.h"
#include "LineSplitter.h"
#include "Options.h"
#include "OutputQueue.h"
#include "OwnedPath.h"
#include "PseudoTerminal.h"
#include "Responder.h"
#include "Scenario.h"
#include "Simulation.h"

#include <string>

namespace upssim {

// upssim's one thread: waits on the terminal and the control channels, lets
// simulated time pass, answers commands and writes replies when they are due.
class SimulatorLoop {
public:
    explicit SimulatorLoop(const Options& options) : m_options(options) {}
    SimulatorLoop(const SimulatorLoop&) = delete;
    SimulatorLoop& operator=(const SimulatorLoop&) = delete;
    ~SimulatorLoop();

    // Sets everything up, prints the device path and runs until quit or a
    // termination signal. Returns the exit status.
    int run();

private:
    bool setUp(std::string* error);
    bool openControlFifo(std::string* error);
    int pollTimeoutMs(double nowMs) const;
    void advanceTime(double nowMs);
    void readTerminal(double nowMs);
    // Reads control lines from fd; returns false at the end of input.
    bool readControl(int fd, LineSplitter& splitter);
    void applyControl(const std::string& line);
    void queueRawSends(double nowMs);

    const Options& m_options;
    Simulation m_simulation;
    Responder m_responder{m_simulation.ups, m_simulation.faults};
    PseudoTerminal m_terminal;
    OutputQueue m_output;
    CommandLog m_log;
    Scenario m_scenario;
    OwnedPath m_link;
    OwnedPath m_fifo;
    int m_fifoRead = -1;
    int m_fifoKeepOpen = -1; // our own writer, so the FIFO never reports its end
    LineSplitter m_commands{'\r', '\n'};
    LineSplitter m_stdinLines{'\n', '\r'};
    LineSplitter m_fifoLines{'\n', '\r'};
    double m_startMs = 0;
    double m_lastMs = 0;
};

} // namespace upssim
