// The UPS's shutdown as every writer, every loss, every end and every start
// of Korva meet it: random sequences of steps (RapidCheck's stateful
// testing) against the simulated UPS of tools/upssim, played tick by tick
// over a pseudo-terminal to the poll cycle, in process on the program's
// clock. What the simulated UPS received and did is the truth every step is
// judged by, never Korva's own account of it. The sequences RapidCheck
// shrank a failure to are kept as named cases, run through the same rig.
//
// No real time decides anything: the rig moves the program's clock, ticks
// its timers by hand, waits for each reply to reach the poll cycle before
// its receive step, and plays the waits inside a UPS countdown's start as
// seconds of its own. A seed replays the same sequences every time.
//
// CI runs a fixed list of seeds. KORVA_PROPERTY_RUNS sets how many
// sequences run in all; KORVA_PROPERTY_SEED (a number) replaces the list by
// one seed of its own, which scripts/property-hunt.sh draws afresh.

#include "EventsFixture.h"

#include "core/ComputerShutdown.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/PollCycle.h"
#include "core/Settings.h"
#include "core/UpsClock.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/PowerOff.h"
#include "platform/StandardError.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/Timer.h"
#include "core/Form10.h"

#include "PtyPair.h"
#include "UpsModel.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>
#include <sstream>
#include <string>
#include <vector>

using namespace DataCenter;

namespace {

// One step of a sequence. The shutdown command comes from the web (S, R),
// the scheduler and the main window (R9999) alike: each starts the UPS
// countdown with its minutes and restore time; the mains' failure starts
// one of its own (S01R0001).
enum class Kind {
    Shutdown,        // minutes, restore minutes (-1: none)
    WindowCancel,    // the countdown window's Cancel button
    WindowClose,     // the countdown window's close box
    MainCancel,      // the main window's Cancel shutdown
    WebCancel,       // the web's C, and its answer
    RepliesLost,     // the UPS's replies of the next `a` seconds lost
    RepliesDamaged,  // ... damaged
    LinkLost,        // the line cut: nothing reaches either side
    LinkBack,
    Pass,            // `a` seconds pass
    Restart,         // Korva ended and started again
    MainsFail,
    MainsBack,
    OutputOff,       // the UPS's output goes off by itself (an overload cut)
    OutputOn,        // and back on by itself
    KorvaDown,       // Korva ended: the UPS goes on alone
    KorvaUp,         // Korva started again
};

struct Step {
    Kind kind;
    int a = 0;
    int b = 0;
};

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Shutdown: return "Shutdown";
    case Kind::WindowCancel: return "WindowCancel";
    case Kind::WindowClose: return "WindowClose";
    case Kind::MainCancel: return "MainCancel";
    case Kind::WebCancel: return "WebCancel";
    case Kind::RepliesLost: return "RepliesLost";
    case Kind::RepliesDamaged: return "RepliesDamaged";
    case Kind::LinkLost: return "LinkLost";
    case Kind::LinkBack: return "LinkBack";
    case Kind::Pass: return "Pass";
    case Kind::Restart: return "Restart";
    case Kind::MainsFail: return "MainsFail";
    case Kind::MainsBack: return "MainsBack";
    case Kind::OutputOff: return "OutputOff";
    case Kind::OutputOn: return "OutputOn";
    case Kind::KorvaDown: return "KorvaDown";
    case Kind::KorvaUp: return "KorvaUp";
    }
    return "?";
}

// As a named case writes it: {Kind::Pass, 70}.
std::string describe(const Step &step)
{
    std::ostringstream text;
    text << "{Kind::" << kindName(step.kind);
    if (step.kind == Kind::Shutdown)
        text << ", " << step.a << ", " << step.b;
    else if (step.a)
        text << ", " << step.a;
    text << "}";
    return text.str();
}

constexpr int Port = 7;
// Never part of a command.
constexpr char Marker = '~';
// The rig's clock rests 1 ms before a whole second: the UPS countdown's
// start waits for two changes of the clock's second (Form11::Delay), each
// played as one second of the rig.
const QDateTime StartTime(QDate(2024, 12, 15), QTime(10, 0, 0, 999));
constexpr qint64 StartTick = 1'000'999;
// A damaged status reply: a reply's length of noise.
const QByteArray DamagedReply = QByteArray(46, '%') + '\r';
// A shutdown step: the start's two waits for the clock's second, and the
// command steps that write its C and its shutdown command.
constexpr qint64 ShutdownStepMs = 4'000;
// A time said at the end counts as passed this long after it: what the
// status replies of a few seconds more would have shown.
constexpr int PastSlackSeconds = 5;
// The web's wait for the fate of its cancel.
constexpr int WebAnswerWaitSeconds = 15;
// Korva heard the mains back this long before the UPS's switch-off, over a
// link never lost since: time enough to cancel the power failure's shutdown.
constexpr qint64 TimeToCancelMs = 6'000;
constexpr int StepsToCancel = 5;
// A computer shutdown comes within this of its time, beyond the seconds
// between the rig's exchanges.
constexpr qint64 ComputerShutdownSlackMs = 4'000;

// What standard error says of a shutdown, by the words that matter.
bool confirmsCancel(const QString &line)
{
    return line.contains(QLatin1String("confirmed the cancel"))
           || line.contains(QLatin1String("the cancel C reached the UPS after"));
}

// How a sequence's Korva is set up: whether the UPS reports status bit 1,
// and the computer's and the UPS's shutdown minutes after a power failure
// (the computer's 0: none; the UPS's restarts it after a minute).
struct Setup {
    bool reportsBit1 = false;
    int computerMinutes = 0;
    int upsMinutes = 1;
};

// The power failure's UPS shutdown command: no shutdown step of a sequence
// gives one with a restore time of one minute.
std::string powerFailShutdown(const Setup &setup)
{
    return Form11::ShutdownCommand(qint16(setup.upsMinutes), 1).toStdString();
}

// Korva in process over a pseudo-terminal whose far end the simulated UPS
// answers, and the checks of what Korva did against what the UPS did. One
// rig for the whole test (its program folder, databases and terminal are
// made once); begin() starts each sequence afresh.
class Rig
{
public:
    Rig()
    {
        QFile map(folder.path() + QStringLiteral("/serialports.map"));
        if (map.open(QIODevice::WriteOnly))
            map.write(QStringLiteral("COM%1=%2\n").arg(Port).arg(pty.slavePath()).toUtf8());
        InitDatabase();
        // What Korva says is read from its error list, which has every line
        // (standard error holds back a line repeated within a minute).
        korva::StandardError::setSink([](const QString &) {});
        // The countdown windows tick when the rig ticks them, and the waits
        // inside a UPS countdown's start (two changes of the clock's second)
        // are seconds of the rig, as the program's timers would run them.
        korva::Timer::setFiredByHandOnly(true);
        korva::setWaitDriver([this](int) {
            if (m_driving || !m_cycle || Form11::UPSShuntDown != Form11::Preparing)
                return false;
            m_driving = true;
            second();
            m_driving = false;
            return true;
        });
    }
    ~Rig()
    {
        stopKorva();
        korva::setWaitDriver({});
        korva::Timer::setFiredByHandOnly(false);
        korva::StandardError::setSink({});
    }

