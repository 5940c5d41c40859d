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

    const QByteArray &received() const { return m_received; }
    int connections() const { return m_connections; }
    bool requestComplete() const { return m_requestComplete; }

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
    bool m_requestComplete = false;
};
