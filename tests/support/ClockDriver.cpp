/*
 * Sets the Clock with advance(0), then each timer timeout advances it by stepMs.
 */
#include "ClockDriver.h"

#include "platform/Clock.h"

ClockDriver::ClockDriver(qint64 stepMs, int everyMs)
{
    korva::Clock::advance(0);
    QObject::connect(&m_timer, &QTimer::timeout, [stepMs] { korva::Clock::advance(stepMs); });
    m_timer.start(everyMs);
}

ClockDriver::~ClockDriver() = default;
