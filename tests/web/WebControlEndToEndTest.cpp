// The remote control of the real monitor against the UPS simulator, over
// HTTP as a browser posts it: commands given while the UPS is silent, and a
// computer shutdown given from the web while the battery is low for a while
// on mains.

#include "WebMonitor.h"

#include "web/MD5BAS.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace webtest;

namespace {

// A logged-in browser without the browser: the session's cookie on every
// request, the control page's key for the shutdowns.
class WebClient
{
public:
    explicit WebClient(int port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    QString get(const QString &path) { return finish(m_net.get(request(path))); }

    // Posts one command of the control page ("T1=" and the text) and gives
    // the page that answers it.
    QString command(const QString &text) { return finish(post(text)); }

    // The same, without waiting for the answer: finish() gives it.
    QNetworkReply *post(const QString &text)
    {
        QNetworkRequest r = request(QStringLiteral("/controlmain.htm"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        return m_net.post(r, "T1=" + text.toLatin1());
    }

    // A shutdown command with the hash of the control password and the key
    // of a control page served just before.
    QString shutdown(const QString &letter) { return command(hashed(letter)); }
    // The text of a shutdown command, hashed with a fresh page's key.
    QString hashed(const QString &letter) { return letter + QLatin1Char('+') + controlHash(pageKey(QStringLiteral("/controlmain.htm"))); }
    // The key of a page that carries one (the control page, a schedule day page).
    QString pageKey(const QString &path) { return valueOf(get(path), QStringLiteral("control-key")); }
    static QString controlHash(const QString &key) { return MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserControlPassword) + key); }

    bool logIn()
    {
        const QString key = valueOf(get(QStringLiteral("/login.htm")), QStringLiteral("key"));
        m_cookie = sessionCookie(key);
        return get(QStringLiteral("/index.htm")).contains(QStringLiteral("id=\"state\""));
    }

private:
    static QString valueOf(const QString &page, const QString &id)
    {
        const QRegularExpression input(QStringLiteral("id=\"%1\" value=\"([^\"]*)\"").arg(id));
        return input.match(page).captured(1);
    }

    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest r(QUrl(m_base + path));
        if (!m_cookie.isEmpty())
            r.setRawHeader("Cookie", m_cookie.toLatin1());
        return r;
    }

public:
    static QString finish(QNetworkReply *reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        reply->deleteLater();
        return QString::fromUtf8(reply->readAll());
    }

private:
    QNetworkAccessManager m_net;
    QString m_base;
    QString m_cookie;
};

// A text of the web pages (data/web/strings.tsv) in language 0, 1 or 2.
QString pageText(const char *key, int language)
{
    QFile strings(QStringLiteral(KORVA_SOURCE_DIR "/data/web/strings.tsv"));
    if (!strings.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : strings.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) == key)
            return QString::fromUtf8(fields.value(1 + language));
    }
    return {};
}

// The answer a control page gives: the code it shows, and its line's text.
struct Answer {
    QString code;
    QString text;
};

Answer answerOf(const QString &page)
{
    const QString code = QRegularExpression(QStringLiteral("data-answer=\"([^\"]*)\"")).match(page).captured(1);
    const QRegularExpression line(QStringLiteral("data-code=\"%1\" hidden>([^<]*)</p>").arg(code));
    return {code, line.match(page).captured(1)};
}

struct Monitor {
    UpsSimProcess ups;
    TestProgram program;
    QProcess process;
    int port = 0;

    bool start(int language, QByteArray *why)
    {
        if (!ups.start()) {
            *why = ups.errorText().toUtf8();
            return false;
        }
        return startWebMonitor(language, ups, program, process, &port, why);
    }
    // Started, with a browser logged in as `web`.
    bool startLoggedIn(int language, QByteArray *why)
    {
        if (!start(language, why))
            return false;
        web.emplace(port);
        *why = "the browser did not log in";
        return web->logIn();
    }
    std::optional<WebClient> web;
    void control(const char *command) { ASSERT_EQ(ups.control(QLatin1String(command)), QStringLiteral("ok")) << command; }
    int count(int event) const { return int(program.eventTypes().count(event)); }
    // The UPS holds a shutdown command: status bit 1 of the simulator, which
    // acts on what it received while it answers.
    bool upsShuttingDown()
    {
        const QString state = ups.control(QStringLiteral("state"));
        return state.size() >= 2 && state.at(state.size() - 2) == QLatin1Char('1');
    }
    // The simulator's output voltage is above 0.
    bool upsOutputOn() { return ups.control(QStringLiteral("state")).split(u' ').value(3).toDouble() > 0; }
    // The commands the UPS received from entry `from` of its log on.
    QStringList receivedSince(qsizetype from) const { return ups.loggedCommands().mid(from); }
    ~Monitor() { TestProgram::terminate(process); }
};

// The real monitor on the UPS simulator, with a browser logged in.
class WebControlProcess : public ::testing::Test
{
protected:
    void startLoggedIn(int language)
    {
        QByteArray why;
        ASSERT_TRUE(m.startLoggedIn(language, &why)) << why.toStdString();
    }

    Monitor m;
};

