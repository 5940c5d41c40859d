/*
 * Reads a scenario file into timed control commands, sorted by time, and hands them out as real
 * time passes. load checks every line and stops at the first error, putting the file and line in
 * the message. takeDue and secondsUntilNext then walk the sorted list through one index that only
 * moves forward.
 */
#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace upssim {

bool Scenario::load(const std::string& path, std::string* error)
{
    std::ifstream file(path);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        // Strips the CR from files with CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        char* end = nullptr;
        const double at = std::strtod(line.c_str() + start, &end);
        // The time must be followed by a space or tab, so "5fail" and a bare "5" are rejected, as
        // are negative and infinite times.
        if (end == line.c_str() + start || !std::isfinite(at) || at < 0 || (*end != ' ' && *end != '\t')) {
            *error = where + "expected \"<seconds> <command>\"";
            return false;
        }
        std::string reason;
        std::optional<ControlCommand> command = ControlCommand::parse(end + 1, &reason);
        if (!command) {
            *error = where + reason;
            return false;
        }
        m_steps.push_back({at, std::move(*command)});
    }
    // The sort is stable, so commands given the same time keep their file order.
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return true;
}

std::vector<ControlCommand> Scenario::takeDue(double elapsedSeconds)
{
    std::vector<ControlCommand> due;
    for (; m_next < m_steps.size() && m_steps[m_next].at <= elapsedSeconds; ++m_next)
        due.push_back(m_steps[m_next].command);
    return due;
}

double Scenario::secondsUntilNext(double elapsedSeconds) const
{
    if (m_next >= m_steps.size())
        return -1;
    // An overdue step gives 0, which makes the poll return at once.
    return std::max(0.0, m_steps[m_next].at - elapsedSeconds);
}

} // namespace upssim
