// The remote control of the real monitor against the UPS simulator, over
// HTTP as a browser posts it: commands given while the UPS is silent, and a
// computer shutdown given from the web while the battery is low for a while
// on mains.

#include "WebControlClient.h"

#include <QTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>

using korva::testing::TestProgram;
using namespace webtest;

// With the UPS silent ("Not connected" on the status page), every command
// for it is answered, in the page's language, as not sent, and none reaches
// the UPS when it answers again; standard error names each.
TEST_F(WebControlProcess, CommandsWhileTheUpsIsSilentAreRefusedAndNeverSentLater)
{
    constexpr int Language = 1;
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(Language));
    WebClient &web = *m.web;
    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";

    const struct {
        const char *posted;
        const char *command;
    } commands[] = {{"T", "T"}, {"L", "TL"}, {"D5", "T05"}, {"P", "CT"}, {"Q", "Q"}};
    const QString notLinked = pageText("ans_not_linked", Language);
    ASSERT_FALSE(notLinked.isEmpty());
    for (const auto &c : commands) {
        const Answer answer = answerOf(web.command(QLatin1String(c.posted)));
        EXPECT_EQ(answer.code.toStdString(), "not-linked") << c.posted;
        EXPECT_EQ(answer.text.toStdString(), notLinked.toStdString()) << c.posted;
    }

    const qsizetype before = m.ups.loggedCommands().size();
    m.control("silent off");
    ASSERT_TRUE(waitFor([&] { return m.count(3) == 2; })) << "no link again";
    // A command left in the slot would go out at the first command step,
    // before the rating query that follows every new link.
    ASSERT_TRUE(waitFor([&] { return m.ups.loggedCommands().mid(before).contains(QStringLiteral("F")); }));
    const QStringList sent = m.ups.loggedCommands().mid(before);
    for (const auto &c : commands)
        EXPECT_FALSE(sent.contains(QLatin1String(c.command))) << c.command << " in " << sent.join(u',').toStdString();

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    for (const auto &c : commands)
        EXPECT_TRUE(errors.contains(QByteArray("web control: ") + c.command + " not sent: the UPS is not connected"))
            << c.command << "\n" << errors.toStdString();
}

// A computer shutdown given from the web counts down; the UPS reports its
// battery low for a while on mains, then no more. The shutdown runs on: no
// "C" reaches the UPS and the status page still shows it pending.
TEST_F(WebControlProcess, BatteryLowClearingOnMainsLeavesAWebShutdownRunning)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const auto pending = [&] { return pendingOnStatusPage(web, "pc"); };
    ASSERT_EQ(answerOf(web.shutdown(QStringLiteral("M"))).code.toStdString(), "pc-shutdown");
    ASSERT_TRUE(pending());
    const qsizetype before = m.ups.loggedCommands().size();

    m.control("battery low");
    ASSERT_TRUE(waitFor([&] { return m.count(7) == 1; }));
    m.control("battery ok");
    // Rows of readings read after the battery-low cleared: the evaluation of
    // their seconds has seen it clear.
    const QDate today = QDate::currentDate();
    for (const int volts : {201, 202}) {
        m.control(QStringLiteral("set input %1").arg(volts).toLatin1().constData());
        ASSERT_TRUE(waitFor([&] {
            return m.program.readingInputVolts(today).contains(volts) || m.program.readingInputVolts(today.addDays(1)).contains(volts);
        }));
    }
    EXPECT_TRUE(pending()) << "the computer shutdown was cancelled";
    EXPECT_FALSE(m.ups.loggedCommands().mid(before).contains(QStringLiteral("C")))
        << m.ups.loggedCommands().mid(before).join(u',').toStdString();
}

namespace {

// Posts `first`, then `second` `delayMs` later, whatever the first's answer
// is waiting for; gives both answers' codes.
std::pair<QString, QString> postTwo(WebClient &web, const QString &first, const QString &second, int delayMs)
{
    QString secondCode;
    QNetworkReply *firstReply = web.post(first);
    QTimer::singleShot(delayMs, [&] { secondCode = answerOf(WebClient::finish(web.post(second))).code; });
    const QString firstCode = answerOf(WebClient::finish(firstReply)).code;
    waitFor([&] { return !secondCode.isEmpty(); });
    return {firstCode, secondCode};
}

} // namespace

