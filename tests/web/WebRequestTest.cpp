// Raw requests against the server in this process: bytes in, exact bytes
// out, and what the connections do.

#include "WebFixture.h"

#include "core/DataCenterReadings.h"
#include "core/MessageHistory.h"
#include "core/UserCommandSlot.h"
#include "platform/Clock.h"
#include "platform/ErrorList.h"
#include "platform/Wait.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/HttpAnswer.h"
#include "web/SlotChoice.h"
#include "web/WebSever.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace webtest;

namespace {

// Replies are compared byte for byte, so the refusal must match this head exactly, its fixed date
// included.
const QByteArray BadRequest = "HTTP/1.1 400 Bad Request\r\nDate: Wed, 14 Jun 2006 09:45:28 GMT\r\n"
                              "Connection:Close\r\nContent-Type: text/html\r\n\r\n";
// Every HTML page reply starts with this head. Case Empty shows that a page's bytes follow it
// directly.
const QByteArray HtmlHead = "HTTP/1.1 200 OK\r\nCache-Control: private\r\nContent-Type: text/html;\r\nPragma: no -cache\r\n\r\n";
// A GIF reply is this head followed by the file's bytes and nothing else, as case Gif checks.
const QByteArray GifHead = "HTTP/1.0 200 OK\r\nServer: Web Server 1.0\r\nDate: Thu, 10 May 2001\r\n23:28:00 +0800 (CST)\r\n"
                           "media-type: image/gif\r\nMIME-Version: 1.0\r\n\r\n";
// The head for .bmp files; case Bmp shows it is picked by the name even when the bytes are a
// GIF's.
const QByteArray BmpHead = "HTTP/1.1 200 OK\r\nDate: Sat, 10 Jun 2006\r\n11:01:58 GMT\r\nServer:\r\nVeltaroWebServer/1.1.5\r\n"
                           "Expires: Sat, 10 Jun 2006\r\n11:01:58 GMT\r\nPragma: no -cache\r\nmedia-type: image/x-MS-bmp\r\n"
                           "Pragma: no -cache\r\nMIME-Version: 1.0\r\n\r\n";

// The login page is known by its hidden "key" field carrying WebSever::SessionKey, which
// sessionCookie hashes together with the password's hash.
bool isLoginPage(const QByteArray &reply)
{
    return reply.startsWith(HtmlHead) && reply.contains("id=\"key\" value=\"" + WebSever::SessionKey.toUtf8() + "\"");
}

bool isStatusPage(const QByteArray &reply)
{
    // A leftover "<%" would mean a template marker was sent unreplaced.
    return reply.startsWith(HtmlHead) && reply.contains("id=\"readings\"") && !reply.contains("<%");
}

class WebRequestTest : public WebFixture
{
protected:
    // Connections from `from` that send nothing, each taken into a free
    // slot by the server a millisecond after the one before, oldest first.
    std::vector<std::unique_ptr<QTcpSocket>> openIdle(int count, const QString &from)
    {
        // Waiting for the count to rise before advancing the clock gives each accepted connection
        // a distinct time, one millisecond apart. With no other connections open, idle[i] then
        // sits in slot i + 1, which the slot tests rely on (idle[41] is slot 42).
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < count; ++i) {
            const int before = server().connectionCount();
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(from));
            socket->connectToHost(QHostAddress::LocalHost, quint16(port));
            EXPECT_TRUE(socket->waitForConnected(GenerousWaitMs));
            EXPECT_TRUE(waitFor([&] { return server().connectionCount() > before; }));
            korva::Clock::advance(1);
            idle.push_back(std::move(socket));
        }
        return idle;
    }
};

} // namespace