    // A sequence starts: a UPS on mains with its output on; Korva started,
    // linked and settled.
    void begin(const Setup &setup)
    {
        stopKorva();
        eventtest::resetProgramState(StartTime);
        korva::Clock::setTickCount(StartTick);
        m_setup = setup;
        settings().PowerFailUPSOn = true;
        settings().PowerFailUPSTime = qint16(setup.upsMinutes);
        settings().PowerFailSysOn = setup.computerMinutes > 0;
        settings().PowerFailSysTime = qint16(setup.computerMinutes);
        folder.exec(folder.eventDb(), QStringLiteral("DELETE FROM allevent"));
        QFile::remove(folder.path() + QStringLiteral("/database/UpsShutdown.rec"));
        m_model = upssim::UpsModel{};
        m_model.setDrainMinutes(0);
        m_model.setReportsShutdownBit(setup.reportsBit1);
        m_silent = false;
        m_faultSeconds = 0;
        m_was = upsNow();
        m_heardSinceChange = 0;
        m_switchOffs = m_backOnsToSay = m_shutdownsWritten = 0;
        m_korvaHeardOff = m_shutdownPlayedOut = m_heardPlayedOut = m_mainsReturnCancel = m_mainsReturnHeldBack = false;
        m_userCancelGiven = m_shutdownLost = false;
        m_stepsSinceMainsBack = 0;
        m_switchedOff = m_offByItself = m_backOnOwed = false;
        m_cancelSeq = 0;
        m_cancelAnswered = false;
        m_upsHoldsFailureShutdown = false;
        m_upsSwitchOffAt.reset();
        m_failureHeardAt.reset();
        m_mainsBackHeardAt.reset();
        m_computerCancelled = false;
        m_failureShutdownRun.reset();
        m_cancelOwed = false;
        m_lastReceiveAt = korva::Clock::tickCount();
        korva::ErrorList::instance().clear();
        m_said.clear();
        m_faults.clear();
        startKorva();
        for (int s = 0; s < 6; ++s)
            second();
    }

    // The sequence ends: Korva ends, and what it says then is checked.
    void finish()
    {
        if (m_cycle)
            end();
        stopKorva();
    }

    void run(const Step &step)
    {
        // What only a running Korva does waits for it.
        if (!m_cycle && needsKorva(step.kind))
            return;
        // A step that gives a C of its own, which may go out after the
        // mains' return.
        if (needsKorva(step.kind) && step.kind != Kind::Restart)
            m_userCancelGiven = true;
        switch (step.kind) {
        case Kind::Shutdown: {
            // However many seconds the start's waits took, the step takes
            // the same time.
            const qint64 until = korva::Clock::tickCount() + ShutdownStepMs;
            StartUPSShuntDown(qint16(step.a), qint16(step.b));
            while (korva::Clock::tickCount() < until)
                second();
            break;
        }
        case Kind::WindowCancel:
            if (korva::forms().isLoaded(Form11::Number)) {
                noteCancel();
                Form11::Command1_Click();
            }
            break;
        case Kind::WindowClose:
            if (korva::forms().isLoaded(Form11::Number)) {
                noteCancel();
                korva::form<Form11>().close();
            }
            break;
        case Kind::MainCancel:
            noteComputerCancel();
            noteCancel();
            CancelShuntDown();
            break;
        case Kind::WebCancel:
            noteComputerCancel();
            noteCancel();
            webCancel();
            break;
        case Kind::RepliesLost:
        case Kind::RepliesDamaged:
            m_faultSeconds = step.a;
            m_garble = step.kind == Kind::RepliesDamaged;
            for (int s = 0; s < step.a; ++s)
                second();
            break;
        case Kind::LinkLost:
            m_silent = true;
            m_mainsBackHeardAt.reset();
            m_cancelOwed = false;
            for (int s = 0; s < 5; ++s)
                second();
            break;
        case Kind::LinkBack:
            m_silent = false;
            for (int s = 0; s < 3; ++s)
                second();
            break;
        case Kind::Pass:
            pass(step.a);
            break;
        case Kind::Restart:
            end();
            stopKorva();
            startKorva();
            break;
        case Kind::KorvaDown:
            if (m_cycle) {
                end();
                stopKorva();
            }
            break;
        case Kind::KorvaUp:
            if (!m_cycle) {
                startKorva();
                for (int s = 0; s < 3; ++s)
                    second();
            }
            break;
        case Kind::MainsFail:
            // A new failure's countdown sends a C of its own.
            m_mainsReturnHeldBack = m_computerShutdownJudged = false;
            m_model.failMains();
            m_computerCancelled = false;
            m_failureShutdownRun.reset();
            settleUps();
            break;
        case Kind::MainsBack:
            m_model.restoreMains();
            settleUps();
            break;
        case Kind::OutputOff:
            if (m_model.state().outputVolt > 0)
                m_offByItself = true;
            m_model.state().outputVolt = 0;
            settleUps();
            break;
        case Kind::OutputOn:
            if (!m_model.state().bits[upssim::ShutdownActive])
                m_model.state().outputVolt = m_model.state().ratingVolt;
            settleUps();
            break;
        }
        check();
    }

    const QStringList &faults() const { return m_faults; }
    bool silent() const { return m_silent; }

    static bool needsKorva(Kind kind)
    {
        switch (kind) {
        case Kind::Shutdown:
        case Kind::WindowCancel:
        case Kind::WindowClose:
        case Kind::MainCancel:
        case Kind::WebCancel:
        case Kind::Restart: return true;
        default: return false;
        }
    }

private:
    struct UpsNow {
        bool holds = false;  // a shutdown in hand (status bit 1, reported or not)
        bool on = true;      // output voltage above 0
        bool operator==(const UpsNow &) const = default;
    };
    UpsNow upsNow() const
    {
        return {m_model.state().bits[upssim::ShutdownActive], m_model.state().outputVolt > 0};
    }
    bool mainsPresent() const { return !m_model.state().bits[upssim::UtilityFail]; }

    void fault(const QString &what)
    {
        m_faults << QStringLiteral("%1 (at %2)").arg(what, korva::Clock::now().toString(QStringLiteral("HH:mm:ss")));
    }

    void startKorva()
    {
        m_cycle = std::make_unique<PollCycle>();
        // As the controller's start-up does: the record the earlier run left.
        m_cycle->ShutdownClock.keepIn(folder.path() + QStringLiteral("/database/UpsShutdown.rec"));
        SetUserCommandSlot(&m_cycle->UserCommand);
        m_cycle->MSComm1.setCommPort(Port);
        m_cycle->ConnectType = PollCycle::SerialLinkType;
        m_cycle->ConnectPort = Port;
        TakeUpCountdownsAtStart();
        m_runStartedAt = korva::Clock::tickCount();
        m_computerShutdownsBefore = eventRows(SystemShutdown);
        m_mainsBackHeardAt.reset();
        m_cancelOwed = false;
        m_computerShutdownJudged = false;
        ++m_run;
    }

