#pragma once
// Form10: the computer shutdown countdown. A small always-on-top window
// that counts the seconds down and, at zero, logs the shutdown (event 5,
// and event 9 where the UPS holds a shutdown, by its record) and starts the
// computer's power-off without waiting for it; a power-off that fails is
// said and, while the window stands at zero, tried again every 10 s. A
// new request only ever shortens a running countdown.
// With AutoSaveOn, Kestrum is started once when fewer than 120 s are left.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

#include <QString>
#include <limits>

class Form10 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 10;
    // ShuntDown of a freshly loaded window: longer than any request.
    static constexpr qint32 NoCountdown = std::numeric_limits<qint32>::max();

    Form10();

    // Seconds left.
    qint32 ShuntDown = NoCountdown;
    // The text last put into Label1.
    QString CountdownText;
    // Kestrum was started during this load of the window.
    bool AutoSaveStarted = false;

    // Starts the countdown (showing the window) or shortens it to InTime
    // minutes, less `elapsedSeconds` already gone by (a countdown taken up
    // from a power failure's start: at once where none are left). Minutes
    // outside 0..32767 are refused with an error line.
    void SysShuntDown(qint16 InTime, qint32 elapsedSeconds = 0);
    // The one-second tick: at least one second off the countdown, more when
    // the clock says the tick came late (a busy machine), so the shutdown
    // never comes later than set.
    void Timer1_Timer();
    // Runs while a power-off that did not start is tried again.
    void PowerOffRetry_Timer();
    // Cancel: stops the countdown and closes the window; the UPS countdown
    // goes on.
    void Command1_Click();

    // "mm:ss" of the seconds left, minutes at least two digits (299 gives
    // 04:59, 9998 gives 166:38); never below 00:00.
    static QString FormatCountdown(qint32 seconds);

    korva::Label *Label1;
    korva::CommandButton *Command1;
    korva::Timer *Timer1;
    // Every 10 s after a power-off that failed, until one works or the
    // countdown is cancelled.
    korva::Timer *PowerOffRetry;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload(bool &cancel) override;

private:
    // When the countdown last counted a second (Clock::tickCount).
    qint64 CountedUntil = 0;
    // The power-off has failed since it last ended well: a further failure
    // joins the error line's streak.
    bool PowerOffFailing = false;

    void requestShutdown();
    void powerOff();
    // Says that the power-off failed, and tries it again in 10 s.
    void notShutDown(const QString &reason);
    // A power-off started here ended (`failure` empty when it ended well).
    static void powerOffEnded(const QString &failure);
    void startAutoSave();
};
