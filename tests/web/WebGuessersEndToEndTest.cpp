// The real monitor's web server while guessers bring ever new addresses:
// the owner, from either of two addresses it logged in from before Korva
// started again, logs in within seconds every time, and the wrong passwords
// looked at stay within the first thirty and one a second; and the slowing
// over all addresses ends, said on standard error, a minute after the last
// failure whatever came since.

#include "GuessingClients.h"
#include "WaitFor.h"

#include "web/GuessPace.h"
#include "web/LoginThrottle.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>

using namespace webtest;

namespace {

// The longest the owner may wait for a login while others guess.
constexpr qint64 OwnerLoginMs = 15'000;

// Guessers' address n of a pool of `pool` addresses 127.<second>.x.y.
QByteArray poolAddress(int second, int pool, int n)
{
    const int a = n % pool;
    return "127." + QByteArray::number(second) + '.' + QByteArray::number(a / 250) + '.' + QByteArray::number(a % 250 + 1);
}

// The owner's login from `from`, tried again a second after each answer
// that did not let it in (a person does so): the time until it held;
// never a login page that called the right password wrong.
qint64 ownerLogin(int port, const QString &from)
{
    QElapsedTimer took;
    took.start();
    while (took.elapsed() < 2 * OwnerLoginMs) {
        const QByteArray answer = statusPage(port, rightCookie(port, from), from);
        if (answer.contains("id=\"readings\""))
            return took.elapsed();
        EXPECT_NE(told(answer), Told::Wrong) << "the right password from " << from.toStdString() << " was called wrong";
        QThread::msleep(1000);
    }
    return took.elapsed();
}

QByteArray oneGuess(int)
{
    return "GET /index.htm HTTP/1.1\r\nCookie: kv=" + madeUpHash() + "\r\n\r\n";
}

} // namespace

// Guessers from a pool of 1,000 addresses that brings a new address every
// second, 40 connections at a time and 20 more that send a byte and hold
// their slot; the owner logs in now and then from two addresses in turn,
// both of which logged in before Korva started again (so neither is the
// session's). From either, each login holds within seconds; the wrong
// passwords looked at stay within the first thirty and one a second.
TEST(WebGuessers, TheOwnerLogsInFromEitherEarlierAddressWhileGuessersBringNewOnes)
{
    constexpr int Pool = 1000;
    constexpr int Concurrent = 40;
    constexpr int Slow = 20;
    constexpr qint64 AttackMs = 60'000;
    constexpr qint64 OwnerEveryMs = 5'000;
    if (!roomForConnections(2 * (Concurrent + Slow)))
        GTEST_SKIP() << "the hard limit of open files is too low for the guessing";
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QString owner[] = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.250")};
    for (const QString &from : owner)
        ASSERT_FALSE(logIn(m.port, from).isEmpty()) << from.toStdString();
    ASSERT_TRUE(m.restart(&why)) << why.toStdString();

    Tally tally;
    QElapsedTimer attack;
    attack.start();
    const auto newest = [&](int n) { return poolAddress(60, Pool, n % int(1 + attack.elapsed() / 1000)); };
    std::vector<qint64> logins[2];
    {
        Guessing guessers(m.port, Concurrent, newest, oneGuess, [&](int, const QByteArray &answer) { tally.count(answer); });
        Guessing slow(m.port, Slow, newest, [](int) { return QByteArray("G"); }, [](int, const QByteArray &) {});
        for (int turn = 0; attack.elapsed() < AttackMs; ++turn) {
            QThread::msleep(OwnerEveryMs);
            logins[turn % 2].push_back(ownerLogin(m.port, owner[turn % 2]));
        }
    }
    const qint64 seconds = (attack.elapsed() + 999) / 1000;
    for (int i = 0; i < 2; ++i) {
        std::cout << "the owner from " << owner[i].toStdString() << ":";
        for (qint64 ms : logins[i]) {
            std::cout << ' ' << ms << " ms";
            EXPECT_LE(ms, OwnerLoginMs) << "from " << owner[i].toStdString();
        }
        std::cout << '\n';
        EXPECT_GE(logins[i].size(), 3u);
    }
    std::cout << tally.wrong << " wrong, " << tally.notLookedAt << " not looked at in " << seconds << " s\n";
    EXPECT_GT(tally.notLookedAt, 0) << "the guessing was never held back";
    EXPECT_LE(tally.wrong, GuessPace::FreeFailures + seconds + 2);
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web passwords from all addresses: ");
    })) << errors.toStdString();
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

// Thirty wrong logins from ten addresses, two from another, which then logs
// in with the right password: a minute after the last failure standard
// error says the slowing over all addresses is over (with no lines of
// nothing before), and a typo from a new address is answered at once.
TEST(WebGuessers, TheSlowingOfAllAddressesEndsAMinuteAfterTheLastFailure)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const auto mistype = [&](const QString &from) { return told(statusPage(m.port, QStringLiteral("kv=") + QString::fromLatin1(madeUpHash()), from)); };
    for (int n = 0; n < GuessPace::FreeFailures; ++n)
        ASSERT_EQ(mistype(QStringLiteral("127.0.1.%1").arg(1 + n / LoginThrottle::FreeFailures)), Told::Wrong) << "failure " << n + 1;
    const QString last = QStringLiteral("127.0.1.20");
    QElapsedTimer sinceLastFailure;
    for (int n = 0; n < 2; ++n) {
        sinceLastFailure.start();
        ASSERT_EQ(mistype(last), Told::Wrong);
    }
    ASSERT_FALSE(logIn(m.port, last).isEmpty());

    QByteArray errors;
    const QByteArray over = "web passwords from all addresses: none failed for 60 s; the slowing over all addresses is over after 32 failed "
                            "logins and 0 wrong control passwords";
    ASSERT_TRUE(waitFor(
        [&] {
            errors += m.monitor.readAllStandardError();
            return errors.contains(over);
        },
        GuessPace::QuietMs + 3 * GenerousWaitMs))
        << errors.toStdString();
    const qint64 overAfter = sinceLastFailure.elapsed();
    std::cout << "said over " << overAfter << " ms after the last failure\n";
    EXPECT_GE(overAfter, GuessPace::QuietMs);
    EXPECT_LE(overAfter, GuessPace::QuietMs + 5'000);
    EXPECT_TRUE(errors.contains("from now on at most one wrong password a second")) << errors.toStdString();
    EXPECT_FALSE(errors.contains(": 0 failed logins, 0 wrong control passwords and 0 requests not looked at")) << errors.toStdString();

    // A typo after it is the first of a new run: answered without waiting
    // for the pace of all addresses.
    QElapsedTimer typo;
    typo.start();
    EXPECT_EQ(mistype(QStringLiteral("127.0.1.30")), Told::Wrong);
    EXPECT_LT(typo.elapsed(), GuessPace::GapMs);
}
