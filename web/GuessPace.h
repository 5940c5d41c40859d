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
// own address, then an address the fewer passwords it tried within QuietMs
// (fewer than FewTries, than SomeTries, or more). Guessers that keep the
// answers booked as far ahead as they may leave room a second or more
// beyond: the owner, at an address of its own and trying now and then,
// still logs in while thousands of others guess.
// Tries are remembered per IPv4 address for QuietMs after the last, for at
// most MaxRemembered addresses at once; while that many are remembered, an
// address not among them counts as one that tried often. Memory stays
// bounded whatever the number of addresses, and nobody gains by it.
//
// Said in the error list (so on standard error): the start of the slowing,
// a line every SayEveryMs while it lasts, and its end, with the failed
// logins, the wrong control passwords, the requests not looked at and the
// addresses that tried.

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
    static constexpr qint64 SessionHorizonMs = 12'000;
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
    // A request from `address` whose passwords were not looked at.
    void notLookedAt(const QString &address, qint64 now);
    // How far ahead of now the answer to a request from `address` may be
    // put and the request still be looked at; `sessionAddress` is the
    // address of the session (none when empty).
    qint64 horizonMs(const QString &address, const QString &sessionAddress, qint64 now) const;
    // Forgets the tries older than QuietMs, says the run's line when it is
    // due, and ends a run without a failure for QuietMs.
    void sweep(qint64 now);

    bool slowing() const { return m_failures > FreeFailures; }

private:
    struct Tries {
        qint64 last = 0;
        int count = 0;
        int period = 0;   // of the lines (m_period) it last tried in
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
    void tried(const QString &address, qint64 now);
    // Starts what the next line counts.
    void startPeriod(qint64 now);
    QString counted(qint64 now) const;
    void sayStart(qint64 now);
    void sayOngoing(qint64 now);

    int m_failures = 0;   // in the run
    qint64 m_lastFailure = 0;
    qint64 m_lastAnswer = 0;   // the tick the latest paced answer goes out
    int m_runLogins = 0;
    int m_runControlPasswords = 0;
    QHash<quint32, Tries> m_tries;
    Said m_said;
    int m_period = 0;
};
