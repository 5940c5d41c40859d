// The twelve events and the per-second status evaluation, against real
// databases, stub outside programs and a stand-in for the poll cycle.

#include "../smssender/FakeGateway.h"
#include "../smssender/SmsTestSupport.h"
#include "EnvVar.h"
#include "EventsFixture.h"

#include "core/CoreTexts.h"
#include "core/DataCenterConfig.h"
#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Form10.h"
#include "core/Form11.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/LocalAddress.h"
#include "platform/StandardError.h"
#include "platform/WatchedRun.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace DataCenter;
using eventtest::CommandRecorder;
using eventtest::DuringWait;
using eventtest::Launched;
using eventtest::ProgramFolderFixture;

namespace {

const char *const Names[12] = {"Program started", "Program closed", "UPS connected", "Connection lost",
                               "PC shutdown",     "Power failure",  "Battery low",   "Power restored",
                               "UPS shutdown",    "UPS overload",   "UPS fault",     "UPS self-test"};

class EventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eventtest::resetProgramState(QDateTime(QDate(2024, 12, 15), QTime(14, 3, 7)));
        coreTexts().eventTypeName = [](int index) { return QString::fromLatin1(Names[index]); };
        InitDatabase();
        UPSReadings.LinkOK = True;
        UPSReadings.OutputVolt = 230;
        UPSReadings.BatteryVolt = 2.27f;
    }
    void TearDown() override { coreTexts() = CoreTexts{}; }

    // One second of the evaluation, with the given status.
    void second(bool mainsFailed, bool batteryLow, bool upsFault, bool testing, qint16 load)
    {
        UPSReadings.StatusUtilityFail = Flag(mainsFailed);
        UPSReadings.StatusBatteryLow = Flag(batteryLow);
        UPSReadings.StatusUPSFail = Flag(upsFault);
        UPSReadings.StatusTestOn = Flag(testing);
        UPSReadings.LoadPercent = load;
        ClockDriver driver;
        CheckUPSState();
    }

    static bool loaded(int n) { return korva::forms().isLoaded(n); }
    static QStringList errors() { return korva::ErrorList::instance().lines(); }

    ProgramFolderFixture folder;
    eventtest::ComputerCountdownHold hold;
};

TEST_F(EventsTest, ScriptedTimelineOfStatusBits)
{
    Settings &s = settings();
    s.PowerFailSysOn = s.PowerFailUPSOn = true;
    s.PowerFailSysTime = 5;
    s.PowerFailUPSTime = 3;
    s.BatLowSysOn = s.BatLowUPSOn = true;
    s.BatLowSysTime = 1;
    s.BatLowUPSTime = 1;
    s.EventPopup = true;
    s.MailOn[5] = true;
    s.SmsOn[5] = true;
    s.MailHost = QStringLiteral("smtp.example");
    s.SmsProvider = 1;
    s.SmsText[5] = QStringLiteral("mains down");

    struct Second {
        const char *what;
        bool mains, low, fault, test;
        qint16 load;
        QList<int> events;          // rows written in this second
        QStringList commands;       // commands that reached the slot
        QStringList programs;       // outside programs started (sorted)
        int computerSeconds;        // Form10 countdown, -1 closed
        bool upsWindow;
    };
    const Second timeline[] = {
        {"all well", false, false, false, false, 50, {}, {}, {}, -1, false},
        {"mains fails", true, false, false, false, 50, {6}, {"C", "S03R0001"}, {"Sendrel", "TXTSEND", "Tonvik"}, 300, true},
        {"still on battery", true, false, false, false, 50, {}, {}, {}, 300, true},
        {"battery low on battery", true, true, false, false, 50, {7}, {"C", "S01R0001"}, {"Tonvik"}, 60, true},
        {"battery recovers on battery", true, false, false, false, 50, {}, {}, {}, 60, true},
        {"mains returns", false, false, false, false, 50, {8}, {"C"}, {}, -1, false},
        {"mains stays", false, false, false, false, 50, {}, {}, {}, -1, false},
        {"overload", false, false, false, false, 101, {10}, {}, {"Tonvik"}, -1, false},
        {"overload stays", false, false, false, false, 101, {}, {}, {}, -1, false},
        {"load exactly 100", false, false, false, false, 100, {}, {}, {}, -1, false},
        {"overload again", false, false, false, false, 101, {10}, {}, {"Tonvik"}, -1, false},
        {"UPS fault", false, false, true, false, 50, {11}, {}, {"Tonvik"}, -1, false},
        {"fault and self-test", false, false, true, true, 50, {12}, {}, {}, -1, false},
        {"fault clears", false, false, false, true, 50, {}, {}, {}, -1, false},
        {"fault again", false, false, true, true, 50, {11}, {}, {"Tonvik"}, -1, false},
    };

    CommandRecorder recorder;
    int launchCount = 0;
    for (const Second &t : timeline) {
        SCOPED_TRACE(t.what);
        const QList<int> before = folder.eventTypes();
        recorder.sent.clear();
        second(t.mains, t.low, t.fault, t.test, t.load);
        waitFor([&] { return recorder.sent.size() >= t.commands.size(); });
        recorder.take();

        EXPECT_EQ(folder.eventTypes().mid(before.size()), t.events);
        EXPECT_EQ(recorder.sent, t.commands);
        QList<Launched> launches = folder.launches(launchCount + t.programs.size()).mid(launchCount);
        launchCount += launches.size();
        QStringList programs;
        for (const Launched &l : launches)
            programs << l.program;
        programs.sort();
        EXPECT_EQ(programs, t.programs);
        if (t.computerSeconds < 0)
            EXPECT_FALSE(loaded(Form10::Number));
        else if (loaded(Form10::Number))
            EXPECT_EQ(korva::form<Form10>().ShuntDown, t.computerSeconds);
        else
            ADD_FAILURE() << "computer countdown closed";
        EXPECT_EQ(loaded(Form11::Number), t.upsWindow);
    }
    // Nothing failed: what the error list holds is the UPS's shutdown as
    // it changed (each taken, each cancelled).
    QStringList failures = errors();
    failures.removeIf([](const QString &line) {
        return line.contains(QLatin1String("the UPS took the UPS shutdown command"))
               || line.contains(QLatin1String("the UPS confirmed the cancel"));
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(EventState.PowerFailLatch, 0);
    EXPECT_EQ(EventState.BatteryBadLatch, True);
    EXPECT_EQ(EventState.UPSTestLatch, True);

    // What went out for the power failure, byte for byte.
    const QList<Launched> all = folder.launches();
    EXPECT_TRUE(all.contains(Launched{"Tonvik", {"UPSPower failure"}}));
    EXPECT_TRUE(all.contains(Launched{"TXTSEND", {"[1][][][][mains down][][F][0]", "Power failure"}}));
    EXPECT_TRUE(all.contains(Launched{"Sendrel", {"[smtp.example][][][][][Power failure][][F][0]"}}));
}

TEST_F(EventsTest, MainsReturnWithoutPowerFailureDoesNothing)
{
    StartSysShuntDown(5);
    second(false, false, false, false, 50);
    EXPECT_TRUE(folder.eventTypes().isEmpty());
    EXPECT_TRUE(loaded(Form10::Number)) << "a user's countdown goes on";
    EXPECT_TRUE(UserCommand().isEmpty());
}

TEST_F(EventsTest, MainsReturnCancelsEveryCountdownWhateverTheVoltage)
{
    second(true, false, false, false, 50);
    StartSysShuntDown(9);   // the user's own
    UPSReadings.OutputVolt = 0;
    second(false, false, false, false, 50);
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8}));
    EXPECT_EQ(UserCommand(), QStringLiteral("C"));
    EXPECT_FALSE(loaded(Form10::Number));
}

