// Password guessing: failed logins are slowed per address, their answers
// wait outside the slots, and a request tries a few hashes at most.

#include "WebFixture.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterDatabase.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "web/Form8.h"
#include "web/GuessPace.h"
#include "web/HttpAnswer.h"
#include "web/LoginAddresses.h"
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
        return sent("GET /index.htm HTTP/1.1\r\nCookie: kv=" + cookie.toUtf8() + "\r\n\r\n", from, endSending);
    }
    // A POST of `body` to `path` with `cookie`, sent the same way.
    std::unique_ptr<Attempt> postAttempt(const QString &path, const QByteArray &body, const QString &cookie, const QString &from)
    {
        return sent("POST " + path.toUtf8() + " HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                    from);
    }
    std::unique_ptr<Attempt> sent(const QByteArray &request, const QString &from, bool endSending = false)
    {
        auto a = std::make_unique<Attempt>();
        QObject::connect(a->socket.get(), &QTcpSocket::readyRead, [a = a.get()] { a->answer += a->socket->readAll(); });
        a->socket->bind(QHostAddress(from));
        a->socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        EXPECT_TRUE(a->socket->waitForConnected(GenerousWaitMs));
        a->socket->write(request);
        a->socket->waitForBytesWritten(GenerousWaitMs);
        if (endSending)
            ::shutdown(int(a->socket->socketDescriptor()), SHUT_WR);
        return a;
    }
    // Wrong passwords from addresses of their own, as many as the pace of
    // all addresses answers at once: three from each, answered at once.
    void spendTheFreeFailures(int n = GuessPace::FreeFailures)
    {
        for (int i = 0; i < n; ++i) {
            const QString from = QStringLiteral("127.0.2.%1").arg(1 + i / LoginThrottle::FreeFailures);
            EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(1000 + i), from).bytes.contains(LookedAt));
        }
    }
    // Then `count` wrong passwords, each from a new address 127.0.3.n, wait
    // in `waiting`: their answers go out a second apart.
    void bookThePace(std::vector<std::unique_ptr<Attempt>> &waiting, int count)
    {
        const int before = server().answersWaiting();
        for (int n = 1; n <= count; ++n) {
            waiting.push_back(attempt(wrongHash(2000 + int(waiting.size())), QStringLiteral("127.0.3.%1").arg(waiting.size() + 1)));
            ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == before + n; }));
        }
    }
    bool isLoginPage(const Reply &r) const { return r.bytes.contains("id=\"key\""); }
    // What the login page answers when it stands in for a request that was
    // not looked at (the seconds until a request would be looked at follow),
    // and for one looked at.
    static constexpr const char *TooManyAttempts = "data-answer=\"too-many-attempts ";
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

    // While they keep coming, they are only counted, one as one.
    guess(1000, Start + LoginThrottle::SummaryMs + 500);
    t.sweep(Start + 2 * LoginThrottle::SummaryMs);
    ASSERT_EQ(errorLines().size(), Named + 2);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("in the last 10 s, 1 more address began to be slowed and the slowed runs of 0 more ended")))
        << saidLast();

    // Their runs end: the named ones by name, the others counted.
    const qint64 quiet = Start + LoginThrottle::SummaryMs + 500 + LoginThrottle::QuietMs;
    t.sweep(quiet);
    ASSERT_EQ(errorLines().size(), 2 * Named + 3);
    EXPECT_TRUE(errorLines().first().contains(QStringLiteral("0 more addresses began to be slowed and the slowed runs of 996 more ended")))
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

