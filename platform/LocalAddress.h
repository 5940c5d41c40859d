#pragma once

#include <QString>

namespace korva {

// The IPv4 address of the first interface that is up and not loopback,
// "127.0.0.1" when there is none.
QString localIPv4();

} // namespace korva
