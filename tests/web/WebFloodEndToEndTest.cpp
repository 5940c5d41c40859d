// The real monitor's web server under a flood of connections and under
// password guessing, from one address or from many: it holds no more
// connections than its slots and waiting answers, keeps answering, keeps
// writing its readings, and says runs of failed logins on standard error in
// a few lines. A client that ends its sending side after its request is
// answered all the same. Posted text that means to forge a line on
// standard error stays one line there.

#include "GuessingClients.h"
#include "WebMonitor.h"

#include "web/GuessPace.h"
#include "web/HttpAnswer.h"
#include "web/LoginThrottle.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <mutex>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace webtest;

namespace {

// The server's slots.
constexpr int ServerSlots = 100;
constexpr int ServerWaitingAnswers = 32;

int openFiles(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

bool answersLoginPage(int port, const QString &from = QStringLiteral("127.0.0.1"))
{
    return exchange(port, "GET /login.htm HTTP/1.1\r\n\r\n", from).contains("id=\"key\"");
}

// A guessing request: four made-up hashes, each a cookie of the login's
// name.
QByteArray fourGuesses()
{
    return "GET /index.htm HTTP/1.1\r\nCookie: kv=" + madeUpHash() + "; kv=" + madeUpHash() + "; kv=" + madeUpHash()
           + "; kv=" + madeUpHash() + "\r\n\r\n";
}

// A command of the control page, posted by the logged-in session of
// `cookie` from `from` on a control page just shown: `text` with "%H" the
// hash of the control password and that page's key, "%K" the key; the
// answer code.
QString controlCommand(int port, const QString &cookie, const QByteArray &text, const QString &from = QStringLiteral("127.0.0.1"))
{
    static const QRegularExpression key(QStringLiteral("id=\"control-key\" value=\"([A-Za-z0-9]{31})\""));
    const QString page = QString::fromUtf8(exchange(port, "GET /controlmain.htm HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\n\r\n", from));
    const QByteArray pageKey = key.match(page).captured(1).toLatin1();
    const QByteArray hash = MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserControlPassword) + QString::fromLatin1(pageKey)).toLatin1();
    const QByteArray body = "T1=" + QByteArray(text).replace("%H", hash).replace("%K", pageKey);
    return answerCode(exchange(port,
                               "POST /controlmain.htm HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: "
                                   + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                               from));
}

// Connections started all at once, connection i from the loopback address
// from(i), each sending the bytes request(i) once it is connected and
// nothing more; they stay open.
class Flood
{
public:
    Flood(int port, int count, const std::function<QByteArray(int)> &from, const std::function<QByteArray(int)> &request)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from(i).constData(), &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
            ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
            m_waiting.push_back({fd, POLLOUT, 0});
            m_requests.push_back(request(i));
        }
        m_started = int(m_waiting.size());
    }
    ~Flood()
    {
        for (const pollfd &p : m_waiting)
            ::close(p.fd);
        for (int fd : m_done)
            ::close(fd);
    }
    int started() const { return m_started; }
    // Sends the request on what has connected meanwhile; true while some
    // connection has neither connected nor failed.
    bool goOn()
    {
        ::poll(m_waiting.data(), nfds_t(m_waiting.size()), 50);
        std::vector<pollfd> still;
        std::vector<QByteArray> stillToSend;
        for (std::size_t i = 0; i < m_waiting.size(); ++i) {
            const pollfd &p = m_waiting[i];
            if (p.revents == 0) {
                still.push_back({p.fd, POLLOUT, 0});
                stillToSend.push_back(m_requests[i]);
            } else {
                ::send(p.fd, m_requests[i].constData(), std::size_t(m_requests[i].size()), MSG_NOSIGNAL);
                m_done.push_back(p.fd);
            }
        }
        m_waiting.swap(still);
        m_requests.swap(stillToSend);
        return !m_waiting.empty();
    }

private:
    std::vector<pollfd> m_waiting;
    std::vector<QByteArray> m_requests;   // of m_waiting
    std::vector<int> m_done;
    int m_started = 0;
};

