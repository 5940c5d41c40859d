#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

namespace korva {

// The system's text for an error number, by default that of the last call
// that failed ("No space left on device").
inline QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace korva
