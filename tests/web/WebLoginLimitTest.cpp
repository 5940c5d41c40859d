// Password guessing: failed logins are slowed per address, their answers
// wait outside the slots, and a request tries a few hashes at most.

#include "WebFixture.h"

#include "core/DataCenterCountdowns.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "web/Form8.h"
#include "web/LoginThrottle.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace webtest;

namespace {

// A hash that is no login: 32 hex digits made from n.
QString wrongHash(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

QStringList errorLines()
{
    return korva::ErrorList::instance().lines();
}

class WebLoginLimitTest : public WebFixture
{
protected:
    // A GET of index.htm carrying `cookie` (a hash, or several), from
    // `from`, sent and left to the server; the answer is collected as it
    // comes. With `endSending` the client then ends its sending side.
    struct Attempt {
        std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
        QByteArray answer;
        bool answered() const { return answer.contains("</html>"); }
    };
    std::unique_ptr<Attempt> attempt(const QString &cookie, const QString &from, bool endSending = false)
    {
        auto a = std::make_unique<Attempt>();
        QObject::connect(a->socket.get(), &QTcpSocket::readyRead, [a = a.get()] { a->answer += a->socket->readAll(); });
        a->socket->bind(QHostAddress(from));
        a->socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        EXPECT_TRUE(a->socket->waitForConnected(GenerousWaitMs));
        a->socket->write("GET /index.htm HTTP/1.1\r\nCookie: kv=" + cookie.toUtf8() + "\r\n\r\n");
        a->socket->waitForBytesWritten(GenerousWaitMs);
        if (endSending)
            ::shutdown(int(a->socket->socketDescriptor()), SHUT_WR);
        return a;
    }
    // Eight guessing addresses fill the room for waiting answers; their
    // attempts wait in `waiting`.
    void fillTheRoom(std::vector<std::unique_ptr<Attempt>> &waiting)
    {
        int n = 0;
        for (int a = 2; a < 2 + Form8::MaxWaiting / Form8::MaxWaitingPerAddress; ++a) {
            const QString from = QStringLiteral("127.0.0.%1").arg(a);
            for (int i = 0; i < LoginThrottle::FreeFailures; ++i)
                get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(++n), from);
            for (int i = 0; i < Form8::MaxWaitingPerAddress; ++i)
                waiting.push_back(attempt(wrongHash(++n), from));
        }
        ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == Form8::MaxWaiting; }));
    }
    bool isLoginPage(const Reply &r) const { return r.bytes.contains("id=\"key\""); }
    // What the login page answers when it stands in for a request that was
    // not looked at, and for one looked at.
    static constexpr const char *TooManyAttempts = "data-answer=\"too-many-attempts\"";
    static constexpr const char *LookedAt = "data-answer=\"\"";
    // The sweep after the clock moved on by ms.
    void sweepAfter(qint64 ms)
    {
        korva::Clock::advance(ms);
        server().Timer1->fire();
    }
};

} // namespace

