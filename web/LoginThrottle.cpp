/*
 * Counts wrong passwords per address in runs and decides when each answer may go out. failed()
 * records new password hashes through count(), which adds a growing delay once a run passes
 * FreeFailures, and it logs the moment an address starts being slowed. answerAt() runs the same
 * count on a copy to preview the tick without changing anything. sweep() ends runs that have been
 * quiet for QuietMs and whose last answer is due. sayCounted() summarises the starts and ends that
 * were not named one by one.
 */
#include "web/LoginThrottle.h"

#include "core/ErrorLine.h"
#include "web/CountedText.h"

#include <algorithm>

qint64 LoginThrottle::delayOf(int failure)
{
    const int slowed = failure - FreeFailures;
    if (slowed <= 0)
        return 0;
    // The delay doubles with each failure past FreeFailures and is capped at MaxDelayMs: the first
    // slowed failure waits FirstDelayMs and the second twice that. The shift stops at 8 so it
    // cannot grow without bound.
    return std::min(MaxDelayMs, FirstDelayMs << std::min(slowed - 1, 8));
}

qint64 LoginThrottle::count(Run &run, const QStringList &hashes, qint64 now)
{
    // Delays stack on the latest answer already booked for the address rather than on now, so a
    // burst of requests is spread out.
    qint64 answer = std::max(now, run.lastAnswer);
    bool slowed = false;
    for (const QString &hash : hashes) {
        // A hash already tried in this run is neither counted nor delayed, so re-sending the same
        // wrong password does not lengthen the run.
        if (run.tried.contains(hash))
            continue;
        run.tried << hash;
        if (run.tried.size() > MaxRememberedHashes)
            run.tried.removeFirst();
        ++run.failures;
        run.lastFailure = now;
        const qint64 delay = delayOf(run.failures);
        answer += delay;
        slowed = slowed || delay > 0;
    }
    // Within the free failures the answer goes out now, and lastAnswer is left unchanged.
    if (!slowed)
        return now;
    run.lastAnswer = answer;
    return answer;
}

qint64 LoginThrottle::failed(const QString &address, const QStringList &hashes, qint64 now)
{
    Run &run = m_runs[address];
    // Taken before counting, so the start line is written only by the failure that crosses
    // FreeFailures.
    const bool wasSlowed = run.failures > FreeFailures;
    const qint64 answer = count(run, hashes, now);
    if (!wasSlowed && run.failures > FreeFailures)
        startSlowing(address, run, now);
    return answer;
}

void LoginThrottle::succeeded(const QString &address)
{
    // Only the login counter ends a run on success; a control counter's run goes on until it is
    // quiet.
    if (m_counts == Counts::Logins && m_runs.contains(address))
        end(address, QStringLiteral("a login from it held"));
}

QString LoginThrottle::said() const
{
    return m_counts == Counts::Logins ? QStringLiteral("web passwords (login)") : QStringLiteral("web passwords (control)");
}

qint64 LoginThrottle::answerAt(const QString &address, const QStringList &hashes, qint64 now) const
{
    // A copy of the run, or a fresh one for an unknown address, so the preview stores nothing.
    Run run = m_runs.value(address);
    return count(run, hashes, now);
}

int LoginThrottle::untried(const QString &address, const QStringList &hashes) const
{
    const QStringList tried = m_runs.value(address).tried;
    return int(std::count_if(hashes.cbegin(), hashes.cend(), [&](const QString &h) { return !tried.contains(h); }));
}

void LoginThrottle::startSlowing(const QString &address, Run &run, qint64 now)
{
    sayCounted(now);
    // Once NamedRuns addresses have been named in the current period, further starts are only
    // counted for the summary.
    if (m_namedRuns == NamedRuns) {
        ++m_countedStarts;
        return;
    }
    ++m_namedRuns;
    run.named = true;
    const QString until = m_counts == Counts::Logins ? QStringLiteral("a login from it holds or none fails") : QStringLiteral("none fails");
    ErrorLine::addText(QStringLiteral("%1 from %2: %3 failed in a row; its further attempts are answered at most one a second until %4 "
                                      "for %5 s")
                           .arg(said(), address)
                           .arg(FreeFailures + 1)
                           .arg(until)
                           .arg(QuietMs / 1000));
}

void LoginThrottle::sayCounted(qint64 now)
{
    // At most one summary per SummaryMs; an earlier call changes nothing.
    if (now - m_summaryStart < SummaryMs)
        return;
    if (m_countedStarts > 0 || m_countedEnds > 0)
        ErrorLine::addText(QStringLiteral("%1: in the last %2 s, %3 began to be slowed and the %4 of %5 more ended "
                                          "(counted, not named one by one)")
                               .arg(said())
                               .arg((now - m_summaryStart) / 1000)
                               .arg(counted(m_countedStarts, "more address", "more addresses"),
                                    m_countedEnds == 1 ? QStringLiteral("slowed run") : QStringLiteral("slowed runs"))
                               .arg(m_countedEnds));
    // While addresses keep starting beyond the few named, they are only
    // counted; a time without such starts names the next few again.
    m_namedRuns = m_countedStarts > 0 ? NamedRuns : 0;
    m_countedStarts = 0;
    m_countedEnds = 0;
    m_summaryStart = now;
}

void LoginThrottle::sweep(qint64 now)
{
    QStringList quiet;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        // A run ends only when it has been quiet for QuietMs and its last booked answer is due;
        // addresses are gathered first because end() removes entries from m_runs.
        if (now - it->lastFailure >= QuietMs && it->lastAnswer <= now)
            quiet << it.key();
    }
    for (const QString &address : quiet)
        end(address, QStringLiteral("none failed for %1 s").arg(QuietMs / 1000));
    sayCounted(now);
}

void LoginThrottle::end(const QString &address, const QString &why)
{
    const Run run = m_runs.take(address);
    // A run that never passed the free failures ends silently, since it was never announced.
    if (run.failures <= FreeFailures)
        return;
    if (!run.named)
        ++m_countedEnds;
    else
        ErrorLine::addText(QStringLiteral("%1 from %2: the run of %3 failed attempts has ended (%4)")
                .arg(said(), address)
                .arg(run.failures)
                .arg(why));
}