// Once thirty wrong passwords came, further ones are answered a second
// apart over all addresses. A request whose answer would go out beyond the
// horizon of its address is not looked at: an address that tried fewer
// than three passwords is looked at 8 s ahead, one that tried a few 6 s;
// beyond that a new address is told the server is busy, one whose own
// failures would slow it that there were too many attempts from it. A
// right password is never answered as wrong, and the answers booked go out
// at their seconds.
TEST_F(WebLoginLimitTest, BeyondItsHorizonARequestIsToldBusyOrTooManyNeverWrong)
{
    const QString user = QStringLiteral("127.0.0.30");
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n) {
        const Reply mistyped = get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(100 + n), user);
        EXPECT_TRUE(isLoginPage(mistyped) && mistyped.bytes.contains(LookedAt)) << "mistyped " << n;
    }
    spendTheFreeFailures(GuessPace::FreeFailures - LoginThrottle::FreeFailures);
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::SomeTriesHorizonMs / GuessPace::GapMs));
    const QString right = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    for (int n = 1; n <= 3; ++n) {
        const Reply r = get(QStringLiteral("/index.htm"), right, user);
        EXPECT_TRUE(isLoginPage(r) && r.bytes.contains(TooManyAttempts)) << "try " << n;
    }
    // New addresses are looked at up to their own horizon, then told busy,
    // the right password as well; one that tries four hashes at once would
    // be slowed on its own as well: too many attempts.
    bookThePace(waiting, int((GuessPace::FewTriesHorizonMs - GuessPace::SomeTriesHorizonMs) / GuessPace::GapMs));
    const QString four = QStringList{wrongHash(1), wrongHash(2), wrongHash(3), wrongHash(4)}.join(QStringLiteral("; kv="));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + four, QStringLiteral("127.0.4.1")).bytes.contains(TooManyAttempts));
    EXPECT_EQ(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(5), QStringLiteral("127.0.4.2")).bytes, HttpAnswer::busy());
    EXPECT_EQ(get(QStringLiteral("/index.htm"), right, QStringLiteral("127.0.4.3")).bytes, HttpAnswer::busy());
    EXPECT_TRUE(WebSever::LastLoginIP.isEmpty());
    // What needs no login is served all the same.
    EXPECT_TRUE(isLoginPage(get(QStringLiteral("/login.htm"), right, QStringLiteral("127.0.4.3"))));
    EXPECT_FALSE(errorLines().join(u'\n').contains(QStringLiteral("from 127.0.4."))) << errorLines().join(u'\n').toStdString();

    // The booked answers go out a second apart, each the page of a wrong
    // password.
    for (int n = 0; n < int(waiting.size()); ++n) {
        sweepAfter(GuessPace::GapMs - 1);
        EXPECT_EQ(server().answersWaiting(), int(waiting.size()) - n) << "answer " << n;
        sweepAfter(1);
        EXPECT_EQ(server().answersWaiting(), int(waiting.size()) - n - 1) << "answer " << n;
        ASSERT_TRUE(waitFor([&] { return waiting[std::size_t(n)]->answered(); })) << "answer " << n;
        EXPECT_TRUE(waiting[std::size_t(n)]->answer.contains(LookedAt)) << "answer " << n;
    }
    // Once the pace is near again, the right password logs in.
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right, QStringLiteral("127.0.4.3")).bytes.contains("id=\"readings\""));
}

// A request not looked at for the failures of its own address is told in
// how many seconds one would be: here once the answers others booked ahead
// of it come within its horizon. After that many seconds the right
// password logs in.
TEST_F(WebLoginLimitTest, TooManyAttemptsSaysInHowManySecondsARequestIsLookedAt)
{
    const QString user = QStringLiteral("127.0.0.32");
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(100 + n), user).bytes.contains(LookedAt));
    spendTheFreeFailures(GuessPace::FreeFailures - LoginThrottle::FreeFailures);
    // Others book the pace 8 s ahead; the user, who tried a few, is looked
    // at 6 s ahead, and its answer would come a second after theirs.
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));
    const qint64 wait = GuessPace::FewTriesHorizonMs + GuessPace::GapMs - GuessPace::SomeTriesHorizonMs;
    const QString right = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    for (qint64 left = wait; left > 0; left -= 1000) {
        const QByteArray told = "data-answer=\"too-many-attempts " + QByteArray::number(left / 1000) + "\"";
        const Reply r = get(QStringLiteral("/index.htm"), right, user);
        EXPECT_TRUE(isLoginPage(r) && r.bytes.contains(told)) << left << " ms before: " << r.bytes.right(1500).toStdString();
        sweepAfter(1000);
    }
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right, user).bytes.contains("id=\"readings\""));
}

// The address of the session and an address that logged in before are
// looked at ahead of new ones by the same rule: until a wrong password
// comes from there. A guesser at the session's address loses that place
// with its first failure, and is told busy as a new address is; the
// session's own requests, which carry its hash, are still looked at first.
TEST_F(WebLoginLimitTest, AGuesserAtTheSessionsAddressLosesItsPlaceAsAtAnyEarlierAddress)
{
    const QString earlier = QStringLiteral("127.0.0.42");
    const QString owner = QStringLiteral("127.0.0.43");
    ASSERT_FALSE(logIn(earlier).isEmpty());
    const QString session = logIn(owner);
    ASSERT_EQ(WebSever::LastLoginIP, owner);
    spendTheFreeFailures();
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));

    // The first wrong password from each is looked at ahead of new
    // addresses and waits its second; the next is told busy.
    int hash = 700;
    for (const QString &address : {owner, earlier}) {
        waiting.push_back(attempt(wrongHash(++hash), address));
        ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == int(waiting.size()); })) << address.toStdString();
    }
    for (const QString &address : {owner, earlier})
        EXPECT_EQ(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(++hash), address).bytes, HttpAnswer::busy())
            << address.toStdString();
    EXPECT_EQ(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + wrongHash(++hash), QStringLiteral("127.0.4.1")).bytes,
              HttpAnswer::busy());
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), session, owner).bytes.contains("id=\"readings\""));
}

