#pragma once
// Form12: the hidden controller window, the program's start-up object.
// Loading it runs the whole start-up (configuration, command line,
// language, single instance, databases, tray picture, web server, program
// start event, Dalvoro, first-run port search); it owns the program's
// timers, the UPS link, the tray menu and the single-instance socket, and
// stays loaded and invisible for the whole run. EndUPSEE is the orderly end
// that every way of ending the program runs before the process ends.

#include "core/CommandLine.h"
#include "core/ControllerHooks.h"
#include "core/PollCycle.h"
#include "core/SingleInstance.h"
#include "core/TerminationSignal.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"

#include <QMenu>
#include <QString>
#include <QStringList>

class QAction;

class Form12 : public korva::Form, private CommandLine::Host
{
    Q_OBJECT
public:
    static constexpr int Number = 12;
    static constexpr int ExitInitialError = 1;

    Form12();
    ~Form12() override;

    // Set by the program's main before the controller loads.
    static ControllerHooks &hooks();

    // The link of the poll cycle, as the controller's public members.
    PollCycle &pollCycle() { return m_poll; }
    quint8 &ConnectType;
    qint16 &ConnectPort;
    QString &UserCommand;
    korva::SerialLink &MSComm1;
    // Set by the orderly end after event 2; a running port search stops.
    bool Closeing = false;

    // The orderly end. Every step runs, whatever failed before it.
    void EndUPSEE();
    // The log-on start entry: value `Name` runs `program` with `args`.
    // False when the entry could not be written.
    bool SetStartProgram(const QString &Name, const QString &program, const QStringList &args);
    // Reads config.kvx into the settings (line 2 into the link).
    void ReadConfig();
    // Ends the process at once (after EndUPSEE): no unload handler, no tick.
    [[noreturn]] static void terminate(int exitCode);

    // The tray menu and its entries; the language routine sets the captions.
    QMenu ICONUSE;
    QAction *SHOWPROGRAM;
    QAction *ENDPROG;

    korva::Timer *COMtime;
    korva::Timer *AddDataTimer;
    korva::Timer *ScheduleTimer;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onUnload(bool &cancel) override;

private:
    void startUp();
    void DoCommandLine(const QString &text);
    void SendDDE(const QString &command);
    void AutoFindPort();
    void startTimers();
    void startDalvoro();
    void endFromSignal(int signalNumber);
    void endProgram(int exitCode);

    void COMtime_Timer();
    void AddDataTimer_Timer();
    void ScheduleTimer_Timer();
    void Timer1_Timer();
    void SHOWPROGRAM_Click();
    void ENDPROG_Click();
    void LinkExecute(const QString &command);
    static void showMainWindow(bool focus);

    // CommandLine::Host
    bool anotherInstance() override;
    void showOtherInstance() override;
    bool installService() override;
    void uninstallService() override;
    void startService() override;
    void stopService() override;
    bool writeRunEntry() override;
    void connectServiceManager() override;

    PollCycle m_poll;
    SingleInstance m_instance;
    TerminationSignal m_termination;
    // True once the start-up has raised event 1: only then does the end
    // raise event 2.
    bool m_started = false;
};
