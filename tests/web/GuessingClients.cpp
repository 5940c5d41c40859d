/*
 * Test helpers that talk to the monitor's web server over loopback. exchange sends one request
 * from a chosen source address and collects the answer until the server closes or the wait runs
 * out; statusPage, rightCookie and logIn build on it to fetch the login key and check a session.
 * told sorts an answer into a Told case, which Tally counts atomically. Guessing keeps up to
 * `concurrent` nonblocking connections in a poll loop on its own thread until its destructor sets
 * m_stop and joins. ServiceMonitor starts the monitor with its open-file limit lowered in the
 * child only.
 */
#include "GuessingClients.h"

#include "WaitFor.h"
#include "web/HttpAnswer.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using korva::testing::TestProgram;

namespace webtest {

QByteArray exchange(int port, const QByteArray &request, const QString &from, bool endSending)
{
    QTcpSocket socket;
    // Binding before connecting makes the server see `from` as the client's address.
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(GenerousWaitMs))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(GenerousWaitMs);
    if (endSending)
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    QByteArray answer;
    const QDeadlineTimer deadline(GenerousWaitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // remainingTime() is 0 once expired, so the wait is kept at 1 ms at least.
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the close.
    return answer + socket.readAll();
}

QByteArray statusPage(int port, const QString &cookie, const QString &from)
{
    return exchange(port, "GET /index.htm HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\n\r\n", from);
}

QString rightCookie(int port, const QString &from)
{
    // Empty when the page did not come or carries no 31-character key, which makes the result
    // empty too.
    static const QRegularExpression key(QStringLiteral("id=\"key\" value=\"([A-Za-z0-9]{31})\""));
    const QString loginKey = key.match(QString::fromUtf8(exchange(port, "GET /login.htm HTTP/1.1\r\n\r\n", from))).captured(1);
    return loginKey.isEmpty() ? QString() : sessionCookie(loginKey);
}

QString logIn(int port, const QString &from)
{
    const QString cookie = rightCookie(port, from);
    // The page counts as the status page only when it contains id="readings"; otherwise the cookie
    // was refused and the result is empty.
    return !cookie.isEmpty() && statusPage(port, cookie, from).contains("id=\"readings\"") ? cookie : QString();
}

QByteArray madeUpHash()
{
    // Padding keeps each half at 16 digits: a value printed as "1a" becomes fourteen zeros and
    // "1a", so the hash is always 32 digits.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0')
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
}

QString answerCode(const QByteArray &page)
{
    static const QRegularExpression code(QStringLiteral("data-answer=\"([a-z-]*)\""));
    return code.match(QString::fromUtf8(page)).captured(1);
}

Told told(const QByteArray &answer)
{
    // Checks run in order and the first match wins, so a busy answer is matched whole before any
    // content test.
    if (answer.isEmpty())
        return Told::Nothing;
    if (answer == HttpAnswer::busy())
        return Told::Busy;
    if (answer.contains(TooManyAttempts))
        return Told::TooMany;
    if (answerCode(answer) == QLatin1String("wrong-password") || (answer.contains("id=\"key\"") && answer.contains(LookedAt)))
        return Told::Wrong;
    return Told::Served;
}

Guessing::Guessing(int port, int concurrent, std::function<QByteArray(int)> from, std::function<QByteArray(int)> request,
                   std::function<void(int, const QByteArray &)> answered)
    : m_thread([=, this] { run(port, concurrent, from, request, answered); })
{
}

Guessing::~Guessing()
{
    // The loop tests m_stop once per pass; poll waits at most 20 ms, so join returns after the
    // current pass.
    m_stop = true;
    m_thread.join();
}

void Guessing::run(int port, int concurrent, const std::function<QByteArray(int)> &from, const std::function<QByteArray(int)> &request,
                   const std::function<void(int, const QByteArray &)> &answered)
{
    struct Open {
        int fd = -1;
        int n = 0;
        QByteArray request;
        QByteArray answer;
        bool sent = false;
    };
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<Open> open;
    for (int next = 0; !m_stop;) {
        while (int(open.size()) < concurrent) {
            const int n = next++;
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // With no socket, filling stops until the next pass; that n is used up.
            if (fd < 0)
                break;
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from(n).constData(), &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
            ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
            Open o;
            o.fd = fd;
            o.n = n;
            o.request = request(n);
            open.push_back(std::move(o));
        }
        std::vector<pollfd> polled;
        for (const Open &o : open)
            polled.push_back({o.fd, short(o.sent ? POLLIN : POLLOUT), 0});
        ::poll(polled.data(), nfds_t(polled.size()), 20);
        std::vector<Open> still;
        for (std::size_t i = 0; i < open.size(); ++i) {
            Open &o = open[i];
            const short events = polled[i].revents;
            bool done = false;
            // An error or hang-up before sending, or a failed send, ends the connection with an
            // empty answer (Told::Nothing).
            if (events != 0 && !o.sent) {
                done = (events & (POLLERR | POLLHUP)) != 0;
                o.sent = !done && ::send(o.fd, o.request.constData(), std::size_t(o.request.size()), MSG_NOSIGNAL) > 0;
                done = done || !o.sent;
            } else if (events != 0) {
                char buffer[16384];
                ssize_t got = 0;
                while ((got = ::recv(o.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                    o.answer.append(buffer, qsizetype(got));
                // recv returning 0 means the server closed; EAGAIN means more may still come, so
                // the connection stays.
                done = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            }
            if (done) {
                // Runs on the guessing thread, which is why Tally's counters are atomic.
                answered(o.n, o.answer);
                ::close(o.fd);
            } else {
                still.push_back(std::move(o));
            }
        }
        open.swap(still);
    }
    // Connections still open at stop are closed without a call to answered.
    for (const Open &o : open)
        ::close(o.fd);
}

void Tally::count(const QByteArray &answer)
{
    switch (told(answer)) {
    case Told::Wrong: ++wrong; break;
    case Told::TooMany:
    case Told::Busy: ++notLookedAt; break;
    case Told::Served: ++served; break;
    case Told::Nothing: ++nothing; break;
    }
}

bool roomForConnections(int connections)
{
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    // Leaves 300 handles beyond the connections: 2000 connections need a hard limit of at least
    // 2300.
    if (own.rlim_max < rlim_t(connections + 300))
        return false;
    own.rlim_cur = own.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &own) == 0;
}

bool ServiceMonitor::start(QByteArray *why)
{
    if (!ups.start()) {
        *why = ups.errorText().toUtf8();
        return false;
    }
    // The modifier runs in the child before exec, so only the monitor gets ServiceHandleLimit.
    monitor.setChildProcessModifier([] {
        const rlimit limit{ServiceHandleLimit, ServiceHandleLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    return startWebMonitor(0, ups, program, monitor, &port, why);
}

bool ServiceMonitor::restart(QByteArray *why)
{
    // Reuses the same UPS simulator and program folder; port is set anew.
    TestProgram::terminate(monitor);
    return startWebMonitor(0, ups, program, monitor, &port, why);
}

int ServiceMonitor::readings() const
{
    const QDate today = QDate::currentDate();
    // Counts the reading times of yesterday and today together.
    return int(program.readingTimes(today.addDays(-1)).size() + program.readingTimes(today).size());
}

ServiceMonitor::~ServiceMonitor()
{
    TestProgram::terminate(monitor);
}

} // namespace webtest
