/*
 * Remembers the minutes that have run as stretches of consecutive minutes, which a linear scan
 * checks.
 */
#include "scheduler/RanMinutes.h"

#include <algorithm>

namespace schedule {

bool RanMinutes::contains(WallMinute minute) const
{
    return std::any_of(m_stretches.cbegin(), m_stretches.cend(),
                       [minute](const Stretch &s) { return s.first <= minute && minute <= s.last; });
}

void RanMinutes::add(WallMinute minute)
{
    // A minute right after the newest stretch extends it; otherwise a new stretch starts, dropping
    // the oldest once there are 32.
    if (!m_stretches.isEmpty() && m_stretches.last().last + 1 == minute) {
        m_stretches.last().last = minute;
        return;
    }
    if (contains(minute))
        return;
    if (m_stretches.size() == MaxStretches)
        m_stretches.removeFirst();
    m_stretches.append({minute, minute});
}

} // namespace schedule
