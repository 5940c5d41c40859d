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
#include "core/PortSearch.h"
#include "core/ProgramFolderLock.h"
#include "core/UsbTransport.h"
#include "core/SingleInstance.h"
#include "core/TerminationSignal.h"
#include "platform/HidrawDevice.h"
#include "platform/forms/DueWallClock.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TimerPacer.h"

#include <QMenu>
#include <QString>
#include <QStringList>

class QAction;

// The UPS link the controller owns: the USB device and transport, the poll
// cycle and the port search. A base of Form12, so that it is built before
// the controller's members that name its parts.
struct ControllerLink {
    ControllerLink() { m_poll.setUsbTransport(&m_usb); }
    korva::HidrawDevice m_hid;
    UsbTransport m_usb{m_hid};
    PollCycle m_poll;
    PortSearch m_search{m_poll, m_usb};
};

class Form12 : public korva::Form, private ControllerLink, private CommandLine::Host
{
    Q_OBJECT
public:
    static constexpr int Number = 12;
    static constexpr int ExitInitialError = 1;
    // A switch (\install, \uninstall, \start, \close) whose action failed.
    static constexpr int ExitSwitchFailed = 1;

    Form12();
    ~Form12() override;

    // Set by the program's main before the controller loads.
    static ControllerHooks &hooks();

    // The link: poll cycle, USB transport and port search, with their
    // members as the controller's public members.
    PollCycle &pollCycle() { return m_poll; }
    UsbTransport &usbTransport() { return m_usb; }
    PortSearch &portSearch() { return m_search; }
    quint8 &ConnectType;
    qint16 &ConnectPort;
    CommandSlot &UserCommand;
    qint32 &ShotDownTime;
    qint32 &SRMinS;
    qint32 &SRMinR;
    korva::SerialLink &MSComm1;
    korva::SerialLink &MSComm2;
    // Set by the orderly end after event 2; a running port search stops.
    bool Closeing = false;

    // Switches the link to a port (800 USB, 1-16 serial, 0 none).
    void SetPort(qint16 PortMun);
    // Searches the UPS: 800 USB, 1-16 serial, 0 nothing found.
    qint16 findport();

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
    void startTrayRetry();
    void startDalvoro();
    void reportLockProblems(bool listening);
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
    bool uninstallService() override;
    bool startService() override;
    bool stopService() override;
    bool writeRunEntry() override;
    void connectServiceManager() override;

    SingleInstance m_instance;
    ProgramFolderLock m_folderLock;
    // The monitor found running is another user's (or session's): this
    // user's socket does not reach it, and its window is not ours to show.
    bool m_othersMonitorRuns = false;
    TerminationSignal m_termination;
    // Ticks COMtime, AddDataTimer and ScheduleTimer: a row, a receive step
    // and the minute's tick share their wake-ups, and a send step with
    // nothing to send wakes nobody.
    korva::TimerPacer m_pacer;
    // The wall-clock times of the readings rows' ticks.
    korva::DueWallClock m_rowClock;
    // True once the start-up has raised event 1: only then does the end
    // raise event 2.
    bool m_started = false;
    // The start goes on under the service manager, which is told the
    // service is up once the start-up is through.
    bool m_tellServiceManager = false;
};
