// Form8.AnyControl: the remote control of the control page.
#include "web/Form8.h"

#include "core/DataCenterCountdowns.h"
#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "web/WebLogin.h"

#include <QRegularExpression>
#include <QTime>
#include <optional>

namespace {

// "D" and one or two digits, ended by the text's end or "&": the minutes
// of a self-test. Anything else would reach the UPS as it stands.
std::optional<QString> testMinutes(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\AD([0-9]{1,2})(?:&|\\z)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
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
    ErrorLine::addText(QStringLiteral("web control: restore time refused (%1); it must be a time of day 1 to 9999 minutes ahead")
                           .arg(text.section(QLatin1Char('+'), 0, 2)));
    return std::nullopt;
}

bool outputOn()
{
    return DataCenter::GetOutputVolt() > 0;
}

} // namespace

void Form8::AnyControl(const QString &OptionTxt)
{
    const DataCenter::Settings &s = DataCenter::settings();
    const QString hash = WebLogin::ControlHash();
    const bool hashed = !hash.isEmpty() && OptionTxt.contains(hash);
    CommandSlot &command = DataCenter::UserCommand();
    const char16_t letter = OptionTxt.isEmpty() ? u'\0' : OptionTxt.front().unicode();
    switch (letter) {
    case 'T': command = QStringLiteral("T"); break;
    case 'L': command = QStringLiteral("TL"); break;
    case 'D':
        if (const std::optional<QString> minutes = testMinutes(OptionTxt))
            command = QStringLiteral("T") + *minutes;
        break;
    case 'P': command = QStringLiteral("CT"); break;
    case 'Q': command = QStringLiteral("Q"); break;
    case 'C': DataCenter::CancelShuntDown(); break;
    case 'S':
        if (hashed && outputOn())
            DataCenter::StartUPSShuntDown(s.UPSShuntDownDelay, 1);
        break;
    case 'R':
        if (hashed && outputOn()) {
            if (const std::optional<int> n = restoreMinutes(OptionTxt))
                DataCenter::StartUPSShuntDown(s.UPSShuntDownDelay, qint16(*n));
        }
        break;
    case 'M':
        if (hashed)
            DataCenter::StartSysShuntDown(s.SysShuntDownDelay);
        break;
    case 'A':
        if (hashed) {
            DataCenter::StartUPSShuntDown(s.UPSShuntDownDelay, 1);
            DataCenter::StartSysShuntDown(s.SysShuntDownDelay);
        }
        break;
    case 'B':
        if (hashed) {
            if (const std::optional<int> n = restoreMinutes(OptionTxt)) {
                DataCenter::StartUPSShuntDown(s.UPSShuntDownDelay, qint16(*n));
                DataCenter::StartSysShuntDown(s.SysShuntDownDelay);
            }
        }
        break;
    default: break;
    }
}
