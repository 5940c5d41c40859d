#include "Responder.h"

#include "ReplyFormat.h"

#include <algorithm>

namespace upssim {

std::vector<Chunk> Responder::respond(const std::string& command, int terminalBaud)
{
    if (m_faults.silent || (m_faults.baud != 0 && m_faults.baud != terminalBaud))
        return {};
    std::optional<std::string> reply = m_ups.handle(command);
    if ((command == "F" && m_faults.noRating) || (command == "I" && m_faults.noInfo))
        reply.reset();
    if (reply && m_faults.garbage)
        reply = garbageLike(*reply, ++m_garbageSeed);

    std::string bytes = m_faults.echo ? command + '\r' : std::string();
    if (reply)
        bytes += *reply;
    if (bytes.empty())
        return {};
    if (!m_faults.split || bytes.size() < 2)
        return {{m_faults.delayMs, bytes}};
    size_t at = m_faults.splitAt < 0 ? bytes.size() / 2 : static_cast<size_t>(m_faults.splitAt);
    at = std::min(std::max<size_t>(at, 1), bytes.size() - 1);
    return {{m_faults.delayMs, bytes.substr(0, at)}, {m_faults.splitPauseMs, bytes.substr(at)}};
}

} // namespace upssim
