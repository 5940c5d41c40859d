#include "core/UpsClock.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"

#include <QRegularExpression>
#include <utility>

namespace {

constexpr qint64 MinuteMs = 60 * 1000;
// The restore time that keeps the output off until a cancel.
constexpr int StaysOff = 9999;
// A shutdown whose time ran out this long ago while the UPS reports its
// output on and no shutdown is over: it was carried out and undone unseen,
// or never taken.
constexpr qint64 OverdueMs = MinuteMs;

// The wall-clock time of a tick count.
QDateTime wallTimeOf(qint64 tick)
{
    return korva::Clock::now().addMSecs(tick - korva::Clock::tickCount());
}

void tellInLanguage(const QString &line, const QString &messageLine)
{
    UserNotice::tell(line, messageLine, UserNotice::UpsShutdownTopic);
}

} // namespace

std::optional<UpsClock::Minutes> UpsClock::minutesOf(const QString &command)
{
    static const QRegularExpression shape(QStringLiteral("^S(\\d{2,})(?:R(\\d{4}))?$"));
    const QRegularExpressionMatch match = shape.match(command);
    if (!match.hasMatch())
        return std::nullopt;
    Minutes minutes;
    minutes.delay = match.captured(1).toInt();
    if (match.hasCaptured(2) && match.captured(2).toInt() != StaysOff)
        minutes.restore = match.captured(2).toInt();
    return minutes;
}

std::optional<qint64> UpsClock::switchOffAt(const QString &command, qint64 writtenAt)
{
    const std::optional<Minutes> minutes = minutesOf(command);
    if (!minutes)
        return std::nullopt;
    return writtenAt + minutes->delay * MinuteMs;
}

void UpsClock::shutdownWritten(const QString &command, qint64 at)
{
    if (!minutesOf(command))
        return;
    Shutdown shutdown;
    shutdown.command = command;
    shutdown.writtenAt = at;
    m_shutdown = shutdown;
}

void UpsClock::settled(const CommandSlot::Settled &settled)
{
    if (settled.text.startsWith(QLatin1Char('S'))) {
        if (!m_shutdown || m_shutdown->command != settled.text || settled.writtenAt == 0)
            return;
        // The UPS counts from its last write. Any other verdict says nothing
        // new of the UPS: the shutdown may have given way to a cancel behind
        // it, whose verdict is still to come.
        if (settled.fate == CommandSlot::Fate::Arrived) {
            m_shutdown->taken = true;
            m_shutdown->writtenAt = settled.writtenAt;
        }
        return;
    }
    // A cancel the UPS took ends whatever shutdown it held (an output that
    // was off is back on).
    if (settled.text == QLatin1String("C") && settled.fate == CommandSlot::Fate::Arrived)
        m_shutdown.reset();
}

void UpsClock::heard(const CommandSlot::UpsWord &word)
{
    const std::optional<CommandSlot::UpsWord> before = std::exchange(m_word, word);
    if (word.holdsShutdown && !m_shutdown) {
        foundForeign(word.outputOn);
        return;
    }
    if (!m_shutdown)
        return;
    if (word.holdsShutdown)
        m_shutdown->taken = true;
    if (!before) {
        // The first word of a link (what became of Korva's commands over
        // the loss is the command slot's to decide). Where the UPS's time
        // for Korva's shutdown ran out during the loss and it reports none
        // and its output on, it may have switched off and back on unseen.
        m_shutdown->unseen =
            !word.holdsShutdown && word.outputOn && ranOutBy(korva::Clock::tickCount());
        return;
    }
    if (before->outputOn && !word.outputOn) {
        if (logSwitchOff()) {
            const QString line = QStringLiteral("the UPS reports its output off: it has switched off");
            tellInLanguage(line, DataCenter::NoticeText(DataCenter::UpsSwitchedOffRow, line));
        }
        return;
    }
    if (!word.outputOn)
        return;
    // Back on after its restore time or a cancel, its shutdown cancelled
    // before it switched off, or its time long past with the output on
    // (once what it may have done unseen is told).
    const bool overdue = !word.holdsShutdown && ranOutBy(korva::Clock::tickCount() - OverdueMs)
                         && (!m_shutdown->unseen || m_shutdown->toldUnseen);
    if (!before->outputOn || (before->holdsShutdown && !word.holdsShutdown) || overdue)
        m_shutdown.reset();
}

