#pragma once

#include <string>

namespace upssim {

// The UPS end of a pseudo-terminal pair. The monitor opens the slave device
// (slavePath()) as if it were a serial port. upssim keeps a descriptor of the
// slave open itself, so the master never sees a hang-up while the monitor has
// the port closed, and it sets the slave to raw mode at 2400 baud once; the
// monitor's own settings replace those when it opens the port.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    bool open(std::string* error);

    int masterFd() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

    // The speed the terminal is set to now (Linux reports the slave's
    // settings through the master); 0 when it cannot be read.
    int baud() const;

    // Reads what the monitor wrote; returns the count, 0 when nothing is there.
    long read(char* buffer, unsigned long size);

    // Writes without blocking; what does not fit into the terminal's buffer
    // (nobody reading) is dropped, as a UPS's bytes are on a dead line.
    void write(const std::string& bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace upssim