    // What a process that ends leaves behind: nothing but its files.
    void stopKorva()
    {
        if (!m_cycle)
            return;
        SetUserCommandSlot(nullptr);
        korva::forms().reset();
        korva::doEvents();
        m_cycle.reset();
        UPSReadings = UPSReadingsRecord{};
        EventState = EventStateRecord{};
        UserCommand() = CommandSlot();
        UpsShutdownClock() = UpsClock();
        Form11::CommandPending = Form11::CommandSent = Form11::CancelWaiting = false;
        Form11::PendingCommand.clear();
        Form11::UPSShuntDown = 0;
        ComputerShutdownState = ComputerShutdownRecord{};
        MessageHistory::instance().clear();
        // A reply the old run never read is gone with its port.
        pty.received(0);
    }

    // The computer shutdown ran in this run of Korva.
    bool computerShutdownRan() const { return eventRows(SystemShutdown) > m_computerShutdownsBefore; }

    // Korva ends: at every end it says the UPS may still switch off while
    // the UPS holds a shutdown with its output on, and never of a shutdown
    // that has played out, nor a time that has passed.
    void end()
    {
        harvestSaid();
        const qsizetype from = m_said.size();
        TellCommandsLeftAtEnd();
        harvestSaid();
        const QStringList said = m_said.mid(from);
        const QStringList warnings = said.filter(QRegularExpression(QStringLiteral("switch(es)? off")));
        const UpsNow ups = upsNow();
        if (ups.holds && ups.on && warnings.isEmpty())
            fault(QStringLiteral("Korva ended while the UPS held a shutdown with its output on, and said nothing of "
                                 "it"));
        if (!(ups.holds && ups.on) && m_shutdownPlayedOut && m_heardPlayedOut && !warnings.isEmpty())
            fault(QStringLiteral("Korva ended saying the UPS may still switch off, of a shutdown that had played "
                                 "out: ") + warnings.join(QStringLiteral(" | ")));
        static const QRegularExpression at(QStringLiteral("at about (\\d\\d:\\d\\d:\\d\\d)"));
        for (const QString &line : warnings) {
            const QRegularExpressionMatch time = at.match(line);
            if (time.hasMatch()
                && QTime::fromString(time.captured(1), QStringLiteral("HH:mm:ss")) < korva::Clock::now().time().addSecs(-PastSlackSeconds))
                fault(QStringLiteral("Korva ended naming a switch-off time that had passed: ") + line);
        }
    }

    // The lines Korva said since the last look, oldest first. A cancel is
    // confirmed only once the UPS took it.
    void harvestSaid()
    {
        korva::ErrorList &list = korva::ErrorList::instance();
        const QStringList newestFirst = list.lines();
        list.clear();
        for (auto line = newestFirst.crbegin(); line != newestFirst.crend(); ++line) {
            m_said << *line;
            if (qEnvironmentVariableIsSet("KORVA_PROPERTY_TRACE"))
                fprintf(stderr, "TRACE %s Korva says %s\n",
                        qPrintable(korva::Clock::now().toString(QStringLiteral("HH:mm:ss"))), qPrintable(*line));
            if (confirmsCancel(*line) && upsNow().holds)
                fault(QStringLiteral("said the cancel was confirmed while the UPS holds its shutdown: ") + *line);
        }
    }

    // The computer countdown of this failure is cancelled with both
    // countdowns: it never comes back in this failure, whatever Korva's
    // restarts.
    void noteComputerCancel()
    {
        if (korva::forms().isLoaded(Form10::Number))
            m_computerCancelled = true;
    }

    // A cancel given while the UPS holds a shutdown well before its time
    // over a live link is owed to the UPS: it goes out once the output is
    // heard on, however long that takes, if there is time.
    void noteCancel()
    {
        const UpsNow ups = upsNow();
        m_cancelOwed = ups.holds && m_upsSwitchOffAt && GetLinkOK() == True && !m_silent
                       && korva::Clock::tickCount() + TimeToCancelMs < *m_upsSwitchOffAt;
        m_onHeardSinceCancelAt.reset();
    }

    // The web's C: the answer "cancelled" only once the UPS took the C and
    // answered after it.
    void webCancel()
    {
        const bool heldAtGive = upsNow().holds;
        const quint64 cancelsBefore = m_cancelSeq;
        const CancelGiven given = CancelShuntDown();
        bool cancelled = false;
        switch (given.sent) {
        case CancelSent::Sent: {
            for (int s = 0; s < WebAnswerWaitSeconds && UserCommand().fateOf(given.id) == CommandSlot::Fate::InLine; ++s)
                second();
            const CommandSlot::Fate fate = UserCommand().fateOf(given.id);
            cancelled = fate == CommandSlot::Fate::Arrived || fate == CommandSlot::Fate::Dropped;
            break;
        }
        case CancelSent::NothingHeld: cancelled = true; break;
        case CancelSent::WaitsForLink:
        case CancelSent::NotSent:
        case CancelSent::TooLate: break;
        }
        if (!cancelled)
            return;
        if (upsNow().holds)
            fault(QStringLiteral("the web answered cancelled while the UPS holds its shutdown"));
        else if (heldAtGive && (m_cancelSeq == cancelsBefore || !m_cancelAnswered))
            fault(QStringLiteral("the web answered cancelled before the UPS took a C and answered after it"));
    }

    // Something the UPS did by itself: Korva hears it (where linked) before
    // anyone acts on it.
    void settleUps()
    {
        observe();
        for (int s = 0; s < 2; ++s)
            second();
    }

    // Time passes; the poll cycle runs on (at most 40 exchanges: longer
    // times take several seconds per exchange).
    void pass(int seconds)
    {
        const int stride = (seconds + 39) / 40;
        for (int left = seconds; left > 0; left -= stride)
            second(qMin(stride, left));
    }

    // One second of the poll cycle: its send step, then its receive step,
    // the per-second evaluation and the countdowns' ticks. The clock ends
    // 1 ms before a whole second.
    void second(int seconds = 1)
    {
        halfTick(qint64(seconds) * 1000 - 500);
        halfTick(500);
    }

    void halfTick(qint64 ms)
    {
        korva::Clock::advance(ms);
        m_model.advance(double(ms) / 1000);
        observe();
        // Korva not running: the UPS alone; what it answers nobody asked.
        if (!m_cycle) {
            m_reply.clear();
            return;
        }
        if (!m_cycle->TickPhase)
            sendStep();
        else
            receiveStep();
    }

    void sendStep()
    {
        ++m_stepsSinceMainsBack;
        m_cycle->tick();
        const QByteArray wrote = m_cycle->MSComm1.output(QString(QLatin1Char(Marker))) ? pty.receivedUntil(Marker)
                                                                                        : pty.received(0);
        for (const QByteArray &line : wrote.split('\r')) {
            if (line.isEmpty())
                continue;
            if (line.startsWith('S')) {
                ++m_shutdownsWritten;
                m_shutdownLost = m_silent;
                // A new shutdown: whatever the last one did is its own.
                m_shutdownPlayedOut = m_heardPlayedOut = false;
            }
            if (!m_silent)
                upsReceives(line.toStdString());
        }
    }