TEST_F(EventsTest, BatteryLowOnMainsIsLoggedButShutsNothingDown)
{
    Settings &s = settings();
    s.BatLowSysOn = s.BatLowUPSOn = true;
    s.BatLowSysTime = 2;
    s.BatLowUPSTime = 1;
    s.EventPopup = true;
    s.MailOn[6] = true;
    CommandRecorder recorder;

    second(false, true, false, false, 50);
    EXPECT_EQ(folder.eventTypes(), QList<int>{7});
    EXPECT_EQ(EventState.BatteryLowLatch, True);
    EXPECT_EQ(folder.launches(2).size(), 2) << "pop-up and mail";
    EXPECT_FALSE(loaded(Form10::Number));
    EXPECT_FALSE(loaded(Form11::Number));
    second(false, true, false, false, 50);
    recorder.waitTurns();
    EXPECT_TRUE(recorder.sent.isEmpty());

    // The mains fails while the battery is still low: now they start, once.
    second(true, true, false, false, 50);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.size() == 2; }));
    EXPECT_EQ(recorder.sent, (QStringList{"C", "S01R0001"}));
    ASSERT_TRUE(loaded(Form10::Number));
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 120);
    second(true, true, false, false, 50);
    recorder.waitTurns();
    EXPECT_EQ(recorder.sent.size(), 2);
    EXPECT_EQ(folder.eventTypes(), (QList<int>{7, 6})) << "event 7 is not logged twice";
}

TEST_F(EventsTest, BatteryStillLowAtTheNextFailureStartsTheCountdownsAgain)
{
    Settings &s = settings();
    s.BatLowSysOn = true;
    s.BatLowSysTime = 3;
    second(true, true, false, false, 50);
    ASSERT_TRUE(loaded(Form10::Number));
    second(false, true, false, false, 50);   // mains back, battery still low
    EXPECT_FALSE(loaded(Form10::Number));
    second(true, true, false, false, 50);    // fails again
    ASSERT_TRUE(loaded(Form10::Number));
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 180);
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 7, 8, 6}));
}

TEST_F(EventsTest, BatteryLowClearingOnBatteryOnlyRearms)
{
    Settings &s = settings();
    s.BatLowSysOn = true;
    s.BatLowSysTime = 4;
    second(true, true, false, false, 50);
    ASSERT_TRUE(loaded(Form10::Number));
    second(true, false, false, false, 50);
    EXPECT_EQ(EventState.BatteryLowLatch, 0);
    EXPECT_TRUE(loaded(Form10::Number)) << "the countdowns go on while on battery";
    EXPECT_TRUE(UserCommand().isEmpty());
    s.BatLowSysTime = 2;
    second(true, true, false, false, 50);
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 120) << "the shorter time wins";
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 7, 7}));
}

