/*
 * Returns the first IPv4 address, in Qt's interface order, of an interface that is up, running and
 * not loopback, else the loopback text.
 */
#include "platform/LocalAddress.h"

#include <QNetworkInterface>

namespace korva {

QString localIPv4()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // IPv6 entries are passed over; a 127.x address on another interface is refused too.
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace korva
