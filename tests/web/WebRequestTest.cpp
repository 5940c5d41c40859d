// Raw requests against the server in this process: bytes in, exact bytes
// out, and what the connections do.

#include "WebFixture.h"

#include "core/MessageHistory.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/Wait.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/HttpAnswer.h"
#include "web/WebSever.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace webtest;

namespace {

const QByteArray BadRequest = "HTTP/1.1 400 Bad Request\r\nDate: Wed, 14 Jun 2006 09:45:28 GMT\r\n"
                              "Connection:Close\r\nContent-Type: text/html\r\n\r\n";
const QByteArray HtmlHead = "HTTP/1.1 200 OK\r\nCache-Control: private\r\nContent-Type: text/html;\r\nPragma: no -cache\r\n\r\n";
const QByteArray GifHead = "HTTP/1.0 200 OK\r\nServer: Web Server 1.0\r\nDate: Thu, 10 May 2001\r\n23:28:00 +0800 (CST)\r\n"
                           "media-type: image/gif\r\nMIME-Version: 1.0\r\n\r\n";
const QByteArray BmpHead = "HTTP/1.1 200 OK\r\nDate: Sat, 10 Jun 2006\r\n11:01:58 GMT\r\nServer:\r\nVeltaroWebServer/1.1.5\r\n"
                           "Expires: Sat, 10 Jun 2006\r\n11:01:58 GMT\r\nPragma: no -cache\r\nmedia-type: image/x-MS-bmp\r\n"
                           "Pragma: no -cache\r\nMIME-Version: 1.0\r\n\r\n";

bool isLoginPage(const QByteArray &reply)
{
    return reply.startsWith(HtmlHead) && reply.contains("id=\"key\" value=\"" + WebSever::SessionKey.toUtf8() + "\"");
}

bool isStatusPage(const QByteArray &reply)
{
    return reply.startsWith(HtmlHead) && reply.contains("id=\"readings\"") && !reply.contains("<%");
}

class WebRequestTest : public WebFixture {};

} // namespace

TEST_F(WebRequestTest, PathsAndTheGate)
{
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-05-07 11:00:00', 1)"));
    QFile::copy(webFile("OnNormal.gif"), webFile("x.bmp"));
    QFile note(webFile("note.txt"));
    note.open(QIODevice::WriteOnly);
    note.write("plain bytes");
    note.close();
    QFile(webFile("empty.htm")).open(QIODevice::WriteOnly);
    QFile::link(folder.path() + "/database/Event.db", webFile("out.htm"));
    QFile::link(webFile("index.htm"), webFile("in.htm"));
    const QString cookie = logIn();

    enum Expect { Login, Status, Bad, Gif, Bmp, Raw, Empty };
    struct Case {
        const char *path;
        bool withCookie;
        Expect expect;
    };
    const Case cases[] = {
        {"/", false, Login},
        {"/login.htm", false, Login},
        {"/OnNormal.gif", false, Gif},
        {"/index.htm", false, Login},
        {"/index.htm", true, Status},
        {"/in.htm", true, Status},              // a link inside the folder
        {"/controlmain.htm", false, Login},
        {"/x.bmp", false, Login},               // charts hold logged data
        {"/x.bmp", true, Bmp},
        {"/note.txt", true, Raw},
        {"/empty.htm", true, Empty},
        {"/index.htm?a=1", true, Bad},
        {"/../config.kvx", true, Bad},
        {"/%2e%2e/database/Event.db", true, Bad},
        {"/out.htm", true, Bad},                // a link out of the folder
        {"/*", true, Bad},
        {"/index.ht?", true, Bad},
        {"/a\\b.htm", true, Bad},
        {"/INDEX.HTM", true, Bad},
        {"/nothing.gif", false, Login},
        {"/nothing.gif", true, Bad},
        {"//", true, Bad},                      // the folder itself
    };
    for (const Case &c : cases) {
        const Reply r = get(QString::fromUtf8(c.path), c.withCookie ? cookie : QString());
        SCOPED_TRACE(std::string(c.path) + (c.withCookie ? " with the cookie" : ""));
        EXPECT_TRUE(r.closed);
        switch (c.expect) {
        case Login: EXPECT_TRUE(isLoginPage(r.bytes)) << r.bytes.left(300).toStdString(); break;
        case Status: EXPECT_TRUE(isStatusPage(r.bytes)) << r.bytes.left(300).toStdString(); break;
        case Bad: EXPECT_EQ(r.bytes, BadRequest); break;
        case Gif: EXPECT_EQ(r.bytes, GifHead + fileBytes("OnNormal.gif")); break;
        case Bmp: EXPECT_EQ(r.bytes, BmpHead + fileBytes("x.bmp")); break;
        case Raw: EXPECT_EQ(r.bytes, QByteArray("plain bytes")); break;
        case Empty: EXPECT_EQ(r.bytes, HtmlHead + "\r\n"); break;
        }
    }
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join('\n').toStdString();
}

