#pragma once

#include <QDateTime>

#include <functional>

// Waiting in tests: for a condition, never for a fixed time. The bound only
// ends a wait whose condition never comes; it is generous, so that a machine
// loaded at twice its core count does not reach it before the condition
// holds, while a passing test still ends as soon as the condition holds.
constexpr int GenerousWaitMs = 20000;

// Lets events run until condition holds or timeoutMs (real time) have
// passed; true when it held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = GenerousWaitMs);

// For a check that something does not happen, where nothing later shows that
// it would have happened by now: lets events run for ms of real time. Such a
// wait can only make the check miss a late fault on a loaded machine, never
// fail a good run. Wait for a sign instead wherever there is one.
void letEventsRun(int ms);

// For a scenario whose steps come at set moments of real time (the link
// back 59 s after the UPS took its shutdown, the mains back 10 s after Korva
// ended): lets events run until the wall clock reaches `at`. The moment is
// the step's, not a guess at how long something takes.
void letEventsRunUntil(const QDateTime &at);
