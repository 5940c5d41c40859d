/*
 * Sends one SMS over a TCP socket, driven only by socket signals and the ticks of m_timer. SendMsg
 * builds the request and starts connecting. timerTick polls until the socket is connected, writes
 * the request, then counts ticks while the answer comes in. A complete answer, the peer's close or
 * the reply timeout all lead to handleReply, which judges the collected bytes through
 * applyVerdict. Every ending goes through finish, directly or through SendFailed, which sets
 * m_phase to Done and emits finished. After that, later ticks, socket errors and disconnects
 * change nothing.
 */
#include "smssender/SmsSender.h"

#include "platform/MsgBox.h"

namespace txtsend {

SmsSender::SmsSender(const SmsTexts &texts, const GatewaySettings &settings, bool testMode, const SmsTexts &english,
                     QObject *parent)
    : QObject(parent)
    , m_texts(texts)
    , m_english(english)
    , m_settings(settings)
    , m_testMode(testMode)
    , m_status(texts.startStatus)
{
    // Both limits are counted in ticks of this timer: connecting fails on tick ConnectTickLimit +
    // 1 (31 × 300 ms = 9.3 s), and the answer times out on tick ReplyTickLimit + 1.
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &SmsSender::timerTick);
    connect(&m_socket, &QTcpSocket::readyRead, this, &SmsSender::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &SmsSender::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &SmsSender::onSocketError);
    // Counts the bytes the socket has passed on to the system; abort compares this with the
    // request's size to tell a request that fully left from one that did not.
    connect(&m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_handedOver += bytes; });
}

void SmsSender::SendMsg(const SmsOptions &options)
{
    m_options = options;
    if (options.gateway == 0 && options.phone.startsWith(QLatin1Char('0'))) {
        // Nobody sees a box in an alert run, and gateway 0 takes no number
        // of this form: the alert fails instead of posting an empty form.
        if (!m_testMode) {
            SendFailed(QStringLiteral("the phone number starts with 0; nothing sent"), m_texts.zeroPhone);
            return;
        }
        korva::MsgBox(m_texts.StatusText[SmsTexts::ZeroPhoneText], korva::vbOKOnly,
                      m_texts.StatusText[SmsTexts::ZeroPhoneTitle]);
    }
    // An empty host means no request could be built: for gateways 0 and 1 the settings lack an
    // address or port, and any other number is not a gateway. Such a send fails inside SendMsg,
    // before the timer ever starts.
    m_request = GatewayRequest::build(options, m_settings);
    if (m_request.host.isEmpty()) {
        if (options.gateway == 0 || options.gateway == 1)
            SendFailed(QStringLiteral("no address or port set in %1").arg(GatewaySettings::fileName()),
                       m_texts.noGateway);
        else
            SendFailed(QStringLiteral("no such gateway"), m_texts.noSuchGateway);
        return;
    }
    // The phase is set before connecting, so an error the socket reports is handled by
    // onSocketError as a failed connection.
    m_phase = Phase::Connecting;
    m_connectTicks = 0;
    m_timer.start();
    m_socket.connectToHost(m_request.host, m_request.port);
}

void SmsSender::timerTick()
{
    if (m_phase == Phase::AwaitingReply) {
        if (++m_replyTicks > ReplyTickLimit)
            handleReply(QStringLiteral("no answer within %1 s").arg(ReplyTickLimit * TickMs / 1000));
        return;
    }
    if (m_phase != Phase::Connecting)
        return;
    ++m_connectTicks;
    // The connection is found by polling the socket state on each tick; the request is written
    // once, and the answer's tick count then starts from zero.
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_connectTicks = 0;
        setStatus(m_texts.StatusText[SmsTexts::Connected]);
        m_socket.write(m_request.RequestText);
        setStatus(m_texts.StatusText[SmsTexts::Sent]);
        ShowProgress(50);
        m_phase = Phase::AwaitingReply;
        m_replyTicks = 0;
        return;
    }
    // Only ticks without a connection reach here; the TimedOut text is put on the status line
    // first, and SendFailed gets no cause, so it shows the failure prefix, "-" and that text.
    if (m_connectTicks > ConnectTickLimit) {
        setStatus(m_texts.StatusText[SmsTexts::TimedOut]);
        SendFailed(QStringLiteral("no connection within %1 ms").arg((ConnectTickLimit + 1) * TickMs));
    }
}

