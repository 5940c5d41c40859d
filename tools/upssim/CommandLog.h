#pragma once

#include <cstdio>
#include <string>

namespace upssim {

// The log of every command received from the monitor: one line per command,
// local time as "YYYY-MM-DDTHH:MM:SS.mmm", a TAB, the command without its CR.
// Bytes outside printable ASCII are written as \xHH so that a line stays one
// line. Each line is flushed at once, so a test can read the log while
// upssim runs. The file is emptied when upssim starts.
class CommandLog {
public:
    CommandLog() = default;
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    ~CommandLog();

    bool open(const std::string& path, std::string* error);
    void add(const std::string& command);

private:
    std::FILE* m_file = nullptr;
};

} // namespace upssim