    // No C reaches a UPS whose output is off, but the mains' return's; no
    // S reaches a UPS that holds a shutdown; no mains' return's C once the
    // computer shutdown ran.
    void upsReceives(const std::string &command)
    {
        const UpsNow ups = upsNow();
        if (qEnvironmentVariableIsSet("KORVA_PROPERTY_TRACE") && command != "Q1")
            fprintf(stderr, "TRACE %s UPS gets %s (holds %d, on %d)\n",
                    qPrintable(korva::Clock::now().toString(QStringLiteral("HH:mm:ss"))), command.c_str(), ups.holds, ups.on);
        if (command == "C") {
            // An output that went off by itself is known only once heard.
            if (!ups.on && !m_mainsReturnCancel && (m_korvaHeardOff || !m_offByItself))
                fault(QStringLiteral("a C reached the UPS while its output was off"));
            if (m_mainsReturnHeldBack && !m_userCancelGiven)
                fault(QStringLiteral("the mains' return's C reached the UPS after the computer shutdown ran: the "
                                     "halted computer is never switched back on"));
            // The mains' return's C may go again (after a loss) while Korva
            // still follows it.
            m_mainsReturnHeldBack = m_userCancelGiven = m_shutdownLost = false;
            m_cancelOwed = false;
            ++m_cancelSeq;
            m_cancelAnswered = false;
            m_upsHoldsFailureShutdown = false;
            m_upsSwitchOffAt.reset();
        } else if (command[0] == 'S') {
            if (ups.holds)
                fault(QStringLiteral("%1 reached the UPS while it held a shutdown").arg(QString::fromStdString(command)));
            m_upsHoldsFailureShutdown = command == powerFailShutdown(m_setup) && !mainsPresent();
            m_shutdownLost = false;
            // A Korva started again during the failure keeps the shutdown
            // the first run gave for it.
            if (m_upsHoldsFailureShutdown) {
                if (m_failureShutdownRun && *m_failureShutdownRun != m_run && m_failureShutdownHeard)
                    fault(QStringLiteral("the power failure's shutdown the UPS took was given again by a Korva "
                                         "started again during the same failure"));
                m_failureShutdownRun = m_run;
                m_failureShutdownHeard = false;
            }
            // Korva counts an output off from a guard before the UPS's
            // time as off by the shutdown (the UPS's clock may run fast).
            const QString text = QString::fromStdString(command);
            if (const std::optional<qint64> off = UpsClock::switchOffAt(text, korva::Clock::tickCount()))
                m_upsSwitchOffAt = *off - UpsClock::guardMs(text);
        }
        if (const std::optional<std::string> reply = m_model.handle(command))
            m_reply += QByteArray::fromStdString(*reply);
        observe();
    }

    void receiveStep()
    {
        QByteArray reply = std::exchange(m_reply, QByteArray());
        if (m_faultSeconds > 0) {
            --m_faultSeconds;
            reply = m_garble && !reply.isEmpty() ? DamagedReply : QByteArray();
        }
        if (reply.startsWith('(')) {
            heardReply(reply);
        }
        if (!reply.isEmpty()) {
            pty.send(reply);
            // The reply reaches the poll cycle before its receive step.
            if (m_cycle->MSComm1.portOpen())
                waitForInput(m_cycle->MSComm1, reply.size());
        }
        m_cycle->tick();
        const int restoresBefore = eventRows(PowerRestore);
        const int computerShutdownsBefore = eventRows(SystemShutdown);
        CheckUPSState();
        // The mains' return sends its C, but not once the computer
        // shutdown ran in this run.
        if (eventRows(PowerRestore) > restoresBefore) {
            m_mainsReturnHeldBack = computerShutdownRan();
            m_mainsReturnCancel = !m_mainsReturnHeldBack;
        }
        if (auto *window = dynamic_cast<Form11 *>(korva::forms().loadedForm(Form11::Number)))
            window->Timer1->fire();
        if (auto *computer = dynamic_cast<Form10 *>(korva::forms().loadedForm(Form10::Number));
            computer && computer->Timer1->isRunning())
            computer->Timer1->fire();
        if (eventRows(SystemShutdown) > computerShutdownsBefore) {
            checkComputerShutdownTime();
            // The power-off command (the recorder) ends before the next
            // step: its end is not left to chance.
            waitFor([] { return !korva::PowerOff::running(); });
        }
        m_lastReceiveAt = korva::Clock::tickCount();
        harvestSaid();
    }

    // A whole status reply reaches Korva: what it says, as the UPS gave it
    // when it was asked.
    void heardReply(const QByteArray &reply)
    {
        ++m_heardSinceChange;
        m_cancelAnswered = true;
        // The run that gave the failure's shutdown heard the UPS after it.
        if (m_failureShutdownRun == m_run)
            m_failureShutdownHeard = true;
        m_heardPlayedOut = m_shutdownPlayedOut;
        const QList<QByteArray> fields = reply.mid(1).split(' ');
        const bool on = fields.size() > 2 && fields.at(2).toDouble() > 0;
        if (!on)
            m_korvaHeardOff = true;
        // An output back on after a switch-off is owed a line once a reply
        // showed it on.
        if (on && m_backOnOwed) {
            ++m_backOnsToSay;
            m_backOnOwed = false;
        }
        if (on && m_cancelOwed && !m_onHeardSinceCancelAt)
            m_onHeardSinceCancelAt = korva::Clock::tickCount();
        // A failure ends for Korva when it hears the mains back: a return
        // while no run of Korva heard the UPS is one it cannot know of.
        const bool utilityFail = fields.size() > 7 && fields.at(7).startsWith('1');
        if (utilityFail && !m_failureHeardAt)
            m_failureHeardAt = korva::Clock::tickCount();
        if (!utilityFail)
            m_failureHeardAt.reset();
        if (!utilityFail && m_upsHoldsFailureShutdown && !m_mainsBackHeardAt) {
            m_mainsBackHeardAt = korva::Clock::tickCount();
            m_stepsSinceMainsBack = 0;
        }
        if (qEnvironmentVariableIsSet("KORVA_PROPERTY_TRACE"))
            fprintf(stderr, "TRACE %s Korva hears %s\n",
                    qPrintable(korva::Clock::now().toString(QStringLiteral("HH:mm:ss"))), reply.trimmed().constData());
    }