// A test or the beeper, which need only the login, given while a shutdown
// or a cancel has not yet reached the UPS, goes behind it: the UPS gets
// both, the shutdown or cancel first (a shutdown's "C" and command with
// nothing between them), and no answer says "replaced".
TEST_F(WebControlProcess, AShutdownOrCancelIsNeverPushedOutByALaterCommand)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const struct {
        const char *first;
        const char *second;
        int delayMs;
        const char *firstAnswer;
        QStringList received;   // in this order, among what else the UPS got
        bool shuttingDown;
    } cases[] = {
        {"S", "T", 300, "ups-shutdown", {"C", "S01R0001"}, true},
        {"S", "T", 1100, "ups-shutdown", {"C", "S01R0001"}, true},
        {"S", "T", 1500, "ups-shutdown", {"C", "S01R0001"}, true},
        {"C", "Q", 200, "cancelled", {"C"}, false},   // the UPS holds the last case's shutdown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " after " << c.delayMs << " ms");
        if (m.upsShuttingDown() && QLatin1String(c.first) == QLatin1String("S"))
            cancelOverTheLink(m, web);
        const qsizetype before = m.ups.loggedCommands().size();
        const QString first = QLatin1String(c.first) == QLatin1String("S") ? web.hashed(QStringLiteral("S"))
                                                                           : QString::fromLatin1(c.first);
        const auto [firstCode, secondCode] = postTwo(web, first, QString::fromLatin1(c.second), c.delayMs);
        EXPECT_EQ(firstCode.toStdString(), c.firstAnswer);
        EXPECT_TRUE(secondCode == QLatin1String("sent") || secondCode == QLatin1String("queued")) << secondCode.toStdString();
        const QString second = QLatin1String(c.second) == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("Q");
        // The later command comes after the shutdown's (or cancel's)
        // commands, never between them.
        ASSERT_TRUE(waitFor([&] {
            const QStringList got = m.receivedSince(before);
            qsizetype at = -1;
            for (const QString &command : c.received + QStringList{second})
                if ((at = got.indexOf(command, at + 1)) < 0)
                    return false;
            return m.upsShuttingDown() == c.shuttingDown;
        })) << m.receivedSince(before).join(u',').toStdString();
    }
}

// A client that posts the hash straight after the command text, with no
// "+" and no key after it (S and the hash; R, its restore time and the
// hash), from a control page opened before a schedule day page: the UPS
// gets the shutdown.
TEST_F(WebControlProcess, AShutdownWithItsHashRightAfterTheCommandReachesTheUps)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const QTime later = QTime::currentTime().addSecs(2 * 3600);
    const QString restore = QStringLiteral("R%1+%2+%3+").arg(later < QTime::currentTime() ? 1 : 0).arg(later.hour()).arg(later.minute());
    const struct {
        QString text;       // the command text the hash follows
        QString received;   // the start of the shutdown command the UPS gets
    } cases[] = {{QStringLiteral("S"), QStringLiteral("S01R0001")}, {restore, QStringLiteral("S01R0")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString key = web.pageKey(QStringLiteral("/controlmain.htm"));
        ASSERT_EQ(key.size(), 31);
        ASSERT_FALSE(web.pageKey(QStringLiteral("/scheduleevent.htm")).isEmpty());
        const qsizetype before = m.ups.loggedCommands().size();
        ASSERT_EQ(answerOf(web.command(c.text + WebClient::controlHash(key))).code.toStdString(), "ups-shutdown");
        EXPECT_TRUE(waitFor([&] {
            const QStringList got = m.receivedSince(before);
            return std::any_of(got.cbegin(), got.cend(), [&](const QString &command) { return command.startsWith(c.received); })
                   && m.upsShuttingDown();
        })) << m.receivedSince(before).join(u',').toStdString();
        cancelOverTheLink(m, web);
    }
}

