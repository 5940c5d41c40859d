// Outside programs started without waiting whose end is still learned: real
// scripts in a temporary folder, the Clock moved for the patience.

#include "platform/Clock.h"
#include "platform/WatchedRun.h"

#include "TempProgramFolder.h"
#include "WaitFor.h"

#include <QFile>
#include <gtest/gtest.h>

using korva::Clock;
using korva::WatchedRun;

namespace {

QString writeScript(const TempProgramFolder &home, const QString &name, const QByteArray &body)
{
    const QString path = home.write(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the runs of a test were told.
struct Heard {
    QStringList reasons;
    WatchedRun::Failed failed()
    {
        return [this](const QString &reason) { reasons << reason; };
    }
};

bool allEnded()
{
    return waitFor([] { return WatchedRun::running() == 0; });
}

} // namespace

// The line goes to the program on standard input, more of it than a pipe
// holds, so nothing depends on a reader being there.
TEST(WatchedRun, HandsTheInputOverOnStandardInput)
{
    TempProgramFolder home;
    const QString script = writeScript(home, QStringLiteral("Reader"), "cat > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n");
    const QString out = home.filePath(QStringLiteral("stdin.out"));
    const QByteArray input = QByteArray(300000, 'x') + QStringLiteral("[0][acct][pa+ss][\u96fb]\n").toUtf8();
    Heard heard;
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(WatchedRun::start(script, {out}, input, 0, heard.failed(), &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(out); }));
    EXPECT_EQ(readFile(out), input);

    EXPECT_FALSE(WatchedRun::start(home.filePath(QStringLiteral("Missing")), {}, input, 0, heard.failed(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("Program not found"))) << error.toStdString();
    EXPECT_TRUE(heard.reasons.isEmpty());
}

// How a program ended, as its caller hears it: nothing when it ended well,
// else once, the last line it wrote on standard error (cut when long: it
// goes onto the message line), its exit status when it wrote none, or the
// signal that ended it. Whatever it wrote on standard error reaches ours,
// line by line (blank lines left out).
TEST(WatchedRun, AFailedEndIsToldOnceWithTheProgramsReason)
{
    struct Case {
        const char *name;
        QByteArray body;
        QStringList told;
        QByteArray passedOn;
    };
    const Case cases[] = {
        {"EndsWell", "echo 'sent to ops' >&2\nexit 0\n", {}, "sent to ops\n"},
        {"SaysWhy", "echo 'connecting' >&2\necho 'no address set' >&2\necho >&2\nexit 2\n", {"no address set"},
         "connecting\nno address set\n"},
        {"SaysNothing", "exit 3\n", {"SaysNothing ended with exit status 3"}, ""},
        {"SaysTooMuch", "printf '%1000s\\n' '' | tr ' ' x >&2\nexit 1\n", {QString(300, u'x') + "..."},
         QByteArray(1000, 'x') + '\n'},
        {"IsKilled", "echo 'about to end' >&2\nkill -TERM $$\n", {"IsKilled ended by signal 15 (Terminated)"},
         "about to end\n"},
    };
    TempProgramFolder home;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = writeScript(home, QLatin1String(c.name), c.body);
        Heard heard;
        ::testing::internal::CaptureStderr();
        const bool started = WatchedRun::start(script, {}, QByteArray(), 0, heard.failed());
        const bool ended = started && allEnded();
        const QByteArray passedOn = QByteArray::fromStdString(::testing::internal::GetCapturedStderr());
        ASSERT_TRUE(ended);
        EXPECT_EQ(heard.reasons, c.told);
        EXPECT_EQ(passedOn, c.passedOn);
    }
}

// A program that does not end is said once when its patience has run out,
// on the program's Clock, and no longer watched: it is not killed, and its
// later end, even a failed one, is not told again.
TEST(WatchedRun, AProgramThatDoesNotEndIsToldOnceAndLeftRunning)
{
    TempProgramFolder home;
    const QString release = home.filePath(QStringLiteral("release"));
    const QString script = writeScript(home, QStringLiteral("Hangs"),
                                       "while [ ! -e \"$1\" ]; do sleep 0.05; done\n"
                                       "touch \"$1.seen\"\nexit 1\n");
    constexpr qint64 Patience = 5 * 60 * 1000;
    Clock::setTickCount(1000);
    Heard heard;
    ASSERT_TRUE(WatchedRun::start(script, {release}, QByteArray(), Patience, heard.failed()));

    Clock::advance(Patience - 1);
    WatchedRun::checkPatience();
    EXPECT_TRUE(heard.reasons.isEmpty());
    Clock::advance(1);
    WatchedRun::checkPatience();
    WatchedRun::checkPatience();
    EXPECT_EQ(heard.reasons, QStringList{"Hangs has not ended after 5 minutes; it runs on, no longer watched"});

    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(allEnded());
    EXPECT_TRUE(QFile::exists(release + QStringLiteral(".seen"))) << "the program was killed";
    EXPECT_EQ(heard.reasons.size(), 1);
    Clock::useSystem();
}
