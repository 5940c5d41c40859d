#pragma once
// Steps and checks shared by the end-to-end tests of the UPS's shutdown as
// Korva records it: a UPS that reports status bit 1 or one that never does,
// a shutdown given on the UPS's line by another program, the UPS's output
// going off and on in real time, and the times and lines Korva says.

#include "TerminalClient.h"
#include "WebControlClient.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <gtest/gtest.h>

namespace webtest {

// Whether the UPS reports status bit 1 while it holds a shutdown: many Q1
// UPSes never do, and act on the shutdown all the same.
enum class Bit1 { Reported, Never };

inline std::string bit1Name(Bit1 bit1)
{
    return bit1 == Bit1::Reported ? "ups_reports_bit_1" : "ups_never_reports_bit_1";
}

inline void setBit1(Monitor &m, Bit1 bit1)
{
    m.control(bit1 == Bit1::Reported ? "shutdownbit on" : "shutdownbit off");
}

// The web shutdown's command, whose UPS switches off a minute after it
// arrives and back on a minute after that.
inline const QString WebShutdown = QStringLiteral("S01R0001");

// When the UPS received `command` last (upssim's log); invalid when never.
inline QDateTime lastReceived(const Monitor &m, const QString &command)
{
    const QList<korva::testing::LoggedCommand> log = m.ups.commandLog();
    for (auto it = log.crbegin(); it != log.crend(); ++it)
        if (it->text == command)
            return it->at;
    return {};
}

// The commands the UPS received from entry `from` of its log on, one a
// line with the time it received them: what a failure shows.
inline std::string receivedWithTimes(const Monitor &m, qsizetype from)
{
    QStringList lines;
    for (const korva::testing::LoggedCommand &command : m.ups.commandLog().mid(from))
        lines << command.at.toString(QStringLiteral("HH:mm:ss.zzz ")) + command.text;
    return lines.join(u'\n').toStdString();
}

// Another program on the UPS's line gives `command` while Korva is not
// running: written to upssim's terminal, and carried out (the UPS holds it).
inline void givenByAnotherProgram(Monitor &m, const QString &command)
{
    korva::testing::TerminalClient line;
    ASSERT_TRUE(line.open(m.ups.devicePath()));
    ASSERT_TRUE(line.write(command.toLatin1() + '\r'));
    ASSERT_TRUE(waitFor([&] { return m.upsShuttingDown(); })) << "the UPS did not take " << command.toStdString();
}

// Waits for the UPS's output to go off (`on` false) or back on, in real
// time (a minute of the UPS's clock and some); the moment it was seen.
inline QDateTime outputSeen(Monitor &m, bool on)
{
    constexpr int Seconds = 100;
    if (!waitFor([&] { return m.upsOutputOn() == on; }, Seconds * 1000))
        return {};
    return QDateTime::currentDateTime();
}

// The UPS stops answering, and Korva has heard nothing from it for
// `seconds` since the link was lost (it goes on asking meanwhile).
inline void silentFor(Monitor &m, int seconds)
{
    const int losses = m.count(4);
    m.control("silent on");
    const QDateTime silent = QDateTime::currentDateTime();
    ASSERT_TRUE(waitFor([&] { return m.count(4) == losses + 1; })) << "no link loss";
    ASSERT_TRUE(waitFor([&] {
        const QList<korva::testing::LoggedCommand> log = m.ups.commandLog();
        return !log.isEmpty() && silent.secsTo(log.last().at) >= seconds;
    })) << "Korva stopped asking the silent UPS";
}

// Korva's standard error up to now, added to `said`; true once `text` is in it.
inline bool saidSoFar(Monitor &m, QByteArray &said, const char *text)
{
    said += m.process.readAllStandardError();
    return said.contains(text);
}

// The UPS's restore minute passes at once after its switch-off: its output
// is back on and Korva says so (added to `errors`); nothing reached the UPS
// since entry `from` of its log (no cancel, no shutdown again), and the
// status page shows no UPS shutdown pending.
inline void backOnAfterTheRestoreMinute(Monitor &m, QByteArray &errors, qsizetype from)
{
    m.control("speed 60");
    ASSERT_TRUE(outputSeen(m, true).isValid()) << "the UPS never came back on";
    m.control("speed 1");
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, errors, "the UPS reports its output on again"); }))
        << errors.toStdString();
    const QStringList got = m.receivedSince(from);
    EXPECT_FALSE(got.contains(QStringLiteral("C")) || got.contains(WebShutdown)) << got.join(u',').toStdString();
    EXPECT_TRUE(waitFor([&] { return !pendingOnStatusPage(*m.web, "ups"); }));
}

// The lines of `errors` that contain `text`.
inline QStringList linesWith(const QByteArray &errors, const QString &text)
{
    return QString::fromUtf8(errors).split(u'\n').filter(text);
}

// The times of day of the first line of `errors` that matches `pattern`, in
// which each "%T" stands for a time "HH:mm:ss"; empty when none matches.
inline QList<QTime> timesSaid(const QByteArray &errors, const QString &pattern)
{
    QStringList parts = pattern.split(QStringLiteral("%T"));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QRegularExpression line(parts.join(QStringLiteral("(\\d\\d:\\d\\d:\\d\\d)")));
    const QRegularExpressionMatch found = line.match(QString::fromUtf8(errors));
    QList<QTime> times;
    for (int i = 1; i <= found.lastCapturedIndex(); ++i)
        times << QTime::fromString(found.captured(i), QStringLiteral("HH:mm:ss"));
    return times;
}

// How many seconds the time of day `said` is from the moment `at`, across
// midnight as well.
inline int secondsApart(const QTime &said, const QDateTime &at)
{
    const int apart = qAbs(said.secsTo(at.time()));
    return qMin(apart, 24 * 3600 - apart);
}

// The time the status page shows left until the UPS's shutdown.
inline QString upsShutdownLeft(WebClient &web)
{
    static const QRegularExpression left(QStringLiteral("id=\"ups-shutdown-left\">([^<]*)<"));
    return left.match(web.get(QStringLiteral("/index.htm"))).captured(1);
}

// What Korva says at its end only while the UPS may still switch off.
inline const char *const SaidOnlyWhileHeld[] = {"Korva ends", "may still switch off"};

// The line Korva's end says of a shutdown the UPS may still carry out;
// empty when none.
inline QString heldAtTheEnd(const QByteArray &errors)
{
    for (const QString &line : linesWith(errors, QStringLiteral("Korva ends")))
        if (line.contains(QStringLiteral("holds")) || line.contains(QStringLiteral("may still switch off")))
            return line;
    return {};
}

} // namespace webtest
