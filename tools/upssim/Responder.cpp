/*
 * Turns one command from the monitor into timed chunks of bytes, applying the LinkFaults around
 * the UpsModel's reply. respond first decides whether the command is heard at all, then lets the
 * model act on it, and then alters, echoes and splits the result. damaged applies the one-shot
 * faults to a reply, and inTwo cuts the bytes into two writes.
 */
#include "Responder.h"

#include "ReplyFormat.h"

#include <algorithm>
#include <utility>

namespace upssim {

namespace {

// Two writes: `at` characters (-1: half), then the rest after `pauseMs`.
std::vector<Chunk> inTwo(const std::string& bytes, int at, int delayMs, int pauseMs)
{
    size_t first = at < 0 ? bytes.size() / 2 : static_cast<size_t>(at);
    // Both parts stay non-empty, so callers must pass at least two bytes. A 47-character status
    // reply split in half gives 23 characters, then 24.
    first = std::min(std::max<size_t>(first, 1), bytes.size() - 1);
    return {{delayMs, bytes.substr(0, first)}, {pauseMs, bytes.substr(first)}};
}

} // namespace

std::string Responder::damaged(const std::string& reply, OneShotFault fault)
{
    switch (fault) {
    case OneShotFault::Half:
        // The count leaves out the CR, so a 47-character reply keeps its first 23 characters and
        // no terminator.
        return reply.substr(0, (reply.size() - 1) / 2);
    case OneShotFault::Noise:
        return garbageLike(std::string(5, ' '), ++m_garbageSeed) + reply;
    case OneShotFault::Short:
        // The three characters before the CR are dropped and the last character kept, so the reply
        // stays terminated but is three characters shorter.
        return reply.size() < 3 ? reply : reply.substr(0, reply.size() - 3) + reply.back();
    case OneShotFault::Garbage:
        return garbageLike(reply, ++m_garbageSeed);
    case OneShotFault::Field: {
        // The output voltage's second character: "(230.0 230.0 2x0.0 ...".
        constexpr size_t OutputField = 13;
        std::string field = reply;
        if (field.size() > OutputField + 1)
            field[OutputField + 1] = 'x';
        return field;
    }
    case OneShotFault::None:
    case OneShotFault::Split:
        break;
    }
    return reply;
}

std::vector<Chunk> Responder::respond(const std::string& command, int terminalBaud)
{
    // A silenced link, or a fault naming a speed other than the terminal's, stops the command
    // before the model sees it, so even acting commands such as "T" take no effect.
    if (m_faults.silent || (m_faults.baud != 0 && m_faults.baud != terminalBaud))
        return {};
    if (!m_faults.dropCommand.empty() && command == m_faults.dropCommand) {
        m_faults.dropCommand.clear();
        return {};
    }
    std::optional<std::string> reply = m_ups.handle(command);
    if (!m_faults.afterCommand.empty() && command == m_faults.afterCommand) {
        // afterFault points at one of the LinkFaults flags. It is switched on once, after the
        // model has already handled the matching command.
        m_faults.*m_faults.afterFault = true;
        m_faults.afterCommand.clear();
        // Silent from now on: not even the reply to this command goes out.
        if (m_faults.silent)
            return {};
    }
    if ((command == "F" && m_faults.noRating) || (command == "I" && m_faults.noInfo))
        reply.reset();
    if (reply && m_faults.garbage)
        reply = garbageLike(*reply, ++m_garbageSeed);
    // Only a Q1 that produced a reply uses up the one-shot fault; other commands leave it waiting.
    const OneShotFault once =
        reply && command == "Q1" ? std::exchange(m_faults.once, OneShotFault::None) : OneShotFault::None;
    if (reply)
        reply = damaged(*reply, once);

    // With echo on, the command and its CR go out even when the model gives no reply.
    std::string bytes = m_faults.echo ? command + '\r' : std::string();
    if (reply)
        bytes += *reply;
    if (bytes.empty())
        return {};
    if (bytes.size() >= 2 && once == OneShotFault::Split)
        return inTwo(bytes, -1, m_faults.delayMs, m_faults.oncePauseMs);
    if (bytes.size() >= 2 && m_faults.split)
        return inTwo(bytes, m_faults.splitAt, m_faults.delayMs, m_faults.splitPauseMs);
    return {{m_faults.delayMs, bytes}};
}

} // namespace upssim