void SmsSender::abort()
{
    // The system sends what it has taken also after the socket is closed.
    if (m_phase == Phase::AwaitingReply && m_handedOver >= m_request.RequestText.size()) {
        m_phase = Phase::Done;   // before the close, which would end it as a send the gateway closed
        m_timer.stop();
        m_socket.abort();
        setStatus(m_texts.unknownOutcome);
        finish(SmsOutcome::Unknown, QStringLiteral("not known whether it went out: closed after the whole request "
                                                   "reached the gateway, before its answer"));
        return;
    }
    // A send still connecting, or awaiting an answer to a request the system has not fully taken,
    // fails as closed early.
    if (m_phase == Phase::Connecting || m_phase == Phase::AwaitingReply) {
        SendFailed(QStringLiteral("closed before the gateway answered"), m_texts.closedEarly);
        return;
    }
    // When the sender is idle or already finished, nothing is reported again; only the timer and
    // the socket stop.
    m_phase = Phase::Done;
    m_timer.stop();
    m_socket.abort();
}

void SmsSender::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged(text);
}

void SmsSender::ShowProgress(int percent)
{
    m_progress = percent;
    emit progressChanged(percent);
}

void SmsSender::onReadyRead()
{
    // Bytes are appended in any phase; only a complete answer that arrives while one is awaited is
    // judged here. A partial answer waits for more data, the peer's close or the reply timeout.
    m_reply.append(m_socket.readAll());
    if (m_phase == Phase::AwaitingReply && m_reply.isComplete())
        handleReply(QString());
}

void SmsSender::onDisconnected()
{
    if (m_phase == Phase::AwaitingReply)
        handleReply(QStringLiteral("the gateway closed the connection without an answer"));
}

void SmsSender::onSocketError(QAbstractSocket::SocketError error)
{
    // A connection attempt that failed is not tried again: the send fails
    // at once, for its cause. (The socket tries every address of the name
    // before it says one.)
    if (m_phase != Phase::Connecting)
        return;
    // Only the Connecting phase gets here, so errors after the request went out are left to the
    // disconnect and the reply timeout. The default branch's cause is the socket's own error text.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        SendFailed(QStringLiteral("the gateway %1 refused the connection").arg(gatewayAddress()),
                   m_texts.refused + QLatin1Char(' ') + gatewayAddress());
        return;
    case QAbstractSocket::HostNotFoundError:
        SendFailed(QStringLiteral("the host %1 was not found").arg(m_request.host),
                   m_texts.hostNotFound + QLatin1Char(' ') + m_request.host);
        return;
    default:
        SendFailed(QStringLiteral("cannot connect to %1: %2").arg(gatewayAddress(), m_socket.errorString()),
                   m_socket.errorString());
        return;
    }
}

void SmsSender::handleReply(const QString &noReplyReason)
{
    // Done is set first, so the abort below and any later tick, disconnect or data leave this send
    // alone.
    m_phase = Phase::Done;
    m_timer.stop();
    // Takes any bytes still buffered; a reply that is still empty fails with the reason the caller
    // gave, such as the timeout or the peer's close.
    m_reply.append(m_socket.readAll());
    if (m_reply.isEmpty()) {
        SendFailed(noReplyReason, m_texts.noAnswer);
        return;
    }
    m_socket.abort();
    const QString body = m_reply.body();
    // Gateway 0's answers are judged by gateway0, and any other number's by gateway1.
    applyVerdict(m_options.gateway == 0 ? ReplyJudge::gateway0(body) : ReplyJudge::gateway1(body));
}