// The link lost at any moment of a UPS countdown: a shutdown command that
// had not reached the UPS goes out when the link returns within the
// countdown, said with the time the UPS switches off; one that had reached
// it is not sent again.
TEST_F(WebControlProcess, AShutdownCommandOutlastsAShortLinkLoss)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    // The UPS falls silent, and the shutdown is posted this long after:
    // the link is lost before its command is given, while it waits in the
    // slot, or after it was written to a UPS that no longer listens.
    int lateSaid = 0;
    for (const int delayMs : {300, 1200}) {
        SCOPED_TRACE(testing::Message() << "posted " << delayMs << " ms after the UPS fell silent");
        const int losses = m.count(4);
        // The post is ready beforehand, so that it arrives while the link is
        // still up (it is lost 2 to 4 s after the UPS falls silent).
        const QString shutdown = web.hashed(QStringLiteral("S"));
        m.control("silent on");
        QString code;
        QTimer::singleShot(delayMs, [&] { code = answerOf(WebClient::finish(web.post(shutdown))).code; });
        ASSERT_TRUE(waitFor([&] { return !code.isEmpty(); }));
        EXPECT_EQ(code.toStdString(), "ups-shutdown");
        ASSERT_TRUE(waitFor([&] { return m.count(4) == losses + 1; })) << "no link loss";
        EXPECT_FALSE(m.upsShuttingDown()) << "a silent UPS acts on nothing";
        const qsizetype back = m.ups.loggedCommands().size();
        m.control("silent off");
        EXPECT_TRUE(waitFor([&] { return m.upsShuttingDown(); })) << "the shutdown never reached the UPS";
        ASSERT_TRUE(waitFor([&] { return answeredAfter(m, back, QStringLiteral("S01R0001")); }));
        ++lateSaid;
        cancelOverTheLink(m, web);
    }

    // Reached before the link was lost: not sent again after it returns.
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, web));
    ASSERT_TRUE(m.upsShuttingDown());
    const int losses = m.count(4);
    const int links = m.count(3);
    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == losses + 1; }));
    const qsizetype before = m.ups.loggedCommands().size();
    m.control("silent off");
    ASSERT_TRUE(waitFor([&] { return m.count(3) == links + 1; }));
    // The first command step after a new link asks for the rating, unless a
    // command waits.
    ASSERT_TRUE(waitFor([&] { return m.receivedSince(before).contains(QStringLiteral("F")); }));
    EXPECT_FALSE(m.receivedSince(before).contains(QStringLiteral("S01R0001"))) << m.receivedSince(before).join(u',').toStdString();
    EXPECT_TRUE(m.upsShuttingDown());

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_EQ(errors.count("the UPS shutdown command S01R0001 reached the UPS late"), lateSaid) << errors.toStdString();
    EXPECT_TRUE(errors.contains("switches off at about")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("never reached the UPS")) << errors.toStdString();
}

// A cancel while the UPS is not connected: the answer says the UPS may not
// have it and may still switch off, the status page still shows the UPS's
// time, and the cancel goes out when the link returns to a UPS that still
// holds its shutdown.
TEST_F(WebControlProcess, ACancelWithoutALinkGoesOutWhenTheLinkReturns)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(2));
    WebClient &web = *m.web;
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, web));
    ASSERT_TRUE(m.upsShuttingDown());
    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";

    const Answer answer = answerOf(web.command(QStringLiteral("C")));
    EXPECT_EQ(answer.code.toStdString(), "cancel-waiting");
    EXPECT_EQ(answer.text.toStdString(), pageText("ans_cancel_waiting", 2).toStdString());
    EXPECT_TRUE(pendingOnStatusPage(web, "ups")) << "the UPS's time is still shown";

    const qsizetype before = m.ups.loggedCommands().size();
    m.control("silent off");
    EXPECT_TRUE(waitFor([&] { return !m.upsShuttingDown(); })) << "the cancel never reached the UPS";
    EXPECT_TRUE(m.receivedSince(before).contains(QStringLiteral("C")));
    EXPECT_TRUE(waitFor([&] { return !pendingOnStatusPage(web, "ups"); }));

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_TRUE(errors.contains("may not have the cancel C")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("the cancel C reached the UPS after the link returned: the UPS shutdown is cancelled"))
        << errors.toStdString();
}

