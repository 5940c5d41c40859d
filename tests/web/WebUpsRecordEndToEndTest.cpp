// The UPS's shutdown as Korva records it, with real Korva against upssim,
// within the UPS's minute: a shutdown Korva's earlier run gave is taken up
// by Korva started again, and a cancel given while the UPS is silent
// reaches it when it answers again; Korva ended while the link is lost says
// the shutdown the UPS holds; a cancel after a damaged reply or an output
// off before the UPS's time reaches the UPS. Each with a UPS that reports
// status bit 1 and with one that never does; judged by what upssim received
// and did.

#include "UpsShutdownSteps.h"

#include <gtest/gtest.h>

using namespace webtest;

namespace {

class CancelAfterARestart : public WebControlProcess, public ::testing::WithParamInterface<Bit1>
{
};

} // namespace

// The UPS took the web's shutdown from Korva's earlier run. Korva started
// again says it as its own, with the time it was given and the time the
// UPS switches off, and shows it pending; a cancel given on the web while
// the UPS is silent is kept for the link (not answered as done), reaches
// the UPS when it answers again, and the UPS never switches off.
TEST_P(CancelAfterARestart, IsKeptAndReachesTheUpsWhenItAnswersAgain)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, GetParam()));
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    const QDateTime given = lastReceived(m, WebShutdown);
    const qsizetype restart = m.ups.loggedCommands().size();
    QByteArray firstRun, why;
    ASSERT_TRUE(m.restartLoggedIn(0, &firstRun, &why)) << why.toStdString();
    WebClient &web = *m.web;
    EXPECT_TRUE(waitFor([&] { return pendingOnStatusPage(web, "ups"); })) << "not shown pending after the start";
    EXPECT_NE(upsShutdownLeft(web).toStdString(), "--:--") << "the time the earlier run knew is lost";

    ASSERT_NO_FATAL_FAILURE(silentFor(m, 2));
    const Answer answer = answerOf(web.command(QStringLiteral("C")));
    EXPECT_EQ(answer.code.toStdString(), "cancel-waiting") << "a cancel the UPS has not heard";
    EXPECT_TRUE(m.upsShuttingDown());
    const qsizetype back = m.ups.loggedCommands().size();
    m.control("silent off");
    EXPECT_TRUE(waitFor([&] { return m.receivedSince(back).contains(QStringLiteral("C")) && !m.upsShuttingDown(); }))
        << "the cancel never reached the UPS: " << m.receivedSince(back).join(u',').toStdString();
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_TRUE(waitFor([&] { return !pendingOnStatusPage(web, "ups"); })) << "still shown pending";
    EXPECT_FALSE(m.receivedSince(restart).contains(WebShutdown)) << m.receivedSince(restart).join(u',').toStdString();

    const int endCode = TestProgram::terminate(m.process);
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_EQ(endCode, 0) << errors.right(3000).toStdString();
    const QList<QTime> held = timesSaid(
        errors, QStringLiteral("the UPS holds the UPS shutdown command S01R0001 that Korva gave at %T: it switches off at about %T"));
    ASSERT_EQ(held.size(), 2) << "the start does not take up the earlier run's shutdown:\n" << errors.toStdString();
    EXPECT_LE(secondsApart(held[0], given), 2) << held[0].toString().toStdString();
    EXPECT_LE(secondsApart(held[1], given.addSecs(60)), 2) << held[1].toString().toStdString();
    EXPECT_FALSE(errors.contains("did not give")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("the cancel C reached the UPS after the link returned: the UPS shutdown is cancelled"))
        << errors.toStdString();
    // Nothing of a shutdown is said after the cancel reached the UPS.
    const QByteArray afterCancel = errors.mid(errors.indexOf("the cancel C reached the UPS after the link returned"));
    for (const char *text : SaidOnlyWhileHeld)
        EXPECT_FALSE(afterCancel.contains(text)) << text << "\n" << errors.toStdString();
    EXPECT_EQ(m.count(9), 0);
    const QList<QTime> ended = timesSaid(
        firstRun, QStringLiteral("Korva ends while the UPS holds the UPS shutdown command S01R0001: it switches off at about %T"));
    ASSERT_EQ(ended.size(), 1) << firstRun.toStdString();
    EXPECT_LE(secondsApart(ended[0], given.addSecs(60)), 2) << ended[0].toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bit1, CancelAfterARestart, ::testing::Values(Bit1::Reported, Bit1::Never),
                         [](const ::testing::TestParamInfo<Bit1> &info) { return bit1Name(info.param); });

namespace {

// A shutdown the UPS holds when the link is lost: the web's, or one that
// another program gave before Korva started (Korva knows it by bit 1
// alone, so only a UPS that reports bit 1 shows it).
struct HeldAtTheLoss {
    const char *name;
    Bit1 bit1;
    const char *anotherProgramsCommand; // nullptr: the web's shutdown
};

const HeldAtTheLoss HeldAtTheLosses[] = {
    {"korvas_shutdown_ups_reports_bit_1", Bit1::Reported, nullptr},
    {"korvas_shutdown_ups_never_reports_bit_1", Bit1::Never, nullptr},
    // Five minutes: the UPS holds it well past the test.
    {"another_programs_shutdown_ups_reports_bit_1", Bit1::Reported, "S05R0001"},
};

class EndWithTheLinkLost : public WebControlProcess, public ::testing::WithParamInterface<HeldAtTheLoss>
{
};

} // namespace

