#pragma once
// Wrong web passwords over all addresses together, failed logins and wrong
// control passwords alike. LoginThrottle slows each address on its own;
// this paces them all as one, so that guessing spread over many addresses
// gains nothing over guessing from one. A run lasts until none failed for
// QuietMs. Its first FreeFailures are answered as their own addresses
// allow; after them each wrong password is answered at least GapMs after
// the one before it, from whatever address: about one a second in all, the
// pace of one slowed address.
//
// A request is looked at (its passwords checked) only when its answer, were
// they wrong, would go out within the horizon of its address (horizonMs),
// so that few answers wait and those who matter come first: the session's
// own requests (they carry its hash), then an address the right password
// came from before, the session's too (one that has not failed for
// QuietMs: LoginAddresses.h), then an address the fewer passwords it
// tried within QuietMs (fewer than FewTries, than SomeTries, or more). Guessers that keep the answers booked as far ahead
// as they may leave room a second or more beyond: the owner, at an address
// it logged in from before, logs in while thousands of others guess from
// ever new addresses. A try is a password looked at, or one not looked at
// because its own address's failures would slow it; a busy answer (the
// guessing of others held it back) is none, so that a person kept waiting
// by others is not ranked lower for trying again now and then. An address
// told busy ManyBusyAnswers times within QuietMs, more often than a person
// tries again, counts as one that tried often.
// Tries are remembered per IPv4 address for QuietMs after the last, for at
// most MaxRemembered addresses at once; while that many are remembered, an
// address not among them counts as one that tried often. Memory stays
// bounded whatever the number of addresses, and nobody gains by it.
//
// Said in the error list (so on standard error): the start of the slowing,
// a line every SayEveryMs while it lasts and something came (the failed
// logins, the wrong control passwords, the requests not looked at and the
// addresses that tried), and its end, QuietMs after the last failure.

#include "web/LoginThrottle.h"

#include <QHash>
#include <QString>
#include <optional>

class GuessPace
{
public:
    static constexpr int FreeFailures = 30;
    static constexpr qint64 GapMs = LoginThrottle::MaxDelayMs;
    static constexpr qint64 QuietMs = LoginThrottle::QuietMs;
    static constexpr int FewTries = LoginThrottle::FreeFailures;
    static constexpr int SomeTries = 30;
    static constexpr int ManyBusyAnswers = 30;
    static constexpr qint64 SessionHorizonMs = 12'000;
    static constexpr qint64 LoggedInBeforeHorizonMs = 10'000;
    static constexpr qint64 FewTriesHorizonMs = 8'000;
    static constexpr qint64 SomeTriesHorizonMs = 6'000;
    static constexpr qint64 HorizonMs = 4'000;
    static constexpr int MaxRemembered = 65'536;
    static constexpr qint64 SayEveryMs = LoginThrottle::SummaryMs;

    // The tick the answer to `failures` more wrong passwords, counted now,
    // would go out at; `notBefore` is the tick its own address allows.
    qint64 answerAt(int failures, qint64 notBefore, qint64 now) const;
    // Counts them, of the kind `kind`, from `address`: the tick their answer
    // goes out at.
    qint64 failed(LoginThrottle::Counts kind, const QString &address, int failures, qint64 notBefore, qint64 now);
    // A request from `address` whose passwords were not looked at because
    // its own address's failures would slow it: a try of the address.
    void notLookedAt(const QString &address, qint64 now);
    // A request from `address` told the server is busy (the guessing of all
    // addresses held it back): counted in the lines, no try of the address.
    void busy(const QString &address, qint64 now);
    // What the server knows of an address beyond its tries.
    enum class Standing {
        Session,          // a request of the session (WebLogin::isSessionOf)
        LoggedInBefore,   // the right password came from it before, and it has not failed lately
        None,
    };
    // How far ahead of now the answer to a request from `address` may be
    // put and the request still be looked at.
    qint64 horizonMs(const QString &address, Standing standing, qint64 now) const;
    // Forgets the tries older than QuietMs, says the run's line when it is
    // due, and ends a run without a failure for QuietMs.
    void sweep(qint64 now);

    bool slowing() const { return m_failures > FreeFailures; }
    // Nothing is counted or remembered: a sweep would change nothing.
    bool isIdle() const { return m_failures == 0 && m_tries.isEmpty(); }

private:
    struct Tries {
        qint64 lastTry = 0;
        int count = 0;
        qint64 lastBusy = 0;
        int busyAnswers = 0;
        qint64 lastSeen = 0;   // its last request, a try or a busy answer
        int period = 0;        // of the lines (m_period) it last came in
    };
    // What the lines say, since the last one.
    struct Said {
        qint64 since = 0;
        int logins = 0;
        int controlPasswords = 0;
        int notLookedAt = 0;
        bool addressesLeftOut = false;   // tries of addresses beyond MaxRemembered
    };

    static std::optional<quint32> keyOf(const QString &address);
    // The address's entry, made when there is room; none when there is not.
    Tries *seen(const QString &address, qint64 now);
    void tried(const QString &address, qint64 now);
    // Counts one more at `now` of what came within QuietMs before `last`.
    static void countWithin(int &count, qint64 &last, qint64 now);
    // Starts what the next line counts.
    void startPeriod(qint64 now);
    QString counted(qint64 now) const;
    void sayStart(qint64 now);
    void sayOngoing(qint64 now);
    // Something came since the last line.
    bool anythingToSay() const;

    int m_failures = 0;   // in the run
    qint64 m_lastFailure = 0;
    qint64 m_lastAnswer = 0;   // the tick the latest paced answer goes out
    int m_runLogins = 0;
    int m_runControlPasswords = 0;
    QHash<quint32, Tries> m_tries;
    Said m_said;
    int m_period = 0;
};