// Loopback address n of `count` addresses 127.<second>.x.y.
QByteArray spreadAddress(int second, int count, int n)
{
    const int a = n % count;
    return "127." + QByteArray::number(second) + '.' + QByteArray::number(a / 250) + '.' + QByteArray::number(a % 250 + 1);
}

// The most handles the monitor held while the flood went on (a minute at
// most), starting from `peak`.
int peakOpenFilesDuring(Flood &flood, qint64 pid, int peak)
{
    const QDeadlineTimer deadline(60000);
    while (flood.goOn() && !deadline.hasExpired())
        peak = std::max(peak, openFiles(pid));
    return std::max(peak, openFiles(pid));
}

} // namespace

TEST(WebFlood, AFloodOfConnectionsNeitherExhaustsNorSilencesTheServer)
{
    constexpr int FloodSize = 1100;
    if (!roomForConnections(FloodSize))
        GTEST_SKIP() << "the hard limit of open files is too low for the flood";

    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const qint64 pid = m.monitor.processId();
    const int idle = openFiles(pid);
    const int readingsBefore = m.readings();

    int peak = idle;
    {
        Flood flood(m.port, FloodSize, [](int) { return QByteArray("127.0.0.2"); }, [](int) { return QByteArray("G"); });
        ASSERT_EQ(flood.started(), FloodSize);
        peak = peakOpenFilesDuring(flood, pid, peak);
        // The slots are full of the flood's connections: a browser is still answered.
        EXPECT_TRUE(answersLoginPage(m.port));
        EXPECT_TRUE(waitFor([&] { return m.readings() > readingsBefore; })) << "no readings row during the flood";
    }
    EXPECT_LE(peak, idle + ServerSlots + 16) << "idle " << idle << " handles";
    EXPECT_TRUE(waitFor([&] { return answersLoginPage(m.port); })) << "no answer after the flood";
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

TEST(WebFlood, ARunOfFailedLoginsIsSaidOnStandardErrorWithTheAddress)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    for (int n = 1; n <= 4; ++n) {
        const QByteArray hash = QByteArray::number(n).rightJustified(32, '0');
        EXPECT_TRUE(exchange(m.port, "GET /index.htm HTTP/1.1\r\nCookie: kv=" + hash + "\r\n\r\n", QStringLiteral("127.0.0.3"))
                        .contains("id=\"key\""))
            << "attempt " << n << " unanswered";
    }
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web passwords (login) from 127.0.0.3: 4 failed in a row");
    })) << errors.toStdString();
}

TEST(WebFlood, ManyGuessingAddressesStayWithinTheHandlesAndAFewLines)
{
    // 1,100 addresses, each one request with four hashes in its cookie
    // (the last would be slowed), left open.
    constexpr int Addresses = 1100;
    if (!roomForConnections(Addresses))
        GTEST_SKIP() << "the hard limit of open files is too low for the guessing";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const qint64 pid = m.monitor.processId();
    const int idle = openFiles(pid);
    int peak = idle;
    {
        Flood guessing(
            m.port, Addresses, [](int i) { return "127.11." + QByteArray::number(i / 250) + '.' + QByteArray::number(i % 250 + 1); },
            [](int) { return fourGuesses(); });
        ASSERT_EQ(guessing.started(), Addresses);
        peak = peakOpenFilesDuring(guessing, pid, peak);
        // A real client logs in meanwhile. Its connections queue behind the
        // guessing ones the server has not taken yet: on a slow machine (the
        // sanitizers, a loaded CI) one try may run out of time.
        EXPECT_TRUE(waitFor([&] { return !logIn(m.port).isEmpty(); }, 3 * GenerousWaitMs));
        peak = std::max(peak, openFiles(pid));
    }
    EXPECT_LE(peak, idle + ServerSlots + ServerWaitingAnswers + 16) << "idle " << idle << " handles";
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
    const QList<QByteArray> said = m.monitor.readAllStandardError().split('\n');
    const auto passwordLines = std::count_if(said.cbegin(), said.cend(), [](const QByteArray &l) { return l.contains("web passwords"); });
    EXPECT_LE(passwordLines, 20);
}

