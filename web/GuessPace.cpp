/*
 * Slows down wrong passwords over all addresses. Once a period has had FreeFailures failures, each
 * further failure is answered GapMs later per failure, counted from the later of now and the last
 * delayed answer, so answers come one after another. Each IPv4 address is counted on its own, up
 * to MaxRemembered of them, and its recent tries choose how long a horizon it gets. A log line
 * marks the start of the slowing, another comes at most every SayEveryMs while it goes on, and one
 * marks its end. sweep must run from time to time to forget quiet addresses and to end the
 * slowing.
 */
#include "web/GuessPace.h"

#include "core/ErrorLine.h"
#include "web/CountedText.h"

#include <QHostAddress>
#include <algorithm>

namespace {

const QString AllAddresses = QStringLiteral("web passwords from all addresses");

} // namespace

std::optional<quint32> GuessPace::keyOf(const QString &address)
{
    bool isIPv4 = false;
    const quint32 key = QHostAddress(address).toIPv4Address(&isIPv4);
    return isIPv4 ? std::optional<quint32>(key) : std::nullopt;
}

qint64 GuessPace::answerAt(int failures, qint64 notBefore, qint64 now) const
{
    // Only the failures past the free count are delayed. With m_failures one below FreeFailures
    // and three new failures, paced is min(3, 2) = 2.
    const int paced = std::min(failures, m_failures + failures - FreeFailures);
    if (paced <= 0)
        return notBefore;
    return std::max(notBefore, std::max(now, m_lastAnswer) + paced * GapMs);
}

qint64 GuessPace::failed(LoginThrottle::Counts kind, const QString &address, int failures, qint64 notBefore, qint64 now)
{
    // Without failures the asked time comes back unchanged and nothing is counted.
    if (failures <= 0)
        return notBefore;
    if (m_failures == 0)
        startPeriod(now);
    // Taken before counting, so the start is logged only on the failure that begins the slowing.
    const bool wasSlowing = slowing();
    const qint64 answer = answerAt(failures, notBefore, now);
    // m_lastAnswer moves only for delayed answers, so the free failures do not push later answers
    // back.
    if (m_failures + failures > FreeFailures)
        m_lastAnswer = answer;
    m_failures += failures;
    m_lastFailure = now;
    const bool login = kind == LoginThrottle::Counts::Logins;
    (login ? m_runLogins : m_runControlPasswords) += failures;
    (login ? m_said.logins : m_said.controlPasswords) += failures;
    tried(address, now);
    if (!wasSlowing && slowing())
        sayStart(now);
    return answer;
}

void GuessPace::notLookedAt(const QString &address, qint64 now)
{
    ++m_said.notLookedAt;
    tried(address, now);
}

// A busy answer is counted as not looked at and in its own count for the address, not as a try.
void GuessPace::busy(const QString &address, qint64 now)
{
    ++m_said.notLookedAt;
    Tries *tries = seen(address, now);
    if (!tries)
        return;
    countWithin(tries->busyAnswers, tries->lastBusy, now);
}

void GuessPace::countWithin(int &count, qint64 &last, qint64 now)
{
    // What came QuietMs or longer before is forgotten.
    if (now - last >= QuietMs)
        count = 0;
    last = now;
    // After a quiet gap the count starts again at 1.
    ++count;
}

GuessPace::Tries *GuessPace::seen(const QString &address, qint64 now)
{
    const std::optional<quint32> key = keyOf(address);
    auto it = key ? m_tries.find(*key) : m_tries.end();
    if (it == m_tries.end()) {
        // An address that is not IPv4, or a new one once the map is full, is not stored:
        // addressesLeftOut notes it for the log line.
        if (!key || m_tries.size() >= MaxRemembered) {
            m_said.addressesLeftOut = true;
            return nullptr;
        }
        it = m_tries.insert(*key, {});
    }
    it->lastSeen = now;
    // The period stamp lets counted report only the addresses seen in the current period.
    it->period = m_period;
    return &*it;
}