    // The computer shutdown comes when the first run that heard the power
    // failure would have run it, whatever Korva's restarts (at once for a
    // run started past that time), and never after it was cancelled. (A
    // countdown asked for again after its stop asks again: only a run's
    // first is judged.)
    void checkComputerShutdownTime()
    {
        if (std::exchange(m_computerShutdownJudged, true))
            return;
        if (m_computerCancelled)
            fault(QStringLiteral("the computer shutdown ran though it was cancelled in this power failure"));
        if (!m_failureHeardAt)
            return;
        const qint64 due = qMax(*m_failureHeardAt + qint64(m_setup.computerMinutes) * 60'000, m_runStartedAt);
        const qint64 now = korva::Clock::tickCount();
        const qint64 slack = now - m_lastReceiveAt + ComputerShutdownSlackMs;
        if (now < due - ComputerShutdownSlackMs || now > due + slack)
            fault(QStringLiteral("the computer shutdown ran %1 s after the power failure was first heard, set for %2 "
                                 "min")
                      .arg((now - *m_failureHeardAt) / 1000)
                      .arg(m_setup.computerMinutes));
    }

    // Follows what the UPS does: its switch-offs while it holds a shutdown,
    // its output back on.
    void observe()
    {
        const UpsNow now = upsNow();
        if (now == m_was)
            return;
        // An output cut while the UPS holds a shutdown is no switch-off by it.
        if (m_was.on && !now.on && now.holds && !m_offByItself) {
            ++m_switchOffs;
            m_shutdownPlayedOut = m_switchedOff = true;
            checkSwitchOffWithMains();
            checkCancelNotLost();
        }
        if (!m_was.on && now.on) {
            m_backOnOwed = m_korvaHeardOff && m_switchedOff;
            m_korvaHeardOff = m_switchedOff = m_offByItself = false;
        }
        if (m_was.on && !now.on)
            m_backOnOwed = false;
        if (!now.holds) {
            m_upsHoldsFailureShutdown = false;
            m_upsSwitchOffAt.reset();
            m_mainsBackHeardAt.reset();
            m_cancelOwed = false;
        }
        m_was = now;
        m_heardSinceChange = 0;
    }

    // The power failure's shutdown cuts the load with the mains present only
    // where Korva had no time to cancel it, or the computer shutdown ran
    // (the halted computer comes back by the UPS's restart), also where a
    // run before this one held the mains' return's cancel back for it.
    void checkSwitchOffWithMains()
    {
        if (!mainsPresent() || !m_upsHoldsFailureShutdown || !m_mainsBackHeardAt || !m_cycle || computerShutdownRan()
            || m_mainsReturnHeldBack)
            return;
        // Time enough, and command steps enough (a long pass takes several
        // seconds an exchange).
        const qint64 heardBefore = korva::Clock::tickCount() - *m_mainsBackHeardAt;
        if (heardBefore >= TimeToCancelMs && m_stepsSinceMainsBack >= StepsToCancel)
            fault(QStringLiteral("the UPS switched the load off with the mains present by the power failure's "
                                 "shutdown, %1 s after Korva heard the mains back")
                      .arg(heardBefore / 1000));
    }

    // The UPS switches off by its shutdown: a cancel owed to it went out
    // where Korva heard the output on in time.
    void checkCancelNotLost()
    {
        if (m_cancelOwed && m_onHeardSinceCancelAt && m_cycle
            && korva::Clock::tickCount() - *m_onHeardSinceCancelAt >= TimeToCancelMs)
            fault(QStringLiteral("a cancel given while the UPS held its shutdown never reached it, though Korva heard "
                                 "the output on %1 s before the switch-off")
                      .arg((korva::Clock::tickCount() - *m_onHeardSinceCancelAt) / 1000));
        m_cancelOwed = false;
    }

    int eventRows(int type) const
    {
        return folder.query(folder.eventDb(), QStringLiteral("SELECT count(*) FROM allevent WHERE type = %1").arg(type))
            .value(0)
            .toInt();
    }

    QString shownLine() const
    {
        const MessageHistory &history = MessageHistory::instance();
        return history.lines().value(history.visibleIndex());
    }

    // After every step.
    void check()
    {
        harvestSaid();
        const int switchOffRows = eventRows(UPSShutdown);
        if (switchOffRows > m_shutdownsWritten)
            fault(QStringLiteral("%1 event 9 rows for %2 shutdown commands").arg(switchOffRows).arg(m_shutdownsWritten));
        const QStringList mayHave = m_said.filter(QLatin1String("may have switched its output off"));
        if (QSet<QString>(mayHave.begin(), mayHave.end()).size() != mayHave.size())
            fault(QStringLiteral("a switch-off during a loss was said twice: ") + mayHave.join(QStringLiteral(" | ")));
        // Korva knows what the UPS did: linked, two status replies heard
        // since, and no command of the slot in the air.
        const bool knows = m_cycle && GetLinkOK() == True && m_heardSinceChange >= 2
                           && m_cycle->UserCommand.isEmpty() && m_cycle->UserCommand.unsettled().isEmpty();
        if (!knows)
            return;
        m_mainsReturnCancel = false;
        if (switchOffRows < m_switchOffs)
            fault(QStringLiteral("the UPS switched off %1 times, event 9 logged %2").arg(m_switchOffs).arg(switchOffRows));
        const int backOnLines = int(m_said.filter(QLatin1String("output on again")).size());
        if (backOnLines < m_backOnsToSay)
            fault(QStringLiteral("the UPS's output came back on %1 times after Korva heard it off, said %2")
                      .arg(m_backOnsToSay)
                      .arg(backOnLines));
        const UpsNow ups = upsNow();
        if (ups.on && shownLine().contains(QLatin1String("has switched off")))
            fault(QStringLiteral("the switch-off notice stays with the output on: ") + shownLine());
        // Pending: a shutdown the UPS holds that still switches it off (an
        // output cut before its time is switched off by it all the same).
        const bool stillToCome = ups.on || (m_offByItself && m_upsSwitchOffAt && korva::Clock::tickCount() < *m_upsSwitchOffAt);
        const bool pending = UPSShutdownLeft().has_value();
        // Korva cannot know that the UPS holds none where its last shutdown
        // went into a silent link, nor (after a cancel it never heard
        // answered) while the output is off.
        const bool mayHold = m_shutdownLost || (m_offByItself && !ups.on);
        if (pending != (ups.holds && stillToCome) && !(pending && mayHold))
            fault(pending ? QStringLiteral("the status page shows a shutdown pending (%1) while the UPS holds none "
                                           "still to come")
                                .arg(*UPSShutdownLeft())
                          : QStringLiteral("the status page shows no shutdown pending while the UPS holds one"));
    }

public:
    eventtest::ProgramFolderFixture folder;
    PtyPair pty;

private:
    std::unique_ptr<PollCycle> m_cycle;
    upssim::UpsModel m_model;
    Setup m_setup;
    bool m_driving = false;    // a wait of the countdown's start plays a second
    bool m_silent = false;
    int m_faultSeconds = 0;
    bool m_garble = false;
    QByteArray m_reply;       // the UPS's answer to what the send step wrote
    UpsNow m_was;
    // Status replies Korva heard since the UPS's shutdown or output last
    // changed.
    int m_heardSinceChange = 0;
    int m_switchOffs = 0;            // by a shutdown the UPS held
    int m_backOnsToSay = 0;          // output back on after Korva heard it off, shown by a reply
    int m_shutdownsWritten = 0;      // S commands Korva wrote, whether they arrived or not
    bool m_korvaHeardOff = false;    // Korva heard the output off (since it was last on)
    bool m_switchedOff = false;      // the output is off by a shutdown the UPS held
    bool m_offByItself = false;      // the output went off by itself
    bool m_backOnOwed = false;       // on again after Korva heard it off, no reply has shown it yet
    bool m_shutdownPlayedOut = false;  // the last S Korva wrote switched the UPS off
    bool m_heardPlayedOut = false;     // and Korva heard a status reply since
    bool m_mainsReturnCancel = false;  // event 8 gave its C, which may reach an output that is off
    bool m_mainsReturnHeldBack = false;  // event 8 came after the computer shutdown ran: no C for it
    bool m_userCancelGiven = false;      // a step gave a C (or a shutdown's) that has not reached the UPS
    bool m_shutdownLost = false;         // the last S Korva wrote went into a silent link, nothing since
    quint64 m_cancelSeq = 0;           // C commands the UPS received
    bool m_cancelAnswered = false;     // a status reply went out after the last one
    // The UPS holds the power failure's shutdown, given while the mains had
    // failed, and when it switches off by the shutdown it holds (less the
    // guard Korva allows its clock).
    bool m_upsHoldsFailureShutdown = false;
    std::optional<qint64> m_upsSwitchOffAt;
    // Tick counts: the first reply that showed the present power failure
    // (by any run), and the first of this run, over a link never lost
    // since, that showed the mains back while the UPS held its shutdown.
    std::optional<qint64> m_failureHeardAt;
    std::optional<qint64> m_mainsBackHeardAt;
    bool m_computerCancelled = false;  // in the present power failure
    bool m_computerShutdownJudged = false;  // this run's first computer shutdown was judged
    // The run of Korva whose power failure's shutdown the UPS took in the
    // present failure.
    std::optional<int> m_failureShutdownRun;
    bool m_failureShutdownHeard = false;  // and heard a reply after it
    int m_run = 0;
    int m_stepsSinceMainsBack = 0;  // send steps since the mains back was heard
    // A cancel given while the UPS held its shutdown with time to spare,
    // and the first reply since that showed the output on.
    bool m_cancelOwed = false;
    std::optional<qint64> m_onHeardSinceCancelAt;
    qint64 m_runStartedAt = 0;
    qint64 m_lastReceiveAt = 0;
    int m_computerShutdownsBefore = 0;  // event 5 rows when this run started
    QStringList m_said;
    QStringList m_faults;
};

Rig *rig = nullptr;

// The rules a step broke, shown with the sequence RapidCheck reports.
void failOnFaults(const Rig &r)
{
    if (r.faults().isEmpty())
        return;
    RC_LOG() << r.faults().join(u'\n').toStdString() << std::endl;
    RC_FAIL("a rule was broken");
}

// What the sequence knows to choose its next step.
struct Plan {
    bool silent = false;
    bool mainsFailed = false;
    bool korvaDown = false;
};

struct StepCommand : rc::state::Command<Plan, Rig> {
    explicit StepCommand(const Step &s)
        : step(s)
    {
    }
    void checkPreconditions(const Plan &plan) const override
    {
        RC_PRE(!(step.kind == Kind::LinkLost && plan.silent));
        RC_PRE(!(step.kind == Kind::LinkBack && !plan.silent));
        RC_PRE(!(step.kind == Kind::MainsFail && plan.mainsFailed));
        RC_PRE(!(step.kind == Kind::MainsBack && !plan.mainsFailed));
        RC_PRE(!(step.kind == Kind::KorvaDown && plan.korvaDown));
        RC_PRE(!(step.kind == Kind::KorvaUp && !plan.korvaDown));
        RC_PRE(!(plan.korvaDown && Rig::needsKorva(step.kind)));
    }
    void apply(Plan &plan) const override
    {
        if (step.kind == Kind::KorvaDown || step.kind == Kind::KorvaUp)
            plan.korvaDown = step.kind == Kind::KorvaDown;
        if (step.kind == Kind::LinkLost || step.kind == Kind::LinkBack)
            plan.silent = step.kind == Kind::LinkLost;
        if (step.kind == Kind::MainsFail || step.kind == Kind::MainsBack)
            plan.mainsFailed = step.kind == Kind::MainsFail;
    }
    void run(const Plan &, Rig &r) const override
    {
        r.run(step);
        failOnFaults(r);
    }
    void show(std::ostream &os) const override { os << describe(step); }