// A status page left open at one address reloads itself while another
// address logs in again and again: it gets the login page, its reloads are
// no failed logins, and standard error never names it as guessing (a
// guessing address beside it is named).
TEST(WebFlood, AnOpenTabIsNotNamedAsAGuesser)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QString tab = logIn(m.port, QStringLiteral("127.0.0.1"));
    ASSERT_FALSE(tab.isEmpty());
    for (int n = 1; n <= 5; ++n) {
        ASSERT_FALSE(logIn(m.port, QStringLiteral("127.0.0.2")).isEmpty()) << "login " << n;
        const QByteArray reload = statusPage(m.port, tab, QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(reload.contains("id=\"key\"") && reload.contains(LookedAt)) << "reload " << n;
    }
    // The tab's reloads counted nothing: three made-up hashes from its
    // address are still the free ones.
    for (int n = 1; n <= 3; ++n)
        statusPage(m.port, QStringLiteral("kv=") + QString::fromLatin1(madeUpHash()), QStringLiteral("127.0.0.1"));
    for (int n = 1; n <= 4; ++n)
        statusPage(m.port, QStringLiteral("kv=") + QString::fromLatin1(madeUpHash()), QStringLiteral("127.0.0.3"));
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web passwords (login) from 127.0.0.3: 4 failed in a row");
    })) << errors.toStdString();
    EXPECT_FALSE(errors.contains("from 127.0.0.1")) << errors.toStdString();
}

