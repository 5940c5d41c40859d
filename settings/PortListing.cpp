/*
 * Lists the serial ports offered in the settings window without Bluetooth links, and turns box
 * texts back into port numbers or into one of the offered items.
 */
#include "settings/PortListing.h"

#include "core/PortSearch.h"
#include "platform/PortMap.h"
#include "platform/VbRuntime.h"

#include <QFileInfo>

namespace PortListing {

namespace {

bool isBluetoothLink(const QString &device)
{
    const QFileInfo info(device);
    const auto named = [](const QString &path) { return QFileInfo(path).fileName().startsWith(QLatin1String("rfcomm")); };
    // Both the path as given and its resolved target are tested, so a link pointing to an rfcomm
    // device is also left out.
    return named(device) || named(info.canonicalFilePath());
}

} // namespace

QStringList comPortItems()
{
    QStringList items;
    for (int port : korva::PortMap::existingPorts()) {
        if (!isBluetoothLink(korva::PortMap::device(port)))
            items << itemText(port);
    }
    return items;
}

QString itemText(int port)
{
    return QStringLiteral("COM") + QString::number(port);
}

qint16 portOfText(const QString &text)
{
    if (text.endsWith(QLatin1Char('B')))
        return PortSearch::UsbPort;
    // For example, "COM12" gives "12" and then 12, while "COM" gives an empty string and then 0.
    return korva::vb::CInt(korva::vb::Val(korva::vb::Mid(text, 4)));
}

QString offeredItem(const QString &text, const QStringList &offered)
{
    const QString typed = text.trimmed();
    for (const QString &item : offered) {
        // For example, " com3 " matches "COM3"; the first match in `offered` wins.
        if (item.compare(typed, Qt::CaseInsensitive) == 0)
            return item;
    }
    return QString();
}

} // namespace PortListing
