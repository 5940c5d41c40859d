#include "platform/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace korva {

namespace {
std::function<bool(int)> waitDriver;
} // namespace

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitMs(int ms)
{
    if (ms <= 0) {
        doEvents();
        return;
    }
    if (waitDriver && waitDriver(ms))
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // A nested loop sleeps in the event dispatcher until something happens,
    // so timers, sockets and windows keep running without a busy loop.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

void Delay()
{
    waitMs(1000);
}

void setWaitDriver(std::function<bool(int ms)> driver)
{
    waitDriver = std::move(driver);
}

} // namespace korva