// A battery-low that rises and clears while the mains is there started no
// countdown, so its clearing cancels none: one the user, the web or the
// schedule started runs on, and no "C" reaches the UPS.
TEST_F(EventsTest, BatteryLowClearingOnMainsLeavesOtherCountdownsRunning)
{
    Settings &s = settings();
    s.BatLowSysOn = s.BatLowUPSOn = true;
    s.BatLowSysTime = 1;
    s.BatLowUPSTime = 1;
    const struct {
        const char *name;
        std::function<void()> start;
        int window;
    } cases[] = {
        {"computer countdown", [] { StartSysShuntDown(5); }, Form10::Number},
        {"UPS countdown", [] { StartUPSShuntDown(5, 9999); }, Form11::Number},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandRecorder recorder;
        {
            ClockDriver driver;
            c.start();
        }
        ASSERT_TRUE(loaded(c.window));
        ASSERT_TRUE(waitFor([] { return !Form11::CommandPending; }));
        recorder.waitTurns();
        const qsizetype sent = recorder.sent.size();
        for (int k = 0; k < 4; ++k)
            second(false, true, false, false, 50);
        second(false, false, false, false, 50);
        recorder.waitTurns();
        EXPECT_TRUE(loaded(c.window)) << "the countdown runs on";
        EXPECT_EQ(recorder.sent.mid(sent), QStringList()) << "no C to the UPS";
        EXPECT_EQ(folder.eventTypes().count(BatteryLow), 1);
        korva::forms().unload(c.window);
        folder.exec(folder.eventDb(), QStringLiteral("DELETE FROM allevent"));
    }
}

// A notice on show (a line the user must act on, here the web server's
// failure at start) stays the line shown past the start, the link coming
// up and a self-test. Every event the user must see at once becomes the
// line shown, and the notice stays in the list below it.
TEST_F(EventsTest, AnEventToSeeAtOnceComesOverANotice)
{
    const struct {
        void (*raise)();
        bool comesOver;
    } cases[] = {
        {EventProgramStart, false}, {[] { EventProgramClose(); }, false}, {EventConnectOK, false}, {EventConnectLost, true},
        {EventSystemShutdown, true}, {EventPowerFail, true},    {EventBatteryLow, true}, {EventPowerRestore, true},
        {[] { EventUPSShutdown(); }, true}, {EventOverload, true},     {EventBatteryBad, true}, {EventUPSTest, false},
    };
    MessageHistory &history = MessageHistory::instance();
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(Names[n - 1]);
        history.clear();
        EventState = {};
        EventState.PowerFailLatch = n == PowerRestore ? True : 0;
        AddRecentNotice(QStringLiteral("HTTP Fail"));
        cases[n - 1].raise();
        ASSERT_TRUE(history.entry(0).endsWith(QLatin1String(Names[n - 1])));
        const QString shown = history.lines().at(history.visibleIndex());
        EXPECT_EQ(shown, cases[n - 1].comesOver ? history.entry(0) : history.entry(1));
        EXPECT_TRUE(history.entry(1).endsWith(QLatin1String("  HTTP Fail")));
    }
}

TEST_F(EventsTest, FailedStartsAndRowsNeverStopTheEvaluation)
{
    Settings &s = settings();
    s.PowerFailSysOn = true;
    s.PowerFailSysTime = 5;
    s.PowerFailUPSOn = true;
    s.PowerFailUPSTime = 120;   // more than the UPS command carries: refused
    s.EventPopup = true;
    s.MailOn[5] = s.SmsOn[5] = true;
    for (const char *program : {"Tonvik", "Sendrel", "TXTSEND"})
        folder.removeProgram(QLatin1String(program));
    CloseDatabase();

    EXPECT_NO_THROW(second(true, false, false, false, 50));
    EXPECT_EQ(EventState.PowerFailLatch, True);
    EXPECT_TRUE(loaded(Form10::Number));
    // The event's line, then the two alerts that did not go out.
    EXPECT_TRUE(MessageHistory::instance().entry(2).endsWith(QLatin1String("  Power failure")));
    EXPECT_TRUE(MessageHistory::instance().entry(1).contains(QLatin1String("Power failure (): ")));
    EXPECT_TRUE(MessageHistory::instance().entry(0).contains(QLatin1String("Power failure (): ")));
    // Every step failed in turn, in the event's order: countdowns and
    // pop-up before the row, mail before SMS.
    QStringList oldestFirst = errors();
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    const QString lines = oldestFirst.join(u'\n');
    qsizetype previous = -1;
    for (const char *step : {"UPS shutdown of 120", "event 6 pop-up", "event 6 row", "Power failure (): Program not found: ",
                             "/Sendrel", "/TXTSEND"}) {
        const qsizetype at = lines.indexOf(QLatin1String(step));
        EXPECT_GT(at, previous) << step << "\n" << lines.toStdString();
        previous = at;
    }
    EXPECT_FALSE(lines.contains(QLatin1String("[F]"))) << "no command line (it holds a password) in the list";
}

