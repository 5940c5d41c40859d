#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace korva {

// The timer control: ticks every Interval milliseconds while Enabled and
// Interval > 0 (Interval 0 = stopped). Setting a non-zero Interval or
// enabling it starts the count afresh. Ticks come from the event loop only
// (also inside waits and message boxes), missed ticks are not made up, and a
// tick that arrives while the previous tick's handler still runs (inside a
// wait) is dropped. The handler runs guarded.
class Timer : public QObject
{
    Q_OBJECT
public:
    Timer(QObject *owner, const QString &name, int interval = 0, int index = -1);

    std::function<void()> onTimer;

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Index() const { return m_index; }
    // True while the timer counts (Enabled and Interval > 0).
    bool isRunning() const { return m_timer.isActive(); }
    // Runs the handler now, as a tick would (tests).
    void fire();

private:
    void restart();

    QTimer m_timer;
    int m_interval;
    int m_index;
    bool m_enabled = true;
    bool m_inHandler = false;
};

} // namespace korva
