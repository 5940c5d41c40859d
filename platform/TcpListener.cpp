#include "platform/TcpListener.h"

#include "platform/TcpConnection.h"

namespace korva {

TcpListener::TcpListener(QObject *parent) : QObject(parent)
{
    // The server accepts no further connection while one it accepted waits
    // to be taken; the system's backlog holds the rest. The owner hears of
    // it from the event loop, after the bytes that have come meanwhile on
    // the connections it took before: one accept per turn of the loop.
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QTcpServer::newConnection, this, &TcpListener::connectionRequest, Qt::QueuedConnection);
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        // The server stops accepting after such an error.
        if (e == QAbstractSocket::NetworkError) {
            m_server.resumeAccepting();   // the peer reset before its accept
            return;
        }
        m_halted = true;
        emit error(TcpConnection::errorNumber(e));
    });
}

bool TcpListener::listen(int port, int backlog, QString *error)
{
    close();
    if (port < 1 || port > 65535) {
        if (error)
            *error = QStringLiteral("port %1 is out of range").arg(port);
        return false;
    }
    m_server.setListenBacklogSize(backlog);
    if (!m_server.listen(QHostAddress::AnyIPv4, quint16(port))) {
        if (error)
            *error = portInUse() ? QStringLiteral("another program is using this port") : m_server.errorString();
        return false;
    }
    return true;
}

void TcpListener::close()
{
    m_server.close();
    m_halted = false;
}

void TcpListener::retryAccepting()
{
    if (!m_server.isListening() || !m_halted)
        return;
    m_halted = false;
    m_server.resumeAccepting();
}

TcpConnection *TcpListener::nextPendingConnection(QObject *owner)
{
    QTcpSocket *socket = m_server.nextPendingConnection();
    return socket ? new TcpConnection(socket, owner) : nullptr;
}

} // namespace korva
