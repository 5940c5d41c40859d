#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A stand-in SMS gateway on 127.0.0.1 (an ephemeral port). It records the
// raw bytes of the one request it gets and answers with scripted pieces.
// It reads no HTTP: the request is taken as complete once its header has
// ended and the line has been quiet for a moment.
class FakeGateway : public QObject
{
    Q_OBJECT

public:
    struct Piece {
        QByteArray data;
        int delayMs = 0;  // after the request, or after the previous piece
    };
    enum class Ending { Close, StayOpen };

    FakeGateway();

    quint16 port() const { return m_server.serverPort(); }
    // No pieces and Close: closes without answering; no pieces and
    // StayOpen: stays silent.
    void script(const QList<Piece> &pieces, Ending ending = Ending::Close);
    // Answers the connection now and closes it (a silent script first lets
    // a test look at the client while it waits).
    void answerNow(const QByteArray &data);

    const QByteArray &received() const { return m_received; }
    int connections() const { return m_connections; }
    // The connections made before this call, counted once a probe of the
    // test's own has been accepted: the system queues connections in order,
    // so every earlier one has been accepted by then, however loaded the
    // machine is. For checks that nobody connected.
    int connectionsSoFar();
    bool requestComplete() const { return m_requestComplete; }
    // The client closed the connection (or there was none).
    bool peerGone() const { return !m_peer || m_peer->state() == QAbstractSocket::UnconnectedState; }

private:
    void onNewConnection();
    void onReadyRead();
    void answer(int piece);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QTimer m_quiet;
    QList<Piece> m_pieces;
    Ending m_ending = Ending::Close;
    QByteArray m_received;
    int m_connections = 0;
    quint16 m_probePort = 0;
    bool m_probeSeen = false;
    bool m_requestComplete = false;
};
