#pragma once

namespace korva {

// Processes the events pending now, once.
void doEvents();
// Waits ms milliseconds while timers, sockets and windows keep running.
void waitMs(int ms);
// One second of waitMs.
void Delay();

} // namespace korva