void SmsSender::applyVerdict(const ReplyVerdict &verdict)
{
    switch (verdict.kind) {
    case ReplyVerdict::Answered:
    case ReplyVerdict::Refused: {
        // Answered and Refused share one lookup: the verdict's table picks ReplyText or ErrorText
        // and its index picks the row; value() gives an empty string for an index out of range.
        const bool reply = verdict.table == ReplyVerdict::ReplyTable;
        const auto text = [&](const SmsTexts &texts) {
            return (reply ? texts.ReplyText : texts.ErrorText).value(verdict.index);
        };
        setStatus(text(m_texts));
        // On standard error the gateway's word in English where it is known,
        // else its entry in the tables.
        QString word = text(m_english);
        // With no English text the log names the table entry instead: code 42 at reply index 3
        // logs "answered 42 (ReplyText 3)".
        if (word.isEmpty())
            word = QStringLiteral("%1 %2").arg(reply ? QStringLiteral("ReplyText") : QStringLiteral("ErrorText")).arg(verdict.index);
        const QString answer = QStringLiteral("answered %1 (%2)").arg(verdict.code, word);
        // Only Answered fills the bar; a refusal's detail gets the prefix "refused: ", and finish
        // then empties the bar.
        if (verdict.kind == ReplyVerdict::Answered) {
            ShowProgress(100);
            finish(SmsOutcome::Answered, answer);
        } else {
            finish(SmsOutcome::Refused, QStringLiteral("refused: ") + answer);
        }
        return;
    }
    case ReplyVerdict::Unrecognised:
        // An unrecognised answer ends with its own outcome kind and names the code when there is
        // one; NoCode ends as a plain failure.
        if (verdict.code.isEmpty())
            SendFailed(QStringLiteral("answered without a known code"), m_texts.noKnownCode, SmsOutcome::Unrecognised);
        else
            SendFailed(QStringLiteral("answered %1, not a known code").arg(verdict.code),
                       m_texts.noKnownCode + QStringLiteral(": ") + verdict.code, SmsOutcome::Unrecognised);
        return;
    case ReplyVerdict::NoCode:
        SendFailed(QStringLiteral("the answer ends without a code"), m_texts.noKnownCode);
        return;
    }
}

void SmsSender::SendFailed(const QString &reason, const QString &cause, SmsOutcome::Kind kind)
{
    m_phase = Phase::Done;
    m_timer.stop();
    // The socket is aborted only when it is not already unconnected; m_phase is Done before that,
    // so the disconnect this may cause is ignored.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    // When the language texts could not be read, every text is empty and a failure shows just "-".
    setStatus(m_texts.StatusText[SmsTexts::FailurePrefix] + QLatin1Char('-') + (cause.isEmpty() ? m_status : cause));
    finish(kind, QStringLiteral("failed: ") + reason);
}

void SmsSender::finish(SmsOutcome::Kind kind, const QString &detail)
{
    m_phase = Phase::Done;
    // The bar is full only for an SMS the gateway took: any other end
    // empties what the sent request had filled.
    if (kind != SmsOutcome::Answered && m_progress != 0)
        ShowProgress(0);
    m_outcome.kind = kind;
    // Every outcome names its gateway, for example "gateway 2: failed: no such gateway".
    m_outcome.detail = gatewayName() + QStringLiteral(": ") + detail;
    emit finished(m_outcome);
}

QString SmsSender::gatewayName() const
{
    return QStringLiteral("gateway %1").arg(m_options.gateway);
}

QString SmsSender::gatewayAddress() const
{
    const QString host = m_request.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(m_request.host)
                                                                   : m_request.host;
    return QStringLiteral("%1:%2").arg(host).arg(m_request.port);
}

} // namespace txtsend
