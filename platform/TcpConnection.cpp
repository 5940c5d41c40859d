#include "platform/TcpConnection.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace korva {

namespace {

QString dottedAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

TcpConnection::TcpConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket), m_peer(dottedAddress(socket->peerAddress()))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_shut)
            m_socket->readAll();   // the answer is out: the rest is discarded
        else
            emit dataArrival();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpConnection::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A peer that closes (or resets) is the normal end of a connection.
        if (e != QAbstractSocket::RemoteHostClosedError && !m_closed)
            emit error(errorNumber(e));
    });
}

TcpConnection::~TcpConnection()
{
    m_socket->disconnect(this);
    m_socket->abort();
}

int TcpConnection::errorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::TemporaryError: return 10035;
    case QAbstractSocket::OperationError: return 10022;
    default: return 10053;
    }
}

QByteArray TcpConnection::readAll()
{
    // Everything is handed out; the last byte stays behind in the socket's
    // buffer and is skipped at the next read.
    const qint64 available = m_socket->bytesAvailable();
    if (available <= m_heldBack)
        return {};
    QByteArray bytes = m_socket->read(available - 1);
    bytes += m_socket->peek(1);
    bytes.remove(0, m_heldBack);
    m_heldBack = 1;
    return bytes;
}

bool TcpConnection::hasUnreadBytes() const
{
    if (m_socket->bytesAvailable() > m_heldBack)
        return true;
    int waiting = 0;
    return m_socket->state() == QAbstractSocket::ConnectedState
           && ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0;
}

void TcpConnection::stopReading()
{
    // A socket whose read buffer is full reads nothing from the system, so
    // it never sees the peer's end of sending, which it would take for the
    // end of the whole connection and close it, answer and all.
    if (const qint64 buffered = m_socket->bytesAvailable(); buffered > 0)
        m_socket->setReadBufferSize(buffered);
}

void TcpConnection::send(const QByteArray &bytes)
{
    if (m_closed || m_shut)
        return;
    m_socket->write(bytes);
}

qint64 TcpConnection::bytesToWrite() const
{
    return m_socket->bytesToWrite();
}

void TcpConnection::closeWhenSent()
{
    if (m_closed)
        return;
    m_closing = true;
    if (m_socket->bytesToWrite() == 0) {
        emit sendComplete();
        shutdownSending();
    }
}

void TcpConnection::answerAtOnce(const QByteArray &bytes)
{
    if (m_closed || m_shut || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const int fd = int(m_socket->socketDescriptor());
    char unread[4096];
    while (::recv(fd, unread, sizeof unread, MSG_DONTWAIT) > 0) {
    }
    ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    m_shut = true;
    ::shutdown(fd, SHUT_WR);
}

void TcpConnection::sendRestNow()
{
    if (m_closed || m_shut || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->flush();
    m_shut = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void TcpConnection::abort()
{
    if (m_closed)
        return;
    m_socket->abort();
    onDisconnected();
}

void TcpConnection::onBytesWritten()
{
    if (m_socket->bytesToWrite() != 0)
        return;
    emit sendComplete();
    if (m_closing && !m_shut)
        shutdownSending();
}

void TcpConnection::shutdownSending()
{
    m_shut = true;
    // Half-close: the peer reads the whole answer and then its end. Closing
    // both sides while the peer's bytes are still unread would reset the
    // connection and could cost the peer the answer.
    m_socket->setReadBufferSize(0);
    m_socket->readAll();
    if (m_socket->state() != QAbstractSocket::ConnectedState || ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR) != 0)
        abort();
}

void TcpConnection::onDisconnected()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

} // namespace korva