TEST(LoginThrottle, AnswersOfFailuresComeNoFasterThanTheDelaysAllow)
{
    korva::ErrorList::instance().clear();
    LoginThrottle t(LoginThrottle::Counts::Logins);
    struct Step {
        qint64 at;          // arrival of the failed attempt
        qint64 answerAt;    // when its answer may go
    };
    // One after the other, each sent once the answer before it came: the
    // first three at once, then 250, 500 and 1000 ms, and 1000 ms on.
    const Step serial[] = {{0, 0}, {1, 1}, {2, 2}, {3, 253}, {253, 753}, {753, 1753}, {1753, 2753}, {2753, 3753}};
    int n = 0;
    for (const Step &s : serial)
        EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(++n)}, s.at), s.answerAt) << "failure " << n;
    // All at once from many connections: still one answer a second.
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(++n)}, 3000), 4753);
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(++n)}, 3000), 5753);
    // Two hashes in one request are two failures.
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(++n), wrongHash(++n)}, 3000), 7753);
    // A hash tried before is no new failure: answered at once.
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(1)}, 3000), 3000);
    // Another address is not slowed.
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.2"), {wrongHash(1)}, 3000), 3000);
    EXPECT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("web passwords (login) from 10.0.0.1: 4 failed in a row"))) << errorLines().first().toStdString();

    // A login from the address ends its run: its next failures are free again.
    t.succeeded(QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("web passwords (login) from 10.0.0.1: the run of 12 failed attempts has ended (a login from it held)")))
        << errorLines().first().toStdString();
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.1"), {wrongHash(100)}, 9000), 9000);

    // A run also ends after a quiet time; one that never was slowed is not said.
    for (int i = 0; i < LoginThrottle::FreeFailures + 1; ++i)
        t.failed(QStringLiteral("10.0.0.3"), {wrongHash(200 + i)}, 10'000);
    t.sweep(10'000 + LoginThrottle::QuietMs - 1);
    EXPECT_EQ(errorLines().size(), 3) << "the quiet runs of 10.0.0.1 and 10.0.0.2 were never slowed";
    t.sweep(10'000 + LoginThrottle::QuietMs);
    EXPECT_EQ(errorLines().size(), 4);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("web passwords (login) from 10.0.0.3: the run of 4 failed attempts has ended (none failed for 60 s)")))
        << errorLines().first().toStdString();
    // A hash tried before is no new guess under a later login key either (a
    // page left open across logins counts once); a new hash is.
    for (int i = 0; i < LoginThrottle::FreeFailures; ++i)
        t.failed(QStringLiteral("10.0.0.4"), {wrongHash(300 + i)}, 20'000);
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.4"), {wrongHash(300)}, 20'000), 20'000);
    EXPECT_EQ(t.failed(QStringLiteral("10.0.0.4"), {wrongHash(303)}, 20'000), 20'250);
}

// Wrong control passwords: slowed by the same figures, said as such, and
// a login from the address leaves their run; only a quiet time ends it.
TEST(LoginThrottle, ARunOfWrongControlPasswordsEndsOnlyWithTime)
{
    korva::ErrorList::instance().clear();
    LoginThrottle t(LoginThrottle::Counts::ControlPasswords);
    const QString address = QStringLiteral("10.0.0.1");
    int n = 0;
    for (qint64 at : {0, 1, 2})
        EXPECT_EQ(t.failed(address, {wrongHash(++n)}, at), at);
    t.succeeded(address);
    EXPECT_EQ(t.failed(address, {wrongHash(++n)}, 3), 253);
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral(
        "web passwords (control) from 10.0.0.1: 4 failed in a row; its further attempts are answered at most one a second "
        "until none fails for 60 s")))
        << errorLines().first().toStdString();
    t.succeeded(address);
    EXPECT_EQ(t.failed(address, {wrongHash(++n)}, 4), 753);
    EXPECT_EQ(errorLines().size(), 1);
    t.sweep(4 + LoginThrottle::QuietMs - 1);
    EXPECT_EQ(errorLines().size(), 1);
    t.sweep(4 + LoginThrottle::QuietMs);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral(
        "web passwords (control) from 10.0.0.1: the run of 5 failed attempts has ended (none failed for 60 s)")))
        << errorLines().first().toStdString();
    EXPECT_EQ(t.failed(address, {wrongHash(++n)}, 100'000), 100'000);
}

TEST(LoginThrottle, ManyGuessingAddressesAreSaidInAFewLines)
{
    korva::ErrorList::instance().clear();
    LoginThrottle t(LoginThrottle::Counts::Logins);
    const QStringList four{wrongHash(1), wrongHash(2), wrongHash(3), wrongHash(4)};
    const auto guess = [&](int address, qint64 at) {
        t.failed(QStringLiteral("10.1.%1.%2").arg(address / 256).arg(address % 256), four, at);
    };
    const auto saidLast = [] { return errorLines().first().toStdString(); };
    constexpr qint64 Start = 100'000;
    constexpr int Named = LoginThrottle::NamedRuns;

    // A thousand addresses begin to be slowed within a second: the first
    // few are named, the others counted and said once their time is over.
    for (int a = 0; a < 1000; ++a)
        guess(a, Start + a);
    EXPECT_EQ(errorLines().size(), Named);
    t.sweep(Start + LoginThrottle::SummaryMs - 1);
    EXPECT_EQ(errorLines().size(), Named);
    t.sweep(Start + LoginThrottle::SummaryMs);
    ASSERT_EQ(errorLines().size(), Named + 1);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("in the last 10 s, 995 more addresses began to be slowed and the slowed runs of 0 more ended")))
        << saidLast();

    // While they keep coming, they are only counted.
    for (int a = 1000; a < 1010; ++a)
        guess(a, Start + LoginThrottle::SummaryMs + 500);
    t.sweep(Start + 2 * LoginThrottle::SummaryMs);
    ASSERT_EQ(errorLines().size(), Named + 2);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("10 more addresses began to be slowed"))) << saidLast();

    // Their runs end: the named ones by name, the others counted.
    const qint64 quiet = Start + LoginThrottle::SummaryMs + 500 + LoginThrottle::QuietMs;
    t.sweep(quiet);
    ASSERT_EQ(errorLines().size(), 2 * Named + 3);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("0 more addresses began to be slowed and the slowed runs of 1005 more ended")))
        << saidLast();
    EXPECT_EQ(errorLines().filter(QStringLiteral("has ended (none failed for 60 s)")).size(), Named);

    // After a time without such starts, the next few are named again.
    guess(2000, quiet + 1);
    ASSERT_EQ(errorLines().size(), 2 * Named + 4);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("from 10.1.7.208: 4 failed in a row"))) << saidLast();
}