    Step step;
};

rc::Gen<Step> stepFor(const Plan &plan)
{
    namespace gen = rc::gen;
    const auto just = [](Kind kind, int a = 0) { return gen::just(Step{kind, a}); };
    const auto pass = gen::apply([](int s) { return Step{Kind::Pass, s}; },
                                 gen::element(1, 3, 10, 30, 55, 65, 90, 130, 300));
    if (plan.korvaDown)
        return gen::weightedOneOf<Step>({
            {3, pass},
            {2, just(Kind::KorvaUp)},
            {1, just(plan.mainsFailed ? Kind::MainsBack : Kind::MainsFail)},
            {1, just(plan.silent ? Kind::LinkBack : Kind::LinkLost)},
            {1, just(Kind::OutputOff)},
            {1, just(Kind::OutputOn)},
        });
    // No shutdown step gives the power failure's command (a restore time of
    // one minute): the rig tells the two apart by it.
    return gen::weightedOneOf<Step>({
        {4, gen::apply([](int minutes, int restore) { return Step{Kind::Shutdown, minutes, restore}; },
                       gen::inRange(1, 4), gen::element(-1, 2, 9999))},
        {2, just(Kind::WindowCancel)},
        {1, just(Kind::WindowClose)},
        {2, just(Kind::MainCancel)},
        {3, just(Kind::WebCancel)},
        {2, gen::apply([](int n) { return Step{Kind::RepliesLost, n}; }, gen::inRange(1, 4))},
        {1, gen::apply([](int n) { return Step{Kind::RepliesDamaged, n}; }, gen::inRange(1, 4))},
        {6, pass},
        {2, just(Kind::Restart)},
        {1, just(Kind::KorvaDown)},
        {1, just(Kind::OutputOff)},
        {1, just(Kind::OutputOn)},
        {2, just(plan.silent ? Kind::LinkBack : Kind::LinkLost)},
        {2, just(plan.mainsFailed ? Kind::MainsBack : Kind::MainsFail)},
    });
}

using StepCommandPtr = std::shared_ptr<const rc::state::Command<Plan, Rig>>;

// How many sequences run in all: KORVA_PROPERTY_RUNS, 2000 unless set.
int totalRuns()
{
    const int runs = qEnvironmentVariableIntValue("KORVA_PROPERTY_RUNS");
    return runs > 0 ? runs : 2000;
}

// CI's seeds: each runs its share of the sequences, the same ones every
// time. KORVA_PROPERTY_SEED replaces them with seeds of its own (the
// given one and the next ones).
constexpr std::array<uint64_t, 4> FixedSeeds{20261216, 57, 4242, 9001};

uint64_t seedOf(size_t index)
{
    bool given = false;
    const qulonglong seed = qEnvironmentVariable("KORVA_PROPERTY_SEED").toULongLong(&given);
    return given ? seed + index : FixedSeeds.at(index);
}

class UpsShutdownProperty : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rig = new Rig; }
    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(rig->pty.isValid()); }
};

class UpsShutdownPropertySeeds : public UpsShutdownProperty, public ::testing::WithParamInterface<size_t>
{};