void UpsClock::foundForeign(bool outputOn)
{
    m_shutdown = Shutdown{};
    m_shutdown->taken = true;
    if (!outputOn) {
        const QString line = QStringLiteral("the UPS reports its output off and a UPS shutdown (status bit 1) that "
                                            "Korva did not give: it has switched off");
        tellInLanguage(line, DataCenter::NoticeText(DataCenter::UpsSwitchedOffRow, line));
        return;
    }
    const QString line = QStringLiteral("the UPS holds a UPS shutdown (status bit 1) that Korva did not give: it "
                                        "switches off at its own time unless the shutdown is cancelled");
    tellInLanguage(line, DataCenter::NoticeText(DataCenter::ForeignShutdownRow, line));
}

void UpsClock::linkLost()
{
    m_word.reset();
}

bool UpsClock::mayHoldShutdown() const
{
    return m_shutdown.has_value();
}

bool UpsClock::mayHaveSwitchedOffUnseen() const
{
    return m_shutdown && m_shutdown->unseen;
}

bool UpsClock::switchOffPending() const
{
    if (!m_shutdown || m_shutdown->loggedOff || !m_word || !m_word->outputOn)
        return false;
    if (m_word->holdsShutdown)
        return true;
    return m_shutdown->taken && !ranOutBy(korva::Clock::tickCount());
}

std::optional<qint64> UpsClock::switchOffAt() const
{
    if (!m_shutdown || m_shutdown->command.isEmpty())
        return std::nullopt;
    return switchOffAt(m_shutdown->command, m_shutdown->writtenAt);
}

std::optional<qint64> UpsClock::backOnAt() const
{
    const std::optional<qint64> off = switchOffAt();
    if (!off)
        return std::nullopt;
    const std::optional<int> restore = minutesOf(m_shutdown->command)->restore;
    if (!restore)
        return std::nullopt;
    return *off + *restore * MinuteMs;
}

bool UpsClock::ranOutBy(qint64 tick) const
{
    const std::optional<qint64> off = switchOffAt();
    return off && *off <= tick;
}

bool UpsClock::logSwitchOff(std::optional<qint64> at)
{
    if (m_shutdown) {
        if (m_shutdown->loggedOff)
            return false;
        m_shutdown->loggedOff = true;
    }
    DataCenter::EventUPSShutdown(wallTimeOf(at.value_or(korva::Clock::tickCount())));
    return true;
}

void UpsClock::tellMayHaveSwitchedOff()
{
    const std::optional<qint64> off = switchOffAt();
    if (!off || m_shutdown->toldUnseen)
        return;
    m_shutdown->toldUnseen = true;
    const QString command = m_shutdown->command;
    // Back on by its restore time, where that has come (its output is on).
    const std::optional<qint64> on = backOnAt();
    const QString onAt = on && *on <= korva::Clock::tickCount() ? timeOfDay(*on) : QString();
    const QString offAt = timeOfDay(*off);
    logSwitchOff(*off);
    if (!onAt.isEmpty()) {
        const QString line = QStringLiteral("the link was lost past the UPS's time for the UPS shutdown command %1: "
                                            "the UPS may have switched its output off at about %2 and back on at "
                                            "about %3")
                                 .arg(command, offAt, onAt);
        tellInLanguage(line, DataCenter::NoticeTextWith(DataCenter::MaySwitchedOffAndOnRow, line, {offAt, onAt}));
    } else {
        const QString line = QStringLiteral("the link was lost past the UPS's time for the UPS shutdown command %1: "
                                            "the UPS may have switched its output off at about %2")
                                 .arg(command, offAt);
        tellInLanguage(line, DataCenter::NoticeTextWith(DataCenter::MaySwitchedOffRow, line, {offAt}));
    }
}

void UpsClock::tellHeldAtEnd() const
{
    if (!switchOffPending())
        return;
    if (const std::optional<qint64> off = switchOffAt(); off && *off > korva::Clock::tickCount()) {
        const QString at = timeOfDay(*off);
        const QString line = QStringLiteral("Korva ends while the UPS holds the UPS shutdown command %1: it switches "
                                            "off at about %2")
                                 .arg(m_shutdown->command, at);
        UserNotice::tell(line, DataCenter::NoticeTextWith(DataCenter::ShutdownHeldAtEndRow, line, {at}));
        return;
    }
    const QString line = QStringLiteral("Korva ends while the UPS holds a UPS shutdown: it switches off at its own "
                                        "time");
    UserNotice::tell(line, DataCenter::NoticeText(DataCenter::ForeignShutdownAtEndRow, line));
}

QString UpsClock::timeOfDay(qint64 tick)
{
    return wallTimeOf(tick).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

namespace DataCenter {

namespace {
UpsClock spareClock;
UpsClock *currentClock = nullptr;
} // namespace

UpsClock &UpsShutdownClock()
{
    return currentClock ? *currentClock : spareClock;
}

void SetUpsShutdownClock(UpsClock *clock)
{
    currentClock = clock;
}

} // namespace DataCenter