// The texts of the tests below: the chosen language's rows "[n]", the
// English ones "En".
void markTexts()
{
    coreTexts().langText = [](int row) { return QStringLiteral("[%1]").arg(row); };
    coreTexts().englishText = [](int row) { return QStringLiteral("E%1").arg(row); };
}

// An alert whose program cannot start did not go out, whatever kept it
// from starting: a missing program, or a mail body over the system's
// argument limit, which cannot be passed on. The user reads it on the
// message line, in the chosen language, which keeps showing it past the
// next event that need not be seen at once; the administrator in the error
// list and on standard error, in English, as the message line reads: the
// event, the channel, "not sent" and the reason.
TEST_F(EventsTest, AnAlertThatDidNotGoOutIsSaidWhereItIsSeen)
{
    markTexts();
    QStringList standardError;
    korva::StandardError::setSink([&](const QString &line) { standardError << line; });
    Settings &s = settings();
    s.MailOn[ConnectOK - 1] = s.SmsOn[ConnectOK - 1] = true;
    struct Case {
        const char *name;
        std::function<void()> breakIt;
        QString errorLine;
        QString notice;
        QString reason;
    };
    const Case cases[] = {
        {"mail body over the argument limit", [&] { s.MailText[ConnectOK - 1] = QString(200 * 1024, u'x'); },
         "E276 E133 (E208): Cannot start ", "[276] UPS connected ([208]): ", "[287] "},
        {"SMS program missing", [&] { folder.removeProgram(QStringLiteral("TXTSEND")); },
         "E276 E133 (E212): Program not found: ", "[276] UPS connected ([212]): ", "[333] "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.MailText[ConnectOK - 1].clear();
        MessageHistory::instance().clear();
        korva::ErrorList::instance().clear();
        standardError.clear();
        c.breakIt();

        EventConnectOK();
        EventState.UPSTestLatch = 0;
        EventUPSTest();   // the next event, without alerts, one that goes below a notice

        MessageHistory &history = MessageHistory::instance();
        const QString shown = history.lines().at(history.visibleIndex());
        EXPECT_TRUE(shown.contains(c.notice + c.reason)) << shown.toStdString();
        EXPECT_TRUE(history.entry(0).endsWith(QLatin1String("  UPS self-test"))) << "added below the notice";
        ASSERT_EQ(errors().size(), 1) << errors().join(u'\n').toStdString();
        EXPECT_TRUE(errors().first().contains(c.errorLine)) << errors().first().toStdString();
        // The error line once; the notice on the message line is not said a
        // second time. The two events are said as their lines.
        EXPECT_EQ(standardError.filter(c.errorLine).size(), 1) << standardError.join(u'\n').toStdString();
        EXPECT_TRUE(standardError.filter(c.notice).isEmpty()) << standardError.join(u'\n').toStdString();
        EXPECT_EQ(standardError.size(), 3) << standardError.join(u'\n').toStdString();
    }
    // The alert programs that did start end here, not in a later test after
    // this test's folder is gone.
    EXPECT_TRUE(waitFor([] { return korva::WatchedRun::running() == 0; }));
    korva::StandardError::setSink({});
}

namespace {

// Puts a program into the fixture's program folder in place of its stub:
// a script, or with an empty body a link to the program the build made.
void replaceProgram(ProgramFolderFixture &folder, const QString &name, const QByteArray &script)
{
    const QString path = QDir(folder.path()).filePath(name);
    folder.removeProgram(name);
    if (script.isEmpty()) {
        ASSERT_TRUE(QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/") + name, path));
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

namespace {

// The real TXTSEND in the fixture's program folder, with a language table,
// reading its txtsend.ini there, while standard error's lines go to
// `standardError`.
class RealTxtsend
{
public:
    RealTxtsend(ProgramFolderFixture &folder, QStringList &standardError)
        : m_home("KORVA_HOME", folder.path().toUtf8())
    {
        korva::StandardError::setSink([&standardError](const QString &line) { standardError << line; });
        replaceProgram(folder, QStringLiteral("TXTSEND"), {});
        smstest::writeLangData(folder.path());
    }
    ~RealTxtsend() { korva::StandardError::setSink({}); }
    RealTxtsend(const RealTxtsend &) = delete;
    RealTxtsend &operator=(const RealTxtsend &) = delete;

private:
    EnvVar m_home;
};

} // namespace

namespace {

// With the message line, the error list and `standardError` cleared, the
// link-up event and its alerts run to their end: the message line's line
// on show.
QString lineShownAfterTheAlerts(QStringList &standardError)
{
    MessageHistory::instance().clear();
    korva::ErrorList::instance().clear();
    standardError.clear();
    EventConnectOK();
    EXPECT_TRUE(waitFor([] { return korva::WatchedRun::running() == 0; }));
    const MessageHistory &history = MessageHistory::instance();
    return history.lines().at(history.visibleIndex());
}

} // namespace

// An alert whose program started but failed did not go out either: said,
// once the program has ended, on the message line with the program's reason
// (its status line in the chosen language where TXTSEND has its texts, else
// its last line on standard error, else its exit status), in the error
// list and on standard error in English. What the program wrote reaches
// standard error too, every line with its name in front. TXTSEND is the
// real one, with no gateway in its txtsend.ini; the mail program a script.
TEST_F(EventsTest, AnAlertProgramThatFailsIsSaidWhereItIsSeen)
{
    markTexts();
    QStringList standardError;
    korva::StandardError::setSink([&](const QString &line) { standardError << line; });
    const EnvVar home("KORVA_HOME", folder.path().toUtf8());   // TXTSEND's folder, for its txtsend.ini
    QFile(QDir(folder.path()).filePath(QStringLiteral("txtsend.ini"))).open(QIODevice::WriteOnly);
    const QString noGateway = QStringLiteral("TXTSEND: gateway 0: failed: no address or port set in txtsend.ini");
    struct Case {
        const char *name;
        bool sms;
        QByteArray program;   // empty: the real TXTSEND
        qint16 language;      // with TXTSEND's texts when not 0
        QString reason;
        QString said;
        QStringList programsLines;
    };
    const Case cases[] = {
        {"TXTSEND without a gateway", true, {}, 0, noGateway, noGateway, {noGateway}},
        {"TXTSEND without a gateway, in Chinese", true, {}, 1, noGateway, "tw186-tw286", {"TXTSEND: tw186-tw286", noGateway}},
        {"a mail program that says why", false, "echo 'connecting to smtp.example'\necho 'no route' >&2\nexit 1\n", 0,
         "no route", "no route", {"Sendrel: connecting to smtp.example", "Sendrel: no route"}},
        {"a mail program that says nothing", false, "exit 1\n", 0, "Sendrel ended with exit status 1", "[330]", {}},
    };
    Settings &s = settings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replaceProgram(folder, c.sms ? QStringLiteral("TXTSEND") : QStringLiteral("Sendrel"), c.program);
        if (c.language != 0)
            smstest::writeLangData(folder.path());
        DataCenter::SetLanguage(s, c.language);
        s.MailOn[ConnectOK - 1] = !c.sms;
        s.SmsOn[ConnectOK - 1] = c.sms;
        const QString notice = QStringLiteral("[276] UPS connected ([%1]): ").arg(c.sms ? 212 : 208);
        EXPECT_TRUE(lineShownAfterTheAlerts(standardError).endsWith(notice + c.said))
            << MessageHistory::instance().lines().join(u'\n').toStdString();
        const QString errorLine = QStringLiteral("E276 E133 (E%1): ").arg(c.sms ? 212 : 208) + c.reason;
        ASSERT_EQ(errors().size(), 1) << errors().join(u'\n').toStdString();
        EXPECT_TRUE(errors().first().endsWith(errorLine)) << errors().first().toStdString();
        // The program's lines, then the error line once; the notice on the
        // message line is not said a second time.
        const QStringList expected = c.programsLines + QStringList{korva::StandardError::named(errorLine)};
        EXPECT_EQ(standardError.mid(standardError.size() - expected.size()), expected)
            << standardError.join(u'\n').toStdString();
        EXPECT_TRUE(standardError.filter(notice).isEmpty()) << standardError.join(u'\n').toStdString();
    }
    korva::StandardError::setSink({});
}

// An SMS alert that the real TXTSEND could not get through is said as
// every failed alert is, with its cause: the gateway's refusal with the
// gateway's text from the reply tables (in the chosen language on the
// message line, in English on standard error), and each failure that has
// no table text of its own with a text that names it, the address of a
// gateway that refuses the connection too. The gateway is a stand-in on
// 127.0.0.1.
TEST_F(EventsTest, AnSmsAlertThatDidNotGoOutIsSaidWithItsCause)
{
    markTexts();
    QStringList standardError;
    const RealTxtsend txtsend(folder, standardError);
    struct Case {
        const char *name;
        qint16 gateway;
        QString phone;
        QByteArray answer;     // empty: the gateway is never reached
        qint16 language;
        QString said;          // on the message line, after the channel
        QString reason;        // on standard error
        bool refused = false;  // the gateway's port refuses the connection (its address for %1)
    };
    const Case cases[] = {
        {"gateway 0 refuses", 0, "+886912345678", "-100", 0, "en196", "TXTSEND: gateway 0: refused: answered -100 (en196)"},
        {"gateway 0 refuses, in Chinese", 0, "+886912345678", "-203", 2, "cn200",
         "TXTSEND: gateway 0: refused: answered -203 (en200)"},
        {"gateway 1 refuses", 1, "+886912345678", "ERR: 105, Invalid Destination Address", 1, "tw227",
         "TXTSEND: gateway 1: refused: answered 105 (en227)"},
        {"a phone number beginning with 0", 0, "0912345678", {}, 1, "tw186-tw344",
         "TXTSEND: gateway 0: failed: the phone number starts with 0; nothing sent"},
        {"no gateway chosen", -1, "+886912345678", {}, 0, "en186-en345", "TXTSEND: gateway -1: failed: no such gateway"},
        {"an answer without a code", 0, "+886912345678", "<html>Error</html>", 2, "cn186-cn346",
         "TXTSEND: gateway 0: failed: the answer ends without a code"},
        {"the gateway refuses the connection", 1, "+886912345678", {}, 1, "tw186-tw362 %1",
         "TXTSEND: gateway 1: failed: the gateway %1 refused the connection", true},
    };
    Settings &s = settings();
    s.SmsOn[ConnectOK - 1] = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway;
        gateway.script({{c.answer}});
        const quint16 port = c.refused ? smstest::closedPort() : gateway.port();
        smstest::writeSettingsFile(folder.path(), port);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
        DataCenter::SetLanguage(s, c.language);
        s.SmsProvider = c.gateway;
        s.SmsPhone = c.phone;
        EXPECT_TRUE(lineShownAfterTheAlerts(standardError)
                        .endsWith(QStringLiteral("[276] UPS connected ([212]): ") + QString(c.said).replace("%1", address)))
            << MessageHistory::instance().lines().join(u'\n').toStdString();
        const QString errorLine = QStringLiteral("E276 E133 (E212): ") + QString(c.reason).replace("%1", address);
        EXPECT_EQ(standardError.filter(korva::StandardError::named(errorLine)).size(), 1)
            << standardError.join(u'\n').toStdString();
        EXPECT_EQ(gateway.connectionsSoFar(), c.answer.isEmpty() ? 0 : 1);
    }
}

// An SMS alert that went out is one line on standard error (the journal):
// TXTSEND's, naming its event and the gateway's answer. The status line
// it keeps for a window to show stays out, whatever the language.
TEST_F(EventsTest, AnSmsAlertThatWentOutIsOneLineNamingItsEvent)
{
    markTexts();
    QStringList standardError;
    const RealTxtsend txtsend(folder, standardError);
    Settings &s = settings();
    s.SmsOn[ConnectOK - 1] = true;
    s.SmsProvider = 0;
    s.SmsPhone = QStringLiteral("+886912345678");
    for (const qint16 language : {qint16(0), qint16(1)}) {
        SCOPED_TRACE(language);
        FakeGateway gateway;
        gateway.script({{"0"}});
        smstest::writeSettingsFile(folder.path(), gateway.port());
        DataCenter::SetLanguage(s, language);
        lineShownAfterTheAlerts(standardError);
        EXPECT_EQ(gateway.connectionsSoFar(), 1);
        EXPECT_EQ(standardError.filter(QStringLiteral("TXTSEND")),
                  QStringList{"TXTSEND: E133: gateway 0: answered 0 (en190)"})
            << standardError.join(u'\n').toStdString();
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    }
}

// Each failed alert is an event of its own: mains that fail and return
// three times with the SMS alert on both events, its program missing, are
// six alerts not sent and six lines on standard error, none folded into
// another.
TEST_F(EventsTest, EachFailedAlertIsItsOwnLine)
{
    markTexts();
    QStringList standardError;
    korva::StandardError::setSink([&](const QString &line) { standardError << line; });
    folder.removeProgram(QStringLiteral("TXTSEND"));
    Settings &s = settings();
    s.SmsOn[PowerFail - 1] = s.SmsOn[PowerRestore - 1] = true;
    for (int flap = 0; flap < 3; ++flap) {
        second(true, false, false, false, 50);
        second(false, false, false, false, 50);
    }
    korva::StandardError::setSink({});
    EXPECT_EQ(standardError.filter(QStringLiteral("E276 E136 (E212): Program not found")).size(), 3)
        << standardError.join(u'\n').toStdString();
    EXPECT_EQ(standardError.filter(QStringLiteral("E276 E138 (E212): Program not found")).size(), 3)
        << standardError.join(u'\n').toStdString();
}

// A command the user gives is an event of its own too: T clicked twice,
// then TL twice, while the UPS is not connected, are four lines.
TEST_F(EventsTest, EachRefusedCommandIsItsOwnLine)
{
    QStringList standardError;
    korva::StandardError::setSink([&](const QString &line) { standardError << line; });
    UPSReadings.LinkOK = 0;
    for (const char *command : {"T", "T", "TL", "TL"})
        GiveUPSCommandOrSay(QLatin1String(command));
    korva::StandardError::setSink({});
    for (const char *command : {"T", "TL"})
        EXPECT_EQ(standardError.filter(QStringLiteral(": %1 was not sent").arg(QLatin1String(command))).size(), 2)
            << standardError.join(u'\n').toStdString();
}

// An alert program that has not ended five minutes on is said once as an
// alert not sent, and left to run: the later end of a run no longer
// watched is not said again.
TEST_F(EventsTest, AnAlertProgramThatDoesNotEndIsSaidOnce)
{
    markTexts();
    const QString release = QDir(folder.path()).filePath(QStringLiteral("release"));
    replaceProgram(folder, QStringLiteral("Sendrel"),
                   "while [ ! -e \"$(dirname \"$0\")/release\" ]; do sleep 0.05; done\nexit 1\n");
    settings().MailOn[ConnectOK - 1] = true;
    EventConnectOK();
    const QString notSent = QStringLiteral("[276] UPS connected ([208]): [332]");

    korva::Clock::advance(5 * 60 * 1000 - 1);
    korva::WatchedRun::checkPatience();
    EXPECT_FALSE(MessageHistory::instance().lines().join(u'\n').contains(notSent));
    korva::Clock::advance(1);
    korva::WatchedRun::checkPatience();
    korva::WatchedRun::checkPatience();
    EXPECT_EQ(MessageHistory::instance().lines().filter(notSent).size(), 1)
        << MessageHistory::instance().lines().join(u'\n').toStdString();
    EXPECT_EQ(errors().filter(QStringLiteral("Sendrel has not ended after 5 minutes; it runs on")).size(), 1);

    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitFor([] { return korva::WatchedRun::running() == 0; }));
    EXPECT_EQ(MessageHistory::instance().lines().filter(QStringLiteral("[276]")).size(), 1);
}

TEST_F(EventsTest, LinkLossClearsTheReadingsEvenWhenTheRowFails)
{
    UPSReadings.InputVolt = 231;
    UPSReadings.RatingVolt = 230;
    UPSReadings.UPSModel = QStringLiteral("SIM-1000");
    UPSReadings.StatusUtilityFail = True;
    UPSReadings.HasLoad = True;
    CloseDatabase();
    EventConnectLost();
    EXPECT_EQ(UPSReadings.InputVolt, 0);
    EXPECT_EQ(UPSReadings.OutputVolt, 0);
    EXPECT_EQ(UPSReadings.RatingVolt, 0);
    EXPECT_TRUE(UPSReadings.UPSModel.isEmpty());
    EXPECT_EQ(UPSReadings.StatusUtilityFail, True);
    EXPECT_EQ(UPSReadings.HasLoad, True);
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(MessageHistory::instance().entry(0).endsWith(QLatin1String("Connection lost")));
}

TEST_F(EventsTest, StatusEvaluationKeepsStateAndTrayCurrentWhileUnlinked)
{
    second(false, false, false, false, 50);
    EXPECT_EQ(EventState.UPSState, StateNormal);
    UPSReadings.LinkOK = False;
    second(true, false, false, false, 50);
    EXPECT_EQ(EventState.UPSState, StateNoLink);
    EXPECT_EQ(EventState.TrayState, StateNoLink);
    EXPECT_EQ(folder.eventTypes(), QList<int>{6}) << "the flags still count while unlinked";
}

TEST_F(EventsTest, PowerFailureIsNotRaisedAgainInsideItsOwnWait)
{
    settings().PowerFailUPSOn = true;
    settings().PowerFailUPSTime = 3;
    CommandRecorder recorder;
    int nested = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        if (loaded(Form11::Number) && nested < 3) {
            ++nested;
            CheckUPSState();
        }
    });
    again.start(1);
    second(true, false, false, false, 50);
    EXPECT_GT(nested, 0);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.size() == 2; }));
    recorder.waitTurns();
    EXPECT_EQ(recorder.sent, (QStringList{"C", "S03R0001"})) << "one start, not one per evaluation";
    EXPECT_EQ(folder.eventTypes(), QList<int>{6});
}

