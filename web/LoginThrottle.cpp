#include "web/LoginThrottle.h"

#include "core/ErrorLine.h"

#include <algorithm>

qint64 LoginThrottle::delayOf(int failure)
{
    const int slowed = failure - FreeFailures;
    if (slowed <= 0)
        return 0;
    return std::min(MaxDelayMs, FirstDelayMs << std::min(slowed - 1, 8));
}

qint64 LoginThrottle::failed(const QString &address, const QStringList &hashes, const QString &key, qint64 now)
{
    if (!m_runs.contains(address))
        makeRoom(now);
    Run &run = m_runs[address];
    if (run.key != key) {
        run.key = key;
        run.tried.clear();
    }
    qint64 answer = std::max(now, run.lastAnswer);
    bool slowed = false;
    for (const QString &hash : hashes) {
        if (run.tried.contains(hash))
            continue;
        run.tried << hash;
        if (run.tried.size() > MaxRememberedHashes)
            run.tried.removeFirst();
        ++run.failures;
        run.lastFailure = now;
        if (run.failures == FreeFailures + 1)
            ErrorLine::addText(QStringLiteral("web passwords (login or control) from %1: %2 failed in a row; its further attempts are answered at most "
                               "one a second until a login from it holds or none fails for %3 s")
                    .arg(address)
                    .arg(run.failures)
                    .arg(QuietMs / 1000));
        const qint64 delay = delayOf(run.failures);
        answer += delay;
        slowed = slowed || delay > 0;
    }
    if (!slowed)
        return now;
    run.lastAnswer = answer;
    return answer;
}

void LoginThrottle::succeeded(const QString &address)
{
    if (m_runs.contains(address))
        end(address, QStringLiteral("a login from it held"));
}

bool LoginThrottle::isSlowing(const QString &address) const
{
    const auto it = m_runs.constFind(address);
    return it != m_runs.cend() && it->failures >= FreeFailures;
}

void LoginThrottle::sweep(qint64 now)
{
    QStringList quiet;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (now - it->lastFailure >= QuietMs && it->lastAnswer <= now)
            quiet << it.key();
    }
    for (const QString &address : quiet)
        end(address, QStringLiteral("none failed for %1 s").arg(QuietMs / 1000));
}

void LoginThrottle::end(const QString &address, const QString &why)
{
    const Run run = m_runs.take(address);
    if (run.failures > FreeFailures)
        ErrorLine::addText(QStringLiteral("web passwords (login or control) from %1: the run of %2 failed attempts has ended (%3)")
                .arg(address)
                .arg(run.failures)
                .arg(why));
}

void LoginThrottle::makeRoom(qint64 now)
{
    sweep(now);
    if (m_runs.size() < MaxAddresses)
        return;
    auto oldest = std::min_element(m_runs.cbegin(), m_runs.cend(),
                                   [](const Run &a, const Run &b) { return a.lastFailure < b.lastFailure; });
    end(oldest.key(), QStringLiteral("forgotten: failures from more than %1 addresses").arg(MaxAddresses));
}
