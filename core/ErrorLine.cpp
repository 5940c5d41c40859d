#include "core/ErrorLine.h"

#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/PortMap.h"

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
        f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return f.trimmed();
    }();
    return QLocale::system().toString(korva::Clock::now().time(), format);
}

int openFailureNumber(int comNumber)
{
    const QString device = korva::PortMap::device(comNumber);
    return device.isEmpty() || !QFileInfo::exists(device) ? InvalidPort : PortUnavailable;
}

void add(const QString &place, int number, const QString &tail)
{
    addText(place + QString::number(number) + tail);
}

void addText(const QString &text)
{
    korva::ErrorList::instance().addTimedLine(timeText(), text);
}

} // namespace ErrorLine