// Guessers at ever new addresses, four hashes a request, as fast as they
// are answered, keep the answers booked as far ahead as the server looks
// for an address new to it. A user who mistyped three times and then types
// the right password meanwhile is let in (the pace had room just then) or
// not looked at and told so (too many attempts from there, or busy); never
// answered as a wrong password. The user tries until it was once not looked
// at: the guessers keep the bookings up, but the pace leaves room now and
// then, and each round (a login elsewhere, three mistypes answered at the
// pace) takes half a minute on a loaded machine, so the user has room for
// several rounds.
TEST(WebFlood, ARightPasswordWhileManyGuessIsNeverAnsweredAsWrong)
{
    constexpr int Concurrent = 60;
    // So many that each address is new to the server, or nearly.
    constexpr int Addresses = 40000;
    if (!roomForConnections(2 * Concurrent))
        GTEST_SKIP() << "the hard limit of open files is too low for the guessing";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QString user = QStringLiteral("127.0.0.1");
    // Before anyone guesses, each mistyped password is answered as wrong;
    // while others guess, it may also not be looked at.
    const auto mistypeThrice = [&](Told before) {
        for (int n = 1; n <= 3; ++n) {
            const Told t = told(statusPage(m.port, QStringLiteral("kv=") + QString::fromLatin1(madeUpHash()), user));
            EXPECT_TRUE(t == Told::Wrong || t == before) << "mistyped " << n;
        }
    };

    mistypeThrice(Told::Wrong);
    Tally tally;
    Guessing others(m.port, Concurrent, [](int n) { return spreadAddress(12, Addresses, n); }, [](int) { return fourGuesses(); },
                    [&](int, const QByteArray &answer) { tally.count(answer); });
    ASSERT_TRUE(waitFor([&] { return tally.notLookedAt > 0; })) << "the guessing was never held back";
    int notLookedAt = 0;
    int wrong = 0;
    int loggedIn = 0;
    constexpr int TryingMs = 6 * GenerousWaitMs;
    const QDeadlineTimer deadline(TryingMs);
    while (notLookedAt == 0 && !deadline.hasExpired()) {
        const QByteArray answer = statusPage(m.port, rightCookie(m.port, user), user);
        if (told(answer) == Told::TooMany || told(answer) == Told::Busy) {
            ++notLookedAt;
        } else if (answer.contains("id=\"readings\"")) {
            // The login held. Another address's login ends the session, and
            // the user mistypes again.
            ++loggedIn;
            ASSERT_TRUE(waitFor([&] { return !logIn(m.port, QStringLiteral("127.0.0.2")).isEmpty(); }));
            mistypeThrice(Told::Busy);
        } else {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(notLookedAt, 1) << "let in " << loggedIn << " times in "
                                << (TryingMs - deadline.remainingTime()) / 1000 << " s, never held back";
}

// A logged-in client guessing the control password: 240 made-up hashes
// and the right one run together before the page's key are one wrong
// password, not a right one; the right hash in its place holds.
TEST(WebFlood, ManyControlHashesInOnePostAreOneWrongPassword)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QString cookie = logIn(m.port);
    ASSERT_FALSE(cookie.isEmpty());
    const auto command = [&](const QByteArray &text) { return controlCommand(m.port, cookie, text); };
    QByteArray candidates;
    for (int n = 0; n < 240; ++n)
        candidates += madeUpHash();
    EXPECT_EQ(command("M" + candidates + "%H+%K"), QStringLiteral("wrong-password"));
    EXPECT_EQ(command("M+" + candidates + "%H+%K"), QStringLiteral("wrong-password"));
    EXPECT_EQ(command("M+%H+%K"), QStringLiteral("pc-shutdown"));
    EXPECT_EQ(command("C"), QStringLiteral("cancelled"));
}

// A client that knows only the login password guesses the control
// password on the control page and on the schedule day page, logging in
// again after every third guess: a login ends no run of wrong control
// passwords, so from the fourth on the answers come 250 ms, 500 ms, then
// 1 s apart, and standard error names the address.
TEST(WebFlood, LoggingInAgainNeverEndsTheSlowingOfWrongControlPasswords)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    static const QRegularExpression keyOf(QStringLiteral("id=\"control-key\" value=\"([A-Za-z0-9]{31})\""));
    const struct {
        const char *path;
        const char *guess;   // %H the hash of a wrong password with the page's key %K
        const char *from;
    } pages[] = {
        {"/controlmain.htm", "T1=M+%H+%K", "127.0.0.4"},
        {"/scheduleevent.htm", "T2=2024+5+7+13+27+S+N+0+0+0&K=%H+%K", "127.0.0.5"},
    };
    constexpr int Rounds = 3;
    constexpr int GuessesPerLogin = 3;
    // The least time from the fourth guess to the answer of the ninth.
    constexpr qint64 SlowedMs = 250 + 500 + 4 * 1000;
    int n = 0;
    QByteArray errors;
    for (const auto &p : pages) {
        SCOPED_TRACE(p.path);
        const QString from = QString::fromLatin1(p.from);
        QElapsedTimer slowed;
        for (int round = 0; round < Rounds; ++round) {
            const QString cookie = logIn(m.port, from);
            ASSERT_FALSE(cookie.isEmpty()) << "login " << round;
            for (int g = 0; g < GuessesPerLogin; ++g) {
                const QByteArray head = "Cookie: " + cookie.toUtf8() + "\r\n";
                const QString page = QString::fromUtf8(exchange(m.port, "GET " + QByteArray(p.path) + " HTTP/1.1\r\n" + head + "\r\n", from));
                const QString key = keyOf.match(page).captured(1);
                ASSERT_EQ(key.size(), 31) << page.left(300).toStdString();
                const QString hash = MD5BAS::MD5Hex(MD5BAS::MD5Hex(QStringLiteral("guess %1").arg(++n)) + key);
                const QByteArray body = QByteArray(p.guess).replace("%H", hash.toLatin1()).replace("%K", key.toLatin1());
                if (round * GuessesPerLogin + g == LoginThrottle::FreeFailures)
                    slowed.start();
                const QByteArray answer = exchange(m.port,
                                                   "POST " + QByteArray(p.path) + " HTTP/1.1\r\n" + head + "Content-Length: "
                                                       + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                                   from);
                EXPECT_EQ(answerCode(answer), QStringLiteral("wrong-password"))
                    << "guess " << round * GuessesPerLogin + g + 1;
            }
        }
        EXPECT_GE(slowed.elapsed(), SlowedMs);
        EXPECT_TRUE(waitFor([&] {
            errors += m.monitor.readAllStandardError();
            return errors.contains("web passwords (control) from " + QByteArray(p.from) + ": 4 failed in a row");
        })) << errors.toStdString();
    }
    EXPECT_FALSE(errors.contains("web passwords (login)")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("has ended")) << errors.toStdString();
}