// Korva ends while its cancel waits for the link: standard error says
// that the UPS may still switch off, and when, before "Program closed".
TEST_F(WebControlProcess, EndingWhileACancelWaitsSaysWhatTheUpsMayStillDo)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, web));
    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";
    EXPECT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancel-waiting");
    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    const qsizetype said = errors.indexOf("Korva ends before the cancel C reached the UPS: the UPS may still switch off at about ");
    EXPECT_GE(said, 0) << errors.toStdString();
    EXPECT_LT(said, errors.indexOf("Program closed")) << errors.toStdString();
}

// Korva ends while the answer to a cancel waits for the UPS's word: the
// browser gets the answer (the UPS may not have the cancel) before the
// server closes, never an empty reply.
TEST_F(WebControlProcess, ACancelWaitingForTheUpsIsAnsweredBeforeKorvaEnds)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, web));
    m.control("silent on");
    const qsizetype before = m.ups.loggedCommands().size();
    QNetworkReply *reply = web.post(QStringLiteral("C"));
    ASSERT_TRUE(waitFor([&] { return m.receivedSince(before).contains(QStringLiteral("C")); })) << "the cancel never went out";
    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    EXPECT_EQ(answerOf(WebClient::finish(reply)).code.toStdString(), "cancel-waiting");
    EXPECT_TRUE(m.process.readAllStandardError().contains("Korva ends before the cancel C reached the UPS"));
}

// A UPS shutdown the UPS holds outlives Korva: Korva's end says when the UPS
// switches off, and the next start takes up the record the earlier run
// kept: it says the shutdown as Korva's own and shows it pending with its
// time. Then either
// the UPS switches off at its time (event 9, said), or the web's cancel
// cancels it (upssim gets the C and holds no shutdown).
TEST_F(WebControlProcess, AShutdownTheUpsHoldsIsWatchedAcrossKorvasEndAndStart)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled from the web" : "the UPS switches off");
        Monitor m;
        QByteArray why;
        ASSERT_TRUE(m.startLoggedIn(0, &why)) << why.toStdString();
        ASSERT_NO_FATAL_FAILURE(shutdownOverTheLink(m, *m.web));
        QByteArray ended;
        ASSERT_TRUE(m.restartLoggedIn(0, &ended, &why)) << why.toStdString();
        const qsizetype said = ended.indexOf("Korva ends while the UPS holds the UPS shutdown command S01R0001: it switches off at about ");
        EXPECT_GE(said, 0) << ended.toStdString();
        EXPECT_LT(said, ended.indexOf("Program closed")) << ended.toStdString();

        WebClient &web = *m.web;
        ASSERT_TRUE(waitFor([&] { return pendingOnStatusPage(web, "ups"); })) << "not shown pending";
        static const QRegularExpression timeLeft(QStringLiteral("id=\"ups-shutdown-left\">\\d\\d:\\d\\d<"));
        EXPECT_TRUE(timeLeft.match(web.get(QStringLiteral("/index.htm"))).hasMatch()) << "its time, as Korva gave it";
        const qsizetype before = m.ups.loggedCommands().size();
        if (cancelled) {
            EXPECT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancelled");
            EXPECT_TRUE(m.receivedSince(before).contains(QStringLiteral("C")));
            EXPECT_FALSE(m.upsShuttingDown());
            EXPECT_TRUE(waitFor([&] { return !pendingOnStatusPage(web, "ups"); }));
        } else {
            // The UPS's minute passes at once, and it stays off; Korva counts
            // it a switch-off by the shutdown from the UPS's time as Korva
            // reckons it (a minute from the write), not before.
            m.control("speed 60");
            ASSERT_TRUE(waitFor([&] { return !m.upsOutputOn(); }));
            m.control("speed 1");
            EXPECT_EQ(m.count(9), 0) << "an output off before the UPS's time is no switch-off by the shutdown";
            EXPECT_TRUE(waitFor([&] { return m.count(9) == 1; }, 90'000)) << "no event 9";
            EXPECT_FALSE(m.receivedSince(before).contains(QStringLiteral("C")));
        }
        EXPECT_EQ(TestProgram::terminate(m.process), 0);
        const QByteArray errors = m.process.readAllStandardError();
        EXPECT_TRUE(errors.contains("the UPS holds the UPS shutdown command S01R0001 that Korva gave at ")) << errors.toStdString();
        EXPECT_FALSE(errors.contains("that Korva did not give")) << errors.toStdString();
        EXPECT_EQ(errors.contains("the UPS reports its output off: it has switched off"), !cancelled) << errors.toStdString();
    }
}

