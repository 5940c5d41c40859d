// The UPS's shutdown as Korva records it, with real Korva against upssim
// through the UPS's real minutes (Korva counts the UPS's time on its own
// clock, so the simulator's runs at its own pace): a shutdown that plays
// out while the link is lost, and a switch-off before or after Korva
// started again. Each with a UPS that reports status bit 1 and with one
// that never does; judged by what upssim received and did.

#include "UpsShutdownSteps.h"

#include <gtest/gtest.h>

using namespace webtest;

namespace {

// A shutdown the UPS holds when Korva starts: the web's, given by Korva's
// earlier run, or one another program gave (Korva knows it by bit 1 alone,
// so only a UPS that reports bit 1 shows it).
struct HeldAtTheStart {
    const char *name;
    Bit1 bit1;
    bool anotherProgram;
};

const HeldAtTheStart PlayedOutCases[] = {
    {"korvas_earlier_run_ups_reports_bit_1", Bit1::Reported, false},
    {"korvas_earlier_run_ups_never_reports_bit_1", Bit1::Never, false},
    {"another_programs_shutdown_ups_reports_bit_1", Bit1::Reported, true},
};

class ShutdownPlayedOutDuringALoss : public WebControlProcess, public ::testing::WithParamInterface<HeldAtTheStart>
{
};

} // namespace

