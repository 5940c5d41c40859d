// Form8.AnyControl: the remote control of the control page.
#include "web/Form8.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "web/ControlKeys.h"

#include <QRegularExpression>
#include <QTime>
#include <optional>

namespace {

// "D" and the minutes of a self-test, 1 to 99 (one or two digits), ended by
// the text's end or "&"; the UPS takes them as two digits ("05"). Anything
// else would reach the UPS as it stands.
std::optional<QString> testMinutes(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\AD([0-9]{1,2})(?:&|\\z)"));
    const QRegularExpressionMatch m = pattern.match(text);
    const int minutes = m.captured(1).toInt();
    if (!m.hasMatch() || minutes < 1)
        return std::nullopt;
    return QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

// The restore time of "R" and "B": the letter, the day offset d (one
// digit), any one character, the hour, "+", the minute, "+". N is the
// minutes from now to one minute before h:m on day d; a time that is not a
// time of day, or N outside 1-9999 (now, the past, too far ahead), is
// refused with an error line.
std::optional<int> restoreMinutes(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[RB]([0-9]).([0-9]{1,2})\\+([0-9]{1,2})\\+"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch()) {
        const int d = m.captured(1).toInt();
        const int h = m.captured(2).toInt();
        const int mi = m.captured(3).toInt();
        const QTime now = korva::Clock::now().time();
        const int n = 1440 * d + 60 * (h - now.hour()) + mi - now.minute() - 1;
        if (h <= 23 && mi <= 59 && n >= 1 && n <= DataCenter::MaxRestoreMinutes)
            return n;
    }
    ErrorLine::addEvent(QStringLiteral("web control: restore time refused (%1); it must be a time of day 1 to 9999 minutes ahead")
                           .arg(text.section(QLatin1Char('+'), 0, 2)));
    return std::nullopt;
}

bool outputOn()
{
    return DataCenter::GetOutputVolt() > 0;
}

// A command refused because the UPS is not connected: the page answers it,
// standard error records each one (a command is an event of its own).
CommandAnswer notLinked(const QString &what)
{
    ErrorLine::addEvent(QStringLiteral("web control: %1 not sent: the UPS is not connected").arg(what));
    return CommandAnswer::NotLinked;
}

// How long the answer to a cancel waits for the UPS's answer after it (or
// for the link to be declared lost): one command step and the status query
// after it, behind a shutdown at most, on a loaded machine.
constexpr int CancelAnswerWaitMs = 15000;

// A test, its cancel or the beeper, to the UPS: only while it is connected,
// and the answer says when it takes the place of one not sent yet.
CommandAnswer give(const QString &command)
{
    switch (DataCenter::GiveUPSCommand(command)) {
    case DataCenter::CommandGiven::Waiting: return CommandAnswer::Sent;
    case DataCenter::CommandGiven::ReplacedWaiting: return CommandAnswer::Replaced;
    case DataCenter::CommandGiven::Behind: return CommandAnswer::Queued;
    case DataCenter::CommandGiven::NotConnected: break;
    }
    return notLinked(command);
}

// The shutdowns S, R, M, A and B: each needs the control password's hash
// of a page's key that holds. S and R also need output voltage; A and B
// start the computer's countdown in any case and the UPS's only while it
// has output. The hash may follow the letter of S, M and A at once
// ("M<hash>"); after a restore time, which ends in "+", it is a word of its
// own.
CommandAnswer shutdown(char16_t letter, const QString &text)
{
    const qsizetype commandLength = letter == u'R' || letter == u'B' ? 0 : 1;
    switch (ControlKeys::take(text, commandLength)) {
    case ControlKeys::Proof::Valid: break;
    case ControlKeys::Proof::Stale: return CommandAnswer::StalePage;
    case ControlKeys::Proof::Wrong: return CommandAnswer::WrongPassword;
    case ControlKeys::Proof::NoPassword: return CommandAnswer::NoControlPassword;
    }
    const DataCenter::Settings &s = DataCenter::settings();
    const bool upsOnly = letter == u'S' || letter == u'R';
    if (upsOnly && !outputOn())
        return DataCenter::GetLinkOK() ? CommandAnswer::NoOutput : notLinked(QStringLiteral("UPS shutdown"));
    qint16 restore = 1;
    if (letter == u'R' || letter == u'B') {
        const std::optional<int> n = restoreMinutes(text);
        if (!n)
            return CommandAnswer::BadRestart;
        restore = qint16(*n);
    }
    if (letter == u'M') {
        DataCenter::StartSysShuntDown(s.SysShuntDownDelay);
        return CommandAnswer::SysShutdown;
    }
    const DataCenter::UPSStart ups = DataCenter::StartUPSShuntDown(s.UPSShuntDownDelay, restore);
    if (upsOnly) {
        switch (ups) {
        case DataCenter::UPSStart::Started: return CommandAnswer::UPSShutdown;
        case DataCenter::UPSStart::NotConnected: return CommandAnswer::NotLinked;
        case DataCenter::UPSStart::NoOutput: return CommandAnswer::NoOutput;
        case DataCenter::UPSStart::Refused: return CommandAnswer::UPSRefused;
        }
    }
    // A and B: the computer's countdown starts whatever became of the UPS's,
    // and the answer says both.
    DataCenter::StartSysShuntDown(s.SysShuntDownDelay);
    switch (ups) {
    case DataCenter::UPSStart::Started: break;
    case DataCenter::UPSStart::NotConnected: return CommandAnswer::SysShutdownUPSNotLinked;
    case DataCenter::UPSStart::NoOutput: return CommandAnswer::SysShutdownUPSNoOutput;
    case DataCenter::UPSStart::Refused: return CommandAnswer::SysShutdownUPSRefused;
    }
    return CommandAnswer::BothShutdown;
}

// "C": both countdowns cancelled; the answer says what the UPS made of it,
// "cancelled" only once the UPS has answered after the cancel (or its word
// made the cancel needless).
CommandAnswer cancel()
{
    const DataCenter::CancelGiven given = DataCenter::CancelShuntDown();
    switch (given.sent) {
    case DataCenter::CancelSent::Sent: break;
    case DataCenter::CancelSent::WaitsForLink: return CommandAnswer::CancelWaiting;
    case DataCenter::CancelSent::NotSent: return CommandAnswer::CancelledNotSent;
    case DataCenter::CancelSent::TooLate: return CommandAnswer::CancelTooLate;
    case DataCenter::CancelSent::NothingHeld: return CommandAnswer::Cancelled;
    }
    switch (DataCenter::WaitForFate(given.id, CancelAnswerWaitMs)) {
    case CommandSlot::Fate::Arrived:
    case CommandSlot::Fate::Dropped: return CommandAnswer::Cancelled;
    case CommandSlot::Fate::UpsOff: return CommandAnswer::CancelledNotSent;
    case CommandSlot::Fate::Refused: return CommandAnswer::CancelRefused;
    case CommandSlot::Fate::TooLate: return CommandAnswer::CancelTooLate;
    case CommandSlot::Fate::TimeRanOut:
    case CommandSlot::Fate::InLine:
    case CommandSlot::Fate::AwaitingLink: break;
    }
    return CommandAnswer::CancelWaiting;
}

} // namespace

CommandAnswer Form8::AnyControl(const QString &OptionTxt)
{
    const char16_t letter = OptionTxt.isEmpty() ? u'\0' : OptionTxt.front().unicode();
    switch (letter) {
    case 'T': return give(QStringLiteral("T"));
    case 'L': return give(QStringLiteral("TL"));
    case 'D':
        if (const std::optional<QString> minutes = testMinutes(OptionTxt))
            return give(QStringLiteral("T") + *minutes);
        return CommandAnswer::BadTestMinutes;
    case 'P': return give(QStringLiteral("CT"));
    case 'Q': return give(QStringLiteral("Q"));
    case 'C': return cancel();
    case 'S':
    case 'R':
    case 'M':
    case 'A':
    case 'B': return shutdown(letter, OptionTxt);
    default: return CommandAnswer::UnknownCommand;
    }
}