// One random sequence: a Korva set up at random, then its steps.
void playOneSequence()
{
    Setup setup;
    setup.reportsBit1 = *rc::gen::arbitrary<bool>();
    setup.computerMinutes = *rc::gen::element(0, 0, 1, 2);
    setup.upsMinutes = *rc::gen::element(1, 2);
    rig->begin(setup);
    rc::state::check(Plan{}, *rig, [](const Plan &plan) {
        return rc::gen::map(stepFor(plan), [](const Step &step) -> StepCommandPtr {
            return std::make_shared<const StepCommand>(step);
        });
    });
    rig->finish();
    failOnFaults(*rig);
}

TEST_P(UpsShutdownPropertySeeds, RandomSequencesKeepEveryRuleAgainstTheUps)
{
    rc::detail::TestParams params;
    params.seed = seedOf(GetParam());
    params.maxSuccess = qMax<int>(1, totalRuns() / int(FixedSeeds.size()));
    params.maxSize = 12;
    rc::detail::TestMetadata metadata;
    metadata.id = "UpsShutdownPropertySeeds/" + std::to_string(GetParam());
    metadata.description = metadata.id;
    const rc::detail::TestResult result =
        rc::detail::checkTestable(&playOneSequence, metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        FAIL() << "seed " << params.seed << "\n" << message.str();
    }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, UpsShutdownPropertySeeds, ::testing::Range<size_t>(0, FixedSeeds.size()));

// The sequences RapidCheck shrank a failure to. `before` says what each
// showed before the UPS's shutdown became one record.
struct NamedCase {
    const char *name;
    Setup setup;
    std::vector<Step> steps;
    const char *before;
};