// Korva ends 8 s into a link loss while the UPS holds a shutdown: its end
// says that the UPS may still switch off (when, where Korva gave the
// shutdown), before "Program closed"; what the UPS last took decides, not
// the present link. The UPS does hold it.
TEST_P(EndWithTheLinkLost, SaysTheShutdownTheUpsHolds)
{
    const HeldAtTheLoss &c = GetParam();
    QByteArray why;
    if (c.anotherProgramsCommand) {
        ASSERT_TRUE(m.ups.start()) << m.ups.errorText().toStdString();
        ASSERT_NO_FATAL_FAILURE(givenByAnotherProgram(m, QLatin1String(c.anotherProgramsCommand)));
        ASSERT_TRUE(m.startKorvaLoggedIn(0, &why)) << why.toStdString();
    } else {
        ASSERT_TRUE(m.startLoggedIn(0, &why)) << why.toStdString();
        ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
        ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    }
    const QDateTime given = lastReceived(m, c.anotherProgramsCommand ? QString::fromLatin1(c.anotherProgramsCommand) : WebShutdown);
    ASSERT_TRUE(waitFor([&] { return pendingOnStatusPage(*m.web, "ups"); })) << "Korva does not know the shutdown";

    ASSERT_NO_FATAL_FAILURE(silentFor(m, 8));
    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    EXPECT_TRUE(m.upsShuttingDown());
    EXPECT_TRUE(m.upsOutputOn());
    const QByteArray errors = m.process.readAllStandardError();
    const QString held = heldAtTheEnd(errors);
    ASSERT_FALSE(held.isEmpty()) << "the end says nothing of the shutdown:\n" << errors.toStdString();
    EXPECT_LT(errors.indexOf(held.toUtf8()), errors.indexOf("Program closed")) << errors.toStdString();
    if (!c.anotherProgramsCommand) {
        const QList<QTime> at = timesSaid(held.toUtf8(), QStringLiteral("at about %T"));
        ASSERT_EQ(at.size(), 1) << held.toStdString();
        EXPECT_LE(secondsApart(at[0], given.addSecs(60)), 2) << held.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Held, EndWithTheLinkLost, ::testing::ValuesIn(HeldAtTheLosses),
                         [](const ::testing::TestParamInfo<HeldAtTheLoss> &info) { return std::string(info.param.name); });

namespace {

// What makes the output seem off 4 s after the UPS took the web's shutdown,
// before the web's cancel: one damaged status reply (a letter in its output
// voltage), or the output really off for a while, as by an overload cut,
// and back on after the cancel was given (`after`).
struct SeemingOff {
    const char *name;
    Bit1 bit1;
    const char *before;
    const char *after; // nullptr: nothing
};

const SeemingOff SeemingOffs[] = {
    {"one_damaged_reply_ups_reports_bit_1", Bit1::Reported, "once field", nullptr},
    {"one_damaged_reply_ups_never_reports_bit_1", Bit1::Never, "once field", nullptr},
    {"output_off_for_a_while_ups_reports_bit_1", Bit1::Reported, "set output 0", "set output 230"},
    {"output_off_for_a_while_ups_never_reports_bit_1", Bit1::Never, "set output 0", "set output 230"},
};

class ACancelAfterTheOutputSeemedOff : public WebControlProcess, public ::testing::WithParamInterface<SeemingOff>
{
};

} // namespace

// A damaged reply is no reading: the cancel goes out at once. An output off
// before the UPS's time is no switch-off by the shutdown: the cancel waits,
// said so, and goes out once the output is heard on again. Either way the
// cancel reaches the UPS before its time, the web answers "cancelled", and
// the UPS never switches off; no switch-off is said or logged.
TEST_P(ACancelAfterTheOutputSeemedOff, ReachesTheUpsBeforeItsTime)
{
    const SeemingOff &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    const QDateTime given = lastReceived(m, WebShutdown);
    letEventsRunUntil(given.addSecs(4));
    const qsizetype seeming = m.ups.loggedCommands().size();
    m.control(c.before);
    // The reply to the next status query has reached Korva.
    ASSERT_TRUE(waitFor([&] { return m.receivedSince(seeming).count(QStringLiteral("Q1")) >= 2; }));

    QByteArray errors;
    QNetworkReply *cancel = m.web->post(QStringLiteral("C"));
    if (c.after) {
        EXPECT_TRUE(waitFor([&] { return saidSoFar(m, errors, "the UPS reports its output off: the cancel C waits"); }))
            << errors.toStdString();
        EXPECT_FALSE(m.receivedSince(seeming).contains(QStringLiteral("C"))) << "a cancel to an output that is off";
        m.control(c.after);
    }
    EXPECT_EQ(answerOf(WebClient::finish(cancel)).code.toStdString(), "cancelled");
    EXPECT_TRUE(waitFor([&] { return !m.upsShuttingDown(); })) << "the UPS keeps its shutdown";
    const QDateTime cancelled = lastReceived(m, QStringLiteral("C"));
    ASSERT_TRUE(cancelled.isValid()) << m.receivedSince(seeming).join(u',').toStdString();
    EXPECT_LT(cancelled, given.addMSecs(58'400)) << "the cancel reached the UPS within its guard";
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_TRUE(waitFor([&] { return !pendingOnStatusPage(*m.web, "ups"); }));

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    errors += m.process.readAllStandardError();
    EXPECT_TRUE(errors.contains("the UPS confirmed the cancel: the UPS shutdown is cancelled")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("switched off")) << errors.toStdString();
    EXPECT_EQ(m.count(9), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeming, ACancelAfterTheOutputSeemedOff, ::testing::ValuesIn(SeemingOffs),
                         [](const ::testing::TestParamInfo<SeemingOff> &info) { return std::string(info.param.name); });