TEST_F(EventsTest, PowerFailureDuringAUserStartedUpsShutdownWins)
{
    settings().PowerFailUPSOn = true;
    settings().PowerFailUPSTime = 3;
    CommandRecorder recorder;
    DuringWait mainsFails([] { return loaded(Form11::Number); }, [] {
        UPSReadings.StatusUtilityFail = True;
        CheckUPSState();
    });
    {
        ClockDriver driver;
        StartUPSShuntDown(10, 9999);
    }
    ASSERT_TRUE(mainsFails.done());
    ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S03R0001")); }));
    recorder.waitTurns();
    EXPECT_FALSE(recorder.sent.contains(QStringLiteral("S10R9999")));
    EXPECT_EQ(Form11::UPSShuntDown, 180);
}

// The one-second evaluation runs again while an event waits inside the
// UPS-shutdown start (the status may change meanwhile). Whatever happens
// inside the waits, the end state is the one the last status asks for, and
// the UPS never keeps a shutdown that nobody wants.
class EventsInsideTheWaitsTest : public EventsTest
{
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        Settings &s = settings();
        s.PowerFailSysOn = s.PowerFailUPSOn = true;
        s.PowerFailSysTime = 5;
        s.PowerFailUPSTime = 3;
        s.BatLowSysOn = s.BatLowUPSOn = true;
        s.BatLowSysTime = 1;
        s.BatLowUPSTime = 2;
    }

    // True while a UPS-shutdown start waits between its "C" and its countdown.
    static bool preparing() { return loaded(Form11::Number) && Form11::UPSShuntDown == Form11::Preparing; }

    // The next evaluation, run from inside the waits with a changed status.
    static void evaluateWith(bool mainsFailed, bool batteryLow)
    {
        UPSReadings.StatusUtilityFail = Flag(mainsFailed);
        UPSReadings.StatusBatteryLow = Flag(batteryLow);
        CheckUPSState();
    }

    // Lets the countdowns run far past every delay: no event, no power-off.
    void letTimePass()
    {
        recorder.waitTurns();
        korva::Clock::advance(600'000);
        recorder.waitTurns();
    }

    // A shutdown command reached the UPS and no "C" came after it.
    bool upsShutdownStands() const
    {
        const qsizetype shutdown = recorder.sent.lastIndexOf(QRegularExpression(QStringLiteral("^S")));
        return shutdown >= 0 && recorder.sent.lastIndexOf(QStringLiteral("C")) < shutdown;
    }

    CommandRecorder recorder;
};