// An address whose logins the 14-day purge deletes from the access log is
// known no longer from then on: while others guess, it is told busy as a
// new address is, where one whose login is still in the log logs in.
TEST_F(WebLoginLimitTest, AnAddressWhoseLoginsThePurgeDeletesIsNoLongerLookedAtAhead)
{
    struct OpenDatabases {
        OpenDatabases() { DataCenter::InitDatabase(); }
        ~OpenDatabases() { DataCenter::CloseDatabase(); }
    } databases;
    const QString old = QStringLiteral("127.0.0.44");
    const QString recent = QStringLiteral("127.0.0.45");
    folder.exec(folder.eventDb(),
                QStringLiteral("INSERT INTO HTTPLOG VALUES ('2024-04-20 10:00:00', '%1'), ('2024-05-06 10:00:00', '%2')").arg(old, recent));
    WebSever::StopWebServer();
    WebSever::StartWebServer();
    ASSERT_TRUE(server().isListening());

    // The next day's first row: the new day table, and the purge of what
    // is older than 24 April.
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 8), QTime(0, 0, 1)));
    DataCenter::AddDataRecord();
    ASSERT_EQ(folder.query(folder.eventDb(), QStringLiteral("SELECT loginIP FROM HTTPLOG")), QStringList{recent});

    spendTheFreeFailures();
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));
    const QString right = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    EXPECT_EQ(get(QStringLiteral("/index.htm"), right, old).bytes, HttpAnswer::busy());
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right, recent).bytes.contains("id=\"readings\""));
}

// While others guess, an address that tried no password logs in, and the
// session's own requests are looked at before anyone's: its posts that
// carry no control password's proof (a cancel, a test, the date pages) are
// served whatever others do, even after the owner mistyped the control
// password; a wrong one waits for its second like any other.
TEST_F(WebLoginLimitTest, TheOwnerIsLookedAtFirstWhileOthersGuess)
{
    const QString owner = QStringLiteral("127.0.0.31");
    const QString session = logIn(owner);
    ASSERT_EQ(WebSever::LastLoginIP, owner);
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_TRUE(post(QStringLiteral("/controlmain.htm"), "T1=M+" + wrongHash(300 + n).toUtf8(), session, owner)
                        .bytes.contains("data-answer=\"wrong-password\""));
    // Others book the pace as far ahead as they may.
    spendTheFreeFailures(GuessPace::FreeFailures - LoginThrottle::FreeFailures);
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));

    struct Post {
        const char *path;
        const char *body;
        const char *answered;   // a mark of the page that answers it
    };
    const Post posts[] = {
        {"/controlmain.htm", "T1=C", "id=\"control-key\""},
        {"/controlmain.htm", "T1=T", "id=\"control-key\""},
        {"/controlmain.htm", "T1=Q", "id=\"control-key\""},
        {"/eventdata.htm", "T1=2024%2F5%2F7+4095", "<html"},
        {"/eventselect.htm", "T1=2024%2F5", "<html"},
        {"/Mundata.htm", "T1=2024%2F5%2F7+12", "<html"},
        {"/showpic.htm", "T1=2024%2F5%2F7+12+63", "<html"},
        {"/scheduleshow.htm", "T1=2024%2F5", "<html"},
        {"/scheduleevent.htm", "T1=2024%2F5%2F7", "<html"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+T+N+0+0+0&K=", "<html"},
    };
    for (const Post &p : posts) {
        const Reply r = post(QLatin1String(p.path), p.body, session, owner);
        EXPECT_TRUE(r.bytes.contains(p.answered) && !isLoginPage(r)) << p.path << " " << p.body << ": " << r.bytes.left(300).toStdString();
    }
    EXPECT_EQ(server().answersWaiting(), int(waiting.size()));

    // Its fourth wrong control password is looked at ahead of everyone
    // else's and waits for its second like theirs; meanwhile its session
    // goes on.
    waiting.push_back(postAttempt(QStringLiteral("/controlmain.htm"), "T1=M+" + wrongHash(304).toUtf8(), session, owner));
    ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == int(waiting.size()); }));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), session, owner).bytes.contains("id=\"readings\""));
    sweepAfter(GuessPace::SessionHorizonMs);
    EXPECT_TRUE(waitFor([&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto &a) { return a->answered(); }); }));
    EXPECT_TRUE(waiting.back()->answer.contains("data-answer=\"wrong-password\""));
    EXPECT_FALSE(DataCenter::SysShutdownLeft().has_value());

    // A new address logs in while others keep the pace booked.
    bookThePace(waiting, int(GuessPace::SomeTriesHorizonMs / GuessPace::GapMs));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey),
                    QStringLiteral("127.0.0.20"))
                    .bytes.contains("id=\"readings\""));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.20"));
}

