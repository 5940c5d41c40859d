// The UPS's time for its shutdown, as Korva's record reckons it, with real
// Korva against upssim through the UPS's real minute: a cancel too late for
// that time is not sent, a shutdown the UPS does not carry out at its time
// is closed as such, one written into a silence is taken up by Korva started
// again as one the UPS may hold, and a shutdown another program gave that
// the UPS stops reporting is said to be gone. Each with a UPS that reports
// status bit 1 and with one that never does, where the UPS's shutdown is
// Korva's; judged by what upssim received and did, by Korva's standard error
// and by its event rows.

#include "UpsShutdownSteps.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace webtest;

namespace {

// The file the UPS's shutdown record is kept in between runs.
QString recordFile(const Monitor &m)
{
    return m.program.path(QStringLiteral("database/UpsShutdown.rec"));
}

// The index of upssim's log just after the last `command` it received.
qsizetype afterLast(const Monitor &m, const QString &command)
{
    return m.ups.loggedCommands().lastIndexOf(command) + 1;
}

// Korva asked the UPS for its status at or after `at` (the UPS's time and
// some past): every status reply up to then has reached Korva's record.
bool askedSince(const Monitor &m, const QDateTime &at)
{
    const QList<korva::testing::LoggedCommand> log = m.ups.commandLog();
    return !log.isEmpty() && log.last().at >= at;
}

// A cancel given on the web after the UPS took its shutdown, too late for
// the UPS's time: kept through a silence that ends `atMs` after the
// shutdown, or given over the live link then. The UPS counts its minute on a
// clock of its own: as Korva's, or 2% slow (`upsClock`), so that it switches
// off 1.2 s after Korva's reckoning, within the guard Korva allows it.
struct LateCancel {
    const char *name;
    Bit1 bit1;
    bool keptThroughASilence;
    int atMs;
    const char *upsClock; // nullptr: as Korva's
};

const LateCancel LateCancels[] = {
    // The first command step after the silence comes within the guard
    // before the UPS's time.
    {"kept_through_a_silence_ups_reports_bit_1", Bit1::Reported, true, 59'000, nullptr},
    {"kept_through_a_silence_ups_never_reports_bit_1", Bit1::Never, true, 59'000, nullptr},
    // Korva hears the UPS again past its own reckoning of the UPS's time,
    // before the UPS switches off.
    {"kept_through_a_silence_slow_ups_clock_ups_reports_bit_1", Bit1::Reported, true, 60'200, "speed 0.98"},
    {"kept_through_a_silence_slow_ups_clock_ups_never_reports_bit_1", Bit1::Never, true, 60'200, "speed 0.98"},
    {"given_over_the_link_ups_reports_bit_1", Bit1::Reported, false, 58'800, nullptr},
    {"given_over_the_link_ups_never_reports_bit_1", Bit1::Never, false, 58'800, nullptr},
};

class ACancelTooLateForTheUpsTime : public WebControlProcess, public ::testing::WithParamInterface<LateCancel>
{
};

} // namespace

// The cancel never reaches the UPS (it would reach it about when the UPS
// switches off, and switch the load back on): Korva says it is too late,
// with the UPS's time (or, where it first hears the UPS again after that
// time, that the UPS switched off before the cancel reached it); the UPS
// switches off at its time, event 9 is logged once, and the output back on
// after the restore minute is said.
TEST_P(ACancelTooLateForTheUpsTime, IsNotSentAndTheUpsSwitchesOffAtItsTime)
{
    const LateCancel &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
    if (c.upsClock)
        m.control(c.upsClock);
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    const QDateTime given = lastReceived(m, WebShutdown);
    const qsizetype afterShutdown = afterLast(m, WebShutdown);
    WebClient &web = *m.web;
    if (c.keptThroughASilence) {
        letEventsRunUntil(given.addSecs(5));
        ASSERT_NO_FATAL_FAILURE(silentFor(m, 1));
        EXPECT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancel-waiting");
        letEventsRunUntil(given.addMSecs(c.atMs));
        m.control("silent off");
    } else {
        letEventsRunUntil(given.addMSecs(c.atMs));
        EXPECT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancel-too-late");
    }
    // The cancel's one account: too late, or (where the first reply after
    // the silence came after the UPS's time) not sent to an output off.
    QByteArray errors;
    const char *tooLate = "the cancel C was not sent: it is too late for the UPS's time";
    const char *offFirst = "the UPS switched off before the cancel reached it: no cancel C is sent now";
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, errors, tooLate) || errors.contains(offFirst); }))
        << errors.toStdString() << receivedWithTimes(m, afterShutdown - 1);
    const QDateTime off = outputSeen(m, false);
    ASSERT_TRUE(off.isValid()) << "the UPS never switched off:\n" << receivedWithTimes(m, afterShutdown - 1);
    EXPECT_GE(given.msecsTo(off), 59'000) << "switched off before its time";
    EXPECT_TRUE(waitFor([&] { return m.count(9) == 1; })) << "no event 9";

    ASSERT_NO_FATAL_FAILURE(backOnAfterTheRestoreMinute(m, errors, afterShutdown));

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    errors += m.process.readAllStandardError();
    const qsizetype accounts =
        linesWith(errors, QLatin1String(tooLate)).size() + linesWith(errors, QLatin1String(offFirst)).size();
    EXPECT_EQ(accounts, 1) << "one account for one cancel:\n" << errors.toStdString();
    if (errors.contains(tooLate)) {
        const QList<QTime> at =
            timesSaid(errors, QString::fromLatin1(tooLate) + QStringLiteral("; the UPS switches off at about %T"));
        ASSERT_EQ(at.size(), 1) << errors.toStdString();
        EXPECT_LE(secondsApart(at[0], given.addSecs(60)), 2) << at[0].toString().toStdString();
    }
    EXPECT_FALSE(errors.contains("the UPS shutdown is cancelled")) << errors.toStdString();
    EXPECT_EQ(linesWith(errors, QStringLiteral("the UPS reports its output off: it has switched off")).size(), 1)
        << errors.toStdString();
    EXPECT_EQ(m.count(9), 1) << "event 9 once";
    EXPECT_TRUE(heldAtTheEnd(errors).isEmpty()) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cancels, ACancelTooLateForTheUpsTime, ::testing::ValuesIn(LateCancels),
                         [](const ::testing::TestParamInfo<LateCancel> &info) { return std::string(info.param.name); });

namespace {

// The UPS took the web's shutdown (or seemed to: the command was lost on its
// way, and the UPS answered on) and does not carry it out: cancelled at the
// UPS by its own button 12 s later, or never received. `said` is what Korva
// says of it: a UPS that reported the shutdown by bit 1 shows the cancel at
// once; otherwise only the output heard on past the UPS's time shows it.
struct NotCarriedOut {
    const char *name;
    Bit1 bit1;
    bool lostOnItsWay;
    const char *said;
};

const char *const DidNotSwitchOff = "the UPS did not switch off at its time";
const char *const NoLongerReported = "the UPS no longer reports the UPS shutdown it held";

const NotCarriedOut NotCarriedOutCases[] = {
    {"cancelled_at_the_ups_ups_reports_bit_1", Bit1::Reported, false, NoLongerReported},
    {"cancelled_at_the_ups_ups_never_reports_bit_1", Bit1::Never, false, DidNotSwitchOff},
    {"lost_on_its_way_ups_reports_bit_1", Bit1::Reported, true, DidNotSwitchOff},
    {"lost_on_its_way_ups_never_reports_bit_1", Bit1::Never, true, DidNotSwitchOff},
};

class AShutdownNotCarriedOut : public WebControlProcess, public ::testing::WithParamInterface<NotCarriedOut>
{
};

} // namespace

// No event 9 at the UPS's time or after it: Korva says once what it heard,
// sends nothing more, shows nothing pending, removes its record and says
// nothing of a shutdown at its end. The UPS's output never goes off.
TEST_P(AShutdownNotCarriedOut, IsClosedOnceWithoutEvent9)
{
    const NotCarriedOut &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, c.bit1));
    if (c.lostOnItsWay)
        m.control("drop S01R0001");
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
    const QDateTime given = lastReceived(m, WebShutdown);
    const qsizetype afterShutdown = afterLast(m, WebShutdown);
    EXPECT_NE(m.upsShuttingDown(), c.lostOnItsWay);
    if (!c.lostOnItsWay) {
        letEventsRunUntil(given.addSecs(12));
        m.control("cancel");
    }
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, errors, c.said); }, 90'000)) << errors.toStdString();
    // Past the UPS's time, its guard and the slack, with the UPS answering.
    ASSERT_TRUE(waitFor([&] { return askedSince(m, given.addSecs(70)); }, 90'000));
    EXPECT_EQ(m.count(9), 0) << "event 9 for a switch-off that never came";
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_FALSE(m.upsShuttingDown());
    EXPECT_FALSE(pendingOnStatusPage(*m.web, "ups"));
    EXPECT_FALSE(QFile::exists(recordFile(m))) << "the record of a closed shutdown is kept";
    const QStringList got = m.receivedSince(afterShutdown);
    EXPECT_FALSE(got.contains(QStringLiteral("C")) || got.contains(WebShutdown)) << got.join(u',').toStdString();

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    errors += m.process.readAllStandardError();
    EXPECT_EQ(linesWith(errors, QLatin1String(c.said)).size(), 1) << errors.toStdString();
    if (c.said == DidNotSwitchOff) {
        const QList<QTime> at = timesSaid(
            errors, QStringLiteral("the UPS did not switch off at its time (about %T) by the UPS shutdown command S01R0001: "
                                   "the shutdown was cancelled at the UPS, or the UPS never took it"));
        ASSERT_EQ(at.size(), 1) << errors.toStdString();
        EXPECT_LE(secondsApart(at[0], given.addSecs(60)), 2) << at[0].toString().toStdString();
    }
    for (const char *text : {"has switched off", "may have switched its output off", "too late"})
        EXPECT_FALSE(errors.contains(text)) << text << "\n" << errors.toStdString();
    EXPECT_TRUE(heldAtTheEnd(errors).isEmpty()) << errors.toStdString();
    EXPECT_EQ(m.count(9), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AShutdownNotCarriedOut, ::testing::ValuesIn(NotCarriedOutCases),
                         [](const ::testing::TestParamInfo<NotCarriedOut> &info) { return std::string(info.param.name); });

namespace {

class AShutdownWrittenIntoASilence : public WebControlProcess, public ::testing::WithParamInterface<Bit1>
{
};

} // namespace

// The web's shutdown is written into a UPS that fell silent after the
// cancel in front of it, so the UPS never has it, and Korva ends during the
// loss. Korva started again says the UPS may hold it (its answer was not
// heard), never that it holds it; hears the output on through the UPS's
// time and says the shutdown was not carried out, sending nothing, and its
// record goes. A third start logs no event 9 for it.
TEST_P(AShutdownWrittenIntoASilence, IsTakenUpAsOneTheUpsMayHoldAndClosedAtItsTime)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    ASSERT_NO_FATAL_FAILURE(setBit1(m, GetParam()));
    m.control("after C silent");
    const int losses = m.count(4);
    ASSERT_EQ(answerOf(m.web->shutdown(QStringLiteral("S"))).code.toStdString(), "ups-shutdown");
    ASSERT_TRUE(waitFor([&] { return m.ups.loggedCommands().contains(WebShutdown); }));
    ASSERT_TRUE(waitFor([&] { return m.count(4) == losses + 1; })) << "no link loss";
    const QDateTime given = lastReceived(m, WebShutdown);
    QByteArray firstRun, secondRun, why;
    m.end(&firstRun);
    QFile record(recordFile(m));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << "no record of the shutdown written:\n" << firstRun.toStdString();
    EXPECT_TRUE(record.readAll().contains("phase=written"));
    record.close();

    m.control("silent off");
    const qsizetype restart = m.ups.loggedCommands().size();
    ASSERT_TRUE(m.startKorvaLoggedIn(0, &why)) << why.toStdString();
    const QString mayHold = QStringLiteral("the UPS may hold the UPS shutdown command S01R0001 that Korva gave at %T (its "
                                           "answer was not heard): if it does, it switches off at about %T");
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, secondRun, "the UPS may hold the UPS shutdown command"); }))
        << secondRun.toStdString();
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, secondRun, DidNotSwitchOff); }, 90'000)) << secondRun.toStdString();
    EXPECT_FALSE(QFile::exists(recordFile(m))) << "the record of a closed shutdown is kept";
    EXPECT_TRUE(m.upsOutputOn());
    EXPECT_FALSE(m.upsShuttingDown());
    const QStringList got = m.receivedSince(restart);
    EXPECT_FALSE(got.contains(QStringLiteral("C")) || got.contains(WebShutdown)) << got.join(u',').toStdString();
    QByteArray rest;
    m.end(&rest);
    secondRun += rest;
    const QList<QTime> times = timesSaid(secondRun, mayHold);
    ASSERT_EQ(times.size(), 2) << secondRun.toStdString();
    EXPECT_LE(secondsApart(times[0], given), 2) << times[0].toString().toStdString();
    EXPECT_LE(secondsApart(times[1], given.addSecs(60)), 2) << times[1].toString().toStdString();
    EXPECT_FALSE(secondRun.contains("the UPS holds the UPS shutdown command")) << secondRun.toStdString();
    EXPECT_EQ(linesWith(secondRun, QLatin1String(DidNotSwitchOff)).size(), 1) << secondRun.toStdString();
    EXPECT_TRUE(heldAtTheEnd(secondRun).isEmpty()) << secondRun.toStdString();

    // A third run, a few status replies long.
    const qsizetype third = m.ups.loggedCommands().size();
    ASSERT_TRUE(m.startKorvaLoggedIn(0, &why)) << why.toStdString();
    ASSERT_TRUE(waitFor([&] { return m.receivedSince(third).count(QStringLiteral("Q1")) >= 4; }));
    QByteArray thirdRun;
    m.end(&thirdRun);
    EXPECT_FALSE(thirdRun.contains("S01R0001")) << thirdRun.toStdString();
    EXPECT_EQ(m.count(9), 0) << "event 9 for a shutdown the UPS never had";
}

