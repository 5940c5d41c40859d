// TXTSEND's standard output as a process sees it: a pipe whose reader is
// gone, and one that is full and never read.

#include "SmsTestSupport.h"
#include "WaitFor.h"

#include "smssender/SmsOutcome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes into the pipe without waiting until it is full.
void fill(int writer)
{
    ::fcntl(writer, F_SETFL, O_NONBLOCK);
    const QByteArray page(4096, '-');
    while (::write(writer, page.constData(), size_t(page.size())) > 0) {
    }
}

} // namespace

// An alert run whose status line cannot be read: its reader went away, or
// the pipe is full and nobody reads it. TXTSEND ends all the same (not by
// SIGPIPE, not held up for good), with the exit status of its send, and
// says on standard error what the send came to.
TEST(TxtsendProcess, AStandardOutputNobodyReadsCostsTheLineNotTheSend)
{
    for (const bool readerGone : {true, false}) {
        SCOPED_TRACE(readerGone ? "reader gone" : "full and never read");
        QTemporaryDir home;
        smstest::writeLangData(home.path());
        QFile(home.filePath(QStringLiteral("txtsend.ini"))).open(QIODevice::WriteOnly);
        int output[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        if (readerGone)
            ::close(output[0]);
        else
            fill(output[1]);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_HOME"), home.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([writer = output[1]] { ::dup2(writer, STDOUT_FILENO); });
        process.start(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"), {"[0][acct01][pw01][+886912345678][Power fail][][F][0]"});
        const bool ended = waitFor([&] { return process.state() == QProcess::NotRunning; });
        ::close(output[1]);
        if (!readerGone)
            ::close(output[0]);
        ASSERT_TRUE(ended) << "TXTSEND did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), txtsend::ExitFailed);
        const QByteArray errors = process.readAllStandardError();
        EXPECT_TRUE(errors.startsWith("TXTSEND: gateway 0: failed: ")) << errors.constData();
        EXPECT_EQ(errors.count('\n'), 1) << errors.constData();
    }
}
