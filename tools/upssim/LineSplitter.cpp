/*
 * Keeps the unfinished line in `m_pending` across calls. `feed` returns every line completed in
 * this chunk, including empty ones, and silently drops lines that grew too long.
 */
#include "LineSplitter.h"

namespace upssim {

std::vector<std::string> LineSplitter::feed(const char* data, size_t size)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == m_ignored)
            continue;
        if (c == m_terminator) {
            if (!m_overlong)
                lines.push_back(m_pending);
            m_pending.clear();
            m_overlong = false;
        } else if (m_overlong) {
            continue;
        } else if (m_pending.size() < m_maxLength) {
            m_pending += c;
        } else {
            m_pending.clear();
            m_overlong = true;
        }
    }
    return lines;
}

} // namespace upssim
