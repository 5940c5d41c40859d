/*
 * Each function drains the matching QueuedOutput stream for up to GenerousWaitMs, then starts or
 * ends GoogleTest's internal capture and passes on the capture's result.
 */
#include "CapturedOutput.h"

#include "WaitFor.h"

#include "platform/QueuedOutput.h"

#include <gtest/gtest.h>

using korva::QueuedOutput;

namespace {

// GoogleTest's `step` once what `stream` queued has gone out.
template <typename Step>
auto afterDrain(QueuedOutput &stream, Step step)
{
    // The drain's result is not looked at: the step runs even when the wait ran out.
    stream.drain(GenerousWaitMs);
    return step();
}

} // namespace

void captureStandardError()
{
    afterDrain(QueuedOutput::standardError(), ::testing::internal::CaptureStderr);
}

std::string capturedStandardError()
{
    return afterDrain(QueuedOutput::standardError(), ::testing::internal::GetCapturedStderr);
}

void captureStandardOutput()
{
    afterDrain(QueuedOutput::standardOutput(), ::testing::internal::CaptureStdout);
}

std::string capturedStandardOutput()
{
    return afterDrain(QueuedOutput::standardOutput(), ::testing::internal::GetCapturedStdout);
}
