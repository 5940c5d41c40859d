#include "core/Form12.h"

#include "core/AutostartEntry.h"
#include "core/DataCenterConfig.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/ProgramState.h"
#include "core/ServiceControl.h"
#include "core/TrayIcon.h"
#include "core/UserCommandSlot.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/Launch.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/QueuedOutput.h"
#include "platform/StandardError.h"
#include "platform/VbRuntime.h"
#include "platform/WatchedRun.h"
#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <exception>
#include <unistd.h>

namespace {

constexpr int ComTimeMs = 500;
constexpr int AddDataMs = 1000;
constexpr int ScheduleMs = 60000;
constexpr int TrayRetryMs = 1000;
// How soon an end that waits for a web request's answer looks again.
constexpr int FateWaitEndMs = 20;
// How long the end waits for the alert programs still running (the SMS of
// the program's end, say), so that their lines reach standard error.
constexpr int AlertProgramsEndWaitMs = 3000;

// The program's name in every build (Korva and Quenlo alike).
const QString ProgramName = QStringLiteral("Korva");

// Runs one step of the orderly end; a failing step is passed over.
void ignoringFailure(const char *step, const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        qWarning("orderly end, %s: %s", step, e.what());
    } catch (...) {
        qWarning("orderly end, %s failed", step);
    }
}

void stopTimer(korva::Timer *timer)
{
    timer->setInterval(0);
}

// Event 2's line ("Program closed"), standard error's last once the alert
// programs had their time; empty where the process never became the
// monitor.
QString &endLine()
{
    static QString line;
    return line;
}

} // namespace

Form12::Form12()
    : korva::Form(Number, korva::ScaleMode::Pixels),
      ConnectType(m_poll.ConnectType),
      ConnectPort(m_poll.ConnectPort),
      UserCommand(m_poll.UserCommand),
      ShotDownTime(m_usb.ShotDownTime),
      SRMinS(m_usb.SRMinS),
      SRMinR(m_usb.SRMinR),
      MSComm1(m_poll.MSComm1),
      MSComm2(m_search.MSComm2)
{
    m_search.closing = [this] { return Closeing; };
    m_search.panel = hooks().searchPanel;

    setBorderStyle(korva::BorderStyle::FixedToolWindow);
    setShowInTaskbar(false);

    // The timers start at the end of the start-up, before the first-run
    // port search (whose waits already let them tick).
    COMtime = new korva::Timer(this, QStringLiteral("COMtime"), 0);
    COMtime->onTimer = [this] { COMtime_Timer(); };
    AddDataTimer = new korva::Timer(this, QStringLiteral("AddDataTimer"), 0);
    AddDataTimer->onTimer = [this] { AddDataTimer_Timer(); };
    // The evaluation can wait for seconds inside an event (the UPS-shutdown
    // start); it runs once the row's handler has returned, so the next ticks
    // still write their rows meanwhile instead of being dropped as
    // re-entrant, and in the same wake-up as the row.
    AddDataTimer->afterTick = [] { DataCenter::CheckUPSState(); };
    ScheduleTimer = new korva::Timer(this, QStringLiteral("ScheduleTimer"), 0);
    ScheduleTimer->onTimer = [this] { ScheduleTimer_Timer(); };
    COMtime->nextTickIdle = [this] { return m_poll.nextTickIdle(); };
    COMtime->onPassedOver = [this] { m_poll.passOverSendStep(); };
    UserCommand.onGiven = [this] { m_pacer.rearm(); };
    for (korva::Timer *paced : {COMtime, AddDataTimer, ScheduleTimer})
        m_pacer.pace(paced);
    Timer1 = new korva::Timer(this, QStringLiteral("Timer1"), 0);
    Timer1->onTimer = [this] { Timer1_Timer(); };

    SHOWPROGRAM = ICONUSE.addAction(QString());
    SHOWPROGRAM->setObjectName(QStringLiteral("SHOWPROGRAM"));
    connect(SHOWPROGRAM, &QAction::triggered, this, [this] { SHOWPROGRAM_Click(); });
    ENDPROG = ICONUSE.addAction(QString());
    ENDPROG->setObjectName(QStringLiteral("ENDPROG"));
    connect(ENDPROG, &QAction::triggered, this, [this] { ENDPROG_Click(); });

    DataCenter::SetLinkPortSource([this] { return ConnectPort; });
    DataCenter::SetUserCommandSlot(&UserCommand);
    connect(&m_instance, &SingleInstance::commandReceived, this, &Form12::LinkExecute);
    connect(&m_termination, &TerminationSignal::requested, this, &Form12::endFromSignal);
    connect(&TrayIcon::instance(), &TrayIcon::showRequested, this, [] { showMainWindow(true); });
}

