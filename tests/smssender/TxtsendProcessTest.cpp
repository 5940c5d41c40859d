#include "FakeGateway.h"
#include "SmsTestSupport.h"
#include "WaitFor.h"

#include "smssender/SmsOutcome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iostream>

namespace {

struct Finished {
    int exitStatus = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    qint64 elapsedMs = 0;
};

// Runs the real TXTSEND with no display of any kind, in a program folder of
// its own, while the fake gateway answers in this process. Without a
// runtime folder either, as for a service: Qt warns of that, to nobody's
// use.
// `launcher`: a command that runs TXTSEND (its program and arguments
// follow).
Finished runTxtsend(const QString &home, const QString &commandLine, int timeoutMs = GenerousWaitMs,
                    const QStringList &launcher = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KORVA_HEADLESS", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORVA_HOME"), home);
    QProcess process;
    process.setProcessEnvironment(env);
    const QStringList command = launcher + QStringList{QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"), commandLine};
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    QElapsedTimer clock;
    clock.start();
    process.start();
    Finished finished;
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        ADD_FAILURE() << "TXTSEND did not end";
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.elapsedMs = clock.elapsed();
    finished.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.standardOutput = process.readAllStandardOutput();
    finished.standardError = process.readAllStandardError();
    return finished;
}

TEST(TxtsendProcess, AlertRunNeedsNoDisplayAndReportsOneLine)
{
    QTemporaryDir home;
    FakeGateway gateway;
    gateway.script({{"HTTP/1.1 200 OK\r\n\r\n"}, {"0", 100}});
    smstest::writeSettingsFile(home.path(), gateway.port());
    const Finished run = runTxtsend(home.path(), "[0][acct01][pw01][+886912345678][Power fail 50% (UPS)][][F][0]");
    EXPECT_EQ(run.exitStatus, txtsend::ExitAnswered);
    EXPECT_EQ(run.standardError, "TXTSEND: gateway 0: answered 0 (ReplyText 0)\n");
    EXPECT_EQ(gateway.received(), smstest::golden("gw0_plus.req"));
}

// A gateway's refusal ends TXTSEND with a status of its own, the
// gateway's text from the reply tables as its status line (in the line's
// language, on standard output) and in English on standard error.
TEST(TxtsendProcess, AGatewaysRefusalIsAFailedSendWithTheGatewaysText)
{
    QTemporaryDir home;
    smstest::writeLangData(home.path());
    const struct {
        int gateway;
        QByteArray answer;
        QString code;
        int row;
    } refusals[] = {
        {0, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n-101", "-101", 197},
        {1, "ERR: 301, No Credit Left\r\n", "301", 242},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.gateway);
        FakeGateway gateway;
        gateway.script({{r.answer}});
        smstest::writeSettingsFile(home.path(), gateway.port());
        const Finished run =
            runTxtsend(home.path(), QStringLiteral("[%1][acct01][pw01][+886912345678][Power fail][1][F][2]").arg(r.gateway));
        EXPECT_EQ(run.exitStatus, txtsend::ExitRefused);
        EXPECT_EQ(run.standardOutput, QStringLiteral("cn%1\n").arg(r.row).toUtf8());
        EXPECT_EQ(run.standardError,
                  QStringLiteral("TXTSEND: gateway %1: refused: answered %2 (en%3)\n").arg(r.gateway).arg(r.code).arg(r.row).toUtf8());
    }
}

TEST(TxtsendProcess, FailureLineNamesNoCredentials)
{
    QTemporaryDir home;
    FakeGateway gateway;
    gateway.script({{"HTTP/1.1 502 Bad Gateway\r\n\r\n<html>acct01 pw01</html>"}});
    smstest::writeSettingsFile(home.path(), gateway.port());
    const Finished run = runTxtsend(home.path(), "[0][acct01][pw01][+886912345678][Power fail][][F][0]");
    EXPECT_EQ(run.exitStatus, txtsend::ExitFailed);
    EXPECT_EQ(run.standardError, "TXTSEND: gateway 0: failed: the answer ends without a code\n");
}