// A proxy adds a request id of 32 hex digits to every request, and a page's
// address may hold such words: neither is read for a login, so neither is a
// guess nor a reason to refuse. A login hash is read where a browser may
// send it: in the login cookie, or in the body.
TEST_F(WebLoginLimitTest, OnlyTheLoginCookieAndTheBodyAreReadForALogin)
{
    const auto withHeads = [](const QString &path, const QString &cookie, int n) {
        QByteArray request = "GET " + path.toUtf8() + " HTTP/1.1\r\nX-Request-ID: " + wrongHash(5000 + n).toUtf8()
                             + "\r\nReferer: http://127.0.0.1/" + wrongHash(1).toUtf8() + "/" + wrongHash(2).toUtf8() + "/"
                             + wrongHash(3).toUtf8() + "/" + wrongHash(4).toUtf8() + "\r\n";
        if (!cookie.isEmpty())
            request += "Cookie: " + cookie.toUtf8() + "\r\n";
        return request + "\r\n";
    };
    for (int n = 1; n <= 3 * LoginThrottle::FreeFailures; ++n) {
        const Reply r = exchange(port, {withHeads(QStringLiteral("/login.htm"), QString(), n)}, QStringLiteral("127.0.0.2"));
        EXPECT_TRUE(isLoginPage(r) && r.bytes.contains(LookedAt)) << "request " << n;
        EXPECT_TRUE(isLoginPage(exchange(port, {withHeads(QStringLiteral("/index.htm"), QString(), n)}, QStringLiteral("127.0.0.2"))));
    }
    EXPECT_EQ(server().answersWaiting(), 0);
    const QString session = logIn();
    EXPECT_TRUE(exchange(port, {withHeads(QStringLiteral("/index.htm"), session, 0)}).bytes.contains("id=\"readings\""));
    // A login hash in any other head line logs nobody in.
    const QString right = WebLogin::LoginHash(WebSever::SessionKey);
    for (const QByteArray &where : {QByteArray("X-Request-ID: "), QByteArray("Referer: http://127.0.0.1/"), QByteArray("Cookie: app=")}) {
        const QByteArray request = "GET /index.htm HTTP/1.1\r\n" + where + right.toUtf8() + "\r\n\r\n";
        EXPECT_TRUE(isLoginPage(exchange(port, {request}, QStringLiteral("127.0.0.3")))) << where.toStdString();
    }
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.1"));
    // In the body of a GET (no form sends one) it is neither a login nor
    // a guess: a wrong one four times is no run of failed logins.
    for (const QString &hash : {right, wrongHash(11), wrongHash(12), wrongHash(13), wrongHash(14)}) {
        const QByteArray inBody = "T1=" + hash.toUtf8();
        const QByteArray request = "GET /index.htm HTTP/1.1\r\nContent-Length: " + QByteArray::number(inBody.size()) + "\r\n\r\n" + inBody;
        EXPECT_TRUE(isLoginPage(exchange(port, {request}, QStringLiteral("127.0.0.4"))));
    }
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.1"));
    // In the body of a POST it logs in.
    const QByteArray body = "T1=" + right.toUtf8();
    EXPECT_FALSE(isLoginPage(post(QStringLiteral("/eventselect.htm"), body, QString(), QStringLiteral("127.0.0.3"))));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.3"));
    EXPECT_FALSE(errorLines().join(u'\n').contains(QStringLiteral("web passwords"))) << errorLines().join(u'\n').toStdString();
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

// Others keep the pace booked as far ahead as an address new to the server
// is looked at. An address the right password came from before, also
// before the server started again, is looked at further ahead: it logs in
// where a new address is told busy, until a wrong password of its own; a
// minute later it is ahead again.
TEST_F(WebLoginLimitTest, AnAddressThatLoggedInBeforeIsLookedAtAheadOfNewOnesUntilItFails)
{
    const QString first = QStringLiteral("127.0.0.40");
    const QString second = QStringLiteral("127.0.0.41");
    ASSERT_FALSE(logIn(first).isEmpty());
    ASSERT_FALSE(logIn(second).isEmpty());
    WebSever::StopWebServer();
    WebSever::StartWebServer();
    ASSERT_TRUE(server().isListening());
    ASSERT_TRUE(WebSever::LastLoginIP.isEmpty());

    spendTheFreeFailures();
    std::vector<std::unique_ptr<Attempt>> waiting;
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));
    const auto right = [] { return QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey); };
    EXPECT_EQ(get(QStringLiteral("/index.htm"), right(), QStringLiteral("127.0.4.1")).bytes, HttpAnswer::busy());
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right(), second).bytes.contains("id=\"readings\""));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right(), first).bytes.contains("id=\"readings\""));
    ASSERT_EQ(WebSever::LastLoginIP, first);

    // A wrong password from the second: looked at ahead of the others, and
    // it waits its second; after it, the second is an address like any.
    waiting.push_back(attempt(wrongHash(77), second));
    ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == int(waiting.size()); }));
    EXPECT_EQ(get(QStringLiteral("/index.htm"), right(), second).bytes, HttpAnswer::busy());
    sweepAfter(LoginAddresses::QuietMs);
    EXPECT_TRUE(waitFor([&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto &a) { return a->answered(); }); }));
    spendTheFreeFailures();
    bookThePace(waiting, int(GuessPace::FewTriesHorizonMs / GuessPace::GapMs));
    EXPECT_TRUE(get(QStringLiteral("/index.htm"), right(), second).bytes.contains("id=\"readings\""));
}

