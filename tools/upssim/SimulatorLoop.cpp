/*
 * Runs upssim as one poll loop over the terminal's master, standard input and the control FIFO.
 * Each pass advances the UpsModel by the real time elapsed, scaled by the simulation speed. It
 * then answers terminal commands through the Responder into the OutputQueue, applies control lines
 * and due scenario steps, and writes whatever output has come due. The poll timeout is the nearest
 * of the next output, the next scenario step and 100 ms.
 */
#include "SimulatorLoop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace upssim {

namespace {

// Set by the signal handler and checked by the loop condition. A signal that interrupts poll
// yields EINTR, which the loop tolerates, so the loop stops at its next check.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int)
{
    stopSignal = 1;
}

void installSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    // Writes to a closed pipe then fail with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background of an interactive shell, reading the
    // terminal then fails instead of stopping upssim; it goes on without
    // standard input.
    std::signal(SIGTTIN, SIG_IGN);
}

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

constexpr int LongestWaitMs = 100; // simulated time moves on at least this often

} // namespace

SimulatorLoop::~SimulatorLoop()
{
    if (m_fifoRead >= 0)
        ::close(m_fifoRead);
    if (m_fifoKeepOpen >= 0)
        ::close(m_fifoKeepOpen);
}

bool SimulatorLoop::setUp(std::string* error)
{
    // --command lines are applied before the terminal exists, so the first status the monitor
    // reads already reflects them.
    for (const std::string& line : m_options.commands) {
        std::string reason;
        const std::optional<ControlCommand> command = ControlCommand::parse(line, &reason);
        if (!command) {
            *error = "--command \"" + line + "\": " + reason;
            return false;
        }
        command->apply(m_simulation);
    }
    if (!m_options.scenarioPath.empty() && !m_scenario.load(m_options.scenarioPath, error))
        return false;
    if (!m_options.logPath.empty() && !m_log.open(m_options.logPath, error))
        return false;
    if (!m_terminal.open(error))
        return false;
    if (!m_options.linkPath.empty() && !m_link.makeSymlink(m_options.linkPath, m_terminal.slavePath(), error))
        return false;
    return m_options.controlPath.empty() || openControlFifo(error);
}

bool SimulatorLoop::openControlFifo(std::string* error)
{
    if (!m_fifo.makeFifo(m_options.controlPath, error))
        return false;
    // The read end is opened first, because a non-blocking open for writing fails while the FIFO
    // has no reader.
    m_fifoRead = ::open(m_options.controlPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fifoRead >= 0)
        m_fifoKeepOpen = ::open(m_options.controlPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fifoRead < 0 || m_fifoKeepOpen < 0) {
        *error = m_options.controlPath + ": cannot be opened";
        return false;
    }
    return true;
}

int SimulatorLoop::run()
{
    // Line buffering lets a program reading stdout through a pipe see the device path and each
    // result line at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    installSignalHandlers();
    std::string error;
    if (!setUp(&error)) {
        std::fprintf(stderr, "upssim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", m_terminal.slavePath().c_str());

    m_startMs = m_lastMs = monotonicMs();
    bool stdinOpen = true;
    while (!stopSignal && !m_simulation.quitRequested) {
        // poll skips a negative descriptor. This leaves out standard input after its end, and the
        // FIFO when none was asked for.
        pollfd fds[3] = {
            {m_terminal.masterFd(), POLLIN, 0},
            {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0},
            {m_fifoRead, POLLIN, 0},
        };
        const int ready = ::poll(fds, 3, pollTimeoutMs(monotonicMs()));
        if (ready < 0 && errno != EINTR) {
            std::perror("upssim: poll");
            return 1;
        }
        const double now = monotonicMs();
        // Time advances before reading, so replies to commands in this wake-up reflect the state
        // at this moment.
        advanceTime(now);
        if (ready > 0) {
            if (fds[0].revents & POLLIN)
                readTerminal(now);
            // POLLHUP and POLLERR also lead to a read, so the end of standard input is noticed and
            // its polling stops.
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
                stdinOpen = readControl(STDIN_FILENO, m_stdinLines);
            if (fds[2].revents & POLLIN)
                readControl(m_fifoRead, m_fifoLines);
        }
        for (const ControlCommand& command : m_scenario.takeDue((now - m_startMs) / 1000.0))
            command.apply(m_simulation);
        queueRawSends(now);
        m_output.writeDue(m_terminal, now);
    }
    return 0;
}

int SimulatorLoop::pollTimeoutMs(double nowMs) const
{
    double wait = LongestWaitMs;
    const double output = m_output.msUntilNext(nowMs);
    if (output >= 0 && output < wait)
        wait = output;
    const double scenario = m_scenario.secondsUntilNext((nowMs - m_startMs) / 1000.0);
    if (scenario >= 0 && scenario * 1000 < wait)
        wait = scenario * 1000;
    // Rounded up so that poll does not wake just before a due time and spin with a zero timeout;
    // 2.3 ms becomes 3.
    return static_cast<int>(wait + 0.999);
}

void SimulatorLoop::advanceTime(double nowMs)
{
    // At speed 60, 100 ms of real time lets 6 simulated seconds pass.
    m_simulation.ups.advance((nowMs - m_lastMs) / 1000.0 * m_simulation.speed);
    m_lastMs = nowMs;
}

void SimulatorLoop::readTerminal(double nowMs)
{
    char buffer[512];
    // Reads until read returns 0, so several commands arriving together are all answered in this
    // pass. Each is checked against the terminal speed as it is set now.
    for (long count; (count = m_terminal.read(buffer, sizeof buffer)) > 0;) {
        for (const std::string& command : m_commands.feed(buffer, static_cast<size_t>(count))) {
            m_log.add(command);
            m_output.add(m_responder.respond(command, m_terminal.baud()), nowMs);
        }
    }
}

bool SimulatorLoop::readControl(int fd, LineSplitter& splitter)
{
    char buffer[512];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return false;
        if (count < 0)
            return errno == EAGAIN || errno == EINTR;
        for (const std::string& line : splitter.feed(buffer, static_cast<size_t>(count)))
            applyControl(line);
        if (fd == STDIN_FILENO)
            return true; // standard input may block: one read per wake-up
    }
}

void SimulatorLoop::applyControl(const std::string& line)
{
    if (line.find_first_not_of(" \t") == std::string::npos)
        return;
    std::string error;
    const std::optional<ControlCommand> command = ControlCommand::parse(line, &error);
    if (command)
        std::printf("%s\n", command->apply(m_simulation).c_str());
    else
        std::printf("error: %s\n", error.c_str());
}

void SimulatorLoop::queueRawSends(double nowMs)
{
    if (m_simulation.rawSends.empty())
        return;
    // Cleared after queuing, so each "send" goes out once.
    m_output.add(m_simulation.rawSends, nowMs);
    m_simulation.rawSends.clear();
}

} // namespace upssim