Form12::~Form12()
{
    UserCommand.onGiven = nullptr;
    DataCenter::SetLinkPortSource({});
    DataCenter::SetUserCommandSlot(nullptr);
}

ControllerHooks &Form12::hooks()
{
    static ControllerHooks set;
    return set;
}

void Form12::onLoad()
{
    startUp();
}

void Form12::startUp()
{
    try {
        Program::ProgramEnding = false;
        ReadConfig();
        Program::AppName = ProgramName;
        Program::ExeName = ProgramName;
        setCaption(Program::AppName);
        TrayIcon::instance().setAppName(Program::AppName);
        TrayIcon::instance().setStateText(hooks().stateText);
        m_usb.Text2 = 0;

        DoCommandLine(CommandLine::text(QCoreApplication::arguments()));

        if (hooks().loadLanguage)
            hooks().loadLanguage(korva::vb::CInt(korva::vb::Val(DataCenter::GetLanguageIndexText())));

        if (anotherInstance()) {
            showOtherInstance();
            EndUPSEE();
            terminate(0);
        }
        const bool listening = m_instance.problem().isEmpty() && m_instance.listen();

        korva::forms().setFormOpen(Number, true);
        DataCenter::InitDatabase();
        // The UPS's shutdown as this and earlier runs wrote it to the UPS.
        m_poll.ShutdownClock.keepIn(korva::ProgramFolder::resolve(QStringLiteral("\\database\\UpsShutdown.rec")));
        m_poll.LinkFlag = 0;
        m_usb.HidOpen = 0;

        if (!TrayIcon::instance().hasBackend() && SystemTrayBackend::canAppear())
            TrayIcon::instance().setBackend(std::make_unique<SystemTrayBackend>(&ICONUSE));
        TrayIcon::instance().loadPicture(QStringLiteral("\\Image\\ico1.ico"));
        // Done and said once the start can no longer fail: a start that
        // fails changes nothing and says only its failure.
        DataCenter::FinishStoppedSave();
        DataCenter::ReportConfigNotes();
        reportLockProblems(listening);
        DataCenter::ReportRefusedDelays();
        DataCenter::ReportNoComputerShutdown();

        if (DataCenter::settings().NetworkOn && hooks().startWebServer)
            hooks().startWebServer();

        DataCenter::EventProgramStart();
        // A power failure an earlier run saw: its computer countdown goes on
        // from the failure's start, link or not, as that run's would have.
        DataCenter::TakeUpCountdownsAtStart();
        m_started = true;
        if (m_tellServiceManager)
            ServiceControl::connect();

        startDalvoro();
        startTimers();
        // Where no tray can take the icon, the main window is the way to
        // the monitor: it opens at once.
        if (TrayIcon::instance().desktopWithoutTray())
            showMainWindow(true);
        AutoFindPort();
    } catch (const std::exception &e) {
        const QString cause = QString::fromLocal8Bit(e.what());
        // Without a display the box itself goes to the error list and
        // standard error: the failure is said once.
        if (!korva::isHeadless())
            ErrorLine::addText(QStringLiteral("start-up failed: ") + cause);
        // The box says why under its first line (the file and the reason: a
        // full disk, a read-only folder), so that a desktop user, who does
        // not read standard error, can act. The configuration can fail
        // before AppName is set: the box still bears the program's name.
        korva::MsgBox(QStringLiteral("Initial Error!\n") + cause, korva::vbOKOnly, ProgramName);
        EndUPSEE();
        terminate(ExitInitialError);
    }
}

