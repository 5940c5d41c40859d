#pragma once

#include "smssender/GatewayReply.h"
#include "smssender/GatewayRequest.h"
#include "smssender/GatewaySettings.h"
#include "smssender/ReplyJudge.h"
#include "smssender/SmsOptions.h"
#include "smssender/SmsOutcome.h"
#include "smssender/SmsTexts.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace txtsend {

// Sends one SMS: builds the request, connects, sends once the connection
// stands, collects the answer and judges it. Everything runs in socket
// events and the ticks of a 300 ms timer; nothing blocks.
//
// Connecting: the request goes out on the first tick that finds the
// socket connected; the 31st tick without a connection (about 9.3 s) fails.
// A connection attempt that fails (the gateway refuses it, its host name is
// not found, the system gives another reason) fails the send at once, for
// that cause. Answer: collected until it is complete, the peer closes, or
// 100 ticks (30 s) pass; then judged. Only an answer that the gateway took
// the SMS fills the progress bar.
class SmsSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 300;
    static constexpr int ConnectTickLimit = 30;
    static constexpr int ReplyTickLimit = 100;

    // texts: the status line's, in the line's language; english: the same
    // in English, for the gateway's answer on standard error.
    SmsSender(const SmsTexts &texts, const GatewaySettings &settings, bool testMode,
              const SmsTexts &english = SmsTexts(), QObject *parent = nullptr);

    // Starts the send and returns at once (a send that cannot start fails
    // before it returns).
    void SendMsg(const SmsOptions &options);

    // One tick of the connect and answer timer.
    void timerTick();

    // Stops the send (OK pressed, window closed). One still under way
    // fails: the window was closed before the gateway answered; except
    // once the whole request has reached the gateway: whether the SMS went
    // out is then not known (SmsOutcome::Unknown).
    void abort();

    QString status() const { return m_status; }
    int progress() const { return m_progress; }
    const SmsOutcome &outcome() const { return m_outcome; }
    QAbstractSocket::SocketState socketState() const { return m_socket.state(); }

signals:
    void statusChanged(const QString &text);
    void progressChanged(int percent);
    void finished(const txtsend::SmsOutcome &outcome);

private:
    enum class Phase { Idle, Connecting, AwaitingReply, Done };

    void setStatus(const QString &text);
    void ShowProgress(int percent);
    void onReadyRead();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void handleReply(const QString &noReplyReason);
    void applyVerdict(const ReplyVerdict &verdict);
    // Ends the send as failed (or as an answer without a known code): the
    // status line shows the failure text, "-" and the cause (the status
    // line's text before, when no cause is given); reason goes to standard
    // error.
    void SendFailed(const QString &reason, const QString &cause = QString(),
                    SmsOutcome::Kind kind = SmsOutcome::Failed);
    void finish(SmsOutcome::Kind kind, const QString &detail);
    QString gatewayName() const;
    // The gateway's address and port as txtsend.ini gives them: "host:port".
    QString gatewayAddress() const;

    SmsTexts m_texts;
    SmsTexts m_english;
    GatewaySettings m_settings;
    bool m_testMode;
    SmsOptions m_options;
    GatewayRequest m_request;
    GatewayReply m_reply;
    QTcpSocket m_socket;
    QTimer m_timer;
    Phase m_phase = Phase::Idle;
    int m_connectTicks = 0;
    int m_replyTicks = 0;
    // The bytes of the request the system has taken to send.
    qint64 m_handedOver = 0;
    QString m_status;
    int m_progress = 0;
    SmsOutcome m_outcome;
};

} // namespace txtsend