// The status page's line of a pending shutdown ("pc" or "ups"), not
// commented out.
bool pendingOnStatusPage(WebClient &web, const char *which)
{
    const QRegularExpression line(
        QStringLiteral("(<!--)?<p class=\"warn\" id=\"%1-shutdown-pending\">").arg(QLatin1String(which)));
    const QRegularExpressionMatch found = line.match(web.get(QStringLiteral("/index.htm")));
    return found.hasMatch() && found.captured(1).isEmpty();
}

} // namespace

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

// Korva has seen the UPS answer after `command` (from entry `from` of the
// UPS's log on): a status query written after it was answered, so the
// next one went out.
bool answeredAfter(const Monitor &m, qsizetype from, const QString &command)
{
    const QStringList got = m.receivedSince(from);
    const qsizetype at = got.lastIndexOf(command);
    return at >= 0 && got.mid(at).count(QStringLiteral("Q1")) >= 2;
}

// A UPS shutdown posted from the web, and the UPS seen answering after its
// command.
void shutdownOverTheLink(Monitor &m, WebClient &web)
{
    const qsizetype start = m.ups.loggedCommands().size();
    ASSERT_EQ(answerOf(web.shutdown(QStringLiteral("S"))).code.toStdString(), "ups-shutdown");
    ASSERT_TRUE(waitFor([&] { return answeredAfter(m, start, QStringLiteral("S01R0001")); }));
}

// The UPS's shutdown cancelled from the web over the link, and seen done.
void cancelOverTheLink(Monitor &m, WebClient &web)
{
    ASSERT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancelled");
    ASSERT_TRUE(waitFor([&] { return !m.upsShuttingDown(); })) << "the UPS keeps its shutdown";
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
// received up to that moment), whether a cancel is posted then, and what
// the UPS then holds.
struct LinkDrop {
    const char *name;
    const char *beforeShutdown;  // given before the shutdown is posted ("" none)
    const char *afterAnswer;     // given once the UPS answered after the shutdown ("" none)
    bool cancel;                 // a cancel posted after that
    const char *restore;         // ends the fault
    bool upsGotShutdown;         // the UPS carried out the shutdown command before the fault
    bool offToldAtReturn;        // with its output off, Korva says so (event 9) as the link returns
};

const LinkDrop Drops[] = {
    {"before the C", "silent on", "", false, "silent off", false, true},
    {"between the C and the S", "after C silent", "", false, "silent off", false, true},
    {"after the S was written", "after S01R0001 garbage", "", false, "garbage off", true, true},
    {"after the S was answered", "", "silent on", false, "silent off", true, false},
    {"after a cancel was written", "", "silent on", true, "silent off", true, true},
};

class WebShutdownThroughALinkLoss : public WebControlProcess, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

} // namespace

// The link fails at each moment of a web shutdown's way to the UPS (and of
// its cancel's), with the UPS's output on or off when it answers again;
// judged by what upssim received and did after that. A shutdown the UPS
// holds is never sent again; one it does not hold goes out while its
// output is on; a cancel goes out only while the UPS holds its shutdown
// with its output on, never to a UPS whose output went off.
TEST_P(WebShutdownThroughALinkLoss, TheUpsWordDecidesWhatIsSent)
{
    const LinkDrop &drop = Drops[std::get<0>(GetParam())];
    const bool switchedOff = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(0));
    WebClient &web = *m.web;
    const QString shutdown = web.hashed(QStringLiteral("S"));
    const qsizetype start = m.ups.loggedCommands().size();
    if (*drop.beforeShutdown)
        m.control(drop.beforeShutdown);
    EXPECT_EQ(answerOf(web.command(shutdown)).code.toStdString(), "ups-shutdown");
    if (*drop.afterAnswer) {
        ASSERT_TRUE(waitFor([&] { return answeredAfter(m, start, QStringLiteral("S01R0001")); }));
        m.control(drop.afterAnswer);
    }
    QString cancelCode;
    if (drop.cancel)
        cancelCode = answerOf(web.command(QStringLiteral("C"))).code;
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";
    if (switchedOff)
        m.control("set output 0");
    const qsizetype back = m.ups.loggedCommands().size();
    m.control(drop.restore);
    // Once linked again, the first command steps have run: the rating
    // query comes only when no command waits.
    ASSERT_TRUE(waitFor([&] {
        const QStringList got = m.receivedSince(back);
        return m.count(3) == 2 && got.contains(QStringLiteral("F")) && got.mid(got.indexOf(QStringLiteral("F"))).count(QStringLiteral("Q1")) >= 2;
    })) << m.receivedSince(back).join(u',').toStdString();
    const QStringList got = m.receivedSince(back);
    const QString log = got.join(u',');
    EXPECT_FALSE(got.contains(QStringLiteral("C")) && (switchedOff || !drop.cancel)) << log.toStdString();
    if (switchedOff) {
        EXPECT_FALSE(got.contains(QStringLiteral("S01R0001"))) << log.toStdString();
        EXPECT_FALSE(m.upsOutputOn()) << "switched back on";
    } else if (drop.cancel) {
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
    if (switchedOff && drop.offToldAtReturn) {
        EXPECT_EQ(m.count(9), 1) << "the UPS switched off: event 9";
        EXPECT_TRUE(errors.contains("switched off")) << errors.toStdString();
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
