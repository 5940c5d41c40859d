/*
 * Appends each command to a log file as one line: a local timestamp with milliseconds, a tab, and
 * the command with escaped bytes.
 */
#include "CommandLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace upssim {

CommandLog::~CommandLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool CommandLog::open(const std::string& path, std::string* error)
{
    // The e in the mode asks glibc for close-on-exec.
    m_file = std::fopen(path.c_str(), "we");
    if (!m_file && error)
        *error = path + ": " + std::strerror(errno);
    return m_file != nullptr;
}

void CommandLog::add(const std::string& command)
{
    if (!m_file)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::string text;
    for (unsigned char c : command) {
        // Control bytes, non-ASCII bytes and the backslash become \xHH, so a carriage return is
        // written as \x0D.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    // The milliseconds come from tv_nsec: 123456789 ns gives 123.
    std::fprintf(m_file, "%s.%03ld\t%s\n", stamp, now.tv_nsec / 1000000, text.c_str());
    std::fflush(m_file);
}

} // namespace upssim
