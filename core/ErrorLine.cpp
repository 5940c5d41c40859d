/*
 * Builds timed error lines and hands them to the shared ErrorList: addText and addEvent stamp a
 * text with timeText, while add and addPortFailure compose the text first. COM names and
 * open-failure numbers rest on PortMap's device for the number; endPortFailures ends the echo's
 * streaks of one port's lines.
 */
#include "core/ErrorLine.h"

#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/PortMap.h"
#include "platform/PrintableLine.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace ErrorLine {

QString timeText()
{
    // The system's long time format without its time-zone part, which a
    // time-of-day text does not carry.
    static const QString format = [] {
        QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        // Drops each run of "t" letters with the spaces before it, the time-zone part: a format
        // "h:mm:ss AP t" becomes "h:mm:ss AP".
        f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return f.trimmed();
    }();
    return QLocale::system().toString(korva::Clock::now().time(), format);
}

int openFailureNumber(int comNumber)
{
    const QString device = korva::PortMap::device(comNumber);
    // An empty device text or a path that does not exist gives InvalidPort; an existing device
    // gives PortUnavailable.
    return device.isEmpty() || !QFileInfo::exists(device) ? InvalidPort : PortUnavailable;
}

QString serialPortName(int comNumber)
{
    const QString device = korva::PortMap::device(comNumber);
    return QStringLiteral("COM%1 (%2)").arg(QString::number(comNumber), device.isEmpty() ? QStringLiteral("no device") : device);
}

QString usbPortName(const QString &device)
{
    return QStringLiteral("USB port 800 (%1)").arg(device.isEmpty() ? QStringLiteral("no device found") : device);
}

void add(const QString &place, int number, const QString &tail)
{
    addText(place + QString::number(number) + tail);
}

void addText(const QString &text)
{
    korva::ErrorList::instance().addTimedLine(timeText(), text);
}

void addEvent(const QString &text)
{
    korva::ErrorList::instance().addTimedEvent(timeText(), text);
}

void addPortFailure(const QString &port, const QString &failed, const QString &reason, int number)
{
    addText(portFailureText(port, failed, reason, number));
}

QString portFailureText(const QString &port, const QString &failed, const QString &reason, int number)
{
    return QStringLiteral("%1: %2: %3 (error %4)").arg(port, failed, reason, QString::number(number));
}

void endPortFailures(const QString &port)
{
    // Matched in the lines' printable form, by the prefix "<port>: " that every portFailureText
    // line starts with.
    korva::ErrorList::instance().echo().endStreaksStartingWith(korva::printableLine(port + QStringLiteral(": ")));
}

} // namespace ErrorLine
