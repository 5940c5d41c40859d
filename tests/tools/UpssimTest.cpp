// upssim, the UPS simulator, tested from outside as the monitor meets it:
// started as a process, spoken to over its pseudo-terminal and controlled
// over standard input, its FIFO and scenario files.

#include "TerminalClient.h"
#include "UpsSimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using korva::testing::TerminalClient;
using korva::testing::UpsSimProcess;

namespace {

const QByteArray DefaultStatus = "(230.0 230.0 230.0 025 50.0 2.27 25.0 00000001\r";

// The reply to `query` of a fresh upssim started with these control commands.
QByteArray replyAfter(const QStringList& commands, const QByteArray& query)
{
    QStringList arguments;
    for (const QString& command : commands)
        arguments << "--command" << command;
    UpsSimProcess sim;
    if (!sim.start(arguments))
        return "upssim did not start: " + sim.errorText().toUtf8();
    TerminalClient client;
    if (!client.open(sim.devicePath()))
        return "cannot open " + sim.devicePath().toUtf8();
    return client.exchange(query);
}

class UpssimTest : public ::testing::Test {
protected:
    void startSim(const QStringList& arguments = {})
    {
        ASSERT_TRUE(sim.start(arguments)) << sim.errorText().toStdString();
        ASSERT_TRUE(terminal.open(sim.devicePath())) << sim.devicePath().toStdString();
    }

    void control(const QString& command)
    {
        ASSERT_EQ(sim.control(command), "ok") << command.toStdString();
    }

    QByteArray status() { return terminal.exchange("Q1"); }
    QByteArray statusBits() { return status().mid(38, 8); }

    // Asks for the status until `reached` holds for the reply (a loaded
    // machine may run upssim late); returns the last reply.
    template <typename Condition>
    QByteArray statusOnce(Condition reached)
    {
        QByteArray reply;
        waitFor([&] { return reached(reply = status()); });
        return reply;
    }
    QByteArray statusOnce(const QByteArray& expected)
    {
        return statusOnce([&](const QByteArray& reply) { return reply == expected; });
    }
    // Simulated time passes with real time: a sleep lets at least this much
    // pass (a loaded machine only makes it more). For checks that something
    // still goes on.
    static void letSimulatedTimePass(int realMs) { QThread::msleep(static_cast<unsigned long>(realMs)); }

    // Simulated time at a tenth of real time: what a command began is still
    // going on when a check comes, however late a loaded machine runs it.
    static constexpr const char* Crawl = "speed 0.1";

