#include "CapturedOutput.h"

#include "WaitFor.h"

#include "platform/QueuedOutput.h"

#include <gtest/gtest.h>

using korva::QueuedOutput;

void captureStandardError()
{
    QueuedOutput::standardError().drain(GenerousWaitMs);
    ::testing::internal::CaptureStderr();
}

std::string capturedStandardError()
{
    QueuedOutput::standardError().drain(GenerousWaitMs);
    return ::testing::internal::GetCapturedStderr();
}

void captureStandardOutput()
{
    QueuedOutput::standardOutput().drain(GenerousWaitMs);
    ::testing::internal::CaptureStdout();
}

std::string capturedStandardOutput()
{
    QueuedOutput::standardOutput().drain(GenerousWaitMs);
    return ::testing::internal::GetCapturedStdout();
}
