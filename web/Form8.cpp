#include "web/Form8.h"

#include "core/DataCenterDatabase.h"
#include "core/ErrorLine.h"
#include "core/ProgramState.h"
#include "core/UserNotice.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/OpenHandles.h"
#include "platform/TcpConnection.h"
#include "platform/forms/FormRegistry.h"
#include "web/PageRoutes.h"
#include "web/PostedText.h"
#include "web/SlotChoice.h"
#include "web/TemplateTags.h"
#include "web/WebFiles.h"
#include "web/WebLogin.h"
#include "web/WebPath.h"
#include "web/WebSever.h"

#include <QPointer>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

// One client connection, from its accept to its close.
struct Form8::Connection {
    enum class Phase {
        Receiving,   // the request is not complete yet
        Answering,   // a builder or the tags run (may wait with events running)
        Waiting,     // the answer to a failed login waits for its time, out of the slots
        Sending,     // the answer is being written, then the peer's close awaited
    };

    int slot = 0;
    QPointer<korva::TcpConnection> socket;
    QString address;
    QByteArray received;
    Phase phase = Phase::Receiving;
    qint64 acceptedAt = 0;
    qint64 lastReceived = 0;
    qint64 dueAt = 0;          // the time a waiting answer goes out
    QByteArray heldAnswer;
    qint64 sendingSince = 0;
    qint64 sentAt = -1;        // all bytes written
    bool peerGone = false;     // closed while being answered
    QString RequestPath;
};

namespace {

const QString Get = QStringLiteral("GET");

// The answer (tag GETANSWER) of the login page that stands in for a request
// not looked at for a login or a session: too many attempts from its
// address wait, or would have to. The seconds until a request from there
// would be looked at, were nothing else to come meanwhile, follow it after
// a blank.
const QString NotLookedAt = QStringLiteral("too-many-attempts");

// "hh:mm:ss" & "form8 WINSOCKET" & index & "出現" & number & "錯誤".
void addSocketErrorLine(int index, int number)
{
    korva::ErrorList::instance().addTimedLine(korva::Clock::now().toString(QStringLiteral("hh:mm:ss")),
                                              QStringLiteral("form8 WINSOCKET") + QString::number(index)
                                                  + QStringLiteral("出現") + QString::number(number)
                                                  + QStringLiteral("錯誤"));
}

// The control password's proof a request posts, which a wrong one counts
// as: the command of a shutdown (S, R, M, A, B) on the control page, or
// the field K of the schedule day page; none for any other request (a
// test, a cancel, a date), which no one's guessing holds back.
QStringList controlProofs(const HttpRequest::Request &request)
{
    if (request.method == Get || !request.path)
        return {};
    const QString t1 = QStringLiteral("T1");
    if (*request.path == QLatin1String("/controlmain.htm")) {
        const std::optional<QString> command = HttpRequest::argument(request.body, t1);
        if (command && !command->isEmpty() && QStringLiteral("SRMAB").contains(command->front()))
            return {*command};
    } else if (*request.path == QLatin1String("/scheduleevent.htm") && !HttpRequest::argument(request.body, t1)) {
        const std::optional<QString> change = HttpRequest::argument(request.body, QStringLiteral("T2"));
        if (const QString proof = change ? PostedText::laterField(*change, u"K") : QString(); !proof.isEmpty())
            return {proof};
    }
    return {};
}

bool endsWithPicture(const QString &name)
{
    return name.endsWith(QLatin1String(".gif")) || name.endsWith(QLatin1String(".jpg"))
           || name.endsWith(QLatin1String(".jpeg"));
}

} // namespace

Form8::Form8() : korva::Form(Number, korva::ScaleMode::Pixels)
{
    createChartSurfaces();
    connect(&Winsock1, &korva::TcpListener::connectionRequest, this, [this] { Winsock1_ConnectionRequest(); });
    connect(&Winsock1, &korva::TcpListener::error, this, [this](int number) { Winsock1_Error(number); });
    Timer1 = new korva::Timer(this, QStringLiteral("Timer1"), SweepMs);
    Timer1->onTimer = [this] { Timer1_Timer(); };
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { sendDueAnswers(); });

    language::registerWindowTexts(Number, [] {
        korva::form<Form8>().setCaption(language::LangText[211]);
        language::WebLoginStr = language::LangText[217];
    });
}

Form8::~Form8()
{
    closeAll();
}