void Form12::ReadConfig()
{
    DataCenter::ReadConfigFile(DataCenter::ConfigPath(), DataCenter::settings(), [this](qint16 port) {
        ConnectPort = port;
        if (port == 800) {
            ConnectType = PollCycle::UsbLinkType;
        } else if (port != 0) {
            ConnectType = PollCycle::SerialLinkType;
            MSComm1.setCommPort(port);
        }
    });
}

void Form12::DoCommandLine(const QString &text)
{
    try {
        const CommandLine::Outcome outcome = CommandLine::handle(text, *this);
        if (outcome != CommandLine::Outcome::GoOn) {
            EndUPSEE();
            terminate(outcome == CommandLine::Outcome::End ? 0 : ExitSwitchFailed);
        }
    } catch (const std::exception &e) {
        ServiceControl::logEvent(109, 1, QStringLiteral("[%1] %2").arg(ErrorLine::InternalError)
                                             .arg(QString::fromLocal8Bit(e.what())));
    }
}

void Form12::AutoFindPort()
{
    if (!DataCenter::settings().FirstRun)
        return;
    // A serial port found is switched to through SetPort (the link port may
    // be open already); nothing found leaves the program on USB.
    const qint16 found = findport();
    SetPort(found >= 1 && found <= 16 ? found : PortSearch::UsbPort);
    DataCenter::settings().FirstRun = false;
    try {
        DataCenter::SaveConfig();
    } catch (const std::exception &e) {
        // Not fatal, but every start would search the ports again.
        UserNotice::tell(QStringLiteral("the port found was not saved, the next start searches again: ")
                         + QString::fromLocal8Bit(e.what()));
    }
}

void Form12::SetPort(qint16 PortMun)
{
    m_search.SetPort(PortMun);
    m_pacer.rearm();
}

qint16 Form12::findport()
{
    return m_search.findport();
}

void Form12::startDalvoro()
{
    QString error;
    if (!korva::Launch::start(korva::Launch::programPath(QStringLiteral("\\Dalvoro.exe")), {}, &error))
        ErrorLine::addText(QStringLiteral("Dalvoro ") + error);
}

void Form12::reportLockProblems(bool listening)
{
    if (!m_instance.problem().isEmpty())
        UserNotice::tell(QStringLiteral("single instance: %1; a later start is not refused").arg(m_instance.problem()));
    else if (!listening)
        UserNotice::toStandardError(QStringLiteral("later starts cannot reach this instance (local socket %1)")
                                        .arg(m_instance.serverPath()));
    if (!m_folderLock.problem().isEmpty())
        UserNotice::tell(QStringLiteral("one monitor per program folder: %1; a monitor of another user on this "
                                        "folder is not refused")
                             .arg(m_folderLock.problem()));
}

void Form12::startTimers()
{
    COMtime->setInterval(ComTimeMs);
    AddDataTimer->setInterval(AddDataMs);
    ScheduleTimer->setInterval(ScheduleMs);
    startTrayRetry();
}

void Form12::startTrayRetry()
{
    // Where no tray can ever appear there is nothing to retry.
    Timer1->setInterval(TrayIcon::instance().hasBackend() ? TrayRetryMs : 0);
    Timer1->setEnabled(true);
}

void Form12::EndUPSEE()
{
    Program::ProgramEnding = true;
    ignoringFailure("timers", [this] {
        stopTimer(AddDataTimer);
        stopTimer(ScheduleTimer);
    });
    ignoringFailure("ports", [this] {
        if (MSComm2.portOpen())
            MSComm2.setPortOpen(false);
        if (MSComm1.portOpen())
            MSComm1.setPortOpen(false);
    });
    // A line folded into a streak is said with its count before the end
    // is said.
    korva::ErrorList::instance().echo().endAllStreaks();
    // A process that never became the monitor (a second start, a switch)
    // has no program start to match. What the UPS may still do of a
    // shutdown or a cancel it has not confirmed is said first.
    if (m_started) {
        ignoringFailure("commands left", [] { DataCenter::TellCommandsLeftAtEnd(); });
        ignoringFailure("event 2", [] { endLine() = DataCenter::EventProgramClose(); });
    }
    Closeing = true;
    if (hooks().stopWebServer)
        ignoringFailure("web server", hooks().stopWebServer);
    ignoringFailure("tray icon", [] {
        TrayIcon &tray = TrayIcon::instance();
        if (tray.TrayID != 0) {
            tray.DeleteIcon(tray.TrayID);
            tray.TrayID = 0;
        }
    });
    for (int n = 2; n <= 11; ++n)
        ignoringFailure("unload", [n] { korva::forms().unload(n); });
    ignoringFailure("databases", [] { DataCenter::CloseDatabase(); });
    ignoringFailure("unload", [] { korva::forms().unload(1); });
    // The socket file goes and the locks are free for the next start.
    ignoringFailure("single instance", [this] {
        m_instance.release();
        m_folderLock.release();
    });
}

