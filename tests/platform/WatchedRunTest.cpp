// Outside programs started without waiting whose end is still learned: real
// scripts in a temporary folder, the Clock moved for the patience.

#include "platform/Clock.h"
#include "platform/WatchedRun.h"

#include "TempProgramFolder.h"
#include "WaitFor.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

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

// What the runs of a test were told: each failure's reason, in English.
struct Heard {
    QStringList reasons;
    QList<korva::RunEnd> ends;
    WatchedRun::Ended ended()
    {
        return [this](const korva::RunEnd &end) {
            ends << end;
            if (end.failed())
                reasons << end.text();
        };
    }
};

bool allEnded()
{
    return waitFor([] { return WatchedRun::running() == 0; });
}

// Runs `script` with `args` until it ended, heard by `heard`; what the run
// passed on to standard error, or nothing when it did not start or end.
std::optional<QByteArray> runToItsEnd(const QString &script, const QStringList &args, Heard &heard)
{
    ::testing::internal::CaptureStderr();
    const bool ended = WatchedRun::start(script, args, QByteArray(), {}, heard.ended()) && allEnded();
    const QByteArray passedOn = QByteArray::fromStdString(::testing::internal::GetCapturedStderr());
    return ended ? std::optional<QByteArray>(passedOn) : std::nullopt;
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
    korva::RunEnd why;
    ASSERT_TRUE(WatchedRun::start(script, {out}, input, {}, heard.ended(), &why)) << why.text().toStdString();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(out); }));
    EXPECT_EQ(readFile(out), input);

    EXPECT_FALSE(WatchedRun::start(home.filePath(QStringLiteral("Missing")), {}, input, {}, heard.ended(), &why));
    EXPECT_EQ(why.cause, korva::RunEnd::NotFound);
    EXPECT_TRUE(why.text().contains(QLatin1String("Program not found"))) << why.text().toStdString();
    ASSERT_TRUE(allEnded());
    EXPECT_TRUE(heard.reasons.isEmpty());
}

// How a program ended, as its caller hears it, once: that it ended well,
// else the last line it wrote on standard error (cut when long: it goes
// onto the message line), its exit status when it wrote none, or the
// signal that ended it. Whatever it wrote on standard output and standard
// error reaches ours line by line (blank lines left out), each line with
// its name in front (unless it put it there itself) and printable, so that
// none passes for the monitor's own.
TEST(WatchedRun, AFailedEndIsToldOnceWithTheProgramsReason)
{
    struct Case {
        const char *name;
        QByteArray body;
        QStringList told;
        QByteArray passedOn;
    };
    const Case cases[] = {
        {"EndsWell", "echo 'sent to ops' >&2\nexit 0\n", {}, "EndsWell: sent to ops\n"},
        {"SaysWhy", "echo 'connecting' >&2\necho 'no address set' >&2\necho >&2\nexit 2\n", {"no address set"},
         "SaysWhy: connecting\nSaysWhy: no address set\n"},
        {"SaysNothing", "exit 3\n", {"SaysNothing ended with exit status 3"}, ""},
        {"SaysTooMuch", "printf '%1000s\\n' '' | tr ' ' x >&2\nexit 1\n", {QString(300, u'x') + "..."},
         "SaysTooMuch: " + QByteArray(1000, 'x') + '\n'},
        {"IsKilled", "echo 'about to end' >&2\nkill -TERM $$\n", {"IsKilled ended by signal 15 (Terminated)"},
         "IsKilled: about to end\n"},
        {"Forges", "printf 'out\\033[2J\\n\\n'\necho 'Korva: Power restored' >&2\n"
                   "printf 'Forges: \\342\\200\\256sdrawkcab\\r\\n' >&2\n",
         {}, "Forges: out\\x1b[2J\nForges: Korva: Power restored\nForges: \\u202esdrawkcab\n"},
    };
    TempProgramFolder home;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = writeScript(home, QLatin1String(c.name), c.body);
        Heard heard;
        const std::optional<QByteArray> run = runToItsEnd(script, {}, heard);
        ASSERT_TRUE(run);
        const QByteArray &passedOn = *run;
        EXPECT_EQ(heard.ends.size(), 1);
        EXPECT_EQ(heard.reasons, c.told);
        EXPECT_EQ(passedOn, c.passedOn);
    }
}

// A program that floods its standard error: the monitor keeps only its
// end, and the system holds no file that grows for it, however
// much it writes; the last line is still its reason.
TEST(WatchedRun, WhatAProgramWritesIsKeptOnlyAtItsEnd)
{
    TempProgramFolder home;
    const QString held = home.filePath(QStringLiteral("held"));
    const QString script = writeScript(home, QStringLiteral("Floods"),
                                       "yes 'a line of the flood' | head -c 20000000 >&2\n"
                                       "yes 'a line on standard output' | head -c 3000000\n"
                                       "stat -L -c %s /proc/$$/fd/2 > \"$1\"\n"
                                       "echo 'the last word' >&2\nexit 1\n");
    Heard heard;
    const std::optional<QByteArray> run = runToItsEnd(script, {held}, heard);
    ASSERT_TRUE(run);
    const QByteArray &passedOn = *run;
    EXPECT_EQ(heard.reasons, QStringList{"the last word"});
    EXPECT_LE(readFile(held).trimmed().toLongLong(), WatchedRun::KeptBytes) << "the system held the flood";
    const QList<QByteArray> lines = passedOn.split('\n');
    EXPECT_EQ(lines.value(lines.size() - 2), "Floods: the last word");
    // Two channels' ends, each line named.
    EXPECT_LE(passedOn.size(), 2 * WatchedRun::KeptBytes * 2) << passedOn.size();
    EXPECT_TRUE(passedOn.contains("Floods: a line on standard output\n"));
    EXPECT_TRUE(passedOn.contains("Floods: a line of the flood\n"));
}

// A program that writes line after line, each in a write of its own, while
// the monitor reads: every line kept arrives whole, none cut short or lost.
TEST(WatchedRun, LinesWrittenOneByOneArriveWhole)
{
    TempProgramFolder home;
    const QString script = writeScript(home, QStringLiteral("Many"),
                                       "n=0\nwhile [ $n -lt 20000 ]; do echo \"line $n\"; n=$((n + 1)); done\n");
    Heard heard;
    const std::optional<QByteArray> run = runToItsEnd(script, {}, heard);
    ASSERT_TRUE(run);
    QList<QByteArray> lines = run->split('\n');
    lines.removeLast();
    ASSERT_GT(lines.size(), 100);
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "Many: line " + QByteArray::number(20000 - lines.size() + i)) << "line " << i;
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
    ASSERT_TRUE(WatchedRun::start(script, {release}, QByteArray(), {Patience}, heard.ended()));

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
    EXPECT_EQ(heard.ends.size(), 1);
    Clock::useSystem();
}