// Thirty wrong logins from ten addresses and then two from another, which
// then logs in: the slowing over all addresses ends a minute after the last
// failure (the sweep runs until then, though no address is slowed on its
// own any more), said in one line, with no lines of nothing before it; a
// typo after it is answered at once, as one of a new run.
TEST_F(WebLoginLimitTest, TheSlowingOfAllAddressesEndsAMinuteAfterTheLastFailure)
{
    spendTheFreeFailures();
    sweepAfter(1000);
    const QString last = QStringLiteral("127.0.0.50");
    std::vector<std::unique_ptr<Attempt>> waiting;
    for (int n = 1; n <= 2; ++n) {
        waiting.push_back(attempt(wrongHash(500 + n), last));
        ASSERT_TRUE(waitFor([&] { return server().answersWaiting() == n; }));
    }
    sweepAfter(2 * GuessPace::GapMs);
    EXPECT_TRUE(waitFor([&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto &a) { return a->answered(); }); }));
    EXPECT_FALSE(logIn(last).isEmpty());
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == 0; }));
    const auto paceLines = [] { return errorLines().filter(QStringLiteral("web passwords from all addresses")); };
    ASSERT_EQ(paceLines().size(), 1);

    // The runs of the ten addresses end a minute after their failures; the
    // pace goes on for the second more.
    for (qint64 since = 2 * GuessPace::GapMs; since < GuessPace::QuietMs - GuessPace::GapMs; since += Form8::SweepMs) {
        sweepAfter(Form8::SweepMs);
        ASSERT_TRUE(server().Timer1->isRunning()) << since << " ms after the last failure";
    }
    sweepAfter(GuessPace::GapMs - 1);
    EXPECT_TRUE(server().Timer1->isRunning());
    // Its start, and the line of the ten seconds the last failure came in.
    const QString said = paceLines().join(u'\n');
    EXPECT_EQ(paceLines().size(), 2) << said.toStdString();
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral(": 1 failed login, 0 wrong control passwords and 0 requests not looked at in ")))
        << said.toStdString();
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral(" s, from 1 address; still"))) << said.toStdString();
    sweepAfter(1);
    ASSERT_EQ(paceLines().size(), 3);
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral("none failed for 60 s; the slowing over all addresses is over after 32 failed logins")))
        << paceLines().first().toStdString();
    EXPECT_FALSE(server().Timer1->isRunning());

    const auto typo = attempt(wrongHash(600), QStringLiteral("127.0.0.51"));
    EXPECT_TRUE(waitFor([&] { return typo->answered(); }));
    EXPECT_TRUE(typo->answer.contains(LookedAt));
    EXPECT_EQ(paceLines().size(), 3);
}