INSTANTIATE_TEST_SUITE_P(Bit1, AShutdownWrittenIntoASilence, ::testing::Values(Bit1::Reported, Bit1::Never),
                         [](const ::testing::TestParamInfo<Bit1> &info) { return bit1Name(info.param); });

namespace {

class AForeignShutdown : public WebControlProcess
{
};

} // namespace

// A UPS reports a shutdown by bit 1 that Korva did not give, and then no
// more, its output on: once the bit has stayed away a minute (a bit that
// comes and goes is one shutdown), Korva says the shutdown is gone, once,
// and no longer shows it pending; nothing is logged as a switch-off.
TEST_F(AForeignShutdown, TheUpsNoLongerReportsIsSaidGoneAfterAMinute)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    m.control("shutdownbit on");
    m.control("set b1 1");
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        return saidSoFar(m, errors, "the UPS holds a UPS shutdown (status bit 1) that Korva did not give");
    })) << errors.toStdString();
    EXPECT_TRUE(waitFor([&] { return pendingOnStatusPage(*m.web, "ups"); }));
    m.control("set b1 0");
    const QDateTime cleared = QDateTime::currentDateTime();
    EXPECT_TRUE(waitFor([&] { return saidSoFar(m, errors, NoLongerReported); }, 90'000)) << errors.toStdString();
    EXPECT_GE(cleared.secsTo(QDateTime::currentDateTime()), 58) << "said before the bit stayed away a minute";
    EXPECT_FALSE(pendingOnStatusPage(*m.web, "ups"));

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    errors += m.process.readAllStandardError();
    EXPECT_EQ(linesWith(errors, QLatin1String(NoLongerReported)).size(), 1) << errors.toStdString();
    EXPECT_LT(errors.indexOf("that Korva did not give"), errors.indexOf(NoLongerReported));
    EXPECT_TRUE(heldAtTheEnd(errors).isEmpty()) << errors.toStdString();
    EXPECT_EQ(m.count(9), 0);
    EXPECT_FALSE(QFile::exists(recordFile(m)));
}