    UpsSimProcess sim;
    TerminalClient terminal;
};

TEST_F(UpssimTest, DefaultRepliesHaveTheProtocolLayout)
{
    startSim();
    const QByteArray q1 = status();
    const QByteArray rating = terminal.exchange("F");
    const QByteArray info = terminal.exchange("I");
    EXPECT_EQ(q1, DefaultStatus);
    EXPECT_EQ(q1.size(), 47);
    EXPECT_EQ(rating, "#230.0 004 24.00 50.0\r");
    EXPECT_EQ(rating.size(), 22);
    EXPECT_EQ(info, "#Korva Sim       SIM-1000   1.00      \r");
    EXPECT_EQ(info.size(), 39);
}

TEST_F(UpssimTest, RepliesShowTheStateInFixedWidthFields)
{
    struct Case {
        QStringList commands;
        QByteArray query;
        QByteArray reply;
    };
    const Case cases[] = {
        {{"set input 231.4", "set fault 180", "set output 219.96", "set load 7", "set freq 49.9",
          "set battery 27.2", "set temp 31.5", "set bits 10100110"},
         "Q1", "(231.4 180.0 220.0 007 49.9 27.2 31.5 10100110\r"},
        // Values too large for a field are clamped, so the length never changes.
        {{"set input 1234.5", "set load 1500", "set battery 9.999", "set temp 123", "set b7 1", "set b0 0"},
         "Q1", "(999.9 230.0 230.0 999 50.0 9.99 99.9 10000000\r"},
        {{"set ratingvolt 120", "set ratingcurrent 12", "set ratingbattery 48", "set ratingfreq 60"},
         "F", "#120.0 012 48.00 60.0\r"},
        {{"set company A Very Long Company Name", "set model M", "set version"},
         "I", "#A Very Long Com M" + QByteArray(9 + 1 + 10, ' ') + "\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyAfter(c.commands, c.query), c.reply) << c.commands.join(", ").toStdString();
}

TEST_F(UpssimTest, OperatorCommandsChangeTheStatusReply)
{
    struct Case {
        QStringList commands;
        QByteArray reply;
    };
    const Case cases[] = {
        {{"mains fail"}, "(000.0 230.0 230.0 025 50.0 2.27 25.0 10000001\r"},
        {{"mains fail", "battery low"}, "(000.0 230.0 230.0 025 50.0 1.75 25.0 11000001\r"},
        {{"mains fail", "battery low", "mains ok", "battery ok"}, DefaultStatus},
        {{"overload on"}, "(230.0 230.0 230.0 110 50.0 2.27 25.0 00000001\r"},
        {{"overload on", "overload off"}, DefaultStatus},
        {{"type standby"}, "(230.0 230.0 230.0 025 50.0 27.2 25.0 00001001\r"},
        {{"type standby", "battery low"}, "(230.0 230.0 230.0 025 50.0 21.0 25.0 01001001\r"},
        {{"selftest"}, "(230.0 230.0 230.0 025 50.0 2.27 25.0 00000101\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyAfter(c.commands, "Q1"), c.reply) << c.commands.join(", ").toStdString();
}

TEST_F(UpssimTest, CommandLogHasOneTimestampedLinePerCommand)
{
    startSim();
    terminal.exchange("Q1");
    terminal.write("T\rS05R0010\rC\r");
    terminal.write("F\r\nI\r");    // LF after CR is not part of the next command
    terminal.write("\x01Z\\\r");   // unprintable bytes and backslash are escaped
    waitFor([&] { return sim.loggedCommands().size() >= 7; });
    EXPECT_EQ(sim.loggedCommands(), QStringList({"Q1", "T", "S05R0010", "C", "F", "I", "\\x01Z\\x5C"}));

    QFile log(sim.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\t\S+$)");
    for (const QByteArray& text : log.readAll().split('\n')) {
        if (!text.isEmpty()) {
            EXPECT_TRUE(line.match(QString::fromLatin1(text)).hasMatch()) << text.toStdString();
        }
    }
}

TEST_F(UpssimTest, TestAndBeeperCommandsSetTheirBits)
{
    startSim({"--command", Crawl});
    terminal.write("Q\r");
    EXPECT_EQ(statusBits(), "00000000");
    terminal.write("Q\r");
    EXPECT_EQ(statusBits(), "00000001");

    terminal.write("T\r");
    EXPECT_EQ(statusBits(), "00000101");
    control("speed 20"); // the 10 s test lasts 0.5 s from here
    EXPECT_EQ(statusOnce([](const QByteArray& reply) { return reply.mid(38, 8) == "00000001"; }).mid(38, 8),
              "00000001")
        << "the 10 s test has ended";

    // Longer tests outlast 11 s; at this speed they still run half a minute
    // of real time or more when the check comes.
    control("speed 10");
    terminal.write("TL\r");
    letSimulatedTimePass(1100);
    EXPECT_EQ(statusBits(), "00000101") << "a test until battery low goes on";
    terminal.write("CT\r");
    EXPECT_EQ(statusBits(), "00000001");

    // A timed test gives its minutes as two digits; "T5" is no command.
    EXPECT_TRUE(terminal.exchange("T5").startsWith("T5")) << "T5 is echoed as no command";
    letSimulatedTimePass(1100);
    EXPECT_EQ(statusBits(), "00000001") << "T5 started a test";
    terminal.write("T05\r");
    letSimulatedTimePass(1100);
    EXPECT_EQ(statusBits(), "00000101") << "a 5 minute test goes on";
}

TEST_F(UpssimTest, ShutdownTurnsTheOutputOffAndRestoresIt)
{
    startSim({"--command", Crawl});
    QElapsedTimer sent;
    sent.start();
    terminal.write("S01R0001\r");
    EXPECT_EQ(status().mid(13, 5), "230.0");
    EXPECT_EQ(statusBits(), "00000011");
    control("speed 60"); // one minute lasts 1 s from here
    // Off one minute after the command, on again one minute later; upssim
    // sees the command after it was sent and time never ran faster, so
    // these are lower bounds.
    const QByteArray off = statusOnce([](const QByteArray& reply) { return reply.mid(13, 5) == "000.0"; });
    EXPECT_GE(sent.elapsed(), 1000);
    EXPECT_EQ(off.mid(13, 5), "000.0") << off.toStdString();
    EXPECT_EQ(off.mid(38, 8), "00000011");
    EXPECT_EQ(statusOnce(DefaultStatus), DefaultStatus)
        << "restored one minute after going off";
    EXPECT_GE(sent.elapsed(), 2000);

    terminal.write("S00\r"); // at once, no restore time: stays off until C
    EXPECT_EQ(status().mid(13, 5), "000.0");
    terminal.write("C\r");
    EXPECT_EQ(status(), DefaultStatus);

    control(Crawl);
    terminal.write("S05R9999\r");
    EXPECT_EQ(statusBits(), "00000011");
    terminal.write("C\r");
    EXPECT_EQ(status(), DefaultStatus) << "cancelled before the delay ran out";

    // A UPS that never reports bit 1 shuts down and cancels the same.
    control("shutdownbit off");
    terminal.write("S00\r");
    EXPECT_EQ(status().mid(13, 5), "000.0");
    EXPECT_EQ(statusBits(), "00000001");
    EXPECT_EQ(sim.control("state").right(8), "00000011") << "the control interface tells the truth";
    terminal.write("C\r");
    EXPECT_EQ(status(), DefaultStatus);
}

// The UPS's own button cancels its shutdown as "C" does, before or after the
// output went off, and nothing is logged as received from the line.
TEST_F(UpssimTest, TheUpsButtonCancelsTheShutdownItHolds)
{
    startSim({"--command", Crawl});
    terminal.write("S05R0001\r");
    EXPECT_EQ(statusBits(), "00000011");
    control("cancel");
    EXPECT_EQ(status(), DefaultStatus);
    terminal.write("S00R9999\r");
    EXPECT_EQ(status().mid(13, 5), "000.0");
    control("cancel");
    EXPECT_EQ(status(), DefaultStatus) << "the output back on";
    control("cancel");
    EXPECT_EQ(status(), DefaultStatus) << "nothing held: nothing changes";
    EXPECT_EQ(sim.loggedCommands().join(u' '), "S05R0001 Q1 Q1 S00R9999 Q1 Q1 Q1");
}

// A command lost on its way: logged, neither carried out nor answered; the
// same command later arrives, and so does any other meanwhile.
TEST_F(UpssimTest, ADroppedCommandIsLoggedButNeverCarriedOut)
{
    startSim({"--command", Crawl});
    control("drop S01R0001");
    terminal.write("T\r");
    EXPECT_EQ(statusBits(), "00000101") << "another command is carried out";
    terminal.write("S01R0001\r");
    EXPECT_EQ(statusBits(), "00000101") << "the lost shutdown is held";
    terminal.write("S01R0001\r");
    EXPECT_EQ(statusBits(), "00000111") << "only the next one is lost";
    EXPECT_EQ(sim.loggedCommands().join(u' '), "T Q1 S01R0001 Q1 S01R0001 Q1");
}

TEST_F(UpssimTest, UnknownCommandsAreEchoedAndABareCrIsIgnored)
{
    startSim();
    EXPECT_EQ(terminal.exchange("XYZ"), "XYZ\r");
    EXPECT_EQ(terminal.exchange("S1x"), "S1x\r");
    EXPECT_EQ(terminal.exchange("", 300), "");
}

TEST_F(UpssimTest, BatteryDrainsOnMainsFailureUntilLow)
{
    startSim({"--command", "speed 600", "--command", "drain 1"}); // full to low in 0.1 s
    control("mains fail");
    const QByteArray low = "(000.0 230.0 230.0 025 50.0 1.75 25.0 11000001\r";
    EXPECT_EQ(statusOnce(low), low);
    control("mains ok");
    EXPECT_EQ(statusBits(), "00000001");
}

TEST_F(UpssimTest, LinkFaultsAlterTheReplies)
{
    startSim();

    control("silent on");
    EXPECT_EQ(terminal.exchange("Q1", 300), "");
    terminal.write("T\r");
    control("silent off");
    EXPECT_EQ(status(), DefaultStatus) << "a silent UPS does not act on commands";
    EXPECT_EQ(sim.loggedCommands().mid(0, 2), QStringList({"Q1", "T"})) << "but they are logged";

    control("garbage on");
    const QByteArray junk = status();
    EXPECT_EQ(junk.size(), 47);
    EXPECT_TRUE(junk.endsWith('\r'));
    EXPECT_NE(junk.at(0), '(');
    EXPECT_NE(junk.at(0), '#');
    EXPECT_EQ(junk.count('\r'), 1);
    control("garbage off");

    // A fault from the moment a command was carried out: the shutdown is
    // acted on, the answers after it are junk; the cancel is acted on, then
    // nothing is answered.
    control("after S05 garbage");
    EXPECT_EQ(status(), DefaultStatus) << "armed, not yet in force";
    terminal.write("S05\r");
    EXPECT_NE(status().at(0), '(');
    control("garbage off");
    EXPECT_EQ(statusBits(), "00000011");
    control("after C silent");
    terminal.write("C\r");
    EXPECT_EQ(terminal.exchange("Q1", 300), "");
    control("silent off");
    EXPECT_EQ(statusBits(), "00000001");

    control("echo on");
    terminal.write("Q1\r");
    EXPECT_EQ(terminal.readAtLeast(3 + DefaultStatus.size()), "Q1\r" + DefaultStatus);
    control("echo off");

    control("norating on");
    control("noinfo on");
    EXPECT_EQ(terminal.exchange("F", 300), "");
    EXPECT_EQ(terminal.exchange("I", 300), "");
    control("norating off");
    EXPECT_EQ(terminal.exchange("F"), "#230.0 004 24.00 50.0\r");
    control("noinfo off");

    // The first part alone, then after the pause the rest. The rest cannot
    // come before the pause has passed; a test stalled for the whole pause
    // reads both parts at once.
    control("split on 1500 10");
    QElapsedTimer asked;
    asked.start();
    terminal.write("Q1\r");
    const QByteArray first = terminal.readAtLeast(10);
    if (asked.elapsed() < 1500) {
        EXPECT_EQ(first, DefaultStatus.left(10));
    }
    EXPECT_EQ(first.endsWith('\r') ? first : first + terminal.readLine(), DefaultStatus);
    EXPECT_GE(asked.elapsed(), 1500) << "the rest before the pause";
    control("split off");

    control("delay 300");
    asked.restart();
    EXPECT_EQ(terminal.exchange("Q1"), DefaultStatus);
    EXPECT_GE(asked.elapsed(), 300) << "answered before the delay";
    control("delay 0");

    control("send (abc\\r\\x23\\\\");
    EXPECT_EQ(terminal.readAtLeast(7), "(abc\r#\\");
}

// A one-shot fault damages the next status reply alone: a rating query
// before it is answered as ever, and the status reply after it is whole.
TEST_F(UpssimTest, OneShotFaultsDamageTheNextStatusReplyAlone)
{
    startSim();
    const QByteArray firstHalf = DefaultStatus.left(23);
    struct Case {
        const char* command;
        // Reads the damaged reply and says what is wrong with it (empty: as it should be).
        std::function<QString(TerminalClient&)> damaged;
    };
    const Case cases[] = {
        {"once half", [&](TerminalClient& t) {
             t.write("Q1\r");
             const QByteArray half = t.readAtLeast(firstHalf.size());
             return half == firstHalf ? QString() : "half: " + QString::fromLatin1(half);
         }},
        {"once noise", [&](TerminalClient& t) {
             const QByteArray noisy = t.exchange("Q1");
             const bool ok = noisy.size() == 5 + DefaultStatus.size() && noisy.endsWith(DefaultStatus)
                             && !noisy.left(5).contains('(') && !noisy.left(5).contains('\r');
             return ok ? QString() : "noisy: " + QString::fromLatin1(noisy);
         }},
        {"once short", [&](TerminalClient& t) {
             const QByteArray shortReply = t.exchange("Q1");
             return shortReply == DefaultStatus.left(44) + "\r" ? QString() : "short: " + QString::fromLatin1(shortReply);
         }},
        {"once field", [&](TerminalClient& t) {
             const QByteArray field = t.exchange("Q1");
             QByteArray expected = DefaultStatus;
             expected[14] = 'x';
             return field == expected ? QString() : "field: " + QString::fromLatin1(field);
         }},
        {"once garbage", [&](TerminalClient& t) {
             const QByteArray junk = t.exchange("Q1");
             const bool ok = junk.size() == DefaultStatus.size() && junk.endsWith('\r') && junk.count('\r') == 1
                             && !junk.contains('(');
             return ok ? QString() : "garbage: " + QString::fromLatin1(junk);
         }},
        // The first half alone, then after the pause the rest. The rest
        // cannot come before the pause has passed; a test stalled for the
        // whole pause reads both parts at once, so the first half is
        // checked alone only when it was read before the pause ended.
        {"once split 1500", [&](TerminalClient& t) {
             QElapsedTimer asked;
             asked.start();
             t.write("Q1\r");
             const QByteArray first = t.readAtLeast(firstHalf.size());
             const bool readInThePause = asked.elapsed() < 1500;
             const QByteArray whole = first.endsWith('\r') ? first : first + t.readLine();
             if (readInThePause && first != firstHalf)
                 return "split: first part " + QString::fromLatin1(first);
             if (whole != DefaultStatus)
                 return "split: " + QString::fromLatin1(whole);
             return asked.elapsed() >= 1500 ? QString() : QStringLiteral("split: the rest before the pause");
         }},
    };
    for (const Case& c : cases) {
        control(c.command);
        EXPECT_EQ(terminal.exchange("F"), "#230.0 004 24.00 50.0\r") << c.command;
        EXPECT_EQ(c.damaged(terminal), QString()) << c.command;
        EXPECT_EQ(status(), DefaultStatus) << c.command;
    }
}

TEST_F(UpssimTest, AnswersOnlyAtTheChosenSpeed)
{
    startSim();
    control("baud 9600");
    EXPECT_EQ(terminal.exchange("Q1", 300), "");
    ASSERT_TRUE(terminal.setBaud(9600));
    EXPECT_EQ(status(), DefaultStatus);
    control("baud any");
    ASSERT_TRUE(terminal.setBaud(2400));
    EXPECT_EQ(status(), DefaultStatus);
}

TEST_F(UpssimTest, BadControlCommandsAreRefusedWithAReason)
{
    startSim();
    for (const char* command : {"frobnicate", "set load abc", "set load -1", "set bits 1010", "set b8 1",
                                "set nothing 1", "mains maybe", "split on x", "baud 300", "speed 0",
                                "send \\q", "quit now", "once", "once twice", "once half 5",
                                "once split x", "once field 5", "cancel now", "drop", "drop S01 C"}) {
        EXPECT_TRUE(sim.control(command).startsWith("error: ")) << command;
    }
    EXPECT_EQ(sim.control("state"), "state " + QString::fromLatin1(DefaultStatus.chopped(1)));
}

TEST_F(UpssimTest, ScenarioFileChangesTheStateOverTime)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("scenario.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# power cut after 0.3 s\n\n0.3 mains fail\n0.1 set load 50\n");
    file.close();

    QElapsedTimer started;
    started.start();
    startSim({"--scenario", path});
    const QByteArray failed = "(000.0 230.0 230.0 050 50.0 2.27 25.0 10000001\r";
    EXPECT_EQ(statusOnce(failed), failed);
    EXPECT_GE(started.elapsed(), 300) << "the power cut before its time";
}

TEST_F(UpssimTest, BadCommandLinesStopUpssimWithAMessage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("scenario.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 mains fail\n2 mains maybe\n");
    file.close();

    UpsSimProcess badScenario;
    EXPECT_FALSE(badScenario.start({"--scenario", path}));
    EXPECT_TRUE(badScenario.errorText().contains("scenario.txt:2:")) << badScenario.errorText().toStdString();

    UpsSimProcess badOption;
    EXPECT_FALSE(badOption.start({"--frobnicate"}));
    EXPECT_EQ(badOption.process().exitCode(), 2);

    UpsSimProcess badCommand;
    EXPECT_FALSE(badCommand.start({"--command", "mains maybe"}));
    EXPECT_TRUE(badCommand.errorText().contains("mains maybe"));
}

TEST_F(UpssimTest, ControlFifoAndDeviceLinkWorkAndAreRemovedAtTheEnd)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("control");
    const QString link = folder.filePath("ttyUPS");
    ASSERT_TRUE(QFile::link("/nonexistent", link)); // a stale link is replaced
    startSim({"--control", fifo, "--link", link});
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.terminalPath());

    TerminalClient viaLink;
    ASSERT_TRUE(viaLink.open(link));
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const char command[] = "mains fail\n";
    ASSERT_EQ(::write(writer, command, sizeof command - 1), static_cast<ssize_t>(sizeof command - 1));
    ::close(writer);
    QByteArray bits;
    waitFor([&] { return (bits = viaLink.exchange("Q1").mid(38, 8)) == "10000001"; });
    EXPECT_EQ(bits, "10000001") << "the FIFO command took effect";

    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(QFileInfo::exists(fifo));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST_F(UpssimTest, EndsCleanlyOnSigterm)
{
    QTemporaryDir folder;
    const QString link = folder.filePath("ttyUPS");
    startSim({"--link", link});
    sim.process().terminate();
    ASSERT_TRUE(sim.process().waitForFinished(GenerousWaitMs));
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

} // namespace
