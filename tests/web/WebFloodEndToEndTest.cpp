// The real monitor's web server under a flood of connections and under
// password guessing: it holds no more connections than its slots, keeps
// answering, keeps writing its readings, and says a run of failed logins on
// standard error; and posted text that means to forge a line there.

#include "WebMonitor.h"

#include "web/MD5BAS.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QDir>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace webtest;

namespace {

// The handle limit a service gets, and the server's slots.
constexpr int ServiceHandleLimit = 1024;
constexpr int ServerSlots = 100;

int openFiles(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// One request from `from`, and its answer up to the server's close.
QByteArray exchange(int port, const QByteArray &request, const QString &from)
{
    QTcpSocket socket;
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(GenerousWaitMs))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(GenerousWaitMs);
    QByteArray answer;
    const QDeadlineTimer deadline(GenerousWaitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

bool answersLoginPage(int port, const QString &from = QStringLiteral("127.0.0.1"))
{
    return exchange(port, "GET /login.htm HTTP/1.1\r\n\r\n", from).contains("id=\"key\"");
}

// Connections from 127.0.0.2 started all at once, each sending one byte
// once it is connected and nothing more.
class Flood
{
public:
    Flood(int port, int count)
    {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from);
            ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
            m_waiting.push_back({fd, POLLOUT, 0});
        }
        m_started = int(m_waiting.size());
    }
    ~Flood()
    {
        for (const pollfd &p : m_waiting)
            ::close(p.fd);
        for (int fd : m_done)
            ::close(fd);
    }
    int started() const { return m_started; }
    // Sends the byte on what has connected meanwhile; true while some
    // connection has neither connected nor failed.
    bool goOn()
    {
        ::poll(m_waiting.data(), nfds_t(m_waiting.size()), 50);
        std::vector<pollfd> still;
        for (const pollfd &p : m_waiting) {
            if (p.revents == 0)
                still.push_back({p.fd, POLLOUT, 0});
            else {
                ::send(p.fd, "G", 1, MSG_NOSIGNAL);
                m_done.push_back(p.fd);
            }
        }
        m_waiting.swap(still);
        return !m_waiting.empty();
    }

private:
    std::vector<pollfd> m_waiting;
    std::vector<int> m_done;
    int m_started = 0;
};

// The monitor under the handle limit a service gets.
struct ServiceMonitor {
    UpsSimProcess ups;
    TestProgram program;
    QProcess monitor;
    int port = 0;

    bool start(QByteArray *why)
    {
        if (!ups.start()) {
            *why = ups.errorText().toUtf8();
            return false;
        }
        monitor.setChildProcessModifier([] {
            const rlimit limit{ServiceHandleLimit, ServiceHandleLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        return startWebMonitor(0, ups, program, monitor, &port, why);
    }
    int readings() const
    {
        const QDate today = QDate::currentDate();
        return int(program.readingTimes(today.addDays(-1)).size() + program.readingTimes(today).size());
    }
    ~ServiceMonitor() { TestProgram::terminate(monitor); }
};

} // namespace

TEST(WebFlood, AFloodOfConnectionsNeitherExhaustsNorSilencesTheServer)
{
    constexpr int FloodSize = 1100;
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < rlim_t(FloodSize + 300))
        GTEST_SKIP() << "the hard limit of open files is too low for the flood";
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);

    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const qint64 pid = m.monitor.processId();
    const int idle = openFiles(pid);
    const int readingsBefore = m.readings();

    int peak = idle;
    {
        Flood flood(m.port, FloodSize);
        ASSERT_EQ(flood.started(), FloodSize);
        const QDeadlineTimer deadline(60000);
        while (flood.goOn() && !deadline.hasExpired())
            peak = std::max(peak, openFiles(pid));
        peak = std::max(peak, openFiles(pid));
        // The slots are full of the flood's connections: a browser is still answered.
        EXPECT_TRUE(answersLoginPage(m.port));
        EXPECT_TRUE(waitFor([&] { return m.readings() > readingsBefore; })) << "no readings row during the flood";
    }
    EXPECT_LE(peak, idle + ServerSlots + 16) << "idle " << idle << " handles";
    EXPECT_TRUE(waitFor([&] { return answersLoginPage(m.port); })) << "no answer after the flood";
    EXPECT_EQ(m.monitor.state(), QProcess::Running);
}

TEST(WebFlood, ARunOfFailedLoginsIsSaidOnStandardErrorWithTheAddress)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    for (int n = 1; n <= 4; ++n) {
        const QByteArray hash = QByteArray::number(n).rightJustified(32, '0');
        EXPECT_TRUE(exchange(m.port, "GET /index.htm HTTP/1.1\r\nCookie: kv=" + hash + "\r\n\r\n", QStringLiteral("127.0.0.3"))
                        .contains("id=\"key\""))
            << "attempt " << n << " unanswered";
    }
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web passwords (login or control) from 127.0.0.3: 4 failed in a row");
    })) << errors.toStdString();
}

namespace {

// Logs in from 127.0.0.1 as a browser does (the hash of the login page's
// key and the password); the cookie that carries the session.
QByteArray logIn(int port)
{
    const QByteArray page = exchange(port, "GET /login.htm HTTP/1.1\r\n\r\n", QStringLiteral("127.0.0.1"));
    const QRegularExpressionMatch key =
        QRegularExpression(QStringLiteral("id=\"key\" value=\"([^\"]+)\"")).match(QString::fromUtf8(page));
    if (!key.hasMatch())
        return {};
    const QByteArray cookie = "Cookie: kv=" + MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserLoginPassword) + key.captured(1)).toLatin1();
    exchange(port, "GET /index.htm HTTP/1.1\r\n" + cookie + "\r\n\r\n", QStringLiteral("127.0.0.1"));
    return cookie;
}

} // namespace

// A logged-in schedule post whose action field holds a line feed and a
// terminal sequence: the error line that quotes it stays one line on
// standard error, with neither the forged second line nor the sequence.
TEST(WebFlood, PostedTextCannotForgeALineOnStandardError)
{
    ServiceMonitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(&why)) << why.toStdString();
    const QByteArray cookie = logIn(m.port);
    ASSERT_FALSE(cookie.isEmpty());
    const QByteArray body = "T2=2024+5+7+13+27+X\nKorva: web passwords FORGED LINE\x1b[2J+N+0+0+0&K=";
    const QByteArray answer = exchange(m.port,
                                       "POST /scheduleevent.htm HTTP/1.1\r\n" + cookie + "\r\nContent-Length: "
                                           + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                       QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(answer.contains("data-answer=\"bad-value\"")) << answer.toStdString();
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += m.monitor.readAllStandardError();
        return errors.contains("web schedule: ");
    })) << errors.toStdString();
    EXPECT_TRUE(errors.contains("X\\nKorva: web passwords FORGED LINE\\x1b[2J not done")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("\nKorva: web passwords FORGED")) << errors.toStdString();
    EXPECT_FALSE(errors.contains('\x1b')) << errors.toStdString();
}