TEST_F(WebRequestTest, PathsAndTheGate)
{
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO allevent VALUES ('2024-05-07 11:00:00', 1)"));
    // x.bmp holds a GIF's bytes, so the reply head can only come from the extension.
    QFile::copy(webFile("OnNormal.gif"), webFile("x.bmp"));
    QFile note(webFile("note.txt"));
    note.open(QIODevice::WriteOnly);
    note.write("plain bytes");
    note.close();
    // Opening for writing creates the zero-length page.
    QFile(webFile("empty.htm")).open(QIODevice::WriteOnly);
    // Two symbolic links: out.htm leads out of the web folder to the event database, and in.htm
    // leads to a page inside it. Only the one inside may be served.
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
    // With the cookie a known path is served; without it, anything but the login page and the GIF
    // gives the login page, while a path that is refused with the cookie gets 400.
    for (const Case &c : cases) {
        const Reply r = get(QString::fromUtf8(c.path), c.withCookie ? cookie : QString());
        SCOPED_TRACE(std::string(c.path) + (c.withCookie ? " with the cookie" : ""));
        // Every reply, refusals included, ends with the server closing the connection.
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
    // No path, refused or not, may put a line in the error list.
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join('\n').toStdString();
}

TEST_F(WebRequestTest, RequestsRefusedBeforeTheyAreRead)
{
    const QString cookie = logIn();
    const QByteArray c = "Cookie: " + cookie.toUtf8() + "\r\n";
    // The limits traced here: a body length of 8193 is refused and a head past 8192 bytes is
    // refused. A length with trailing junk ("4x") and a POST body without T1= are refused too, and
    // so is a head with a bare LF, which is refused without waiting for the head to end.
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
        "GET /login.htm HTTP/1.1\nHost: x\n\n",                                                // bare LF line ends
        "GET /login.htm HTTP/1.1\r\nHost: x\n\r\n",                                          // one bare LF
        "GET /login.htm HTTP/1.1\rHost: x\r\n\r\n",                                          // a bare CR
        "GET /login.htm HTTP/1.1\nHost: x",                                                    // refused before its end
    };
    for (const QByteArray &request : refused) {
        // Each request goes on its own connection, so one refusal cannot affect the next.
        const Reply r = exchange(port, {request});
        EXPECT_EQ(r.bytes, BadRequest) << request.left(80).toStdString();
        EXPECT_TRUE(r.closed);
    }
    // The chunked body carried T1=T, so an empty command shows it was refused before its body was
    // read.
    EXPECT_TRUE(DataCenter::UserCommand().isEmpty()) << "the chunked T1=T never ran";
}

TEST_F(WebRequestTest, SplitPostIsAnsweredWhenItsBodyArrives)
{
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    const QString cookie = logIn();
    const QByteArray head = "POST /controlmain.htm HTTP/1.1\r\nCookie: " + cookie.toUtf8() + "\r\nContent-Length: 4\r\n\r\n";
    // The head arrives whole, then the four-byte body comes as "T1=" and "T". The server must hold
    // the request until all Content-Length bytes have come, and only then run it and answer.
    const Reply r = exchange(port, {head, "T1=", "T"});
    EXPECT_TRUE(r.bytes.startsWith(HtmlHead));
    // The control page carries the newest control key.
    EXPECT_TRUE(r.bytes.contains("id=\"control-key\" value=\"" + ControlKeys::last().toUtf8() + "\""));
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("T"));
    // A head split between the CR and the LF of a line end is whole once both came.
    EXPECT_TRUE(exchange(port, {"GET / HTTP/1.1\r", "\n\r\n"}).bytes.startsWith(HtmlHead));
}

