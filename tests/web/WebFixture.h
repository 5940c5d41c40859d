#pragma once
// The web server in the test process: a program folder with the built
// English web folder and real Event.db/data.db, the English language texts,
// settings with both passwords, a frozen clock, Form8 listening on a free
// port of 127.0.0.1; and a raw client that sends bytes and collects the
// answer up to the server's close.

#include "EventsFixture.h"
#include "FreePort.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

class Form8;

namespace webtest {

inline const QString LoginPassword = QStringLiteral("secret123");
inline const QString ControlPassword = QStringLiteral("ctl456");

// Fills the language texts (English column of the language table) and the
// lists made from them.
void loadEnglishTexts();

struct Reply {
    QByteArray bytes;
    bool closed = false;   // the server closed the connection
};

// Sends the parts one after another (each read by the server before the
// next goes out) from the address `from`, then collects until the server
// closes or timeoutMs pass.
Reply exchange(int port, const QList<QByteArray> &parts, const QString &from = QStringLiteral("127.0.0.1"),
               int timeoutMs = GenerousWaitMs);
// Sends `request` from `from` and then ends the client's sending side (it
// still reads), as `printf ... | socat - TCP:...` does; collects the answer
// up to the server's close.
Reply exchangeThenEndSending(int port, const QByteArray &request, const QString &from = QStringLiteral("127.0.0.1"));

// The status line of the answer: 200, or 400 for a refused request.
inline bool isOk(const Reply &reply)
{
    return reply.bytes.startsWith("HTTP/1.1 200 OK\r\n");
}

inline bool isBadRequest(const Reply &reply)
{
    return reply.bytes.startsWith("HTTP/1.1 400 Bad Request\r\n");
}

class WebFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Form8 &server();
    // A GET of `path`, with the cookie when given.
    Reply get(const QString &path, const QString &cookie = QString(), const QString &from = QStringLiteral("127.0.0.1"));
    // A POST of `body` to `path` with the cookie.
    Reply post(const QString &path, const QByteArray &body, const QString &cookie,
               const QString &from = QStringLiteral("127.0.0.1"));
    // Logs in from `from` with the current key; the cookie of the session.
    QString logIn(const QString &from = QStringLiteral("127.0.0.1"));
    QString webFile(const QString &name) const;
    QByteArray fileBytes(const QString &name) const;

    eventtest::ProgramFolderFixture folder;
    int port = 0;
};

} // namespace webtest