TEST_F(WebLoginLimitTest, SlowedAnswersWaitOutsideTheSlotsAndOnlyForTheirAddress)
{
    // The clock stands still: what is answered is answered at once.
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_TRUE(isLoginPage(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(n), QStringLiteral("127.0.0.2"))));
    const auto fourth = attempt(wrongHash(4), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == 1 && server().connectionCount() == 1; }));
    for (int slot = 1; slot <= server().slotCount(); ++slot)
        EXPECT_FALSE(server().slotInUse(slot)) << "the waiting answer holds slot " << slot;
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("web passwords (login) from 127.0.0.2: 4 failed in a row")))
        << errorLines().first().toStdString();

    // Another address's failure, and a request of the same address that
    // tries no hash, are answered while the fourth still waits.
    EXPECT_TRUE(isLoginPage(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(4), QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(isLoginPage(get(QStringLiteral("/"), QString(), QStringLiteral("127.0.0.2"))));
    EXPECT_FALSE(fourth->answered());

    sweepAfter(LoginThrottle::FirstDelayMs - 1);
    EXPECT_EQ(server().answersWaiting(), 1);
    sweepAfter(1);
    EXPECT_EQ(server().answersWaiting(), 0);
    EXPECT_TRUE(waitFor([&] { return fourth->answered(); }));
    EXPECT_TRUE(fourth->answer.contains("id=\"key\""));
}

TEST_F(WebLoginLimitTest, AnAddressWithItsShareOfAnswersWaitingIsNotLookedAt)
{
    const QString right = WebLogin::LoginHash(WebSever::SessionKey);
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(n), QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<Attempt>> waiting;
    for (int n = 0; n < Form8::MaxWaitingPerAddress; ++n)
        waiting.push_back(attempt(wrongHash(10 + n), QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == Form8::MaxWaitingPerAddress; }));

    // The right hash is not even looked at now: the login page at once,
    // saying so.
    const Reply notLookedAt = get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + right, QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(isLoginPage(notLookedAt));
    EXPECT_TRUE(notLookedAt.bytes.contains(TooManyAttempts));
    EXPECT_TRUE(WebSever::LastLoginIP.isEmpty());

    // Once the waiting answers have gone, it logs in and ends the run.
    sweepAfter(10'000);
    EXPECT_TRUE(waitFor([&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto &a) { return a->answered(); }); }));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + right, QStringLiteral("127.0.0.2")).bytes.contains("id=\"readings\""));
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("web passwords (login) from 127.0.0.2: the run of 7 failed attempts has ended (a login from it held)")))
        << errorLines().first().toStdString();
}

TEST_F(WebLoginLimitTest, ALoginIsAWholeHashAmongAFew)
{
    struct Case {
        const char *what;
        QString cookie;   // "%1" stands for the login hash
        bool logsIn;
    };
    const QString w1 = wrongHash(1), w2 = wrongHash(2), w3 = wrongHash(3), w4 = wrongHash(4);
    const Case cases[] = {
        {"the page's own cookie", QStringLiteral("kv=%1"), true},
        {"beside three other hashes", QStringLiteral("kv=") + w1 + QStringLiteral("; kv=%1; kv=") + w2 + QStringLiteral("; kv=") + w3, true},
        {"beside four other hashes", QStringLiteral("kv=") + w1 + QStringLiteral("; kv=%1; kv=") + w2 + QStringLiteral("; kv=") + w3
                                         + QStringLiteral("; kv=") + w4, false},
        // Another program's cookies of the same host are not read.
        {"beside five cookies of other names", QStringLiteral("a=") + w1 + QStringLiteral("; kv=%1; b=") + w2 + QStringLiteral("; c=") + w3
                                                   + QStringLiteral("; d=") + w4 + QStringLiteral("; e=") + wrongHash(5), true},
        {"only in a cookie of another name", QStringLiteral("a=%1"), false},
        {"inside a longer run of hex digits", QStringLiteral("kv=0%1"), false},
        {"as the start of a longer run", QStringLiteral("kv=%1") + w1, false},
    };
    for (const Case &c : cases) {
        const QString hash = WebLogin::LoginHash(WebSever::SessionKey);
        const Reply r = get(QStringLiteral("/index.htm"), c.cookie.arg(hash));
        EXPECT_EQ(r.bytes.contains("id=\"readings\""), c.logsIn) << c.what;
        EXPECT_EQ(WebLogin::LoginHash(WebSever::PrevSessionKey) == hash, c.logsIn) << c.what;
    }
}