TEST_F(WebRequestTest, ARequestIsAnsweredAfterItsClientEndedItsSending)
{
    // The client sends its request and ends its sending side at once (it
    // still reads): the request is carried out and answered.
    DataCenter::UPSReadings.LinkOK = DataCenter::True;
    // One login serves every case, since each request carries the same cookie.
    const QByteArray cookie = logIn().toUtf8();
    struct Case {
        const char *what;
        QByteArray request;
        bool (*answered)(const QByteArray &reply);
    };
    // The cases cover a page without a session, a page with one, a refusal and a command. Each is
    // sent and then the client's sending side is shut, so none may be dropped for the half-close.
    const Case cases[] = {
        {"the login page over HTTP/1.0", "GET /login.htm HTTP/1.0\r\n\r\n", isLoginPage},
        {"the session's status page", "GET /index.htm HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n", isStatusPage},
        {"a refused head", "GET /login.htm HTTP/1.1\nHost: x\n\n", [](const QByteArray &r) { return r == BadRequest; }},
        {"the beeper", "POST /controlmain.htm HTTP/1.1\r\nCookie: " + cookie + "\r\nContent-Length: 4\r\n\r\nT1=Q",
         [](const QByteArray &r) { return r.startsWith(HtmlHead) && r.contains("data-answer=\"sent\""); }},
    };
    for (const Case &c : cases) {
        const Reply r = exchangeThenEndSending(port, c.request);
        EXPECT_TRUE(c.answered(r.bytes)) << c.what << ": " << r.bytes.left(120).toStdString();
        EXPECT_TRUE(r.closed) << c.what;
    }
    // "Q" as the last command shows the beeper post ran although the client had stopped sending.
    EXPECT_EQ(DataCenter::UserCommand(), QStringLiteral("Q"));
    // Every half-closed connection is released once answered.
    EXPECT_TRUE(waitFor([&] { return server().connectionCount() == 0; }));
}