void Form12::terminate(int exitCode)
{
    // The alert programs get a bounded time to end; those that do not are
    // named, since what they still write goes nowhere.
    const QStringList running = korva::WatchedRun::awaitRunning(AlertProgramsEndWaitMs);
    if (!running.isEmpty())
        korva::StandardError::say(QStringLiteral("still running as the program ends, their lines are not passed on: ")
                                  + running.join(QStringLiteral(", ")));
    // A line folded into a streak is said with its count before the end.
    korva::ErrorList::instance().echo().endAllStreaks();
    if (!endLine().isEmpty())
        korva::StandardError::say(endLine());
    // The last lines ("Program closed") still get out where standard error
    // is read, within a bounded time where it is not.
    korva::QueuedOutput::drainStandardStreams();
    ::_exit(exitCode);
}

void Form12::endProgram(int exitCode)
{
    // A web request waiting for the UPS's word on a cancel answers with what
    // is known now before the server closes; the end follows it.
    if (DataCenter::FateWaitsRunning()) {
        DataCenter::CutFateWaits();
        QTimer::singleShot(FateWaitEndMs, this, [this, exitCode] { endProgram(exitCode); });
        return;
    }
    EndUPSEE();
    terminate(exitCode);
}

void Form12::endFromSignal(int)
{
    if (Program::ProgramEnding)
        return;
    endProgram(0);
}

void Form12::onUnload(bool &cancel)
{
    if (Program::ProgramEnding)
        return;
    // An unload request from outside the orderly end closes the other
    // windows (not the web server's) and keeps the controller running.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17})
        korva::forms().unload(n);
    TrayIcon::instance().TrayID = 0;
    startTrayRetry();
    cancel = true;
}

void Form12::COMtime_Timer()
{
    m_poll.tick();
}

void Form12::AddDataTimer_Timer()
{
    // The row takes the second its tick was due for, not the one it woke
    // in: one row a second, none twice, however late the wake-up. While no
    // rows are written the clock is still looked at, so that a clock set
    // forward while the link is down is noticed before the next day switch.
    const QDateTime due =
        m_rowClock.dueTime(AddDataTimer->dueAt(), std::chrono::steady_clock::now(), korva::Clock::now());
    if (DataCenter::GetLinkOK() && DataCenter::GetDBReady())
        DataCenter::AddDataRecord(due);
    else
        DataCenter::NoteClock();
}

void Form12::ScheduleTimer_Timer()
{
    if (hooks().scheduleTimer)
        hooks().scheduleTimer();
}

void Form12::Timer1_Timer()
{
    TrayIcon &tray = TrayIcon::instance();
    if (tray.TrayID != 0) {
        Timer1->setInterval(0);
        Timer1->setEnabled(false);
        return;
    }
    tray.TrayID = tray.AddIcon(tray.TrayIco, tray.tipFor(1));
}

void Form12::SHOWPROGRAM_Click()
{
    showMainWindow(false);
}

void Form12::ENDPROG_Click()
{
    if (ServiceControl::runningAsService()) {
        // The end arrives as the service's stop request.
        QString error;
        if (!ServiceControl::requestStop(&error))
            ErrorLine::addText(error);
        return;
    }
    endProgram(0);
}

void Form12::LinkExecute(const QString &command)
{
    // A later start is the user asking for the monitor: its window comes
    // to the front.
    if (command == QLatin1String("Show"))
        showMainWindow(true);
}

