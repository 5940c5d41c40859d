#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace korva {

// One accepted connection of the old socket control: its bytes in and out,
// its peer's address, and a graceful close. Errors carry the old socket
// control's numbers (10053, 10054, 10060, ...), so that the error lines
// read the same on every platform.
class TcpConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over an accepted socket.
    TcpConnection(QTcpSocket *socket, QObject *parent = nullptr);
    ~TcpConnection() override;

    // The old socket control's number for an error of the platform's socket.
    static int errorNumber(QAbstractSocket::SocketError error);

    // The peer's IPv4 address in dotted form (an IPv4 address mapped into
    // IPv6 loses its "::ffff:"); other addresses as the system writes them.
    QString remoteHostIP() const { return m_peer; }

    QByteArray readAll();
    // Bytes from the peer wait to be read (here or still in the system).
    bool hasUnreadBytes() const;
    // The owner has read all it needs: nothing more is read until
    // closeWhenSent. A peer that has ended its sending side (and still
    // reads) keeps the connection open until the answer is out.
    void stopReading();
    // Queues bytes for sending; sendComplete follows once all are written.
    void send(const QByteArray &bytes);
    qint64 bytesToWrite() const;

    // Once everything queued is written, ends the sending side (the peer
    // reads to the end) and discards what the peer still sends until it
    // closes; then `closed`. A peer that leaves first also ends in `closed`.
    void closeWhenSent();
    // Hands `bytes` to the system at once and ends the sending side, for a
    // short answer given to a connection that is dropped next: what the peer
    // sent so far is read and discarded, since closing with bytes unread
    // would reset the connection and could cost the peer the answer.
    void answerAtOnce(const QByteArray &bytes);
    // Hands what is still queued to the system and ends the sending side:
    // an answer that must be out before the server closes.
    void sendRestNow();
    // Drops the connection at once; `closed` follows.
    void abort();
    bool isClosed() const { return m_closed; }
    bool isClosing() const { return m_closing; }

signals:
    void dataArrival();
    void sendComplete();
    // The connection is over: both sides closed, dropped, or failed.
    void closed();
    // The socket failed (not a normal close by the peer).
    void error(int number);

private:
    void onBytesWritten();
    void onDisconnected();
    void shutdownSending();

    QTcpSocket *m_socket;
    QString m_peer;
    bool m_closing = false;   // closeWhenSent called
    bool m_shut = false;      // our sending side is ended
    bool m_closed = false;
    // The last byte handed out by readAll stays in the socket's buffer, so
    // that stopReading always finds the buffer full: 1 once a byte was read.
    qint64 m_heldBack = 0;
};

} // namespace korva
