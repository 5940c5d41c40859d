/*
 * The constructor listens on an ephemeral localhost port and arms a 100 ms single-shot quiet
 * timer. onNewConnection keeps the first client as m_peer and aborts later ones, counting both.
 * onReadyRead appends incoming bytes and, once a blank line has arrived, restarts the timer on
 * each read until 100 ms pass with no data. The timeout marks the request complete, and answer
 * then sends the scripted pieces, each after its delay, before closing or staying open.
 */
#include "FakeGateway.h"

#include "WaitFor.h"

FakeGateway::FakeGateway()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeGateway::onNewConnection);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(100);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_requestComplete = true;
        answer(0);
    });
}

void FakeGateway::script(const QList<Piece> &pieces, Ending ending)
{
    m_pieces = pieces;
    m_ending = ending;
}

int FakeGateway::connectionsSoFar()
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port());
    if (!probe.waitForConnected(GenerousWaitMs))
        return -1;
    m_probePort = probe.localPort();
    m_probeSeen = false;
    if (!waitFor([this] { return m_probeSeen; }))
        return -1;
    return m_connections;
}

void FakeGateway::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The probe is recognised by its local port, so it is neither counted nor taken as the
        // peer.
        if (m_probePort != 0 && socket->peerPort() == m_probePort) {
            m_probeSeen = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        if (m_peer) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_peer = socket;
        connect(socket, &QTcpSocket::readyRead, this, &FakeGateway::onReadyRead);
    }
}

void FakeGateway::onReadyRead()
{
    m_received += m_peer->readAll();
    if (!m_requestComplete && m_received.contains("\r\n\r\n"))
        m_quiet.start();
}

void FakeGateway::answerNow(const QByteArray &data)
{
    m_pieces = {{data}};
    m_ending = Ending::Close;
    answer(0);
}

void FakeGateway::answer(int piece)
{
    if (!m_peer)
        return;
    // Past the last piece, the script's ending decides whether to close.
    if (piece >= m_pieces.size()) {
        if (m_ending == Ending::Close)
            m_peer->disconnectFromHost();
        return;
    }
    QTimer::singleShot(m_pieces[piece].delayMs, this, [this, piece] {
        // The client may close during the delay; the QPointer is then null.
        if (!m_peer)
            return;
        m_peer->write(m_pieces[piece].data);
        m_peer->flush();
        answer(piece + 1);
    });
}