// Korva starts while the UPS holds a shutdown; the link is lost, and the UPS
// switches off and back on meanwhile. When it answers again (output on, no
// shutdown held) the shutdown is over: never again shown pending, nothing
// sent for it, and Korva's end says nothing of it. One Korva gave is said
// once, with the times it played out at, and event 9 is stamped at its
// switch-off.
TEST_P(ShutdownPlayedOutDuringALoss, IsClosedWhenTheLinkReturns)
{
    const HeldAtTheStart &c = GetParam();
    QByteArray why;
    if (c.anotherProgram) {
        ASSERT_TRUE(m.ups.start()) << m.ups.errorText().toStdString();
        ASSERT_NO_FATAL_FAILURE(givenByAnotherProgram(m, WebShutdown));
        ASSERT_TRUE(m.startKorvaLoggedIn(0, &why)) << why.toStdString();
    } else {
        ASSERT_TRUE(m.startLoggedIn(0, &why)) << why.toStdString();
        ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
        ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
        QByteArray firstRun;
        ASSERT_TRUE(m.restartLoggedIn(0, &firstRun, &why)) << why.toStdString();
    }
    const QDateTime given = lastReceived(m, WebShutdown);
    WebClient &web = *m.web;
    ASSERT_TRUE(waitFor([&] { return pendingOnStatusPage(web, "ups"); })) << "Korva does not know the shutdown";

    ASSERT_NO_FATAL_FAILURE(silentFor(m, 2));
    const QDateTime off = outputSeen(m, false);
    ASSERT_TRUE(off.isValid()) << "the UPS never switched off";
    ASSERT_TRUE(outputSeen(m, true).isValid()) << "the UPS never came back on";
    const qsizetype back = m.ups.loggedCommands().size();
    const int links = m.count(3);
    m.control("silent off");
    ASSERT_TRUE(waitFor([&] { return linkedAgainSince(m, back, links + 1); })) << m.receivedSince(back).join(u',').toStdString();
    EXPECT_FALSE(pendingOnStatusPage(web, "ups")) << "a shutdown that played out is shown pending";
    // Half a minute of the UPS answering on.
    const QDateTime returned = QDateTime::currentDateTime();
    ASSERT_TRUE(waitFor([&] { return returned.secsTo(m.ups.commandLog().last().at) >= 30; }, 60000));
    EXPECT_FALSE(pendingOnStatusPage(web, "ups")) << "a shutdown that played out is shown pending";
    const QStringList got = m.receivedSince(back);
    EXPECT_FALSE(got.contains(QStringLiteral("C")) || got.contains(WebShutdown)) << got.join(u',').toStdString();
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_FALSE(m.upsShuttingDown());

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    for (const char *text : SaidOnlyWhileHeld)
        EXPECT_FALSE(errors.contains(text)) << text << "\n" << errors.toStdString();
    EXPECT_FALSE(errors.contains("has switched off")) << "a switch-off nobody saw, said as seen: " << errors.toStdString();
    if (c.anotherProgram) {
        EXPECT_LE(m.count(9), 1);
        return;
    }
    const QString mayHave = QStringLiteral("the link was lost past the UPS's time for the UPS shutdown command S01R0001: the UPS "
                                           "may have switched its output off at about %T and back on at about %T");
    const QList<QTime> times = timesSaid(errors, mayHave);
    ASSERT_EQ(times.size(), 2) << errors.toStdString();
    EXPECT_LE(secondsApart(times[0], given.addSecs(60)), 2) << times[0].toString().toStdString();
    EXPECT_LE(secondsApart(times[1], given.addSecs(120)), 2) << times[1].toString().toStdString();
    EXPECT_EQ(linesWith(errors, QStringLiteral("may have switched its output off")).size(), 1) << errors.toStdString();
    const QStringList stamps = m.program.eventTimes(9);
    ASSERT_EQ(stamps.size(), 1) << "event 9 once";
    const QDateTime logged = QDateTime::fromString(stamps.first(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(qAbs(logged.secsTo(off)), 5) << "stamped at the switch-off: " << stamps.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Held, ShutdownPlayedOutDuringALoss, ::testing::ValuesIn(PlayedOutCases),
                         [](const ::testing::TestParamInfo<HeldAtTheStart> &info) { return std::string(info.param.name); });

namespace {

// Korva's earlier run gave the web's shutdown, and the UPS switches off by
// it before Korva starts again (Korva finds it off) or after (Korva hears
// it go off).
struct SwitchOff {
    const char *name;
    Bit1 bit1;
    bool beforeTheStart;
};

const SwitchOff SwitchOffs[] = {
    {"found_at_the_start_ups_reports_bit_1", Bit1::Reported, true},
    {"found_at_the_start_ups_never_reports_bit_1", Bit1::Never, true},
    {"heard_after_the_start_ups_reports_bit_1", Bit1::Reported, false},
    {"heard_after_the_start_ups_never_reports_bit_1", Bit1::Never, false},
};

class SwitchOffByTheEarlierRun : public WebControlProcess, public ::testing::WithParamInterface<SwitchOff>
{
};

} // namespace

// The switch-off gives one event 9 and one line, stamped when the UPS went
// off (or, found at the start, no later than then); nothing reaches the UPS
// while its output is off, and its output back on is said. Korva's end then
// says nothing of a shutdown.
TEST_P(SwitchOffByTheEarlierRun, IsLoggedOnceAndItsEndSaid)
{
    const SwitchOff &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    const QDateTime given = lastReceived(m, WebShutdown);
    const qsizetype restart = m.ups.loggedCommands().size();
    QByteArray firstRun, why;
    m.end(&firstRun);
    QDateTime off;
    if (c.beforeTheStart) {
        off = outputSeen(m, false);
        ASSERT_TRUE(off.isValid()) << "the UPS never switched off";
    }
    ASSERT_TRUE(m.startKorvaLoggedIn(0, &why)) << why.toStdString();
    if (!c.beforeTheStart) {
        off = outputSeen(m, false);
        ASSERT_TRUE(off.isValid()) << "the UPS never switched off";
    }
    EXPECT_TRUE(waitFor([&] { return m.count(9) == 1; })) << "no event 9";
    const QStringList stamps = m.program.eventTimes(9);
    if (!stamps.isEmpty()) {
        const QDateTime logged = QDateTime::fromString(stamps.first(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (c.beforeTheStart)
            EXPECT_TRUE(logged.secsTo(given.addSecs(60)) <= 2 && logged.secsTo(QDateTime::currentDateTime()) >= -2)
                << "stamped " << stamps.first().toStdString() << " for a switch-off between "
                << given.addSecs(60).toString().toStdString() << " and the start";
        else
            EXPECT_LE(qAbs(logged.secsTo(off)), 5) << "stamped at the switch-off: " << stamps.first().toStdString();
    }

    QByteArray errors;
    ASSERT_NO_FATAL_FAILURE(backOnAfterTheRestoreMinute(m, errors, restart));
    EXPECT_FALSE(m.upsShuttingDown());

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    errors += m.process.readAllStandardError();
    EXPECT_EQ(linesWith(errors, QStringLiteral("switched off")).size(), 1) << errors.toStdString();
    EXPECT_EQ(linesWith(errors, QStringLiteral("the UPS reports its output on again")).size(), 1) << errors.toStdString();
    for (const char *text : SaidOnlyWhileHeld)
        EXPECT_FALSE(errors.contains(text)) << text << "\n" << errors.toStdString();
    EXPECT_EQ(m.count(9), 1) << "event 9 once";
}

INSTANTIATE_TEST_SUITE_P(Moments, SwitchOffByTheEarlierRun, ::testing::ValuesIn(SwitchOffs),
                         [](const ::testing::TestParamInfo<SwitchOff> &info) { return std::string(info.param.name); });