// The cancel that the mains' return sends leaves nothing the UPS may still
// do: Korva ending just after it says nothing of a switch-off.
TEST_F(WebControlProcess, EndingJustAfterTheMainsReturnedWarnsOfNothing)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    m.control("mains fail");
    ASSERT_TRUE(waitFor([&] { return m.count(6) == 1; }));
    const qsizetype before = m.ups.loggedCommands().size();
    m.control("mains ok");
    ASSERT_TRUE(waitFor([&] { return m.count(8) == 1; }));
    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    EXPECT_FALSE(m.receivedSince(before).contains(QStringLiteral("S01R0001")));
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_FALSE(errors.contains("Korva ends before")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("switch off")) << errors.toStdString();
}

// With the UPS silent, the status page shows "Not connected" and what the
// UPS reported before as not known (in the page's language): no mode, mains
// state or reading of the time before the link was lost.
TEST_F(WebControlProcess, TheStatusPageKnowsNoReadingWhileTheUpsIsSilent)
{
    constexpr int Language = 2;
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(Language));
    WebClient &web = *m.web;
    const QString notKnown = pageText("not_known", Language);
    ASSERT_FALSE(notKnown.isEmpty());
    // The texts of a status page's cells, comments left out.
    const auto cells = [&] {
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("id=\"(mode|mains|input-voltage|battery|rated-voltage|model)\">(.*?)</td>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QStringList texts;
        const QString page = web.get(QStringLiteral("/index.htm")).remove(comment);
        for (QRegularExpressionMatchIterator it = cell.globalMatch(page); it.hasNext();)
            texts << it.next().captured(2).remove(tag).trimmed();
        return texts;
    };
    ASSERT_TRUE(waitFor([&] { return cells().size() == 6 && !cells().contains(notKnown) && !cells().contains(QStringLiteral("0 V")); }))
        << cells().join(u'|').toStdString();

    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";
    EXPECT_EQ(cells(), QStringList(6, notKnown));
}

namespace {

// A moment of a UPS shutdown from the web at which the link fails: the
// control commands that make upssim fail there (it carries out what it
// received up to that moment), whether a cancel is posted then or once the
// link is lost, and what the UPS then holds; the UPS may be one that never
// reports status bit 1.
enum class CancelPosted { No, IntoTheSilence, WithoutLink };

struct LinkDrop {
    const char *name;
    const char *beforeShutdown;  // given before the shutdown is posted ("" none)
    const char *afterAnswer;     // given once the UPS answered after the shutdown ("" none)
    CancelPosted cancel;
    const char *restore;         // ends the fault
    bool upsGotShutdown;         // the UPS carried out the shutdown command before the fault
    bool cancelWaits;            // a cancel given waits while the output is off before the UPS's time
    bool hidesBit1 = false;      // the UPS never reports bit 1
};

const LinkDrop Drops[] = {
    // An output that is off at the return went off by itself (an overload
    // cut) seconds after the shutdown, long before the UPS's time: no UPS
    // shutdown, whether the UPS had it or not. A cancel given waits for the
    // output to be on again before that time.
    {"before the C", "silent on", "", CancelPosted::No, "silent off", false, false},
    {"between the C and the S", "after C silent", "", CancelPosted::No, "silent off", false, false},
    {"after the S was written", "after S01R0001 garbage", "", CancelPosted::No, "garbage off", true, false},
    {"after the S was answered", "", "silent on", CancelPosted::No, "silent off", true, false},
    {"after a cancel was written", "", "silent on", CancelPosted::IntoTheSilence, "silent off", true, true},
    {"after the S was answered, no bit 1", "", "silent on", CancelPosted::No, "silent off", true, false, true},
    {"after a cancel was written, no bit 1", "", "silent on", CancelPosted::IntoTheSilence, "silent off", true, true, true},
    {"a cancel given without a link, no bit 1", "", "silent on", CancelPosted::WithoutLink, "silent off", true, true, true},
};

class WebShutdownThroughALinkLoss : public WebControlProcess, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

} // namespace