TEST_F(EventsInsideTheWaitsTest, MainsBackDuringThePowerFailureWaitsCancelsAtTheNextSecond)
{
    DuringWait mainsBack([] { return preparing(); }, [] { evaluateWith(false, false); });
    second(true, false, false, false, 50);
    ASSERT_TRUE(mainsBack.done());
    EXPECT_EQ(folder.eventTypes(), QList<int>{6}) << "no event 8 before event 6 is complete";

    second(false, false, false, false, 50);
    recorder.waitTurns();
    recorder.take();
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8}));
    EXPECT_EQ(recorder.sent.last(), QStringLiteral("C")) << recorder.sent.join(u',').toStdString();
    EXPECT_FALSE(loaded(Form10::Number));
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_FALSE(Form11::CommandPending);

    letTimePass();
    EXPECT_FALSE(upsShutdownStands()) << recorder.sent.join(u',').toStdString();
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8}));
    EXPECT_TRUE(folder.powerOffs().isEmpty());
}

TEST_F(EventsInsideTheWaitsTest, BatteryLowDuringThePowerFailureWaitsTakesOverTheCountdowns)
{
    DuringWait batteryLow([] { return preparing(); }, [] { evaluateWith(true, true); });
    second(true, false, false, false, 50);
    ASSERT_TRUE(batteryLow.done());
    ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S02R0001")); }));
    recorder.waitTurns();

    QList<int> types = folder.eventTypes();
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (QList<int>{6, 7})) << "each logged once";
    EXPECT_EQ(EventState.PowerFailLatch, True);
    EXPECT_EQ(EventState.BatteryLowLatch, True);
    EXPECT_FALSE(recorder.sent.contains(QStringLiteral("S03R0001"))) << "the older start is stale";
    EXPECT_EQ(Form11::UPSShuntDown, 120);
    ASSERT_TRUE(loaded(Form10::Number));
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 60) << "the shorter computer countdown";

    // The seconds after: nothing is raised or sent again.
    const qsizetype sent = recorder.sent.size();
    second(true, true, false, false, 50);
    second(true, true, false, false, 50);
    recorder.waitTurns();
    EXPECT_EQ(recorder.sent.size(), sent);
    EXPECT_EQ(folder.eventTypes().size(), 2);
}

