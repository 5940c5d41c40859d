#pragma once

#include <QRandomGenerator>
#include <QTcpServer>

namespace webtest {

// A port of 20000-32767 (the web server takes 1-32767) nobody listens on now.
inline int freePort()
{
    for (;;) {
        const int port = QRandomGenerator::global()->bounded(20000, 32768);
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, quint16(port)))
            return port;
    }
}

} // namespace webtest