TEST(WebFlood, ARequestWhoseClientEndedItsSendingIsAnswered)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    EXPECT_TRUE(exchange(m.port, "GET /login.htm HTTP/1.0\r\n\r\n", QStringLiteral("127.0.0.1"), true).contains("id=\"key\""));
}

// The owner's browser connects while idle connections from its own address
// take every slot, and more come before its request has gone out: its
// connection gives up its slot like theirs, and the owner is told the
// server is busy, never answered with nothing.
TEST(WebFlood, AConnectionThatGivesUpItsSlotIsToldTheServerIsBusy)
{
    constexpr int Idle = 400;
    if (!roomForConnections(2 * Idle))
        GTEST_SKIP() << "the hard limit of open files is too low for the flood";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const qint64 pid = m.monitor.processId();
    const int idleFiles = openFiles(pid);
    const auto fromOwner = [](int) { return QByteArray("127.0.0.1"); };
    const auto nothing = [](int) { return QByteArray(); };

    Flood before(m.port, Idle, fromOwner, nothing);
    while (before.goOn()) {
    }
    ASSERT_TRUE(waitFor([&] { return openFiles(pid) >= idleFiles + ServerSlots; })) << "the slots never filled";
    QTcpSocket owner;
    owner.bind(QHostAddress(QStringLiteral("127.0.0.1")));
    owner.connectToHost(QHostAddress::LocalHost, quint16(m.port));
    ASSERT_TRUE(owner.waitForConnected(GenerousWaitMs));
    Flood after(m.port, Idle, fromOwner, nothing);
    while (after.goOn()) {
    }
    // Something comes before the owner has sent anything: then its request
    // goes out, late, and what came is all the answer it gets.
    const QDeadlineTimer deadline(3 * GenerousWaitMs);
    while (owner.bytesAvailable() == 0 && owner.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        owner.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    owner.write("GET /login.htm HTTP/1.1\r\n\r\n");
    QByteArray answer;
    while (owner.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        owner.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        answer += owner.readAll();
    }
    answer += owner.readAll();
    EXPECT_EQ(answer, HttpAnswer::busy());
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

// A logged-in schedule post whose action field holds a line feed and a
// terminal sequence: the error line that quotes it stays one line on
// standard error, with neither the forged second line nor the sequence.
TEST(WebFlood, PostedTextCannotForgeALineOnStandardError)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QByteArray cookie = "Cookie: " + logIn(m.port).toUtf8();
    ASSERT_NE(cookie, "Cookie: ");
    const QByteArray body = "T2=2024+5+7+13+27+X\nKorva: web passwords FORGED LINE\x1b[2J+N+0+0+0&K=";
    const QByteArray answer = exchange(m.port,
                                       "POST /scheduleevent.htm HTTP/1.1\r\n" + cookie + "\r\nContent-Length: "
                                           + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                       QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(answer.contains("data-answer=\"bad-value\"")) << answer.toStdString();
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web schedule: ");
    })) << errors.toStdString();
    EXPECT_TRUE(errors.contains("X\\nKorva: web passwords FORGED LINE\\x1b[2J not done")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("\nKorva: web passwords FORGED")) << errors.toStdString();
    EXPECT_FALSE(errors.contains('\x1b')) << errors.toStdString();
}