TEST(TxtsendProcess, MissingBracketEndsSilentlyWithoutConnecting)
{
    QTemporaryDir home;
    FakeGateway gateway;
    smstest::writeSettingsFile(home.path(), gateway.port());
    const Finished run = runTxtsend(home.path(), "[0][acct01][pw01][+886912345678][Power fail][][F");
    EXPECT_EQ(run.exitStatus, txtsend::ExitBadCommandLine);
    EXPECT_TRUE(run.standardError.isEmpty());
    EXPECT_EQ(gateway.connectionsSoFar(), 0);
}

TEST(TxtsendProcess, TestRunWithoutADisplayEndsByItself)
{
    QTemporaryDir home;
    smstest::writeLangData(home.path());
    FakeGateway gateway;
    gateway.script({{"ID: 1f2e3d"}});
    smstest::writeSettingsFile(home.path(), gateway.port());
    const Finished run = runTxtsend(home.path(), "[1][user1][pw1][+886912345678][Send Test OK][3456789][T][1]");
    EXPECT_EQ(run.exitStatus, txtsend::ExitAnswered);
    // Its one line: none of Qt's harmless warnings of a run without a
    // display or a runtime folder.
    EXPECT_EQ(run.standardError, "TXTSEND: gateway 1: answered ID (en190)\n");
    EXPECT_EQ(run.standardOutput, "tw190\n");
    EXPECT_TRUE(gateway.received().startsWith("GET /http/sendmsg?api_id=3456789&user=user1&password=pw1&to=%2B886912345678"
                                              "&text=Send%20Test%20OK HTTP/1.1\r\n"));
}

// A gateway port that refuses the connection and a gateway host whose name
// is not found fail the send at once, each for its cause: on standard error
// in English, in the status line in the line's language. The name is under
// the reserved domain .invalid, and TXTSEND looks it up in a network
// namespace of its own, with no network at all: no query leaves the machine,
// and none waits for an answer. How long each failure took is reported, not
// asserted: a loaded machine stretches the start of a program.
TEST(TxtsendProcess, ARefusedPortOrAHostNotFoundFailsAtOnceForItsCause)
{
    const bool ownNetwork =
        QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}) == 0;
    const QString refusing = QStringLiteral("127.0.0.1:%1").arg(smstest::closedPort());
    const struct {
        const char *name;
        QByteArray settings;
        QStringList launcher;
        QString standardError;
        QString status;
    } cases[] = {
        {"refused", QStringLiteral("[Gateway1]\nHost=127.0.0.1\nPort=%1\n").arg(smstest::closedPort()).toUtf8(), {},
         QStringLiteral("TXTSEND: gateway 1: failed: the gateway %1 refused the connection\n").arg(refusing),
         QStringLiteral("en186-en362 %1\n").arg(refusing)},
        {"host not found", "[Gateway1]\nHost=sms-gateway.invalid\nPort=80\n",
         {QStringLiteral("unshare"), QStringLiteral("-rn")},
         "TXTSEND: gateway 1: failed: the host sms-gateway.invalid was not found\n", "en186-en363 sms-gateway.invalid\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.launcher.isEmpty() && !ownNetwork)
            continue;
        QTemporaryDir home;
        smstest::writeLangData(home.path());
        QFile ini(QDir(home.path()).filePath(QStringLiteral("txtsend.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.settings);
        ini.close();
        const Finished run = runTxtsend(home.path(), "[1][user1][pw1][+886912345678][Power fail][3456789][F][0]",
                                        GenerousWaitMs, c.launcher);
        std::cout << c.name << ": failed after " << run.elapsedMs << " ms\n";
        ::testing::Test::RecordProperty(std::string(c.name) + " ms", int(run.elapsedMs));
        EXPECT_EQ(run.exitStatus, txtsend::ExitFailed);
        EXPECT_EQ(run.standardError, c.standardError.toUtf8());
        EXPECT_EQ(run.standardOutput, c.status.toUtf8());
    }
    if (!ownNetwork)
        GTEST_SKIP() << "a host not found needs a network namespace of its own (unshare -rn), which is not available";
}

} // namespace