void Form8::onLoad()
{
    korva::forms().setFormOpen(Number, true);
    language::SetLanguageText(Number);
    headers = HttpAnswer::buildHeaders();
    Data3.setDatabaseName(schedule::ScheduleStore::programFile());
}

void Form8::onUnload(bool &cancel)
{
    if (!Program::ProgramEnding) {
        cancel = true;
        return;
    }
    closeAll();
    korva::forms().setFormOpen(Number, false);
}

bool Form8::listen(int port, QString *error)
{
    // The handles the server may take: those free now, less the reserve the
    // rest of the monitor needs (its databases, the alert programs).
    const int budget = std::clamp(korva::spareHandles() - HandleReserve, 0, WebSever::MaxSockets + MaxWaiting);
    m_slotCount = std::max(1, budget * WebSever::MaxSockets / (WebSever::MaxSockets + MaxWaiting));
    m_waitingCount = std::clamp(budget - m_slotCount, 0, MaxWaiting);
    if (m_slotCount < WebSever::MaxSockets)
        UserNotice::toStandardError(QStringLiteral("web server: %1 connections at a time, not %2: the limit of open "
                                                   "files leaves too few free")
                                        .arg(m_slotCount)
                                        .arg(WebSever::MaxSockets));
    m_listenerFailing = false;
    m_loginAddresses.load();
    DataCenter::SetPurgeListener([this] { m_loginAddresses.load(); });
    return Winsock1.listen(port, WebSever::ListenBacklog, error);
}

void Form8::closeAll()
{
    DataCenter::SetPurgeListener({});
    Winsock1.close();
    for (const ConnectionPtr &slot : m_slots) {
        // Held here: sending the rest may end the connection, which empties
        // its slot meanwhile.
        const ConnectionPtr c = slot;
        if (!c)
            continue;
        // An answer on its way (one a waiting cancel gave as Korva ends)
        // gets out first.
        if (c->phase == Connection::Phase::Sending && c->socket)
            c->socket->sendRestNow();
        release(c);
    }
    for (const ConnectionPtr &c : std::vector<ConnectionPtr>(m_waiting))
        release(c);
}

int Form8::connectionCount() const
{
    int n = int(m_waiting.size());
    for (const ConnectionPtr &c : m_slots)
        n += c ? 1 : 0;
    return n;
}

int Form8::answersWaiting() const
{
    return int(std::count_if(m_waiting.cbegin(), m_waiting.cend(),
                             [](const ConnectionPtr &c) { return c->phase == Connection::Phase::Waiting; }));
}

bool Form8::slotInUse(int slot) const
{
    return slot >= 1 && slot <= m_slotCount && m_slots[std::size_t(slot)];
}

int Form8::freeSlot() const
{
    for (int slot = 1; slot <= m_slotCount; ++slot) {
        if (!m_slots[std::size_t(slot)])
            return slot;
    }
    return 0;
}

void Form8::Winsock1_ConnectionRequest()
{
    Timer1->setEnabled(true);
    m_listenerFailing = false;
    while (korva::TcpConnection *socket = Winsock1.nextPendingConnection(this))
        takeConnection(socket);
}

