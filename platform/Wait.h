#pragma once

#include <functional>

namespace korva {

// Processes the events pending now, once.
void doEvents();
// Waits ms milliseconds while timers, sockets and windows keep running.
void waitMs(int ms);
// One second of waitMs.
void Delay();
// Offers every wait to `driver` first (none: real waits only): tests that
// drive the program's clock themselves move it on there, so that no real
// time decides what happens during a wait. It returns true where it took
// the wait's place, false for a real wait.
void setWaitDriver(std::function<bool(int ms)> driver);

} // namespace korva