// The link fails at each moment of a web shutdown's way to the UPS (and of
// its cancel's), with the UPS's output on or off when it answers again;
// judged by what upssim received and did after that. A shutdown the UPS
// holds is never sent again; one it does not hold goes out while its
// output is on; a cancel goes out while the UPS's output is on, whether it
// reports its shutdown or not (one that never reports bit 1 would switch
// off after a cancel kept back), never to a UPS whose output went off: it
// waits, said, for the output to be on before the UPS's time.
TEST_P(WebShutdownThroughALinkLoss, TheUpsWordDecidesWhatIsSent)
{
    const LinkDrop &drop = Drops[std::get<0>(GetParam())];
    const bool switchedOff = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const QString shutdown = web.hashed(QStringLiteral("S"));
    const qsizetype start = m.ups.loggedCommands().size();
    if (drop.hidesBit1)
        m.control("shutdownbit off");
    if (*drop.beforeShutdown)
        m.control(drop.beforeShutdown);
    EXPECT_EQ(answerOf(web.command(shutdown)).code.toStdString(), "ups-shutdown");
    if (*drop.afterAnswer) {
        ASSERT_TRUE(waitFor([&] { return answeredAfter(m, start, QStringLiteral("S01R0001")); }));
        m.control(drop.afterAnswer);
    }
    QString cancelCode;
    if (drop.cancel == CancelPosted::IntoTheSilence)
        cancelCode = answerOf(web.command(QStringLiteral("C"))).code;
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";
    if (drop.cancel == CancelPosted::WithoutLink)
        cancelCode = answerOf(web.command(QStringLiteral("C"))).code;
    if (switchedOff)
        m.control("set output 0");
    const qsizetype back = m.ups.loggedCommands().size();
    m.control(drop.restore);
    ASSERT_TRUE(waitFor([&] { return linkedAgainSince(m, back, 2); })) << m.receivedSince(back).join(u',').toStdString();
    const QStringList got = m.receivedSince(back);
    const QString log = got.join(u',');
    const bool cancel = drop.cancel != CancelPosted::No;
    // A cancel goes only where one was given, or just ahead of a shutdown
    // written again (the UPS may hold it already); never to an output off.
    const qsizetype c = got.indexOf(QStringLiteral("C"));
    const bool aheadOfResent = c >= 0 && got.value(c + 2) == QStringLiteral("S01R0001");
    EXPECT_FALSE(c >= 0 && (switchedOff || (!cancel && !aheadOfResent))) << log.toStdString();
    if (switchedOff) {
        EXPECT_FALSE(got.contains(QStringLiteral("S01R0001"))) << log.toStdString();
        EXPECT_FALSE(m.upsOutputOn()) << "switched back on";
    } else if (cancel) {
        EXPECT_EQ(cancelCode.toStdString(), "cancel-waiting");
        EXPECT_TRUE(got.contains(QStringLiteral("C"))) << log.toStdString();
        EXPECT_FALSE(m.upsShuttingDown());
    } else {
        EXPECT_EQ(got.count(QStringLiteral("S01R0001")), drop.upsGotShutdown ? 0 : 1) << log.toStdString();
        EXPECT_TRUE(m.upsShuttingDown());
    }

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    EXPECT_FALSE(errors.contains("never reached")) << errors.toStdString();
    if (switchedOff) {
        EXPECT_EQ(m.count(9), 0) << "an output off before the UPS's time is no UPS shutdown";
        EXPECT_EQ(errors.contains("the cancel C waits"), drop.cancelWaits) << errors.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, WebShutdownThroughALinkLoss,
                         ::testing::Combine(::testing::Range(0, int(std::size(Drops))), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             std::string name = Drops[std::get<0>(info.param)].name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (std::get<1>(info.param) ? "_output_off" : "_output_on");
                         });
