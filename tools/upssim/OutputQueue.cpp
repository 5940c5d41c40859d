/*
 * Holds timed writes in due order; callers add chunks, poll `msUntilNext` for a wait time, and
 * then call `writeDue`.
 */
#include "OutputQueue.h"

#include <algorithm>

namespace upssim {

void OutputQueue::add(const std::vector<Chunk>& chunks, double nowMs)
{
    // Delays count from the later of now and the last pending write. With the last pending write
    // due at 1000, now at 900, and chunk delays 0 and 700, the new writes fall due at 1000 and
    // 1700.
    double due = m_pending.empty() ? nowMs : std::max(nowMs, m_pending.back().dueMs);
    for (const Chunk& chunk : chunks) {
        due += chunk.delayMs;
        m_pending.push_back({due, chunk.bytes});
    }
}

void OutputQueue::writeDue(PseudoTerminal& terminal, double nowMs)
{
    while (!m_pending.empty() && m_pending.front().dueMs <= nowMs) {
        terminal.write(m_pending.front().bytes);
        m_pending.pop_front();
    }
}

double OutputQueue::msUntilNext(double nowMs) const
{
    if (m_pending.empty())
        return -1;
    return std::max(0.0, m_pending.front().dueMs - nowMs);
}

} // namespace upssim
