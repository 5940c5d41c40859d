#include "platform/TcpListener.h"

#include "platform/TcpConnection.h"

namespace korva {

TcpListener::TcpListener(QObject *parent) : QObject(parent)
{
    // Taken connections are wrapped at once; the server's own queue only
    // holds those the owner has not taken yet.
    m_server.setMaxPendingConnections(1000);
    connect(&m_server, &QTcpServer::newConnection, this, &TcpListener::connectionRequest);
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        // The server stops accepting after such an error; it stays paused
        // until the owner resumes it.
        m_paused = true;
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
            *error = m_server.errorString();
        return false;
    }
    m_paused = false;
    return true;
}

void TcpListener::close()
{
    m_server.close();
    m_paused = false;
}

void TcpListener::pauseAccepting()
{
    if (!m_server.isListening() || m_paused)
        return;
    m_server.pauseAccepting();
    m_paused = true;
}

void TcpListener::resumeAccepting()
{
    if (!m_server.isListening() || !m_paused)
        return;
    m_server.resumeAccepting();
    m_paused = false;
}

TcpConnection *TcpListener::nextPendingConnection(QObject *owner)
{
    QTcpSocket *socket = m_server.nextPendingConnection();
    return socket ? new TcpConnection(socket, owner) : nullptr;
}

} // namespace korva
