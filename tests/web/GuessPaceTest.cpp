// Wrong passwords over all addresses together: their pace, who is looked at
// first, and what is said while it lasts.

#include "platform/ErrorList.h"
#include "web/GuessPace.h"

#include <gtest/gtest.h>

namespace {

using Counts = LoginThrottle::Counts;

// Guessing address n, of 10/8.
QString guesser(int n)
{
    return QStringLiteral("10.%1.%2.%3").arg(n >> 16 & 255).arg(n >> 8 & 255).arg(n & 255);
}

QStringList paceLines()
{
    return korva::ErrorList::instance().lines();
}

} // namespace

TEST(GuessPace, BeyondTheFirstThirtyWrongPasswordsAreAnsweredOneASecondInAll)
{
    GuessPace pace;
    // The first thirty, each from an address of its own, go out as their
    // addresses allow.
    for (int n = 0; n < GuessPace::FreeFailures; ++n)
        EXPECT_EQ(pace.failed(n % 2 ? Counts::Logins : Counts::ControlPasswords, guesser(n), 1, 7, 5), 7) << "failure " << n;
    EXPECT_FALSE(pace.slowing());
    struct Step {
        const char *what;
        int failures;
        qint64 notBefore;   // what the address itself allows
        qint64 now;
        qint64 answerAt;
    };
    const Step steps[] = {
        {"the next, from a new address", 1, 10, 10, 1010},
        {"the next, at once", 1, 10, 10, 2010},
        {"a moment later", 1, 10, 20, 3010},
        {"an address slowed beyond that on its own", 1, 6000, 20, 6000},
        {"four in one request", 4, 20, 20, 10'000},
        {"after a pause", 1, 30'000, 30'000, 31'000},
    };
    int n = GuessPace::FreeFailures;
    for (const Step &s : steps) {
        EXPECT_EQ(pace.answerAt(s.failures, s.notBefore, s.now), s.answerAt) << s.what << " (only foreseen)";
        EXPECT_EQ(pace.failed(Counts::Logins, guesser(n++), s.failures, s.notBefore, s.now), s.answerAt) << s.what;
    }
    EXPECT_TRUE(pace.slowing());

    // Nothing failed for a minute after the last answer: a new run, whose
    // first thirty are free again.
    pace.sweep(30'000 + GuessPace::QuietMs - 1);
    EXPECT_GT(pace.answerAt(1, 0, 30'000 + GuessPace::QuietMs - 1), 30'000 + GuessPace::QuietMs - 1);
    pace.sweep(30'000 + GuessPace::QuietMs);
    EXPECT_FALSE(pace.slowing());
    EXPECT_EQ(pace.answerAt(GuessPace::FreeFailures, 5, 100'000), 5);
    // A request carrying the thirtieth and the thirty-first: only the one
    // beyond is paced.
    EXPECT_EQ(pace.failed(Counts::Logins, guesser(1), GuessPace::FreeFailures - 1, 100'000, 100'000), 100'000);
    EXPECT_EQ(pace.failed(Counts::Logins, guesser(2), 2, 100'000, 100'000), 101'000);
}

// The server's rule, played on the pace alone: a request is looked at only
// while its answer would go out within its address's horizon. However many
// addresses guess, and whether each comes back or never does, the wrong
// passwords answered within a minute stay within the first thirty, one a
// second and the longest horizon; an address that tried nothing yet still
// comes in within a few seconds once the guessers are known.
TEST(GuessPace, GuessingFromManyAddressesGainsNothingAndANewAddressStillComesIn)
{
    struct Spread {
        int addresses;
        int perMs;   // requests a millisecond
    };
    for (const Spread s : {Spread{1100, 1}, Spread{10'000, 2}, Spread{100'000, 2}}) {
        SCOPED_TRACE(s.addresses);
        korva::ErrorList::instance().clear();
        GuessPace pace;
        const auto lookedAt = [&](const QString &from, qint64 now) {
            const qint64 at = pace.answerAt(1, now, now);
            return at - now <= pace.horizonMs(from, GuessPace::Standing::None, now);
        };
        constexpr qint64 Minute = 60'000;
        int wrong = 0;
        int answeredWithinTheMinute = 0;
        int n = 0;
        for (qint64 now = 1; now <= Minute; ++now) {
            for (int i = 0; i < s.perMs; ++i, ++n) {
                const QString from = guesser(n % s.addresses);
                if (!lookedAt(from, now)) {
                    pace.notLookedAt(from, now);
                    continue;
                }
                ++wrong;
                answeredWithinTheMinute += pace.failed(Counts::Logins, from, 1, now, now) <= Minute ? 1 : 0;
            }
            if (now % 500 == 0)
                pace.sweep(now);
            // The owner, from an address of its own, half a minute in.
            if (now == Minute / 2 && s.addresses <= GuessPace::MaxRemembered) {
                EXPECT_TRUE(lookedAt(QStringLiteral("192.168.1.20"), now));
            }
        }
        EXPECT_LE(answeredWithinTheMinute, GuessPace::FreeFailures + Minute / GuessPace::GapMs + 1);
        EXPECT_LE(wrong, GuessPace::FreeFailures + (Minute + GuessPace::FewTriesHorizonMs) / GuessPace::GapMs + 1);
        // Said while it went on: its start and a line every ten seconds.
        const auto said = paceLines().filter(QStringLiteral("web passwords from all addresses")).size();
        EXPECT_GE(said, Minute / GuessPace::SayEveryMs) << paceLines().join(u'\n').toStdString();
        EXPECT_LE(said, Minute / GuessPace::SayEveryMs + 1) << paceLines().join(u'\n').toStdString();
    }
}

TEST(GuessPace, TheSessionThenAddressesThatLoggedInThenThoseThatTriedLeastAreLookedAtFurthestAhead)
{
    using Standing = GuessPace::Standing;
    GuessPace pace;
    const QString session = QStringLiteral("192.168.1.20");
    const QString other = QStringLiteral("192.168.1.21");
    EXPECT_EQ(pace.horizonMs(session, Standing::Session, 0), GuessPace::SessionHorizonMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::LoggedInBefore, 0), GuessPace::LoggedInBeforeHorizonMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 0), GuessPace::FewTriesHorizonMs);
    // Tries count alike whether their passwords failed or were not looked at
    // for the address's own failures; busy answers are no tries.
    pace.failed(Counts::Logins, other, 1, 0, 0);
    pace.notLookedAt(other, 1);
    for (int n = 2; n < GuessPace::ManyBusyAnswers; ++n)
        pace.busy(other, 1);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2), GuessPace::FewTriesHorizonMs);
    // Told busy more often than a person tries again: as one that tried
    // often.
    const QString hammering = QStringLiteral("192.168.1.22");
    for (int n = 0; n < GuessPace::ManyBusyAnswers; ++n)
        pace.busy(hammering, 1);
    EXPECT_EQ(pace.horizonMs(hammering, Standing::None, 2), GuessPace::HorizonMs);
    EXPECT_EQ(pace.horizonMs(hammering, Standing::LoggedInBefore, 2), GuessPace::LoggedInBeforeHorizonMs);
    pace.notLookedAt(other, 2);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2), GuessPace::SomeTriesHorizonMs);
    for (int n = GuessPace::FewTries; n < GuessPace::SomeTries - 1; ++n)
        pace.notLookedAt(other, 2);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2), GuessPace::SomeTriesHorizonMs);
    pace.notLookedAt(other, 2);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2), GuessPace::HorizonMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::Session, 2), GuessPace::SessionHorizonMs)
        << "the session's own requests, however their address tried";
    EXPECT_EQ(pace.horizonMs(other, Standing::LoggedInBefore, 2), GuessPace::LoggedInBeforeHorizonMs);
    // A minute after its last try an address is new again, though it was
    // told busy meanwhile.
    pace.busy(other, 30'000);
    pace.sweep(2 + GuessPace::QuietMs - 1);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2 + GuessPace::QuietMs - 1), GuessPace::HorizonMs);
    pace.sweep(2 + GuessPace::QuietMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2 + GuessPace::QuietMs), GuessPace::FewTriesHorizonMs);
    pace.notLookedAt(other, 2 + GuessPace::QuietMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, 2 + GuessPace::QuietMs), GuessPace::FewTriesHorizonMs) << "one try";

    // While as many addresses as are remembered tried, one never seen counts
    // as one that tried often, until they are forgotten.
    const qint64 full = 200'000;
    pace.sweep(full);
    for (int n = 0; n < GuessPace::MaxRemembered; ++n)
        pace.notLookedAt(guesser(n), full);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, full), GuessPace::HorizonMs);
    EXPECT_EQ(pace.horizonMs(guesser(7), Standing::None, full), GuessPace::FewTriesHorizonMs) << "remembered";
    EXPECT_EQ(pace.horizonMs(session, Standing::Session, full), GuessPace::SessionHorizonMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::LoggedInBefore, full), GuessPace::LoggedInBeforeHorizonMs);
    pace.notLookedAt(other, full);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, full), GuessPace::HorizonMs) << "not remembered";
    pace.sweep(full + GuessPace::QuietMs);
    EXPECT_EQ(pace.horizonMs(other, Standing::None, full + GuessPace::QuietMs), GuessPace::FewTriesHorizonMs);
    // An address that is no IPv4 address is never remembered.
    EXPECT_EQ(pace.horizonMs(QStringLiteral("::1"), Standing::None, full), GuessPace::HorizonMs);
}