TEST_F(EventsInsideTheWaitsTest, MainsBackDuringTheBatteryLowWaitsLeavesNothingRunning)
{
    settings().PowerFailUPSOn = false;
    second(true, false, false, false, 50);
    ASSERT_TRUE(loaded(Form10::Number));

    DuringWait mainsBack([] { return preparing(); }, [] { evaluateWith(false, true); });
    second(true, true, false, false, 50);
    ASSERT_TRUE(mainsBack.done());
    letTimePass();
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8, 7}));
    EXPECT_FALSE(recorder.sent.contains(QStringLiteral("S02R0001"))) << recorder.sent.join(u',').toStdString();
    EXPECT_EQ(recorder.sent.last(), QStringLiteral("C"));
    EXPECT_FALSE(loaded(Form10::Number));
    EXPECT_FALSE(loaded(Form11::Number));
    EXPECT_TRUE(folder.powerOffs().isEmpty());

    // On mains with the battery still low nothing starts; at the next
    // failure the battery-low countdowns start again.
    second(false, true, false, false, 50);
    EXPECT_FALSE(loaded(Form10::Number));
    second(true, true, false, false, 50);
    ASSERT_TRUE(waitFor([&] { return recorder.sent.contains(QStringLiteral("S02R0001")); }));
    ASSERT_TRUE(loaded(Form10::Number));
    EXPECT_EQ(korva::form<Form10>().ShuntDown, 60);
    EXPECT_EQ(folder.eventTypes(), (QList<int>{6, 8, 7, 6}));
}