void Form12::SendDDE(const QString &command)
{
    SingleInstance::sendCommand(m_instance.serverPath(), command);
}

void Form12::showMainWindow(bool focus)
{
    korva::FormRegistry &registry = korva::forms();
    if (!registry.isLoaded(1) && !registry.hasFactory(1))
        return; // no main window in this build
    korva::Form &main = registry.form(1);
    main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
    if (focus) {
        main.Show();
        return;
    }
    main.setAttribute(Qt::WA_ShowWithoutActivating, true);
    main.show();
    main.setAttribute(Qt::WA_ShowWithoutActivating, false);
}

bool Form12::SetStartProgram(const QString &Name, const QString &program, const QStringList &args)
{
    QString error;
    if (AutostartEntry::write(Name, program, args, &error))
        return true;
    UserNotice::toStandardError(QStringLiteral("the log-on start entry was not written: ") + error);
    return false;
}

bool Form12::anotherInstance()
{
    // This user's monitor first: it is the one a "Show" reaches.
    if (m_instance.anotherInstance()) {
        UserNotice::toStandardError(QStringLiteral("a monitor is already running (its lock is in %1); this start ends")
                                        .arg(m_instance.directory()));
        return true;
    }
    if (m_folderLock.take() == ProgramFolderLock::State::HeldElsewhere) {
        m_othersMonitorRuns = true;
        UserNotice::toStandardError(QStringLiteral("a monitor of another user or session already runs on the program "
                                                   "folder %1 (it holds %2); this start ends")
                                        .arg(korva::ProgramFolder::path(), m_folderLock.path()));
        return true;
    }
    return false;
}

void Form12::showOtherInstance()
{
    if (!m_othersMonitorRuns)
        SendDDE(QStringLiteral("Show"));
}

bool Form12::installService()
{
    QString error;
    const QString folder = korva::ProgramFolder::path();
    if (!ServiceControl::install(QCoreApplication::applicationFilePath(), folder, &error)) {
        UserNotice::toStandardError(QStringLiteral("the service was not installed: ") + error);
        return false;
    }
    // The service reads its settings, mail program and port map from this
    // folder: said, with what it lacks, so that the administrator sets up
    // the folder the service runs from.
    QStringList missing;
    for (const char *file : {"config.kvx", "Sendrel"})
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file)))
            missing << QLatin1String(file);
    UserNotice::toStandardError(
        QStringLiteral("the service %1 is installed (%2) and runs %3 in the program folder %4, whose config.kvx, "
                       "Sendrel and serialports.map it uses%5")
            .arg(ServiceControl::UnitName, ServiceControl::unitPath(), QCoreApplication::applicationFilePath(), folder,
                 missing.isEmpty() ? QString()
                                   : QStringLiteral("; that folder has no %1 yet").arg(missing.join(QStringLiteral(" and ")))));
    return true;
}

bool Form12::uninstallService()
{
    QString said;
    const bool done = ServiceControl::uninstall(&said);
    if (!done)
        said = QStringLiteral("the service was not removed: ") + said;
    else if (said.isEmpty())
        said = QStringLiteral("the service %1 is removed").arg(ServiceControl::UnitName);
    UserNotice::toStandardError(said);
    return done;
}

bool Form12::startService()
{
    QString error;
    if (ServiceControl::startService(&error))
        return true;
    UserNotice::toStandardError(QStringLiteral("the service was not started: ") + error);
    return false;
}

bool Form12::stopService()
{
    QString error;
    if (ServiceControl::stopService(&error))
        return true;
    UserNotice::toStandardError(QStringLiteral("the service was not stopped: ") + error);
    return false;
}

bool Form12::writeRunEntry()
{
    if (!SetStartProgram(Program::ExeName, QCoreApplication::applicationFilePath(), {QStringLiteral("\\M")}))
        return false;
    UserNotice::toStandardError(QStringLiteral("instead, this user's log-on starts Korva: ")
                                + AutostartEntry::path(Program::ExeName));
    return true;
}

void Form12::connectServiceManager()
{
    // Told once the start-up is through (see startUp): a start that fails
    // then fails the service's start too, and "\start" says so.
    m_tellServiceManager = true;
}