TEST_F(WebRequestTest, RequestsRefusedBeforeTheyAreRead)
{
    const QString cookie = logIn();
    const QByteArray c = "Cookie: " + cookie.toUtf8() + "\r\n";
    const QList<QByteArray> refused = {
        "HEAD /index.htm HTTP/1.1\r\n" + c + "\r\n",
        "PUT /index.htm HTTP/1.1\r\n" + c + "Content-Length: 0\r\n\r\n",
        "POST /controlmain.htm HTTP/1.1\r\n" + c + "Transfer-Encoding: chunked\r\n\r\n4\r\nT1=T\r\n0\r\n\r\n",
        "POST /controlmain.htm HTTP/1.1\r\n" + c + "\r\nT1=T",                                 // no length
        "POST /controlmain.htm HTTP/1.1\r\n" + c + "Content-Length: 8193\r\n\r\n",
        "POST /controlmain.htm HTTP/1.1\r\n" + c + "Content-Length: 4x\r\n\r\nT1=T",
        "GET /index.htm HTTP/1.1\r\n" + c + "X: " + QByteArray(8192, 'a') + "\r\n\r\n",    // head over 8 KiB
        "GET /index.htm\r\n" + c + "\r\n",                                                      // no blank after the path
        "POST /controlmain.htm HTTP/1.1\r\n" + c + "Content-Length: 4\r\n\r\nT2=T",           // no T1=
    };
    for (const QByteArray &request : refused) {
        const Reply r = exchange(port, {request});
        EXPECT_EQ(r.bytes, BadRequest) << request.left(80).toStdString();
        EXPECT_TRUE(r.closed);
    }
    EXPECT_TRUE(DataCenter::UserCommand().isEmpty()) << "the chunked T1=T never ran";
}

TEST_F(WebRequestTest, SplitPostIsAnsweredWhenItsBodyArrives)
{
    const QString cookie = logIn();
    const QByteArray head = "POST /controlmain.htm HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: 4\r\n\r\n";
    const Reply r = exchange(port, {head, "T1=", "T"});
    EXPECT_TRUE(r.bytes.startsWith(HtmlHead));
    EXPECT_TRUE(r.bytes.contains("id=\"control-key\" value=\"" + ControlKeys::last().toUtf8() + "\""));
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("T"));
}

TEST_F(WebRequestTest, ConnectionsTakeTheLowestFreeSlotUpToAHundred)
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < WebSever::MaxSockets; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(idle.back()->waitForConnected(GenerousWaitMs));
    }
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == WebSever::MaxSockets; }));
    EXPECT_EQ(WebSever::SocketCount, WebSever::MaxSockets);

    // The 101st waits in the backlog and is answered once a slot frees.
    QTcpSocket extra;
    QByteArray answer;
    QObject::connect(&extra, &QTcpSocket::readyRead, [&] { answer += extra.readAll(); });
    extra.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(extra.waitForConnected(GenerousWaitMs));
    extra.write("GET / HTTP/1.1\r\n\r\n");
    letEventsRun(300);
    EXPECT_TRUE(answer.isEmpty()) << "no slot is free";
    idle[41]->abort();   // slot 42: a peer that leaves without a word
    ASSERT_TRUE(waitFor([&] { return answer.contains("</html>"); }));
    EXPECT_EQ(WebSever::SocketCount, WebSever::MaxSockets) << "the waiting connection took the freed slot";
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << "a peer that leaves early is no error";
}

TEST_F(WebRequestTest, RequestNotCompleteWithinTenSecondsIsDroppedUnanswered)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(GenerousWaitMs));
    client.write("GET /index.htm HTTP/1.1\r\n");
    ASSERT_TRUE(waitFor([&] { return server().slotInUse(1); }));
    korva::Clock::advance(Form8::RequestMs);
    server().Timer1->fire();
    EXPECT_TRUE(server().slotInUse(1)) << "10 s are allowed";
    korva::Clock::advance(1);
    server().Timer1->fire();
    EXPECT_FALSE(server().slotInUse(1));
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(client.readAll().isEmpty());
}

TEST_F(WebRequestTest, AnswerNotWrittenWithinThirtySecondsIsAborted)
{
    QFile big(webFile("big.gif"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(64 * 1024 * 1024, 'g'));
    big.close();
    QTcpSocket client;
    client.setReadBufferSize(1);   // a peer that does not read
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(GenerousWaitMs));
    client.write("GET /big.gif HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return server().slotInUse(1); }));
    for (int i = 0; i < 20; ++i)
        korva::doEvents();
    korva::Clock::advance(Form8::AnswerMs + 1);
    server().Timer1->fire();
    EXPECT_FALSE(server().slotInUse(1));
    ASSERT_EQ(korva::ErrorList::instance().lines().size(), 1);
    EXPECT_EQ(korva::ErrorList::instance().lines().first(), QStringLiteral("12:00:30form8 WINSOCKET1出現10060錯誤"));
}

TEST_F(WebRequestTest, AListenerErrorIsLoggedAndTheListenerListensOn)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens descriptors of its own to check memory,
    // and takes their failure for a fault.
    GTEST_SKIP() << "no descriptors can be withheld from the sanitizers' runtime";
#endif
    // Clients made first; then no file descriptor is left for the server to
    // accept them with.
    int clients[2];
    for (int &fd : clients)
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    int highest = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        highest = std::max(highest, fd.toInt());
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(highest) + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        fillers.push_back(fd);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients)
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    const bool logged = waitFor([] { return !korva::ErrorList::instance().lines().isEmpty(); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : fillers)
        ::close(fd);
    ASSERT_TRUE(logged);
    EXPECT_EQ(korva::ErrorList::instance().lines().first(), QStringLiteral("12:00:00form8 WINSOCKET0出現10055錯誤"));
    EXPECT_TRUE(server().isListening());

    // The next sweep takes the listener up again: the waiting clients are answered.
    server().Timer1->fire();
    for (int fd : clients)
        ::send(fd, "GET / HTTP/1.1\r\n\r\n", 18, 0);
    EXPECT_TRUE(waitFor([&] { return get(QStringLiteral("/")).bytes.startsWith(HtmlHead); }));
    for (int fd : clients)
        ::close(fd);
}
