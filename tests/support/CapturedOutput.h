#pragma once
// GoogleTest's capture of standard error and standard output, for lines
// the program queues (QueuedOutput) rather than writes at once: what was
// queued before goes out before the capture starts, and what the code under
// test queued is in the capture when it ends.

#include <string>

void captureStandardError();
std::string capturedStandardError();
void captureStandardOutput();
std::string capturedStandardOutput();