const NamedCase namedCases[] = {
    {"a shutdown the UPS took is forgotten by a Korva started again", {false},
     {{Kind::Shutdown, 1, 1}, {Kind::Restart}},
     "the end of the second run says nothing while the UPS still switches off"},
    {"the mains' failure's shutdown is forgotten by a Korva started again", {false},
     {{Kind::MainsFail}, {Kind::Restart}},
     "the end of the second run says nothing while the UPS still switches off"},
    {"ending with the link lost says nothing of the shutdown the UPS took", {false},
     {{Kind::Shutdown, 1, -1}, {Kind::LinkLost}},
     "Korva ends saying nothing while the UPS still switches off"},
    {"the output back on after the switch-off", {false},
     {{Kind::Shutdown, 1, 1}, {Kind::Pass, 300}},
     "the output on again is not said, and \"it has switched off\" stays on the message line"},
    {"the output back on after the mains' failure's shutdown", {true},
     {{Kind::MainsFail}, {Kind::Pass, 130}},
     "the output on again is not said, and \"it has switched off\" stays on the message line"},
    {"an output cut with nothing held after a kept cancel", {false},
     {{Kind::Restart}, {Kind::WebCancel}, {Kind::OutputOff}, {Kind::Pass, 55}},
     "event 9 logged though no shutdown command was ever written"},
    {"the mains' failure's C reaching a UPS just switched off", {false},
     {{Kind::MainsFail}, {Kind::Pass, 55}, {Kind::MainsBack}, {Kind::Pass, 65}},
     "the UPS switched off and the cancel switched it back on, with no event 9"},
    {"the window's cancel meeting an output cut", {true},
     {{Kind::MainsFail}, {Kind::WindowCancel}, {Kind::OutputOff}},
     "the cancel reached the UPS after Korva heard its output off"},
    {"ending past the time of a shutdown not confirmed, bit 1", {true},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::Pass, 65}},
     "Korva ends saying the UPS may switch off at a time past"},
    {"ending past the time of a shutdown not confirmed", {false},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::Pass, 65}},
     "Korva ends saying the UPS may switch off at a time past"},
    {"a shutdown sent again after a short loss, bit 1", {true},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::LinkBack}},
     "the shutdown command reached the UPS again while it held it"},
    {"a shutdown sent again after a short loss", {false},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::LinkBack}},
     "the shutdown command reached the UPS again while it held it"},
    {"a kept cancel after a restart, the output cut and back", {false},
     {{Kind::Shutdown, 1, 2}, {Kind::Restart}, {Kind::WebCancel}, {Kind::OutputOn}, {Kind::OutputOff}, {Kind::Pass, 90}},
     "the UPS switched off with no event 9"},
    {"a kept cancel after a restart, the output cut and back, bit 1", {true},
     {{Kind::Shutdown, 1, 2}, {Kind::Restart}, {Kind::WebCancel}, {Kind::OutputOn}, {Kind::OutputOff}, {Kind::Pass, 90}},
     "the UPS switched off with no event 9"},
    {"a kept cancel written after the UPS's time", {false},
     {{Kind::Shutdown, 1, 9999}, {Kind::Pass, 55}, {Kind::Restart}, {Kind::WebCancel}, {Kind::RepliesDamaged, 1},
      {Kind::Shutdown, 1, -1}},
     "the cancel went out after the UPS switched off and switched the load back on"},
    {"a kept cancel written after the UPS's time, bit 1", {true},
     {{Kind::Shutdown, 1, 9999}, {Kind::Pass, 55}, {Kind::Restart}, {Kind::WebCancel}, {Kind::RepliesDamaged, 1},
      {Kind::Shutdown, 1, -1}},
     "the cancel went out after the UPS switched off and switched the load back on"},
    {"an output back on that no reply showed before it went off again", {false},
     {{Kind::MainsFail}, {Kind::Pass, 90}, {Kind::MainsBack}, {Kind::OutputOff}, {Kind::OutputOff}},
     "the rig counted a line owed for an output on that Korva never heard"},
    {"a restarted run's shutdown into a lost link after the first one played out", {false},
     {{Kind::MainsFail}, {Kind::Pass, 300}, {Kind::Restart}, {Kind::Pass, 1}, {Kind::LinkLost}},
     "the restarted run gave the power failure's shutdown again, counted against the one that played out"},
    {"the mains back while Korva was not running", {false, 0, 2},
     {{Kind::MainsFail}, {Kind::Pass, 30}, {Kind::KorvaDown}, {Kind::Pass, 10}, {Kind::MainsBack}, {Kind::Pass, 10},
      {Kind::KorvaUp}, {Kind::Pass, 130}},
     "the UPS switched the load off with the mains present: the new run sent no cancel"},
    {"the mains back while Korva was not running, bit 1", {true, 0, 2},
     {{Kind::MainsFail}, {Kind::Pass, 30}, {Kind::KorvaDown}, {Kind::Pass, 10}, {Kind::MainsBack}, {Kind::Pass, 10},
      {Kind::KorvaUp}, {Kind::Pass, 130}},
     "the UPS switched the load off with the mains present: the new run sent no cancel"},
    {"the mains back after the computer shutdown ran", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::Pass, 65}, {Kind::MainsBack}, {Kind::Pass, 130}},
     "the mains' return's cancel kept the halted computer off for good"},
    {"a restart during the power failure", {false, 2, 2},
     {{Kind::MainsFail}, {Kind::Pass, 30}, {Kind::Restart}, {Kind::Pass, 130}},
     "the restarted run counted the computer shutdown anew and gave the UPS shutdown again"},
    {"a restart during the power failure, bit 1", {true, 2, 2},
     {{Kind::MainsFail}, {Kind::Pass, 30}, {Kind::Restart}, {Kind::Pass, 130}},
     "the restarted run counted the computer shutdown anew and gave the UPS shutdown again"},
    {"Korva started past the computer shutdown's time during the failure", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::Pass, 10}, {Kind::KorvaDown}, {Kind::Pass, 65}, {Kind::KorvaUp}, {Kind::Pass, 10}},
     "the restarted run counted the computer shutdown anew"},
    {"the computer shutdown while the UPS holds its shutdown", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::Pass, 65}, {Kind::Pass, 130}},
     "event 9 logged at the computer shutdown and again at the switch-off"},
    {"the countdown window's cancel after the computer shutdown ran, then the mains back", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Pass, 130}, {Kind::WindowCancel}, {Kind::MainsBack}},
     "a power-off started by the sequence before was taken for this one's: the mains' return sent its C"},
    {"a shutdown someone gave after the mains came back past the computer shutdown", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Pass, 130}, {Kind::MainsBack}, {Kind::Shutdown, 1, 9999}},
     "the rig took the new shutdown's own C for the mains' return's"},
    {"a cancel not heard answered, then Korva down while the output went off", {false, 0, 2},
     {{Kind::Shutdown, 1, 2}, {Kind::MainCancel}, {Kind::RepliesLost, 1}, {Kind::KorvaDown}, {Kind::OutputOff},
      {Kind::KorvaUp}},
     "the rig held a shutdown pending against Korva, who could not know the cancel arrived"},
    {"ending twice past the time of a shutdown written into a silent link", {false},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::Pass, 300}, {Kind::Restart}, {Kind::KorvaDown}},
     "each end said the UPS may have switched off, the same line twice"},
    {"the power failure's shutdown written into a silent link, Korva started again", {false},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::Restart}, {Kind::LinkBack}},
     "the restarted run took up a shutdown the UPS never had"},
    {"the mains back during a long pass, the cancel written past the UPS's time", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Pass, 55}, {Kind::MainsBack}, {Kind::Pass, 300}},
     "the rig counted seconds where Korva had no command step"},
    {"the main window's cancel just before the mains returns after the computer shutdown", {false, 1, 1},
     {{Kind::Pass, 65}, {Kind::MainsFail}, {Kind::Pass, 55}, {Kind::Pass, 90}, {Kind::MainCancel}, {Kind::MainsBack}},
     "the rig took the user's cancel for the mains' return's"},
    {"a new power failure after the mains' return held its cancel back", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::Pass, 90}, {Kind::MainsBack}, {Kind::MainsFail}},
     "the rig took the new failure's countdown's C for the mains' return's"},
    {"Korva started again past the computer shutdown's time, its link lost at once", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Pass, 90}, {Kind::Restart}, {Kind::LinkLost}, {Kind::LinkBack}},
     "the computer shutdown waited for the link's return"},
    {"Korva started again without a link during the power failure", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::LinkLost}, {Kind::Restart}, {Kind::Pass, 65}, {Kind::LinkBack}},
     "the computer shutdown waited for the link's return, past the failure's start and its minute"},
    {"Korva started again at once in a power failure", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Restart}, {Kind::Pass, 300}},
     "the computer countdown, shortened to the failure's start, counted the seconds before it twice"},
    {"the mains back and failing again around a restart after the computer shutdown", {false, 1, 1},
     {{Kind::MainsFail}, {Kind::Pass, 65}, {Kind::Restart}, {Kind::MainsBack}, {Kind::MainsFail}},
     "the restarted run's mains' return left the computer countdown at zero, and sent its C after the power-off"},
    {"an output off by itself, then the mains failing and back, and a short loss", {false, 2, 2},
     {{Kind::RepliesLost, 1}, {Kind::OutputOff}, {Kind::MainsFail}, {Kind::MainsBack}, {Kind::LinkLost}, {Kind::LinkBack}},
     "the rig took the mains' return's C written again after the loss for a C of its own"},
    {"the mains back and failing again while Korva is down", {false, 2, 1},
     {{Kind::MainsFail}, {Kind::KorvaDown}, {Kind::Pass, 90}, {Kind::MainsBack}, {Kind::Pass, 65}, {Kind::MainsFail},
      {Kind::KorvaUp}},
     "the model counted the computer countdown from a failure's start no run of Korva could tell from the first"},
    {"a restart after the mains' return held its cancel back", {false, 1, 2},
     {{Kind::MainsFail}, {Kind::Pass, 65}, {Kind::MainsBack}, {Kind::Restart}, {Kind::Pass, 130}},
     "the model took the switch-off the held-back cancel left for a lost cancel, after the restart"},
    {"a cancel given while the output is off before the UPS's time", {false},
     {{Kind::Shutdown, 2, 2}, {Kind::OutputOff}, {Kind::WebCancel}, {Kind::OutputOn}, {Kind::Pass, 130}},
     "the cancel was dropped as the output was off, and the UPS switched off at its time"},
    {"the mains failing while a user's shutdown switches the UPS off", {false, 1, 2},
     {{Kind::Shutdown, 1, 2}, {Kind::Pass, 55}, {Kind::MainsFail}, {Kind::Pass, 65}},
     "the computer shutdown ran hours after the power failure was first heard"},
    {"the mains back while the output is on by hand, then a restart", {false, 2, 1},
     {{Kind::MainsFail}, {Kind::OutputOn}, {Kind::MainsBack}, {Kind::Restart}, {Kind::Pass, 90}},
     "the UPS switched the load off with the mains present by the power failure's shutdown"},
    {"a restart in a power failure and a damaged reply", {false, 0, 2},
     {{Kind::MainsFail}, {Kind::Restart}, {Kind::Pass, 1}, {Kind::RepliesDamaged, 1}, {Kind::Pass, 30}},
     "the countdown's C, answered only after its S, was taken for the S's cancel"},
    {"a restart in a power failure and a damaged reply, bit 1 reported", {true, 0, 2},
     {{Kind::MainsFail}, {Kind::Restart}, {Kind::Pass, 1}, {Kind::RepliesDamaged, 1}, {Kind::Pass, 30}},
     "the countdown's C, answered only after its S, was written again as bit 1 showed"},
};

TEST_F(UpsShutdownProperty, SequencesFoundBefore)
{
    // KORVA_PROPERTY_CASE plays only the cases whose name holds its text.
    const QString only = qEnvironmentVariable("KORVA_PROPERTY_CASE");
    for (const NamedCase &c : namedCases) {
        if (!QString::fromLatin1(c.name).contains(only))
            continue;
        SCOPED_TRACE(c.name);
        rig->begin(c.setup);
        for (const Step &step : c.steps)
            rig->run(step);
        rig->finish();
        EXPECT_TRUE(rig->faults().isEmpty()) << rig->faults().join(u'\n').toStdString() << "\n(before: " << c.before << ")";
    }
}

} // namespace
