#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace korva {

class TcpConnection;

// The listening socket of the old socket control (element 0 of its array):
// listens on every IPv4 address of the machine, on the UI thread, and
// hands out each connection the system accepted as a TcpConnection. It
// accepts one connection at a time, the next only once the owner has taken
// the last: no accepted connection waits unseen by the owner, and the
// connections the owner has already taken are read between two accepts.
class TcpListener : public QObject
{
    Q_OBJECT
public:
    explicit TcpListener(QObject *parent = nullptr);

    // Listens on `port` (1-65535) with room for `backlog` connections not
    // yet accepted. False with the reason when the port is taken, refused
    // or out of range.
    bool listen(int port, int backlog, QString *error = nullptr);
    // The last listen failed because another program holds the port.
    bool portInUse() const { return m_server.serverError() == QAbstractSocket::AddressInUseError; }
    void close();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // After an accept that failed (error), the listener waits until
    // retryAccepting: accepting again at once would fail again while, for
    // example, no handle is free.
    bool isHalted() const { return m_halted; }
    void retryAccepting();

    // The connection accepted and not yet taken, or null; the connection
    // belongs to `owner`.
    TcpConnection *nextPendingConnection(QObject *owner);

signals:
    // A connection has been accepted and can be taken (queued: it comes
    // from the event loop).
    void connectionRequest();
    // Accepting failed with this error number (old socket numbering); the
    // listener is halted. A peer that left before its accept is no error.
    void error(int number);

private:
    QTcpServer m_server;
    bool m_halted = false;
};

} // namespace korva
