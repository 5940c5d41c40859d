#include "core/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>

namespace {

constexpr int SendTimeoutMs = 1000;
constexpr qint64 MaxCommandBytes = 1024;

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_name(name),
      m_lock(std::make_unique<QLockFile>(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock")))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    m_server.setSocketOptions(QLocalServer::WorldAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

bool SingleInstance::anotherInstance()
{
    if (!m_owner)
        m_owner = m_lock->tryLock(0);
    return !m_owner;
}

bool SingleInstance::listen()
{
    if (!m_owner)
        return false;
    if (m_server.isListening())
        return true;
    // A socket file left by a dead owner would refuse the listen.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::sendCommand(const QString &name, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(SendTimeoutMs))
        return;
    socket.write(command.toUtf8());
    socket.waitForBytesWritten(SendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SendTimeoutMs);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
            received->append(socket->readAll());
            if (received->size() > MaxCommandBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            received->append(socket->readAll());
            socket->deleteLater();
            if (received->size() <= MaxCommandBytes)
                emit commandReceived(QString::fromUtf8(*received));
        });
    }
}