// 1,100 addresses guess login hashes, then 1,100 guess control passwords
// as someone who knows the login password would (a login page's key, then
// posts that log in with it and carry a made-up control hash). However
// many addresses, the answers that say a password was wrong come no faster
// than the first thirty and one a second; the owner, from an address of its
// own, logs in while the login hashes are guessed (each address more often
// than a person tries), told busy at worst (trying again now and then, as a
// person does) and never wrong; standard error says the guessing with its
// counts.
TEST(WebFlood, GuessingFromManyAddressesGainsNothingOverOne)
{
    constexpr int Addresses = 1100;
    constexpr int Concurrent = 200;
    constexpr int Free = 30;   // wrong passwords over all addresses answered before the pace
    if (!roomForConnections(2 * Concurrent))
        GTEST_SKIP() << "the hard limit of open files is too low for the guessing";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    Tally tally;
    QElapsedTimer guessing;
    guessing.start();
    {
        Guessing logins(m.port, Concurrent, [](int n) { return spreadAddress(21, Addresses, n); },
                        [](int) { return "GET /index.htm HTTP/1.1\r\nCookie: kv=" + madeUpHash() + "\r\n\r\n"; },
                        [&](int, const QByteArray &answer) { tally.count(answer); });
        // Once every address has tried a few times, the owner logs in; told
        // busy, it tries again once the guessers had a round more.
        // A slow machine (or a sanitizer build) takes longer: the wait gives
        // up only where the answers stop coming.
        const auto rounds = [&](int n) {
            const int until = tally.answered() + n * Addresses;
            for (int seen = -1; tally.answered() < until;) {
                seen = tally.answered();
                if (!waitFor([&] { return tally.answered() >= until || tally.answered() > seen; }))
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(rounds(2 * GuessPace::FewTries));
        int busy = 0;
        bool in = false;
        QElapsedTimer owner;
        owner.start();
        const int answeredBefore = tally.answered();
        while (!in && owner.elapsed() < 3 * GenerousWaitMs) {
            const QString cookie = rightCookie(m.port, QStringLiteral("127.0.0.1"));
            const QByteArray answer = statusPage(m.port, cookie, QStringLiteral("127.0.0.1"));
            in = answer.contains("id=\"readings\"");
            ASSERT_TRUE(in || told(answer) == Told::Busy) << "the right password told: " << answer.left(400).toStdString();
            if (!in) {
                ++busy;
                ASSERT_TRUE(rounds(1));
            }
        }
        std::cout << "the owner logged in after " << owner.elapsed() << " ms, told busy " << busy << " times\n";
        // Where the server answers so slowly (a sanitizer build on a busy
        // machine) that each guessing address is answered no more often
        // than a person tries again, the guessers rank with the owner, as
        // they should: busy is then all the owner may be told.
        const double answersPerAddress = double(tally.answered() - answeredBefore) / Addresses;
        const bool guessersTriedOften = answersPerAddress * GuessPace::QuietMs / std::max<qint64>(owner.elapsed(), 1)
                                        >= GuessPace::ManyBusyAnswers;
        EXPECT_TRUE(in || !guessersTriedOften);
        if (!in && !guessersTriedOften)
            std::cout << "each address was answered " << answersPerAddress << " times meanwhile: as often as a person tries\n";
    }
    {
        std::mutex keyLock;
        QString loginKey;
        static const QRegularExpression keyOf(QStringLiteral("id=\"key\" value=\"([A-Za-z0-9]{31})\""));
        // Every third request fetches the login page's key (each address
        // does both in turn); the others post a made-up control hash with
        // the login that key makes.
        const auto guess = [&](int n) -> QByteArray {
            if (n % 3 == 0)
                return "GET /login.htm HTTP/1.1\r\n\r\n";
            const QByteArray body = "T1=M+" + madeUpHash();
            const std::lock_guard lock(keyLock);
            return "POST /controlmain.htm HTTP/1.1\r\nCookie: " + sessionCookie(loginKey).toUtf8() + "\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        const auto answered = [&](int n, const QByteArray &answer) {
            if (n % 3 != 0) {
                tally.count(answer);
                return;
            }
            const QString key = keyOf.match(QString::fromUtf8(answer)).captured(1);
            const std::lock_guard lock(keyLock);
            if (!key.isEmpty())
                loginKey = key;
        };
        Guessing controls(m.port, Concurrent, [](int n) { return spreadAddress(22, Addresses, n); }, guess, answered);
        // Said at its start, then every ten seconds: the counts of both
        // kinds and of the addresses that tried.
        QByteArray errors;
        static const QRegularExpression ongoing(QStringLiteral(
            "web passwords from all addresses: (\\d+) failed logins?, (\\d+) wrong control passwords? and (\\d+) requests? not "
            "looked at in \\d+ s, from (\\d+) address(?:es)?; still"));
        // Each line counts from the one before: the login guessing is in an
        // earlier line, or in the same one (each comes ten seconds after the
        // one before, later on a slow machine).
        QRegularExpressionMatch line;
        int failedLogins = 0;    // over all the lines: each counts from the one before
        int wrongControls = 0;   // likewise
        const int answeredBefore = tally.answered();
        QElapsedTimer controlGuessing;
        controlGuessing.start();
        const bool lineOfEveryAddress = waitFor(
            [&] {
                errors += m.monitor.readAllStandardError();
                failedLogins = 0;
                wrongControls = 0;
                for (QRegularExpressionMatchIterator it = ongoing.globalMatch(QString::fromUtf8(errors)); it.hasNext();) {
                    line = it.next();
                    failedLogins += line.captured(1).toInt();
                    wrongControls += line.captured(2).toInt();
                }
                return line.hasMatch() && line.captured(2).toInt() > 0 && line.captured(3).toInt() > 1000
                       && line.captured(4).toInt() >= Addresses;
            },
            3 * GenerousWaitMs);
        // One line names every guessing address only where the server
        // answers them all within the time a line counts. A sanitizer build
        // on a busy machine answers fewer: each line then names those it
        // answered, and the counts are checked over all the lines.
        const double answersPerLine = double(tally.answered() - answeredBefore) * GuessPace::SayEveryMs
                                      / std::max<qint64>(controlGuessing.elapsed(), 1);
        const bool everyAddressPerLine = answersPerLine >= 2 * Addresses;
        EXPECT_TRUE(lineOfEveryAddress || !everyAddressPerLine) << errors.toStdString();
        if (!lineOfEveryAddress && !everyAddressPerLine)
            std::cout << answersPerLine << " guesses were answered in the time of a line: fewer than the addresses\n";
        EXPECT_TRUE(errors.contains("web passwords from all addresses: ")) << errors.toStdString();
        EXPECT_GT(failedLogins, 0) << errors.toStdString();
        EXPECT_GT(wrongControls, 0) << errors.toStdString();
        EXPECT_GT(line.captured(3).toInt(), 0) << line.captured(0).toStdString();
        EXPECT_GT(line.captured(4).toInt(), 0) << line.captured(0).toStdString();
    }
    const qint64 seconds = (guessing.elapsed() + 999) / 1000;
    std::cout << tally.wrong << " wrong, " << tally.notLookedAt << " not looked at, " << tally.served << " served, " << tally.nothing
              << " unanswered in " << seconds << " s\n";
    EXPECT_LE(tally.wrong, Free + seconds + 2);
    EXPECT_GT(tally.wrong, Free);
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

// The owner started a computer shutdown and then mistyped the control
// password three times; twelve other addresses guess login hashes, as fast
// as they are answered. The owner's cancel, a test and the pages of dates
// carry no control password: they are served whatever the others do, and
// the cancel holds.
TEST(WebFlood, TheOwnersCancelAndDatesAreServedWhileOthersGuess)
{
    constexpr int Concurrent = 100;
    constexpr int Others = 12;
    if (!roomForConnections(2 * Concurrent))
        GTEST_SKIP() << "the hard limit of open files is too low for the guessing";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QString cookie = logIn(m.port);
    ASSERT_FALSE(cookie.isEmpty());
    ASSERT_EQ(controlCommand(m.port, cookie, "M+%H+%K"), QStringLiteral("pc-shutdown"));
    for (int n = 1; n <= LoginThrottle::FreeFailures; ++n)
        EXPECT_EQ(controlCommand(m.port, cookie, "M+" + madeUpHash() + "+%K"), QStringLiteral("wrong-password")) << "mistyped " << n;

    Tally tally;
    Guessing others(m.port, Concurrent, [](int n) { return spreadAddress(23, Others, n); },
                    [](int) { return "GET /index.htm HTTP/1.1\r\nCookie: kv=" + madeUpHash() + "\r\n\r\n"; },
                    [&](int, const QByteArray &answer) { tally.count(answer); });
    ASSERT_TRUE(waitFor([&] { return tally.notLookedAt > 100; })) << "the guessing was never held back";
    const auto posted = [&](const QByteArray &path, const QByteArray &body) {
        return exchange(m.port,
                        "POST " + path + " HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n\r\n" + body,
                        QStringLiteral("127.0.0.1"));
    };
    EXPECT_EQ(answerCode(posted("/controlmain.htm", "T1=C")), QStringLiteral("cancelled"));
    EXPECT_TRUE(QStringList({"sent", "queued", "replaced"}).contains(answerCode(posted("/controlmain.htm", "T1=T"))));
    const QDate today = QDate::currentDate();
    const QByteArray day = QByteArray::number(today.year()) + "%2F" + QByteArray::number(today.month()) + "%2F" + QByteArray::number(today.day());
    const QByteArray month = QByteArray::number(today.year()) + "%2F" + QByteArray::number(today.month());
    const std::pair<QByteArray, QByteArray> dates[] = {
        {"/eventdata.htm", "T1=" + day + "+4095"}, {"/eventselect.htm", "T1=" + month}, {"/Mundata.htm", "T1=" + day + "+12"},
        {"/showpic.htm", "T1=" + day + "+12+63"},  {"/scheduleshow.htm", "T1=" + month}, {"/scheduleevent.htm", "T1=" + day},
    };
    for (const auto &[path, body] : dates) {
        const QByteArray answer = posted(path, body);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK") && !answer.contains("id=\"key\"")) << path.toStdString() << ": " << answer.left(300).toStdString();
    }
    EXPECT_TRUE(statusPage(m.port, cookie, QStringLiteral("127.0.0.1")).contains("id=\"readings\""));
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

// A reverse proxy adds a new request id of 32 hex digits to every request,
// and the page a browser came from may hold such words: they are no guesses
// (the address is never slowed nor named, where a guesser beside it is) and
// no reason to refuse the owner.
TEST(WebFlood, AProxysRequestIdAndRefererNeitherSlowNorRefuseTheOwner)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QByteArray referer = "Referer: http://127.0.0.1/" + madeUpHash() + "/" + madeUpHash() + "/" + madeUpHash() + "/" + madeUpHash() + "\r\n";
    const auto viaProxy = [&](const QByteArray &path, const QString &cookie) {
        QByteArray request = "GET " + path + " HTTP/1.1\r\nX-Request-ID: " + madeUpHash() + "\r\n" + referer;
        if (!cookie.isEmpty())
            request += "Cookie: " + cookie.toUtf8() + "\r\n";
        return exchange(m.port, request + "\r\n", QStringLiteral("127.0.0.5"));
    };
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(viaProxy("/login.htm", QString()).contains(LookedAt)) << "request " << n;
    const QString cookie = rightCookie(m.port, QStringLiteral("127.0.0.5"));
    EXPECT_TRUE(viaProxy("/index.htm", cookie).contains("id=\"readings\""));
    EXPECT_TRUE(viaProxy("/index.htm", cookie).contains("id=\"readings\""));
    for (int n = 1; n <= 4; ++n)
        statusPage(m.port, QStringLiteral("kv=") + QString::fromLatin1(madeUpHash()), QStringLiteral("127.0.0.6"));
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web passwords (login) from 127.0.0.6: 4 failed in a row");
    })) << errors.toStdString();
    EXPECT_FALSE(errors.contains("from 127.0.0.5")) << errors.toStdString();
}