TEST(GuessPace, WhileItLastsItIsSaidEveryTenSecondsWithWhatFailedAndFromHowMany)
{
    korva::ErrorList::instance().clear();
    GuessPace pace;
    const auto saidLast = [] { return paceLines().first().toStdString(); };
    // Thirty-one wrong passwords from twelve addresses in 3 s, and two
    // requests not looked at.
    for (int n = 0; n < GuessPace::FreeFailures; ++n)
        pace.failed(n < 20 ? Counts::Logins : Counts::ControlPasswords, guesser(n % 12), 1, 0, n * 100);
    pace.notLookedAt(guesser(40), 2900);
    pace.notLookedAt(guesser(40), 2950);
    EXPECT_TRUE(paceLines().isEmpty());
    pace.failed(Counts::Logins, guesser(41), 1, 3000, 3000);
    ASSERT_EQ(paceLines().size(), 1);
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral(
        "web passwords from all addresses: 21 failed logins, 10 wrong control passwords and 2 requests not looked at in 3 s, "
        "from 14 addresses; from now on at most one wrong password a second is answered in all, until none fails for 60 s")))
        << saidLast();

    // Ten seconds on: what came since, one of each from one address.
    pace.notLookedAt(guesser(51), 10'000);
    pace.failed(Counts::ControlPasswords, guesser(51), 1, 10'000, 10'000);
    pace.sweep(3000 + GuessPace::SayEveryMs - 1);
    EXPECT_EQ(paceLines().size(), 1);
    pace.sweep(3000 + GuessPace::SayEveryMs);
    ASSERT_EQ(paceLines().size(), 2);
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral(
        "web passwords from all addresses: 0 failed logins, 1 wrong control password and 1 request not looked at in 10 s, "
        "from 1 address; still at most one wrong password a second is answered in all")))
        << saidLast();

    // Once nothing comes, no lines of nothing; a minute without a failure
    // ends it, said with the run's counts.
    for (qint64 now = 13'000; now < 10'000 + GuessPace::QuietMs; now += 500)
        pace.sweep(now);
    EXPECT_EQ(paceLines().size(), 2) << saidLast();
    pace.sweep(10'000 + GuessPace::QuietMs);
    ASSERT_EQ(paceLines().size(), 3);
    EXPECT_TRUE(paceLines().first().contains(QStringLiteral(
        "web passwords from all addresses: none failed for 60 s; the slowing over all addresses is over after 21 failed logins "
        "and 11 wrong control passwords")))
        << saidLast();
    pace.sweep(10'000 + 2 * GuessPace::QuietMs);
    EXPECT_EQ(paceLines().size(), 3);

    // Fewer than thirty and then quiet: nothing is said.
    for (int n = 0; n < GuessPace::FreeFailures; ++n)
        pace.failed(Counts::Logins, guesser(n), 1, 200'000, 200'000);
    pace.sweep(200'000 + GuessPace::QuietMs);
    EXPECT_EQ(paceLines().size(), 3);
}