// The expected value is a slot number, with 0 for none.
TEST(WebSlotChoice, WhichConnectionYieldsItsSlot)
{
    using SlotChoice::Holder;
    // Worked cases show the rule. The address holding the most slots is tried first, picking its
    // connection with the lowest third value among those whose fourth value is true. Ties between
    // addresses go to the lowest third value. If that address has no connection that can yield,
    // the next is tried: in the sixth case b's two cannot yield, so a (5) beats c (9) and slot 1
    // is chosen.
    struct Case {
        const char *what;
        QList<Holder> holders;
        int expected;
    };
    const Case cases[] = {
        {"the idle longest", {{1, "a", 30, true}, {2, "a", 10, true}, {3, "a", 20, true}}, 2},
        {"only those waiting on their peer", {{1, "a", 10, false}, {2, "a", 30, true}, {3, "a", 20, false}}, 2},
        {"none can yield", {{1, "a", 10, false}, {2, "b", 20, false}}, 0},
        {"the address holding the most, though another's is idle longer",
         {{1, "a", 5, true}, {2, "b", 10, true}, {3, "b", 20, true}}, 2},
        {"the most holding, even where only some of its connections can yield",
         {{1, "a", 5, true}, {2, "b", 10, false}, {3, "b", 20, true}}, 3},
        {"the next address when the most holding has none that can yield",
         {{1, "a", 5, true}, {2, "b", 1, false}, {3, "b", 2, false}, {4, "c", 9, true}}, 1},
        {"equal holdings: the idle longest of them", {{1, "a", 20, true}, {2, "b", 10, true}}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SlotChoice::slotToFree(c.holders), c.expected) << c.what;
}

TEST_F(WebRequestTest, ANewConnectionTakesTheSlotOfTheOneIdleLongest)
{
    // Fills every slot with idle connections from one address.
    auto idle = openIdle(WebSever::MaxSockets, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(WebSever::SocketCount, WebSever::MaxSockets);
    // Aborting sends nothing, so the server sees the peer vanish, frees slot 42, and logs no
    // error.
    idle[41]->abort();   // slot 42: a peer that leaves without a word
    ASSERT_TRUE(waitFor([&] { return !server().slotInUse(42); }));
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << "a peer that leaves early is no error";
    // With a slot free, the newcomer takes it and no other connection is dropped.
    idle[41] = std::move(openIdle(1, QStringLiteral("127.0.0.1")).front());
    EXPECT_TRUE(server().slotInUse(42)) << "the free slot, no other dropped";
    EXPECT_EQ(server().connectionCount(), WebSever::MaxSockets);

    // The oldest sends its request, which the server has not read yet: it
    // is answered. The next oldest, idle longest, makes room for a newcomer
    // and is told the server is busy.
    QByteArray first;
    QByteArray second;
    // Replies are collected as they arrive, so nothing is lost if the socket closes before the
    // check.
    QObject::connect(idle[0].get(), &QTcpSocket::readyRead, [&] { first += idle[0]->readAll(); });
    QObject::connect(idle[1].get(), &QTcpSocket::readyRead, [&] { second += idle[1]->readAll(); });
    // idle[0] now has an unread request, so it is not idle. This leaves idle[1] as the one idle
    // longest when the newcomer below needs a slot.
    idle[0]->write("GET / HTTP/1.1\r\n\r\n");
    idle[0]->flush();
    EXPECT_TRUE(isLoginPage(get(QStringLiteral("/")).bytes));
    EXPECT_TRUE(waitFor([&] { return first.contains("</html>"); }));
    EXPECT_TRUE(waitFor([&] { return idle[1]->state() == QAbstractSocket::UnconnectedState; }));
    second += idle[1]->readAll();
    // The dropped connection gets exactly the busy answer, a 503, before it is closed.
    EXPECT_EQ(second, HttpAnswer::busy());
    EXPECT_TRUE(second.startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << second.toStdString();
    EXPECT_LE(server().connectionCount(), WebSever::MaxSockets);
    // Only idle[1] yields; every later connection stays connected.
    for (std::size_t i = 2; i < idle.size(); ++i)
        EXPECT_EQ(idle[i]->state(), QAbstractSocket::ConnectedState) << "connection " << i + 1;
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty());
}

TEST_F(WebRequestTest, TheAddressHoldingTheMostSlotsYieldsFirst)
{
    // 127.0.0.1's five connections are idle longest, yet 127.0.0.2, which
    // holds the other 95, gives up its own for a newcomer from either.
    const auto few = openIdle(5, QStringLiteral("127.0.0.1"));
    const auto many = openIdle(WebSever::MaxSockets - 5, QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<QTcpSocket>> newcomers;
    for (const QString &from : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(from.toStdString());
        newcomers.push_back(std::make_unique<QTcpSocket>());
        newcomers.back()->bind(QHostAddress(from));
        newcomers.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        const QTcpSocket &yielding = *many[newcomers.size() - 1];
        EXPECT_TRUE(waitFor([&] { return yielding.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(std::all_of(few.begin(), few.end(), [](const auto &s) { return s->state() == QAbstractSocket::ConnectedState; }));
    }
}

TEST_F(WebRequestTest, TheSlotsLeaveHandlesToTheRestOfTheMonitor)
{
    // A handle limit that leaves few free at the start: the server takes
    // fewer slots and never reaches the limit (no failed accept).
    WebSever::StopWebServer();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Counts the descriptors now open through /proc/self/fd.
    const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    rlimit tight = saved;
    // Leaves only HandleReserve plus 40 descriptors, fewer than MaxSockets slots would need. The
    // server must size its slots to fit and still keep HandleReserve for the rest of the monitor.
    tight.rlim_cur = rlim_t(open + Form8::HandleReserve + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    WebSever::StartWebServer();
    const int slotCount = server().slotCount();
    if (server().isListening()) {
        // With every slot held, a newcomer must still be answered by taking a yielded slot rather
        // than by a failed accept.
        const auto idle = openIdle(slotCount, QStringLiteral("127.0.0.1"));
        const Reply r = get(QStringLiteral("/"));
        EXPECT_TRUE(isLoginPage(r.bytes));
        EXPECT_LE(server().connectionCount(), slotCount);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(server().isListening());
    EXPECT_LT(slotCount, WebSever::MaxSockets);
    EXPECT_GT(slotCount, 0);
    EXPECT_TRUE(korva::ErrorList::instance().lines().isEmpty()) << korva::ErrorList::instance().lines().join('\n').toStdString();
}

TEST_F(WebRequestTest, RequestNotCompleteInTimeIsDroppedUnanswered)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(GenerousWaitMs));
    client.write("GET /index.htm HTTP/1.1\r\n");
    // The incomplete head keeps slot 1 in use.
    ASSERT_TRUE(waitFor([&] { return server().slotInUse(1); }));
    // After exactly RequestMs the connection is kept; one millisecond more drops it. A request is
    // dropped only once its time is strictly over RequestMs. The clock is advanced by hand, and
    // Timer1->fire runs the sweep at once.
    korva::Clock::advance(Form8::RequestMs);
    server().Timer1->fire();
    EXPECT_TRUE(server().slotInUse(1)) << Form8::RequestMs << " ms are allowed";
    korva::Clock::advance(1);
    server().Timer1->fire();
    EXPECT_FALSE(server().slotInUse(1));
    ASSERT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    // Dropped unanswered: no bytes, not even a refusal.
    EXPECT_TRUE(client.readAll().isEmpty());
}

TEST_F(WebRequestTest, AnswerNotWrittenWithinThirtySecondsIsAborted)
{
    QFile big(webFile("big.gif"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 64 MiB cannot fit in the socket buffers of a peer that does not read, so the answer stays
    // unfinished.
    big.write(QByteArray(64 * 1024 * 1024, 'g'));
    big.close();
    QTcpSocket client;
    // A one-byte read buffer stops Qt from draining the kernel's buffers, so they fill.
    client.setReadBufferSize(1);   // a peer that does not read
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(GenerousWaitMs));
    client.write("GET /big.gif HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return server().slotInUse(1); }));
    // Lets the server write until its sends are blocked.
    for (int i = 0; i < 20; ++i)
        korva::doEvents();
    // One millisecond past AnswerMs, the sweep aborts the answer.
    korva::Clock::advance(Form8::AnswerMs + 1);
    server().Timer1->fire();
    EXPECT_FALSE(server().slotInUse(1));
    ASSERT_EQ(korva::ErrorList::instance().lines().size(), 1);
    // Exactly one error line, stamped with the test clock after the advance.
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
    // The client sockets are made before the limit is tightened, so they already hold their
    // descriptors.
    for (int &fd : clients)
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    int highest = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        highest = std::max(highest, fd.toInt());
    rlimit tight = saved;
    // Sixteen more than the highest open descriptor; dup then takes all of them.
    tight.rlim_cur = rlim_t(highest) + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    // dup fails once no descriptor number is left, so nothing remains for accept.
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        fillers.push_back(fd);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients)
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    // The failed accept must be logged.
    const bool logged = waitFor([] { return !korva::ErrorList::instance().lines().isEmpty(); });
    // A sweep tries again while still no handle is free: that failure of
    // the same run is not said again.
    server().Timer1->fire();
    const bool haltedAgain = waitFor([&] { return server().Winsock1.isHalted(); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : fillers)
        ::close(fd);
    ASSERT_TRUE(logged);
    EXPECT_TRUE(haltedAgain);
    EXPECT_EQ(korva::ErrorList::instance().lines(), QStringList{QStringLiteral("12:00:00form8 WINSOCKET0出現10055錯誤")});
    // A halted listener still counts as listening, so the port stays open to clients.
    EXPECT_TRUE(server().isListening());

    // The next sweep takes the listener up again: the waiting clients are answered.
    server().Timer1->fire();
    // The clients connected while accept was failing; after the next sweep they are accepted and
    // answered.
    for (int fd : clients)
        ::send(fd, "GET / HTTP/1.1\r\n\r\n", 18, 0);
    EXPECT_TRUE(waitFor([&] { return get(QStringLiteral("/")).bytes.startsWith(HtmlHead); }));
    for (int fd : clients)
        ::close(fd);
}
