#include "FakeGateway.h"
#include "SmsTestSupport.h"
#include "WaitFor.h"

#include "smssender/SmsOutcome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
Finished runTxtsend(const QString &home, const QString &commandLine, int timeoutMs = GenerousWaitMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KORVA_HEADLESS", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORVA_HOME"), home);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"));
    process.setArguments({commandLine});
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

// The one slow test: a refused connection is given up on the 31st tick of
// 300 ms, as a real run does it, and never sooner. Late ticks are not made
// up, so a loaded machine stretches the run: its limit only ends a hang.
TEST(TxtsendProcess, RefusedConnectionGivesUpAfterAboutNineSeconds)
{
    QTemporaryDir home;
    smstest::writeSettingsFile(home.path(), smstest::closedPort());
    const Finished run = runTxtsend(home.path(), "[1][user1][pw1][+886912345678][Power fail][3456789][F][0]",
                                    2 * GenerousWaitMs);
    EXPECT_EQ(run.exitStatus, txtsend::ExitFailed);
    EXPECT_GE(run.elapsedMs, 9000);
    EXPECT_EQ(run.standardError, "TXTSEND: gateway 1: failed: no connection within 9300 ms\n");
}

} // namespace
