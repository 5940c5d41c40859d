/*
 * Opens a pseudo-terminal pair set to raw 2400 baud. The nonblocking master is used to read
 * commands, write replies and query the speed, and the destructor closes both ends.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace upssim {

namespace {

struct SpeedName {
    speed_t code;
    int baud;
};

constexpr SpeedName Speeds[] = {
    {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600},
    {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
};

bool fail(std::string* error, const char* what)
{
    if (error)
        *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(std::string* error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail(error, "posix_openpt");
    if (grantpt(m_master) != 0)
        return fail(error, "grantpt");
    if (unlockpt(m_master) != 0)
        return fail(error, "unlockpt");
    const char* name = ptsname(m_master);
    if (!name)
        return fail(error, "ptsname");
    m_slavePath = name;
    // The slave is opened here so its settings can be made before the monitor opens the device,
    // and this descriptor is held until the destructor.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(error, "open slave");
    termios settings{};
    if (tcgetattr(m_slave, &settings) != 0)
        return fail(error, "tcgetattr");
    // Raw mode keeps the CR terminators and other bytes unchanged; 2400 baud is the speed `baud()`
    // reports until someone changes it.
    cfmakeraw(&settings);
    cfsetispeed(&settings, B2400);
    cfsetospeed(&settings, B2400);
    if (tcsetattr(m_slave, TCSANOW, &settings) != 0)
        return fail(error, "tcsetattr");
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(error, "fcntl");
    return true;
}

// Returns 0 when `tcgetattr` fails or the speed is not in `Speeds`; callers compare the result
// with `LinkFaults::baud`.
int PseudoTerminal::baud() const
{
    termios settings{};
    if (tcgetattr(m_master, &settings) != 0)
        return 0;
    const speed_t code = cfgetospeed(&settings);
    for (const SpeedName& speed : Speeds) {
        if (speed.code == code)
            return speed.baud;
    }
    return 0;
}

long PseudoTerminal::read(char* buffer, unsigned long size)
{
    const ssize_t count = ::read(m_master, buffer, size);
    // Errors, end of file and "no data yet" on the nonblocking master all come back as 0.
    return count > 0 ? count : 0;
}

void PseudoTerminal::write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Partial writes are continued and EINTR is retried. Any other error or a zero count,
        // including EAGAIN on the nonblocking master, ends the loop and leaves the rest unwritten.
        const ssize_t count = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (count > 0)
            done += static_cast<size_t>(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace upssim
