#include "core/UpsClock.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <utility>

namespace {

constexpr qint64 MinuteMs = 60 * 1000;
// The restore time that keeps the output off until a cancel.
constexpr int StaysOff = 9999;
// A shutdown whose time ran out this long ago while the UPS reports its
// output on and no shutdown is over: it was carried out and undone unseen,
// or never taken. A shutdown the UPS reported by bit 1 alone is over once
// bit 1 has been gone this long (a bit that comes and goes is one shutdown).
constexpr qint64 OverdueMs = MinuteMs;

// The wall-clock time of a tick count, and back.
QDateTime wallTimeOf(qint64 tick)
{
    return korva::Clock::now().addMSecs(tick - korva::Clock::tickCount());
}

qint64 tickOf(const QDateTime &wall)
{
    return korva::Clock::tickCount() - wall.msecsTo(korva::Clock::now());
}

void tellInLanguage(const QString &line, const QString &messageLine)
{
    UserNotice::tell(line, messageLine, UserNotice::UpsShutdownTopic);
}

const char *phaseName(UpsClock::Phase phase)
{
    switch (phase) {
    case UpsClock::Phase::Written: return "written";
    case UpsClock::Phase::Held: return "held";
    case UpsClock::Phase::Off: return "off";
    case UpsClock::Phase::None: break;
    }
    return "none";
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

void UpsClock::keepIn(const QString &file)
{
    m_file = file;
    load();
}

void UpsClock::shutdownWritten(const QString &command, qint64 at)
{
    if (!minutesOf(command))
        return;
    Shutdown shutdown;
    shutdown.command = command;
    shutdown.writtenAt = at;
    // A UPS known to report bit 1 shows the new shutdown by it too.
    shutdown.bitHeard = m_shutdown && m_shutdown->bitHeard;
    m_shutdown = shutdown;
    m_playedOutUnseen = false;
    save();
}

void UpsClock::cancelWritten()
{
    if (!m_shutdown || m_shutdown->phase == Phase::Off || m_shutdown->cancelWritten)
        return;
    m_shutdown->cancelWritten = true;
    save();
}

void UpsClock::settled(const CommandSlot::Settled &settled)
{
    if (!m_shutdown)
        return;
    if (settled.text.startsWith(QLatin1Char('S'))) {
        if (m_shutdown->command != settled.text || settled.writtenAt == 0 || m_shutdown->phase == Phase::Off)
            return;
        // The UPS counts from its last write. A shutdown the UPS does not
        // have (the USB device refused it) is not held; any other verdict
        // says nothing new of the UPS: the shutdown may have given way to a
        // cancel behind it, whose verdict is still to come.
        if (settled.fate == CommandSlot::Fate::Arrived) {
            m_shutdown->phase = Phase::Held;
            m_shutdown->writtenAt = settled.writtenAt;
            save();
        } else if (settled.fate == CommandSlot::Fate::Refused && m_shutdown->phase == Phase::Written) {
            close();
        }
        return;
    }
    // A cancel the UPS took ends the shutdown it held; one that switched an
    // output that was off back on is said when the UPS reports it on.
    if (settled.text != QLatin1String("C") || settled.fate != CommandSlot::Fate::Arrived
        || m_shutdown->phase == Phase::Off)
        return;
    // Written past the UPS's time for the shutdown it took (the mains'
    // return's cancel), with no word of the UPS since that time: the UPS had
    // switched off, unheard, and the cancel switched it back on.
    if (m_shutdown->phase == Phase::Held && settled.writtenAt != 0 && ranOutBy(settled.writtenAt)
        && m_lastWordAt < *switchOffAt()) {
        const QString command = m_shutdown->command;
        const QString offAt = timeOfDay(*switchOffAt());
        logSwitchOff(switchOffAt());
        close();
        const QString line = QStringLiteral("the UPS switched its output off at about %1 by the UPS shutdown command "
                                            "%2; the cancel C switched it back on")
                                 .arg(offAt, command);
        tellInLanguage(line, DataCenter::NoticeTextWith(DataCenter::SwitchedOffBeforeCancelRow, line, {offAt, command}));
        return;
    }
    close();
}

void UpsClock::heard(const CommandSlot::UpsWord &word)
{
    const std::optional<CommandSlot::UpsWord> before = std::exchange(m_word, word);
    m_lastWord = word;
    const qint64 now = korva::Clock::tickCount();
    m_lastWordAt = now;
    if (word.holdsShutdown)
        m_bitLastAt = now;
    if (!m_shutdown) {
        if (word.holdsShutdown)
            foundForeign(word.outputOn);
        return;
    }
    Shutdown &shutdown = *m_shutdown;
    if (!word.outputOn) {
        if (shutdown.phase != Phase::Off)
            switchedOffNow(before && before->outputOn);
        return;
    }
    if (shutdown.phase == Phase::Off) {
        backOn();
        return;
    }
    if (word.holdsShutdown && (shutdown.phase != Phase::Held || !shutdown.bitHeard)) {
        shutdown.phase = Phase::Held;
        shutdown.bitHeard = true;
        save();
    }
    if (!before) {
        firstWordWithOutput(word);
        return;
    }
    if (word.holdsShutdown)
        return;
    // Bit 1 gone with the output on: cancelled by someone else (Korva's own
    // cancel closed the record when the UPS took it). One Korva did not give
    // is over once the bit stays away: a bit that comes and goes is one
    // shutdown, said once.
    if (shutdown.bitHeard && !shutdown.command.isEmpty()) {
        shutdownGone();
        return;
    }
    if (shutdown.bitHeard && now - m_bitLastAt >= OverdueMs) {
        close();
        return;
    }
    // Its time long past with the output on: carried out and undone unseen,
    // or never taken.
    if (!shutdown.command.isEmpty() && ranOutBy(now - OverdueMs))
        close();
}

void UpsClock::firstWordWithOutput(const CommandSlot::UpsWord &word)
{
    Shutdown &shutdown = *m_shutdown;
    const qint64 now = korva::Clock::tickCount();
    if (!shutdown.command.isEmpty() && !word.holdsShutdown && ranOutBy(now)) {
        // Its time ran out while nobody heard the UPS, which now reports
        // none and its output on.
        tellMayHaveSwitchedOff();
        return;
    }
    if (shutdown.bitHeard && !word.holdsShutdown) {
        shutdownGone();
        return;
    }
    if (!std::exchange(shutdown.earlierRun, false) || shutdown.command.isEmpty())
        return;
    // The earlier run wrote a cancel after it and ended before the UPS's
    // answer: the cancel goes again, and its answer closes the record.
    if (shutdown.cancelWritten) {
        DataCenter::UserCommand().give(QStringLiteral("C"));
        return;
    }
    // A shutdown an earlier run gave: said as Korva's own, with its times.
    const QString given = timeOfDay(shutdown.writtenAt);
    const QString at = timeOfDay(*switchOffAt());
    const QString line =
        QStringLiteral("the UPS holds the UPS shutdown command %1 that Korva gave at %2: it switches off at about %3")
            .arg(shutdown.command, given, at);
    tellInLanguage(line,
                   DataCenter::NoticeTextWith(DataCenter::ShutdownTakenUpRow, line, {shutdown.command, given, at}));
}

void UpsClock::foundForeign(bool outputOn)
{
    Shutdown shutdown;
    shutdown.phase = Phase::Held;
    shutdown.bitHeard = true;
    m_shutdown = shutdown;
    if (!outputOn) {
        m_shutdown->phase = Phase::Off;
        logSwitchOff();
        save();
        const QString line = QStringLiteral("the UPS reports its output off and a UPS shutdown (status bit 1) that "
                                            "Korva did not give: it has switched off");
        tellInLanguage(line, DataCenter::NoticeText(DataCenter::UpsSwitchedOffRow, line));
        return;
    }
    save();
    const QString line = QStringLiteral("the UPS holds a UPS shutdown (status bit 1) that Korva did not give: it "
                                        "switches off at its own time unless the shutdown is cancelled");
    tellInLanguage(line, DataCenter::NoticeText(DataCenter::ForeignShutdownRow, line));
}

void UpsClock::switchedOffNow(bool heardGoingOff)
{
    // Stamped now where the UPS was heard going off; found off (at the start
    // or the link's return), at its time where that has come.
    const std::optional<qint64> off = switchOffAt();
    const bool atItsTime = !heardGoingOff && off && *off <= korva::Clock::tickCount();
    m_shutdown->phase = Phase::Off;
    logSwitchOff(atItsTime ? off : std::nullopt);
    save();
    const QString line = QStringLiteral("the UPS reports its output off: it has switched off");
    tellInLanguage(line, DataCenter::NoticeText(DataCenter::UpsSwitchedOffRow, line));
}

void UpsClock::shutdownGone()
{
    close();
    const QString line = QStringLiteral("the UPS no longer reports the UPS shutdown it held: it was cancelled, or it "
                                        "switched off and back on while the link was lost");
    tellInLanguage(line, DataCenter::NoticeText(DataCenter::ShutdownGoneRow, line));
}

void UpsClock::backOn()
{
    close();
    // The switch-off notice gives way to it.
    UserNotice::endTopic(UserNotice::UpsShutdownTopic);
    const QString line = QStringLiteral("the UPS reports its output on again");
    UserNotice::tell(line, DataCenter::NoticeText(DataCenter::OutputOnAgainRow, line));
}

void UpsClock::close()
{
    m_shutdown.reset();
    save();
}

void UpsClock::linkLost()
{
    m_word.reset();
    m_playedOutUnseen = false;
}

UpsClock::Phase UpsClock::phase() const
{
    return m_shutdown ? m_shutdown->phase : Phase::None;
}

std::optional<bool> UpsClock::cancelMayGo() const
{
    if (!m_lastWord)
        return std::nullopt;
    return m_lastWord->outputOn;
}

bool UpsClock::switchOffPending() const
{
    if (!mayHoldShutdown())
        return false;
    if (m_shutdown->command.isEmpty())
        // Reported by bit 1 alone: while the UPS reports it, or nothing is
        // heard over the present link.
        return !m_word || m_word->holdsShutdown;
    return !ranOutBy(korva::Clock::tickCount()) || (m_word && m_word->holdsShutdown);
}

QString UpsClock::command() const
{
    return m_shutdown ? m_shutdown->command : QString();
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

bool UpsClock::timeCameUnheard() const
{
    const std::optional<qint64> off = switchOffAt();
    return mayHoldShutdown() && off && *off <= korva::Clock::tickCount() && m_lastWordAt < *off;
}

bool UpsClock::logSwitchOff(std::optional<qint64> at)
{
    if (m_shutdown) {
        if (m_shutdown->loggedOff)
            return false;
        m_shutdown->loggedOff = true;
        save();
    }
    DataCenter::EventUPSShutdown(wallTimeOf(at.value_or(korva::Clock::tickCount())));
    return true;
}

void UpsClock::tellMayHaveSwitchedOff()
{
    const std::optional<qint64> off = switchOffAt();
    if (!off)
        return;
    const QString command = m_shutdown->command;
    // Back on by its restore time, where that has come (its output is on).
    const std::optional<qint64> on = backOnAt();
    const QString onAt = on && *on <= korva::Clock::tickCount() ? timeOfDay(*on) : QString();
    const QString offAt = timeOfDay(*off);
    logSwitchOff(*off);
    close();
    m_playedOutUnseen = true;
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

std::optional<QString> UpsClock::comingSwitchOffTime() const
{
    const std::optional<qint64> off = switchOffAt();
    if (!off || *off <= korva::Clock::tickCount())
        return std::nullopt;
    return timeOfDay(*off);
}

QString UpsClock::pendingSentence() const
{
    if (!switchOffPending())
        return QString();
    if (const std::optional<QString> at = comingSwitchOffTime()) {
        return DataCenter::NoticeTextWith(
            DataCenter::ShutdownPendingRow,
            QStringLiteral("The UPS holds the UPS shutdown command %1: it switches off at about %2.")
                .arg(m_shutdown->command, *at),
            {m_shutdown->command, *at});
    }
    return DataCenter::NoticeText(DataCenter::ForeignShutdownPendingRow,
                                  QStringLiteral("The UPS holds a UPS shutdown: it switches off at its own time."));
}

void UpsClock::tellHeldAtEnd() const
{
    if (!switchOffPending())
        return;
    if (const std::optional<QString> at = comingSwitchOffTime()) {
        const QString line = QStringLiteral("Korva ends while the UPS holds the UPS shutdown command %1: it switches "
                                            "off at about %2")
                                 .arg(m_shutdown->command, *at);
        UserNotice::tell(line, DataCenter::NoticeTextWith(DataCenter::ShutdownHeldAtEndRow, line, {*at}));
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

// The file: one "name=value" line each for the phase, the command, the wall
// time (UTC, ISO 8601 with milliseconds) of its last write, whether event 9
// was logged and bit 1 heard for it, and whether a cancel not confirmed went
// after it. No file: no shutdown held.
void UpsClock::save() const
{
    if (m_file.isEmpty())
        return;
    if (!m_shutdown) {
        if (QFile::exists(m_file) && !QFile::remove(m_file))
            ErrorLine::addText(QStringLiteral("%1: cannot remove the record of the UPS shutdown").arg(m_file));
        return;
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    const Shutdown &s = *m_shutdown;
    const QString text =
        QStringLiteral("phase=%1\ncommand=%2\nwritten=%3\nloggedoff=%4\nbit1=%5\ncancel=%6\n")
            .arg(QLatin1String(phaseName(s.phase)), s.command,
                 s.command.isEmpty() ? QString()
                                     : wallTimeOf(s.writtenAt).toUTC().toString(Qt::ISODateWithMs),
                 QString::number(int(s.loggedOff)), QString::number(int(s.bitHeard)),
                 QString::number(int(s.cancelWritten)));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        ErrorLine::addText(QStringLiteral("%1: cannot keep the record of the UPS shutdown: %2")
                               .arg(m_file, file.errorString()));
}

void UpsClock::load()
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QMap<QString, QString> values;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    Shutdown s;
    const QString phase = values.value(QStringLiteral("phase"));
    s.phase = phase == QLatin1String("written") ? Phase::Written
              : phase == QLatin1String("held")  ? Phase::Held
              : phase == QLatin1String("off")   ? Phase::Off
                                                : Phase::None;
    s.command = values.value(QStringLiteral("command"));
    const QDateTime written = QDateTime::fromString(values.value(QStringLiteral("written")), Qt::ISODateWithMs);
    s.loggedOff = values.value(QStringLiteral("loggedoff")) == QLatin1String("1");
    s.bitHeard = values.value(QStringLiteral("bit1")) == QLatin1String("1");
    s.cancelWritten = values.value(QStringLiteral("cancel")) == QLatin1String("1");
    s.earlierRun = true;
    const bool own = minutesOf(s.command).has_value() && written.isValid();
    if (s.phase == Phase::None || (!s.command.isEmpty() && !own)) {
        ErrorLine::addText(QStringLiteral("%1: the record of the UPS shutdown cannot be read; it is dropped").arg(m_file));
        QFile::remove(m_file);
        return;
    }
    if (own)
        s.writtenAt = tickOf(written);
    m_shutdown = s;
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