void GuessPace::tried(const QString &address, qint64 now)
{
    Tries *tries = seen(address, now);
    if (tries)
        countWithin(tries->count, tries->lastTry, now);
}

qint64 GuessPace::horizonMs(const QString &address, Standing standing, qint64 now) const
{
    if (standing == Standing::Session)
        return SessionHorizonMs;
    if (standing == Standing::LoggedInBefore)
        return LoggedInBeforeHorizonMs;
    const std::optional<quint32> key = keyOf(address);
    const auto it = key ? m_tries.constFind(*key) : m_tries.cend();
    int tries = 0;
    if (it != m_tries.cend()) {
        tries = now - it->lastTry < QuietMs ? it->count : 0;
        // Many recent busy answers count as at least SomeTries, even without password tries.
        if (now - it->lastBusy < QuietMs && it->busyAnswers >= ManyBusyAnswers)
            tries = std::max(tries, SomeTries);
    } else if (!key || m_tries.size() >= MaxRemembered)
        tries = SomeTries;   // not remembered: as an address that tried often
    // Fewer than FewTries tries give FewTriesHorizonMs, fewer than SomeTries give
    // SomeTriesHorizonMs, and any more give HorizonMs.
    if (tries < FewTries)
        return FewTriesHorizonMs;
    return tries < SomeTries ? SomeTriesHorizonMs : HorizonMs;
}

void GuessPace::startPeriod(qint64 now)
{
    m_said = {now};
    ++m_period;
}

QString GuessPace::counted(qint64 now) const
{
    return QStringLiteral("%1, %2 and %3 in %4 s, from %5%6")
        .arg(::counted(m_said.logins, "failed login", "failed logins"),
             ::counted(m_said.controlPasswords, "wrong control password", "wrong control passwords"),
             ::counted(m_said.notLookedAt, "request not looked at", "requests not looked at"))
        .arg((now - m_said.since + 999) / 1000)
        .arg(m_said.addressesLeftOut ? QStringLiteral("more than ") : QString(),
             ::counted(std::count_if(m_tries.cbegin(), m_tries.cend(), [&](const Tries &t) { return t.period == m_period; }),
                       "address", "addresses"));
}

void GuessPace::sayStart(qint64 now)
{
    ErrorLine::addText(QStringLiteral("%1: %2; from now on at most one wrong password a second is answered in all, until none "
                                      "fails for %3 s")
                           .arg(AllAddresses, counted(now))
                           .arg(QuietMs / 1000));
    // Restarted after the line is written, so the next line counts from here.
    startPeriod(now);
}

void GuessPace::sayOngoing(qint64 now)
{
    ErrorLine::addText(QStringLiteral("%1: %2; still at most one wrong password a second is answered in all").arg(AllAddresses, counted(now)));
    startPeriod(now);
}

bool GuessPace::anythingToSay() const
{
    return m_said.logins > 0 || m_said.controlPasswords > 0 || m_said.notLookedAt > 0;
}

void GuessPace::sweep(qint64 now)
{
    // Addresses unseen for QuietMs are forgotten on every sweep, even when nothing failed.
    m_tries.removeIf([&](const auto &entry) { return now - entry.value().lastSeen >= QuietMs; });
    if (m_failures == 0)
        return;
    // The slowing ends only after QuietMs without failures and once no delayed answer is still
    // due.
    if (now - m_lastFailure >= QuietMs && m_lastAnswer <= now) {
        if (slowing())
            ErrorLine::addText(QStringLiteral("%1: none failed for %2 s; the slowing over all addresses is over after %3 and %4")
                                   .arg(AllAddresses)
                                   .arg(QuietMs / 1000)
                                   .arg(::counted(m_runLogins, "failed login", "failed logins"),
                                        ::counted(m_runControlPasswords, "wrong control password", "wrong control passwords")));
        m_failures = 0;
        m_runLogins = 0;
        m_runControlPasswords = 0;
        return;
    }
    // Once nothing comes any more, no lines of nothing: the next says the
    // end, or counts from the last line on what comes again.
    if (slowing() && now - m_said.since >= SayEveryMs && anythingToSay())
        sayOngoing(now);
}