void Form8::takeConnection(korva::TcpConnection *socket)
{
    int slot = freeSlot();
    if (slot == 0)
        slot = yieldedSlot();
    if (slot == 0) {
        // Every connection is being answered: this one gets no slot, and is
        // told the server is busy.
        socket->answerAtOnce(HttpAnswer::busy());
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto c = std::make_shared<Connection>();
    c->slot = slot;
    c->socket = socket;
    c->address = socket->remoteHostIP();
    c->acceptedAt = c->lastReceived = korva::Clock::tickCount();
    m_slots[std::size_t(slot)] = c;
    WebSever::SocketCount = qMax(WebSever::SocketCount, slot);
    const std::weak_ptr<Connection> weak = c;
    connect(socket, &korva::TcpConnection::dataArrival, this, [this, weak] {
        if (ConnectionPtr live = weak.lock())
            Winsock1_DataArrival(live);
    });
    connect(socket, &korva::TcpConnection::error, this, [weak](int number) {
        if (ConnectionPtr live = weak.lock()) {
            addSocketErrorLine(live->slot, number);
            live->socket->abort();
        }
    });
    connect(socket, &korva::TcpConnection::sendComplete, this, [weak] {
        if (ConnectionPtr live = weak.lock()) {
            live->RequestPath.clear();
            live->sentAt = korva::Clock::tickCount();
        }
    });
    connect(socket, &korva::TcpConnection::closed, this, [this, weak] {
        ConnectionPtr live = weak.lock();
        if (!live)
            return;
        if (live->phase == Connection::Phase::Answering)
            live->peerGone = true;   // released once its answer is skipped
        else
            release(live);
    });
    // Bytes that came before the connection was taken wait in its buffer.
    Winsock1_DataArrival(c);
}

int Form8::yieldedSlot()
{
    QList<SlotChoice::Holder> holders;
    for (int slot = 1; slot <= m_slotCount; ++slot) {
        const Connection &c = *m_slots[std::size_t(slot)];
        const bool answered = c.phase == Connection::Phase::Sending && c.sentAt >= 0;
        holders.append({slot, c.address, answered ? c.sentAt : c.lastReceived,
                        c.phase == Connection::Phase::Receiving || answered});
    }
    // Bytes the chosen one has not had read yet may complete its request:
    // it keeps its slot, and the next choice is looked at. One whose
    // request has not come is told the server is busy: a client is answered
    // every time, if only with that.
    for (;;) {
        const int slot = SlotChoice::slotToFree(holders);
        if (slot == 0)
            return 0;
        const ConnectionPtr c = m_slots[std::size_t(slot)];
        if (!c->socket->hasUnreadBytes()) {
            if (c->phase == Connection::Phase::Receiving)
                c->socket->answerAtOnce(HttpAnswer::busy());
            release(c);
            return slot;
        }
        holders[slot - 1].canYield = false;
    }
}

void Form8::Winsock1_DataArrival(const ConnectionPtr &c)
{
    const QByteArray bytes = c->socket->readAll();
    if (c->phase != Connection::Phase::Receiving)
        return;   // one request per connection: anything after it is dropped
    c->received += bytes;
    c->lastReceived = korva::Clock::tickCount();
    const HttpRequest::Framing framing = HttpRequest::frame(c->received);
    switch (framing.frame) {
    case HttpRequest::Frame::Incomplete:
        return;
    case HttpRequest::Frame::Refused:
        c->socket->stopReading();
        answer(c, HttpAnswer::badRequest());
        return;
    case HttpRequest::Frame::Complete:
        // A client may end its sending side once its request is out: it
        // still reads, and gets its answer.
        c->socket->stopReading();
        respondTo(c, framing.length);
        return;
    }
}

void Form8::respondTo(const ConnectionPtr &c, qsizetype length)
{
    c->phase = Connection::Phase::Answering;
    const HttpRequest::Request request = HttpRequest::parse(c->received.left(length));
    c->received.clear();
    QByteArray bytes;
    try {
        bytes = reply(*c, request);
    } catch (const std::exception &e) {
        ErrorLine::addText(QStringLiteral("form8 WINSOCKET%1 %2: %3")
                               .arg(c->slot)
                               .arg(request.path.value_or(QString()), QString::fromLocal8Bit(e.what())));
        bytes = HttpAnswer::badRequest();
    }
    // The request may have waited with events running (a UPS shutdown
    // start): its peer may have left, or the server stopped, meanwhile.
    if (c->peerGone || m_slots[std::size_t(c->slot)] != c) {
        if (m_slots[std::size_t(c->slot)] == c)
            release(c);
        return;
    }
    // An answer that would wait beyond the room for waiting answers (only
    // when requests were answered side by side) goes out at once: the
    // handles the server may take are never passed.
    if (c->dueAt > korva::Clock::tickCount() && int(m_waiting.size()) < m_waitingCount)
        holdAnswer(c, bytes);
    else
        answer(c, bytes);
}

void Form8::holdAnswer(const ConnectionPtr &c, const QByteArray &reply)
{
    m_slots[std::size_t(c->slot)].reset();
    c->phase = Connection::Phase::Waiting;
    c->heldAnswer = reply;
    m_waiting.push_back(c);
    armAnswerTimer();
}

void Form8::armAnswerTimer()
{
    qint64 next = -1;
    for (const ConnectionPtr &c : m_waiting) {
        if (c->phase == Connection::Phase::Waiting && (next < 0 || c->dueAt < next))
            next = c->dueAt;
    }
    if (next < 0)
        m_answerTimer.stop();
    else
        m_answerTimer.start(int(std::clamp<qint64>(next - korva::Clock::tickCount(), 0, std::numeric_limits<int>::max())));
}

void Form8::sendDueAnswers()
{
    const qint64 now = korva::Clock::tickCount();
    for (const ConnectionPtr &c : std::vector<ConnectionPtr>(m_waiting)) {
        if (c->phase == Connection::Phase::Waiting && now >= c->dueAt)
            answer(c, std::exchange(c->heldAnswer, QByteArray()));
    }
    armAnswerTimer();
}

Form8::Looked Form8::lookAt(const QString &address, const QStringList &hashes, const QStringList &proofs, qint64 now) const
{
    // The tick the first of the answers waiting (those from `address` when
    // given) goes out at.
    const auto firstDue = [this](const QString &from) {
        qint64 due = std::numeric_limits<qint64>::max();
        for (const ConnectionPtr &w : m_waiting) {
            if (from.isEmpty() || w->address == from)
                due = std::min(due, w->dueAt);
        }
        return due;
    };
    const auto waiting = std::count_if(m_waiting.cbegin(), m_waiting.cend(),
                                       [&](const ConnectionPtr &w) { return w->address == address; });
    if (waiting >= MaxWaitingPerAddress)
        return {Look::TooManyFromHere, firstDue(address)};
    // When the answer would go out were every password of the request
    // wrong: a request whose answer never needs to wait is looked at
    // whatever others do, and no guess is answered faster than the slowing
    // of its address and of all addresses allows.
    const qint64 own = std::max(m_logins.answerAt(address, hashes, now), m_controlPasswords.answerAt(address, proofs, now));
    const int fresh = m_logins.untried(address, hashes) + m_controlPasswords.untried(address, proofs);
    const qint64 at = m_pace.answerAt(fresh, own, now);
    if (at <= now)
        return {Look::Checked};
    const bool room = int(m_waiting.size()) < m_waitingCount;
    const qint64 horizon = m_pace.horizonMs(address, standingOf(address, hashes, now), now);
    if (room && at - now <= horizon)
        return {Look::Checked};
    if (own <= now)
        return {Look::Busy};
    // Looked at once its answer would go out within its horizon, and once
    // an answer that waits has left room for it.
    return {Look::TooManyFromHere, std::max(at - horizon, room || m_waiting.empty() ? now : firstDue(QString()))};
}

GuessPace::Standing Form8::standingOf(const QString &address, const QStringList &hashes, qint64 now) const
{
    // Only the session's own requests carry its hash; any other request from
    // its address is one of an address that logged in before, which its
    // first wrong password puts behind.
    if (WebLogin::isSessionOf(hashes, address))
        return GuessPace::Standing::Session;
    return m_loginAddresses.vouchesFor(address, now) ? GuessPace::Standing::LoggedInBefore : GuessPace::Standing::None;
}

qint64 Form8::failed(LoginThrottle &throttle, const QString &address, const QStringList &tried, qint64 now)
{
    const int fresh = throttle.untried(address, tried);
    if (fresh > 0)
        m_loginAddresses.failed(address, now);
    return m_pace.failed(throttle.counts(), address, fresh, throttle.failed(address, tried, now), now);
}

bool Form8::isExamined(const HttpRequest::Request &request) const
{
    if (request.method != Get || !request.path)
        return true;
    const QString &path = *request.path;
    if (path == QLatin1String("/") || path == QLatin1String("/login.htm"))
        return false;
    return !(endsWithPicture(WebPath::mapPath(path, WebSever::DefaultPage))
             && WebPath::servedFile(path, WebSever::DefaultPage));
}

QByteArray Form8::reply(Connection &c, const HttpRequest::Request &received)
{
    HttpRequest::Request request = received;
    const qint64 now = korva::Clock::tickCount();
    const QStringList proofs = controlProofs(request);
    const Looked looked = lookAt(c.address, WebLogin::hashesIn(request.text), proofs, now);
    const Look look = looked.look;
    WebLogin::Check login;
    if (look == Look::Checked)
        login = WebLogin::check(request.text, c.address);
    else if (isExamined(request) && look == Look::Busy)
        m_pace.busy(c.address, now);
    else if (isExamined(request))
        m_pace.notLookedAt(c.address, now);
    if (login.loggedIn) {
        m_logins.succeeded(c.address);
        m_loginAddresses.loggedIn(c.address);
    } else if (!login.wrongHashes.isEmpty()) {
        c.dueAt = failed(m_logins, c.address, login.wrongHashes, now);
    }
    // What stands in for a request not looked at says so: a right password
    // is not answered as a wrong one.
    QString answered;
    if (isExamined(request) && !login.passesGate) {
        if (look == Look::Busy)
            return HttpAnswer::busy();
        request.method = Get;
        request.path = QStringLiteral("/login.htm");
        request.body.clear();
        if (look == Look::TooManyFromHere)
            answered = QStringLiteral("%1 %2").arg(NotLookedAt).arg(std::max<qint64>(1, (looked.from - now + 999) / 1000));
    }
    if (!request.path)
        return HttpAnswer::badRequest();
    c.RequestPath = *request.path;

    CommandAnswer command = CommandAnswer::None;
    for (const PageRoute &route : pageRoutes()) {
        if (route.method != request.method || route.path != c.RequestPath)
            continue;
        PageArgs args;
        args.today = korva::Clock::today();
        if (!route.field.isEmpty()) {
            const std::optional<QString> a = HttpRequest::argument(request.body, route.field);
            if (!a) {
                if (route.required)
                    return HttpAnswer::badRequest();
                continue;
            }
            args.A = *a;
        }
        command = route.build(args);
        break;
    }
    // A wrong control password is a guess like a wrong login: it is slowed
    // the same way, per address, in a run of its own that no login ends.
    if (command == CommandAnswer::WrongPassword && !proofs.isEmpty())
        c.dueAt = std::max(c.dueAt, failed(m_controlPasswords, c.address, proofs, korva::Clock::tickCount()));

    const std::optional<QString> file = WebPath::servedFile(c.RequestPath, WebSever::DefaultPage);
    if (!file)
        return HttpAnswer::badRequest();
    c.RequestPath = WebPath::mapPath(c.RequestPath, WebSever::DefaultPage);
    const QByteArray bytes = WebSever::ReadFileBytes(*file);
    QString page;
    if (HttpAnswer::isPage(c.RequestPath)) {
        page = QString::fromUtf8(bytes);
        WebSever::ApplyTemplateTags(page, answered.isEmpty() ? answerCode(command) : answered);
    }
    return HttpAnswer::compose(headers, c.RequestPath, bytes, page);
}

void Form8::answer(const ConnectionPtr &c, const QByteArray &reply)
{
    c->phase = Connection::Phase::Sending;
    c->sendingSince = korva::Clock::tickCount();
    c->socket->send(reply);
    c->socket->closeWhenSent();
}

void Form8::Winsock1_Error(int number)
{
    // The listener is never closed by an error; a run of failed accepts
    // (no handle free, say) is said once.
    if (!m_listenerFailing)
        addSocketErrorLine(0, number);
    m_listenerFailing = true;
    Timer1->setEnabled(true);
}

void Form8::Timer1_Timer()
{
    const qint64 now = korva::Clock::tickCount();
    for (ConnectionPtr c : m_slots) {
        if (c)
            sweep(c, now);
    }
    for (const ConnectionPtr &c : std::vector<ConnectionPtr>(m_waiting))
        sweep(c, now);
    sendDueAnswers();
    m_logins.sweep(now);
    m_controlPasswords.sweep(now);
    m_pace.sweep(now);
    // A listener halted by a failed accept tries again.
    Winsock1.retryAccepting();
    Timer1->setEnabled(hasSomethingToSweep());
}

bool Form8::hasSomethingToSweep() const
{
    return connectionCount() > 0 || !m_logins.isIdle() || !m_controlPasswords.isIdle() || !m_pace.isIdle() || Winsock1.isHalted();
}

void Form8::sweep(const ConnectionPtr &c, qint64 now)
{
    switch (c->phase) {
    case Connection::Phase::Receiving:
        if (now - c->acceptedAt > RequestMs)
            c->socket->abort();   // no answer to a request that never came whole
        break;
    case Connection::Phase::Answering:
        break;   // a builder may wait; its connection is never timed out
    case Connection::Phase::Waiting:
        break;   // goes out at its time (sendDueAnswers)
    case Connection::Phase::Sending:
        if (c->sentAt >= 0) {
            if (now - c->sentAt > LingerMs)
                c->socket->abort();
        } else if (now - c->sendingSince > AnswerMs) {
            addSocketErrorLine(c->slot, korva::TcpConnection::errorNumber(QAbstractSocket::SocketTimeoutError));
            c->socket->abort();
        }
        break;
    }
}

void Form8::release(ConnectionPtr c)
{
    if (m_slots[std::size_t(c->slot)] == c)
        m_slots[std::size_t(c->slot)].reset();
    else if (const auto it = std::find(m_waiting.begin(), m_waiting.end(), c); it != m_waiting.end())
        m_waiting.erase(it);
    else
        return;
    if (korva::TcpConnection *socket = c->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}
