#include "platform/Launch.h"
#include "platform/PowerOff.h"

#include "EnvVar.h"
#include "TempProgramFolder.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace korva;

namespace {
// A script that writes its arguments, each ended by a NUL byte, to the file
// named by its first argument (through a temporary name, so the file
// appears whole).
QString writeArgvScript(const TempProgramFolder &home, const QString &name)
{
    const QString path = home.write(name, "#!/bin/sh\n"
                                          "out=\"$1\"; shift\n"
                                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                                          "mv \"$out.tmp\" \"$out\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// The text of a file the commands here write, once it holds any: each
// writes its text in one write or moves it in whole, but a shell's
// redirection makes the file before it writes.
QByteArray waitForFile(const QString &path)
{
    QByteArray text;
    waitFor([&] {
        QFile file(path);
        text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return !text.isEmpty();
    });
    return text;
}

// How the power-offs started in a test ended, as PowerOff told it.
struct PowerOffEnds {
    QStringList failures;   // an empty text for one that ended well
    PowerOff::Ended ended()
    {
        return [this](const QString &failure) { failures << failure; };
    }
    // Waits for every power-off started to end; true when they did.
    static bool allEnded() { return waitFor([] { return !PowerOff::running(); }); }
};

} // namespace

TEST(Launch, PassesEachArgumentByteForByteWithoutAShell)
{
    TempProgramFolder home;
    const QString script = writeArgvScript(home, QStringLiteral("Recorder"));
    const QString out = home.filePath(QStringLiteral("argv.out"));
    const QString tricky = QString::fromUtf8("[mail.example] [Power \"fail\"] ['x'] $HOME; rm -rf / `id` \\n 電源 *");
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(Launch::start(script, {out, tricky, QString(), QStringLiteral("last")}, &error));
    EXPECT_TRUE(error.isEmpty());
    const QByteArray expected = tricky.toUtf8() + '\0' + '\0' + "last" + '\0';
    EXPECT_EQ(waitForFile(out), expected);
}

// Each is said for what it is: a folder is no program at all.
TEST(Launch, FailsCleanlyOnAMissingOrUnusableProgram)
{
    TempProgramFolder home;
    const QString plain = home.write(QStringLiteral("NotExecutable"), "#!/bin/sh\n");
    const QString folder = home.filePath(QStringLiteral("Folder"));
    QDir().mkpath(folder);
    const QString missing = home.filePath(QStringLiteral("Missing"));
    const QList<std::pair<QString, QString>> cases{
        {missing, QStringLiteral("Program not found: ") + missing},
        {plain, QStringLiteral("Program is not executable: ") + plain},
        {folder, QStringLiteral("Not a program but a folder: ") + folder},
        {QString(), QStringLiteral("Program not found: ")},
    };
    for (const auto &[program, said] : cases) {
        QString error;
        EXPECT_FALSE(Launch::start(program, {QStringLiteral("x")}, &error)) << program.toStdString();
        EXPECT_EQ(error, said);
    }
    EXPECT_FALSE(Launch::start(home.filePath(QStringLiteral("Missing")), {})); // no error text asked for
}

TEST(Launch, ProgramPathDropsExeAndMatchesLetterCase)
{
    TempProgramFolder home;
    home.write(QStringLiteral("SENDREL"));
    EXPECT_EQ(Launch::programPath(QStringLiteral("\\Sendrel.exe")), home.filePath(QStringLiteral("SENDREL")));
    EXPECT_EQ(Launch::programPath(QStringLiteral("\\TXTSEND.EXE")), home.filePath(QStringLiteral("TXTSEND")));
    EXPECT_EQ(Launch::programPath(QStringLiteral("\\Dalvoro")), home.filePath(QStringLiteral("Dalvoro")));
}

TEST(PowerOff, RunsTheConfiguredCommandWithItsArguments)
{
    TempProgramFolder home;
    const QString script = writeArgvScript(home, QStringLiteral("power off"));
    const QString out = home.filePath(QStringLiteral("power.out"));
    EnvVar command("KORVA_POWEROFF_COMMAND",
                   QStringLiteral("\"%1\" \"%2\" --now \"two words\"").arg(script, out).toUtf8());
    EXPECT_EQ(PowerOff::command(), (QStringList{script, out, QStringLiteral("--now"), QStringLiteral("two words")}));
    QString error;
    PowerOffEnds heard;
    ASSERT_TRUE(PowerOff::start(heard.ended(), &error)) << error.toStdString();
    EXPECT_EQ(waitForFile(out), QByteArray("--now\0two words\0", 16));
    ASSERT_TRUE(PowerOffEnds::allEnded());
    EXPECT_EQ(heard.failures, QStringList{QString()}) << "told once that it ended well";
}

// The start returns while the command still runs: the monitor goes on
// (timers, the link, the web) however long the power-off takes, and hears
// its end from the event loop.
TEST(PowerOff, StartsWithoutWaitingForTheEnd)
{
    TempProgramFolder home;
    const QString release = home.filePath(QStringLiteral("release"));
    const QString script = home.write(QStringLiteral("slow-poweroff"),
                                      "#!/bin/sh\n"
                                      "echo started > \"$1.started\"\n"
                                      "i=0; while [ ! -e \"$1\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                                      "echo 'Failed to power off system: Transaction timed out' >&2\n"
                                      "exit 1\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    EnvVar command("KORVA_POWEROFF_COMMAND", QStringLiteral("\"%1\" \"%2\"").arg(script, release).toUtf8());
    PowerOffEnds heard;
    ASSERT_TRUE(PowerOff::start(heard.ended()));
    // Had the start waited for the end, it would have waited for the
    // release that only comes below.
    EXPECT_TRUE(PowerOff::running());
    EXPECT_FALSE(waitForFile(release + QStringLiteral(".started")).isEmpty());
    EXPECT_TRUE(heard.failures.isEmpty());
    home.write(QStringLiteral("release"), "");
    ASSERT_TRUE(PowerOffEnds::allEnded());
    ASSERT_EQ(heard.failures.size(), 1);
    EXPECT_EQ(heard.failures.first(),
              QStringLiteral("%1 %2 failed (exit code 1): Failed to power off system: Transaction timed out")
                  .arg(script, release));
}

// Sets no command itself: the test main has pointed it at the recorder, and
// any other command stops the test before it runs.
TEST(PowerOff, TheTestRecorderIsWhatRuns)
{
    TempProgramFolder home;
    const QString record = home.filePath(QStringLiteral("record"));
    EnvVar target("KORVA_POWEROFF_RECORD", record.toUtf8());
    ASSERT_EQ(PowerOff::command(), QStringList{QStringLiteral(KORVA_SOURCE_DIR "/tests/support/poweroff-recorder")});
    ASSERT_TRUE(PowerOff::start({}));
    ASSERT_TRUE(PowerOffEnds::allEnded());
    EXPECT_TRUE(waitForFile(record).startsWith("poweroff "));
}

// A test binary started by hand, outside CTest's environment, still reaches
// only the recorder.
TEST(PowerOff, TheRecorderRunsAlsoWithoutTheTestEnvironment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVA_POWEROFF_COMMAND"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PowerOff.TheTestRecorderIsWhatRuns")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(PowerOff, ReportsAFailingOrMissingCommand)
{
    {
        EnvVar command("KORVA_POWEROFF_COMMAND", "/bin/false");
        PowerOffEnds heard;
        ASSERT_TRUE(PowerOff::start(heard.ended()));
        ASSERT_TRUE(PowerOffEnds::allEnded());
        ASSERT_EQ(heard.failures.size(), 1);
        EXPECT_TRUE(heard.failures.first().contains(QStringLiteral("exit code 1"))) << heard.failures.first().toStdString();
    }
    {
        EnvVar command("KORVA_POWEROFF_COMMAND", "/nonexistent/poweroff-tool now");
        QString error;
        PowerOffEnds heard;
        EXPECT_FALSE(PowerOff::start(heard.ended(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(PowerOff::running());
    }
}

// Every handle the limit allows is taken (a flood of connections, a leak):
// the power-off still starts, from the reserve kept for it.
TEST(PowerOff, StartsWhenEveryOtherHandleIsTaken)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks open handles and fail without them; the normal build runs this";
#endif
    TempProgramFolder home;
    const QString record = home.filePath(QStringLiteral("record"));
    EnvVar target("KORVA_POWEROFF_RECORD", record.toUtf8());
    PowerOff::keepReserve();
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(saved.rlim_cur, saved.rlim_max) << "the soft limit is raised to the hard one";

    const qsizetype open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    struct rlimit low = saved;
    low.rlim_cur = rlim_t(open + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    const int exhausted = errno;
    QString error;
    const bool ran = PowerOff::start({}, &error);
    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(exhausted, EMFILE);
    EXPECT_TRUE(ran) << error.toStdString();
    ASSERT_TRUE(PowerOffEnds::allEnded());
    EXPECT_TRUE(waitForFile(record).startsWith("poweroff "));
}

TEST(PowerOff, DefaultsToSystemctl)
{
    // Only the command is looked at; nothing runs.
    EnvVar command("KORVA_POWEROFF_COMMAND", QByteArray());
    EXPECT_EQ(PowerOff::command(), (QStringList{QStringLiteral("systemctl"), QStringLiteral("poweroff")}));
}