TEST_F(WebLoginLimitTest, TheSessionsOwnRequestsGuessNothing)
{
    // Its posts carry control hashes beside the session's: none is a failure.
    const QString cookie = logIn();
    for (int n = 1; n <= 2 * LoginThrottle::FreeFailures; ++n) {
        const Reply r = post(QStringLiteral("/controlmain.htm"), "T1=T " + wrongHash(n).toUtf8(), cookie);
        EXPECT_TRUE(r.bytes.contains("id=\"control-key\"")) << "post " << n;
    }
    EXPECT_EQ(server().answersWaiting(), 0);
    EXPECT_FALSE(errorLines().join(u'\n').contains(QStringLiteral("web passwords"))) << errorLines().join(u'\n').toStdString();
}

// A logged-in session guessing the control password on the control page
// and on the schedule day page, logging in again after every guess: the
// wrong passwords are slowed all the same (a login ends only a run of
// failed logins), and standard error names them.
TEST_F(WebLoginLimitTest, WrongControlPasswordsAreSlowedWhateverLoginsComeBetween)
{
    struct Page {
        const char *path;
        const char *guess;   // %1: a made-up hash
    };
    const Page pages[] = {
        {"/controlmain.htm", "T1=M+%1"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%1"},
    };
    int n = 0;
    for (const Page &p : pages) {
        SCOPED_TRACE(p.path);
        korva::ErrorList::instance().clear();
        const QString from = QStringLiteral("127.0.0.%1").arg(1 + int(&p - pages));
        const auto guess = [&] { return QString::fromLatin1(p.guess).arg(wrongHash(++n)).toUtf8(); };
        for (int i = 1; i <= LoginThrottle::FreeFailures; ++i) {
            const QString cookie = logIn(from);
            EXPECT_TRUE(post(QLatin1String(p.path), guess(), cookie, from).bytes.contains("data-answer=\"wrong-password\""))
                << "guess " << i;
        }
        EXPECT_EQ(server().answersWaiting(), 0);

        const QString cookie = logIn(from);
        auto next = std::make_unique<Attempt>();
        QObject::connect(next->socket.get(), &QTcpSocket::readyRead, [a = next.get()] { a->answer += a->socket->readAll(); });
        next->socket->bind(QHostAddress(from));
        next->socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(next->socket->waitForConnected(GenerousWaitMs));
        const QByteArray body = guess();
        next->socket->write("POST " + QByteArray(p.path) + " HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == 1; }));
        const QString said = errorLines().join(u'\n');
        EXPECT_TRUE(said.contains(QStringLiteral("web passwords (control) from %1: 4 failed in a row").arg(from))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("web passwords (login)"))) << said.toStdString();
        sweepAfter(LoginThrottle::FirstDelayMs);
        EXPECT_TRUE(waitFor([&] { return next->answered(); }));
        EXPECT_TRUE(next->answer.contains("data-answer=\"wrong-password\""));
    }
    EXPECT_FALSE(DataCenter::SysShutdownLeft().has_value());
}

// While all the room for waiting answers is taken, an address with a few
// failures is not looked at: its right password and its session's command
// get the login page saying there were too many attempts, never the page of
// a wrong password.
TEST_F(WebLoginLimitTest, WhatIsNotLookedAtIsNeverAnsweredAsWrong)
{
    const QString user = QStringLiteral("127.0.0.30");
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n) {
        const Reply mistyped = get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(100 + n), user);
        EXPECT_TRUE(isLoginPage(mistyped) && mistyped.bytes.contains(LookedAt)) << "mistyped " << n;
    }
    const QString owner = QStringLiteral("127.0.0.31");
    const QString session = logIn(owner);
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_TRUE(post(QStringLiteral("/controlmain.htm"), "T1=M+" + wrongHash(200 + n).toUtf8(), session, owner)
                        .bytes.contains("data-answer=\"wrong-password\""));
    std::vector<std::unique_ptr<Attempt>> waiting;
    fillTheRoom(waiting);

    for (int n = 1; n <= 5; ++n) {
        const Reply right = get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey), user);
        EXPECT_TRUE(isLoginPage(right) && right.bytes.contains(TooManyAttempts)) << "try " << n;
        EXPECT_FALSE(right.bytes.contains(LookedAt)) << "try " << n;
    }
    EXPECT_EQ(WebSever::LastLoginIP, owner);
    const Reply command = post(QStringLiteral("/controlmain.htm"), "T1=M+" + wrongHash(204).toUtf8(), session, owner);
    EXPECT_TRUE(isLoginPage(command) && command.bytes.contains(TooManyAttempts));
    EXPECT_EQ(server().answersWaiting(), Form8::MaxWaiting);

    // Once the room is free again, the right password logs in.
    sweepAfter(10'000);
    EXPECT_TRUE(waitFor([&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto &a) { return a->answered(); }); }));
    waiting.clear();
    EXPECT_TRUE(waitFor([&] { return server().connectionCount() == 0; }));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey), user)
                    .bytes.contains("id=\"readings\""));
}