TEST_F(EventsTest, HistoryKeepsTheTenNewestLinesOldestFirst)
{
    for (int n = 1; n <= 11; ++n) {
        AddRecentEvent(QStringLiteral("line %1").arg(n));
        korva::Clock::advance(1000);
    }
    const QStringList lines = MessageHistory::instance().lines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), QStringLiteral("2024/12/15 14:03:08  line 2"));
    EXPECT_EQ(lines.last(), QStringLiteral("2024/12/15 14:03:17  line 11"));

    MessageHistory::instance().clear();
    EventProgramStart();
    EXPECT_EQ(MessageHistory::instance().lines().last(), QStringLiteral("2024/12/15 14:03:18  Program started"));
    EXPECT_TRUE(MessageHistory::instance().lines().first().isEmpty());
    EXPECT_EQ(folder.eventTypes(), QList<int>{1});
}

TEST_F(EventsTest, AlertsOnlyForTheEventsSwitchedOn)
{
    settings().MailOn[0] = true;
    settings().SmsOn[1] = true;
    EventConnectOK();
    EventProgramStart();
    EventProgramClose();
    const QList<Launched> launches = folder.launches(2);
    ASSERT_EQ(launches.size(), 2);
    QStringList programs{launches[0].program, launches[1].program};
    programs.sort();
    EXPECT_EQ(programs, (QStringList{"Sendrel", "TXTSEND"}));
    EXPECT_EQ(folder.eventTypes(), (QList<int>{3, 1, 2}));
}

} // namespace
