/*
 * Builds the fixtures shared by the SmsSender tests. They are marker texts that name their own
 * entries, loopback gateway settings held in memory or written as an ini file, a language
 * database, golden request files, and two loopback ports. One port refuses connections and the
 * other never answers them. Each port is found once per process through a function-local static,
 * and its sockets stay open so the port stays taken.
 */
#include "SmsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace smstest {

namespace {

// For example, "S" with count 3 gives "S0", "S1", "S2".
QStringList numbered(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << prefix + QString::number(i);
    return texts;
}

} // namespace

txtsend::SmsTexts markerTexts()
{
    txtsend::SmsTexts texts;
    // The counts come from SmsTexts, so every table index the sender can use has a marker.
    texts.StatusText = numbered(QStringLiteral("S"), txtsend::SmsTexts::StatusCount);
    texts.ReplyText = numbered(QStringLiteral("R"), txtsend::SmsTexts::ReplyCount);
    texts.ErrorText = numbered(QStringLiteral("E"), txtsend::SmsTexts::ErrorCount);
    texts.okCaption = QStringLiteral("OK");
    texts.startStatus = QStringLiteral("start");
    texts.noGateway = QStringLiteral("N");
    texts.zeroPhone = QStringLiteral("Z");
    texts.noSuchGateway = QStringLiteral("G");
    texts.noKnownCode = QStringLiteral("K");
    texts.closedEarly = QStringLiteral("C");
    texts.noAnswer = QStringLiteral("A");
    texts.refused = QStringLiteral("F");
    texts.hostNotFound = QStringLiteral("H");
    texts.unknownOutcome = QStringLiteral("U");
    return texts;
}

txtsend::GatewaySettings localSettings(quint16 port)
{
    txtsend::GatewaySettings settings;
    settings.gateway0Address = QStringLiteral("127.0.0.1");
    settings.gateway0HostName = QStringLiteral("sms.gateway.test");
    settings.gateway0Port = port;
    settings.gateway1Host = QStringLiteral("127.0.0.1");
    settings.gateway1Port = port;
    return settings;
}

void writeSettingsFile(const QString &folder, quint16 port)
{
    // The file is truncated on open if it already exists; a failed open ends the function at the
    // ASSERT, leaving no file written.
    QFile file(QDir(folder).filePath(QStringLiteral("txtsend.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The values match localSettings; both %1 markers take the same port.
    file.write(QStringLiteral("[Gateway0]\nAddress=127.0.0.1\nHostName=sms.gateway.test\nPort=%1\n"
                              "[Gateway1]\nHost=127.0.0.1\nPort=%1\n")
                   .arg(port)
                   .toUtf8());
}

void writeLangData(const QString &folder)
{
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("database")));
    const QByteArray path = QDir(folder).filePath(QStringLiteral("database/LangData.db")).toUtf8();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // The table is created fresh. sqlite3_exec stops at its first failing statement, so in a
    // folder whose database already has LangData no row is added. The 375 inserts run in one
    // transaction.
    QByteArray sql = "CREATE TABLE LangData (ID INTEGER, English TEXT, TChinese TEXT, SChinese TEXT); BEGIN;";
    for (int row = 0; row < 375; ++row)
        sql += QStringLiteral("INSERT INTO LangData VALUES (%1, 'en%1', 'tw%1', 'cn%1');").arg(row).toUtf8();
    sql += "COMMIT;";
    // No error text is requested; a failure shows only as the result code. Because EXPECT does not
    // return, the database is still closed below.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QByteArray golden(const QString &name)
{
    // TXTSEND_TEST_DIR must be a string literal, since it is joined to "/golden/" at compile time.
    QFile file(QStringLiteral(TXTSEND_TEST_DIR "/golden/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test failed but lets it go on; the empty result then also fails
        // any comparison with received bytes.
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return QByteArray();
    }
    return file.readAll();
}

namespace {

// A socket bound to a free port on 127.0.0.1, held for the whole test
// process (no test running in parallel can be given the port meanwhile);
// -1 when there is none. `address` gets the port.
int loopbackSocket(sockaddr_in &address)
{
    // The port is left 0, so bind picks a free one; getsockname then reads the chosen port back
    // into address.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    return fd;
}

} // namespace

quint16 closedPort()
{
    // Bound but not listening: connections to it are refused.
    static const quint16 port = [] {
        // The lambda runs on the first call only; later calls get the same port, or 0 when no
        // socket could be bound.
        sockaddr_in address{};
        return loopbackSocket(address) < 0 ? quint16(0) : quint16(ntohs(address.sin_port));
    }();
    return port;
}

quint16 unansweredPort()
{
    static const quint16 port = [] {
        sockaddr_in address{};
        const int listener = loopbackSocket(address);
        // A backlog of 0 together with the connection below fills the accept queue; any failure
        // gives port 0.
        if (listener < 0 || ::listen(listener, 0) != 0)
            return quint16(0);
        // The one connection the queue takes, never accepted.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A blocking connect, which completes once the connection is queued; neither socket is
        // ever closed.
        if (filler < 0 || ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return quint16(0);
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

} // namespace smstest