TEST_F(WebLoginLimitTest, AnAddressOutsideAnyRunLogsInWhileAllWaitingRoomIsTaken)
{
    std::vector<std::unique_ptr<Attempt>> waiting;
    fillTheRoom(waiting);
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey),
                    QStringLiteral("127.0.0.20"))
                    .bytes.contains("id=\"readings\""));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.20"));
}

TEST_F(WebLoginLimitTest, FreshAddressesGuessingWhileAllWaitingRoomIsTakenAreAnsweredAtOnce)
{
    std::vector<std::unique_ptr<Attempt>> waiting;
    fillTheRoom(waiting);
    // Each a fresh address whose one request tries four hashes, the last of
    // which would be slowed: none of its answers waits beyond the room.
    const QString four = QStringList{wrongHash(1001), wrongHash(1002), wrongHash(1003), wrongHash(1004)}.join(QStringLiteral("; kv="));
    std::vector<std::unique_ptr<Attempt>> fresh;
    for (int a = 1; a <= 20; ++a)
        fresh.push_back(attempt(four, QStringLiteral("127.0.1.%1").arg(a)));
    EXPECT_TRUE(waitFor([&] {
        return server().answersWaiting() > Form8::MaxWaiting
               || std::all_of(fresh.begin(), fresh.end(), [](const auto &f) { return f->answered(); });
    }));
    EXPECT_EQ(server().answersWaiting(), Form8::MaxWaiting);
    for (const auto &f : fresh)
        EXPECT_TRUE(f->answered() && f->answer.contains("id=\"key\""));
    EXPECT_LE(server().connectionCount(), Form8::MaxWaiting + server().slotCount());
    // Their guesses were not even looked at: no run of theirs began.
    EXPECT_FALSE(errorLines().join(u'\n').contains(QStringLiteral("from 127.0.1."))) << errorLines().join(u'\n').toStdString();
}

TEST_F(WebLoginLimitTest, AWaitingAnswerGoesOutAtItsTimeEvenToAClientThatEndedItsSending)
{
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(n), QStringLiteral("127.0.0.2"));
    const auto fourth = attempt(wrongHash(4), QStringLiteral("127.0.0.2"), true);
    ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == 1; }));
    // No sweep runs: the answer's own time sends it.
    server().Timer1->setEnabled(false);
    korva::Clock::advance(LoginThrottle::FirstDelayMs);
    EXPECT_TRUE(waitFor([&] { return fourth->answered(); }));
    EXPECT_TRUE(fourth->answer.contains("id=\"key\""));
}

// An idle server does not wake the monitor: its sweep runs while a
// connection is open or a run of failed logins is followed, and stops once
// nothing is left for it; the next connection starts it again.
TEST_F(WebLoginLimitTest, TheSweepRunsOnlyWhileSomethingWaitsForIt)
{
    sweepAfter(0);
    EXPECT_FALSE(server().Timer1->isRunning()) << "nothing to sweep";

    const Reply failed = get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(1));
    EXPECT_TRUE(isLoginPage(failed));
    EXPECT_TRUE(server().Timer1->isRunning()) << "started by the connection";
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == 0; }));
    sweepAfter(LoginThrottle::QuietMs - 1);
    EXPECT_TRUE(server().Timer1->isRunning()) << "the run of failed logins is followed";
    sweepAfter(1);
    EXPECT_FALSE(server().Timer1->isRunning()) << "the run has ended";

    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(idle.waitForConnected(GenerousWaitMs));
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == 1; }));
    EXPECT_TRUE(server().Timer1->isRunning());
    sweepAfter(Form8::RequestMs + 1);
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == 0; }));
    sweepAfter(0);
    EXPECT_FALSE(server().Timer1->isRunning());
}
