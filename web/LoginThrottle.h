#pragma once
// Failed web logins, or wrong control passwords, slowed per address; the
// server keeps one throttle of each, so that neither count undoes the
// other. A failed login is a hash a request tried that neither logged in
// nor is the session's own (WebLogin::check); a wrong control password is a
// command whose proof did not hold. A hash (a command) the address tried
// before in its run is no new failure, whatever login key it was tried
// under (a hash made for an earlier key is no guess at the password under
// the current one: a page left open across logins or a restart counts
// once). The first FreeFailures of a run are answered at once. After them
// each failure puts its answer a delay after the address's answer before
// it, the delay doubling from FirstDelayMs up to MaxDelayMs: one address
// gets at most about one such answer a second however many connections it
// opens, and no other address waits for it. A run of failed logins ends
// with a login from the address or after QuietMs without a failure; a run
// of wrong control passwords only after QuietMs without one (a login proves
// nothing about the control password). No run is forgotten before it ends:
// the server's pace over all addresses (GuessPace.h) lets no more than a
// hundred or so addresses fail within QuietMs, which bounds the runs.
//
// The start of the slowing and the end of a slowed run are said in the
// error list (and so on standard error) with the address, for the first
// NamedRuns runs that start within SummaryMs; the runs beyond them are
// counted, and the count said once that time is over: however many
// addresses guess, a few lines every SummaryMs.

#include <QHash>
#include <QString>
#include <QStringList>

class LoginThrottle
{
public:
    enum class Counts {
        Logins,             // "web passwords (login)"
        ControlPasswords,   // "web passwords (control)"
    };
    static constexpr int FreeFailures = 3;
    static constexpr qint64 FirstDelayMs = 250;
    static constexpr qint64 MaxDelayMs = 1000;
    static constexpr qint64 QuietMs = 60'000;
    // Hashes remembered per address; beyond them the oldest are forgotten.
    static constexpr int MaxRememberedHashes = 16;
    static constexpr int NamedRuns = 5;
    static constexpr qint64 SummaryMs = 10'000;

    explicit LoginThrottle(Counts counts) : m_counts(counts) {}
    Counts counts() const { return m_counts; }

    // A request from `address` tried `hashes` and none held. The tick its
    // answer may go out at: `now` while the run's failures are few.
    qint64 failed(const QString &address, const QStringList &hashes, qint64 now);
    // A login from the address ends its run of failed logins; it leaves a
    // run of wrong control passwords.
    void succeeded(const QString &address);
    // The tick the answer would go out at were all `hashes` to fail now:
    // `now` while none would be slowed. Counts nothing.
    qint64 answerAt(const QString &address, const QStringList &hashes, qint64 now) const;
    // How many of `hashes` would be new failures of the address.
    int untried(const QString &address, const QStringList &hashes) const;
    // Ends the runs that had no failure for QuietMs, and says the runs
    // counted but not named once their SummaryMs is over.
    void sweep(qint64 now);
    // No run is followed and nothing counted waits to be said: a sweep
    // would change nothing.
    bool isIdle() const { return m_runs.isEmpty() && m_countedStarts == 0 && m_countedEnds == 0; }

private:
    struct Run {
        int failures = 0;
        qint64 lastFailure = 0;
        qint64 lastAnswer = 0;   // the tick the run's latest slowed answer goes out
        QStringList tried;       // hashes counted, oldest first
        bool named = false;      // its start was said with the address
    };
    static qint64 delayOf(int failure);
    // Counts the hashes `run` has not tried as its failures at `now`: the
    // tick their answer may go out at.
    static qint64 count(Run &run, const QStringList &hashes, qint64 now);
    void startSlowing(const QString &address, Run &run, qint64 now);
    void end(const QString &address, const QString &why);
    void sayCounted(qint64 now);

    QString said() const;

    Counts m_counts;
    QHash<QString, Run> m_runs;
    // Since m_summaryStart: the runs named, and those counted unnamed.
    qint64 m_summaryStart = 0;
    int m_namedRuns = 0;
    int m_countedStarts = 0;
    int m_countedEnds = 0;
};
