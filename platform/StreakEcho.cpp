#include "platform/StreakEcho.h"

#include "platform/Clock.h"
#include "platform/StandardError.h"

namespace korva {

namespace {
// The longest the check waits at a time while the Clock is set by hand
// (tests move it meanwhile); on the system's clock it waits for the time
// the first streak can end.
constexpr qint64 LongestManualCheckWaitMs = 5000;
}

StreakEcho::StreakEcho()
{
    m_check.setSingleShot(true);
    connect(&m_check, &QTimer::timeout, this, &StreakEcho::endQuietStreaks);
}

void StreakEcho::say(const QString &text, const QString &said)
{
    const qint64 now = Clock::tickCount();
    auto it = m_streaks.find(text);
    if (it != m_streaks.end() && now >= it->lastMs && now - it->lastMs <= StreakGapMs) {
        it->lastMs = now;
        it->lastAt = Clock::now();
        ++it->repeats;
        return;
    }
    if (it != m_streaks.end())
        endQuietStreaks();
    StandardError::write(said);
    m_streaks.insert(text, Streak{said, now, Clock::now(), 0});
    checkLater();
}

void StreakEcho::endQuietStreaks()
{
    const qint64 now = Clock::tickCount();
    for (auto it = m_streaks.begin(); it != m_streaks.end();) {
        if (now >= it->lastMs && now - it->lastMs <= StreakGapMs) {
            ++it;
            continue;
        }
        sayEnd(*it, QStringLiteral("; no longer"));
        it = m_streaks.erase(it);
    }
    checkLater();
}

void StreakEcho::endAllStreaks()
{
    for (const Streak &streak : std::as_const(m_streaks))
        sayEnd(streak, QString());
    m_streaks.clear();
}

void StreakEcho::endStreaksStartingWith(const QString &prefix)
{
    for (auto it = m_streaks.begin(); it != m_streaks.end();) {
        if (!it.key().startsWith(prefix)) {
            ++it;
            continue;
        }
        sayEnd(*it, QStringLiteral("; no longer"));
        it = m_streaks.erase(it);
    }
}

void StreakEcho::sayEnd(const Streak &streak, const QString &end)
{
    if (streak.repeats > 0)
        StandardError::write(QStringLiteral("%1 (came %2 more %3, the last at %4%5)")
                                 .arg(streak.said)
                                 .arg(streak.repeats)
                                 .arg(streak.repeats == 1 ? QStringLiteral("time") : QStringLiteral("times"),
                                      streak.lastAt.toString(QStringLiteral("HH:mm:ss")), end));
}

void StreakEcho::checkLater()
{
    if (m_streaks.isEmpty())
        return;
    // The check comes when the first streak can end, not every second: a
    // monitor whose lines are quiet does not wake for nothing. A check
    // already due within the longest wait stays (no streak can end before
    // it, and it sets the next); one due later (armed on the system's clock
    // before the Clock was set by hand) is set again.
    qint64 wait = Clock::isManual() ? LongestManualCheckWaitMs : StreakGapMs + 1;
    if (m_check.isActive() && m_check.remainingTime() <= wait)
        return;
    const qint64 now = Clock::tickCount();
    for (const Streak &streak : std::as_const(m_streaks))
        wait = qMin(wait, streak.lastMs + StreakGapMs + 1 - now);
    m_check.start(int(qMax<qint64>(wait, 0)));
}

} // namespace korva
