/*
 * Subtracts the entries in /proc/self/fd from the soft RLIMIT_NOFILE, giving int's maximum when
 * the limit is unreadable, infinite or beyond int.
 */
#include "platform/OpenHandles.h"

#include <QDir>

#include <limits>
#include <sys/resource.h>

namespace korva {

int spareHandles()
{
    constexpr int Unlimited = std::numeric_limits<int>::max();
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(Unlimited))
        return Unlimited;
    // The listing's own open folder may be counted too.
    const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    return int(limit.rlim_cur) - int(open);
}

} // namespace korva
