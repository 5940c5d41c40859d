/*
 * Runs the web server inside the test process and gives tests a raw TCP client. SetUp resets
 * program state to a fixed clock, loads the English texts, copies the built web folder into the
 * program folder, writes the network settings and starts the server on a free port. TearDown stops
 * the server and resets the forms. get, post and logIn build requests by hand and send them
 * through exchange, which shares talk with exchangeThenEndSending. The server runs in this thread,
 * so talk must pump events itself after each part it writes.
 */
#include "WebFixture.h"

#include "core/Settings.h"
#include "core/CoreTexts.h"
#include "core/MessageHistory.h"
#include "mainwindow/Language.h"
#include "platform/ErrorList.h"
#include "platform/Wait.h"
#include "platform/forms/FormRegistry.h"
#include "web/Form8.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <sys/socket.h>

namespace webtest {

void loadEnglishTexts()
{
    QFile table(QStringLiteral(KORVA_SOURCE_DIR "/data/lang/LangData.tsv"));
    if (table.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            bool ok = false;
            const int row = fields.value(0).toInt(&ok);
            // Rows that fail to parse or fall outside the table are skipped, such as the empty
            // line after a trailing newline, whose first field does not parse as a number.
            if (ok && row >= 0 && row < language::LangTextCount)
                language::LangText[std::size_t(row)] = QString::fromUtf8(fields.value(1));
        }
    }
    // This runs after the table is filled, so whatever it builds from the texts sees the English
    // rows.
    language::SetLanguageText(0);
    DataCenter::coreTexts().eventTypeName = [](int index) {
        // Indexes outside 0 to 11 give an empty string instead of reading past EventTypeName.
        return index >= 0 && index < 12 ? language::EventTypeName[std::size_t(index)] : QString();
    };
}

namespace {

Reply talk(int port, const QList<QByteArray> &parts, const QString &from, int timeoutMs, bool endSending)
{
    Reply reply;
    QTcpSocket socket;
    // Binding to `from` first makes the server see that loopback address as the client, so a test
    // can act as several addresses.
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    // With no connection the reply is returned empty, with closed still false.
    if (!socket.waitForConnected(timeoutMs))
        return reply;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply.bytes += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { reply.closed = true; });
    for (const QByteArray &part : parts) {
        socket.write(part);
        socket.waitForBytesWritten(timeoutMs);
        // The end of sending follows the last part before the server has
        // read it.
        if (endSending && &part == &parts.last())
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        // The server runs in this thread: let it read what is on the wire.
        for (int i = 0; i < 3; ++i)
            korva::doEvents();
    }
    // On timeout closed stays false. The final readAll picks up bytes that arrived without a
    // handled readyRead.
    waitFor([&] { return reply.closed; }, timeoutMs);
    reply.bytes += socket.readAll();
    return reply;
}

} // namespace

Reply exchange(int port, const QList<QByteArray> &parts, const QString &from, int timeoutMs)
{
    return talk(port, parts, from, timeoutMs, false);
}

Reply exchangeThenEndSending(int port, const QByteArray &request, const QString &from)
{
    return talk(port, {request}, from, GenerousWaitMs, true);
}

void WebFixture::SetUp()
{
    eventtest::resetProgramState(QDateTime(QDate(2024, 5, 7), QTime(12, 0, 0)));
    loadEnglishTexts();
    QDir().mkpath(folder.path() + QStringLiteral("/httpEnglish"));
    const QDir built(QStringLiteral(KORVA_PROGRAM_DIR "/httpEnglish"));
    for (const QString &name : built.entryList(QDir::Files))
        QFile::copy(built.filePath(name), folder.path() + QStringLiteral("/httpEnglish/") + name);
    DataCenter::Settings &s = DataCenter::settings();
    s.NetworkOn = true;
    s.LoginPassword = LoginPassword;
    s.ControlPassword = ControlPassword;
    s.UPSShuntDownDelay = 1;
    s.SysShuntDownDelay = 2;
    // A port that was free a moment ago may have been taken meanwhile by a
    // test running in parallel: then the start is made again on another,
    // as if the first had never been tried.
    for (int attempt = 1;; ++attempt) {
        port = freePort();
        s.WebPort = qint16(port);
        WebSever::StartWebServer();
        // At most ten tries. A listening server stops the loop at once, so a later attempt only
        // follows a failed start.
        if (server().isListening() || attempt == 10)
            break;
        // The failed start's errors and messages are cleared so a test sees only those of the
        // start that held.
        korva::ErrorList::instance().clear();
        MessageHistory::instance().clear();
    }
    // After ten failed starts this assertion ends the test.
    ASSERT_TRUE(server().isListening());
}

void WebFixture::TearDown()
{
    WebSever::StopWebServer();
    korva::forms().reset();
    korva::doEvents();
}

Form8 &WebFixture::server()
{
    return korva::form<Form8>();
}

Reply WebFixture::get(const QString &path, const QString &cookie, const QString &from)
{
    QByteArray request = "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.isEmpty())
        request += "Cookie: " + cookie.toUtf8() + "\r\n";
    // The empty line ends the header, and a GET carries no body.
    return exchange(port, {request + "\r\n"}, from);
}

Reply WebFixture::post(const QString &path, const QByteArray &body, const QString &cookie, const QString &from)
{
    // The Cookie header is always sent, even when the cookie is empty.
    const QByteArray head = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie.toUtf8()
                            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n";
    return exchange(port, {head + body}, from);
}

QString WebFixture::logIn(const QString &from)
{
    // The cookie comes from the current session key. The GET makes the server see this login from
    // `from`, and its reply is ignored.
    const QString cookie = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    get(QStringLiteral("/index.htm"), cookie, from);
    return cookie;
}

QString WebFixture::webFile(const QString &name) const
{
    return folder.path() + QStringLiteral("/httpEnglish/") + name;
}

QByteArray WebFixture::fileBytes(const QString &name) const
{
    QFile file(webFile(name));
    // A missing or unreadable file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace webtest
