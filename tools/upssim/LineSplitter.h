#pragma once

#include <string>
#include <vector>

namespace upssim {

// Cuts a byte stream into lines at `terminator`, dropping every `ignored`
// byte (LF in commands from the monitor, CR in control lines). A line that
// grows beyond `maxLength` is thrown away up to its terminator.
class LineSplitter {
public:
    LineSplitter(char terminator, char ignored, size_t maxLength = 512)
        : m_terminator(terminator), m_ignored(ignored), m_maxLength(maxLength) {}

    std::vector<std::string> feed(const char* data, size_t size);

private:
    char m_terminator;
    char m_ignored;
    size_t m_maxLength;
    std::string m_pending;
    bool m_overlong = false; // the rest of the current line is thrown away
};

} // namespace upssim
