// Logins, the one session, the start of the server.

#include "WebFixture.h"

#include "core/CoreTexts.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/ErrorList.h"
#include "platform/StandardError.h"
#include "platform/forms/FormRegistry.h"
#include "web/ControlKeys.h"
#include "web/Form15.h"
#include "web/Form8.h"
#include "web/LoginThrottle.h"
#include "web/MD5BAS.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

using namespace webtest;

namespace {

class WebSessionTest : public WebFixture
{
protected:
    bool servesStatus(const QString &cookie, const QString &from = QStringLiteral("127.0.0.1"))
    {
        return get(QStringLiteral("/index.htm"), cookie, from).bytes.contains("id=\"readings\"");
    }
    QStringList logins() const
    {
        return folder.query(folder.eventDb(), QStringLiteral("SELECT Time, loginIP FROM HTTPLOG ORDER BY rowid"));
    }
};

} // namespace

TEST_F(WebSessionTest, ALoginFromElsewhereEndsTheSession)
{
    const QString a = logIn(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(servesStatus(a));
    EXPECT_EQ(MessageHistory::instance().entry(0), QStringLiteral("2024/5/7 12:00:00  127.0.0.1 logged in via the web"));
    EXPECT_FALSE(servesStatus(a, QStringLiteral("127.0.0.2"))) << "the right hash from another address";

    const QString b = logIn(QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(servesStatus(b, QStringLiteral("127.0.0.2")));
    EXPECT_FALSE(servesStatus(a)) << "A's session has ended";
    EXPECT_EQ(logins(), (QStringList{"2024-05-07 12:00:00|127.0.0.1", "2024-05-07 12:00:00|127.0.0.2"}));
    EXPECT_FALSE(servesStatus(QString())) << "no hash at the session's own address";
}

// A page left open reloads itself with its cookie. Once another login has
// ended its session that cookie is stale: the login page, at once, and no
// guess at the password. A cookie from before a restart is one this run
// never served: one failed attempt, however often it comes back.
TEST_F(WebSessionTest, AnOpenTabIsNoPasswordGuesser)
{
    const auto logInsAndReloads = [&](const QString &cookie, const QString &from) {
        for (int n = 1; n <= 5; ++n) {
            logIn(QStringLiteral("127.0.0.2"));
            const Reply r = get(QStringLiteral("/index.htm"), cookie, from);
            EXPECT_TRUE(r.bytes.contains("id=\"key\"")) << "reload " << n;
            EXPECT_TRUE(r.bytes.contains("data-answer=\"\"")) << "reload " << n;
        }
        EXPECT_EQ(server().answersWaiting(), 0);
    };
    // Made-up hashes from the tab's address are guesses all the same: after
    // `free` of them, the next is slowed and said.
    std::vector<std::unique_ptr<QTcpSocket>> slowed;
    const auto guesses = [&](const QString &from, int free) {
        const auto guess = [](int n) { return QStringLiteral("kv=%1").arg(n, 32, 16, QLatin1Char('0')); };
        const QString said = QStringLiteral("from %1: 4 failed in a row").arg(from);
        for (int n = 1; n <= free; ++n)
            get(QStringLiteral("/index.htm"), guess(n), from);
        EXPECT_TRUE(korva::ErrorList::instance().lines().filter(said).isEmpty());
        slowed.push_back(std::make_unique<QTcpSocket>());
        slowed.back()->bind(QHostAddress(from));
        slowed.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(slowed.back()->waitForConnected(GenerousWaitMs));
        slowed.back()->write("GET /index.htm HTTP/1.1\r\nCookie: " + guess(free + 1).toUtf8() + "\r\n\r\n");
        EXPECT_TRUE(waitFor([&] { return server().answersWaiting() == 1; }));
        EXPECT_EQ(korva::ErrorList::instance().lines().filter(said).size(), 1);
    };

    const QString tab = logIn(QStringLiteral("127.0.0.1"));
    logInsAndReloads(tab, QStringLiteral("127.0.0.1"));
    guesses(QStringLiteral("127.0.0.1"), LoginThrottle::FreeFailures);

    const QString earlier = logIn(QStringLiteral("127.0.0.3"));
    WebSever::StopWebServer();
    WebSever::StartWebServer();
    ASSERT_TRUE(server().isListening());
    logInsAndReloads(earlier, QStringLiteral("127.0.0.3"));
    guesses(QStringLiteral("127.0.0.3"), LoginThrottle::FreeFailures - 1);
}

// Another program on the same host sets cookies of 32 hex digits, which
// the browser sends to Korva too: the owner's session is read from Korva's
// own cookie, and the others are no guesses, however often they come.
TEST_F(WebSessionTest, OtherProgramsCookiesNeitherGuessNorLockTheOwnerOut)
{
    QString others;
    for (int n = 1; n <= 5; ++n)
        others += QStringLiteral("app%1=%2; ").arg(n).arg(MD5BAS::MD5Hex(QString::number(n)));
    const QString session = logIn();
    EXPECT_TRUE(servesStatus(others + session));
    EXPECT_TRUE(servesStatus(session + QStringLiteral("; ") + others.chopped(2)));
    // A login made with them beside it holds too.
    const QString login = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    EXPECT_TRUE(servesStatus(others + login, QStringLiteral("127.0.0.2")));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.2"));
    // From an address that is not logged in, only the login page, and no
    // failed login, though the other program's cookie changes each time.
    for (int n = 1; n <= 2 * LoginThrottle::FreeFailures; ++n)
        EXPECT_FALSE(servesStatus(QStringLiteral("app=") + MD5BAS::MD5Hex(QStringLiteral("visit %1").arg(n)), QStringLiteral("127.0.0.3")))
            << "request " << n;
    EXPECT_EQ(server().answersWaiting(), 0);
    const QString errors = korva::ErrorList::instance().lines().join(u'\n');
    EXPECT_FALSE(errors.contains(QStringLiteral("web passwords"))) << errors.toStdString();
}

TEST_F(WebSessionTest, KeysAndWhatLogsIn)
{
    static const QRegularExpression keyPattern(QStringLiteral("\\A[A-Za-z0-9]{31}\\z"));
    EXPECT_TRUE(keyPattern.match(WebSever::SessionKey).hasMatch());
    EXPECT_TRUE(keyPattern.match(WebSever::PrevSessionKey).hasMatch());
    EXPECT_NE(WebSever::SessionKey, WebSever::PrevSessionKey);

    // A picture request carrying the current login hash logs in.
    const QString oldKey = WebSever::SessionKey;
    const QString cookie = QStringLiteral("kv=") + WebLogin::LoginHash(oldKey);
    EXPECT_TRUE(get(QStringLiteral("/OnNormal.gif"), cookie).bytes.startsWith("HTTP/1.0 200 OK"));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(WebSever::PrevSessionKey, oldKey);
    EXPECT_TRUE(servesStatus(cookie));

    // A hash of a key before the session's own logs nobody in.
    WebSever::StartWebServer();   // fresh keys: the old session is gone
    EXPECT_FALSE(servesStatus(cookie));
    EXPECT_EQ(logins().size(), 1);
}

TEST_F(WebSessionTest, UnusablePasswordsRefuseLoginsAndShutdowns)
{
    struct Case {
        QString login;
        QString control;
    };
    for (const Case &c : {Case{QString(), QString()}, Case{QString(64, QLatin1Char('p')), QStringLiteral("ctl\x01")},
                          Case{QStringLiteral("pässword"), QStringLiteral("ctl 456 \u00e9")}}) {
        DataCenter::settings().LoginPassword = c.login;
        DataCenter::settings().ControlPassword = c.control;
        korva::ErrorList::instance().clear();
        WebSever::StartWebServer();
        ASSERT_EQ(korva::ErrorList::instance().lines().size(), 1);
        EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains(
            QStringLiteral("refuses logins (no usable login password) and shutdown commands (no usable control password)")));
        // The login page has no key, so the page says no password is set.
        EXPECT_TRUE(get(QStringLiteral("/")).bytes.contains("id=\"key\" value=\"\""));
        // Even a hash made with the password itself logs nobody in.
        QString forged;
        try {
            forged = QStringLiteral("kv=") + MD5BAS::MD5Hex(MD5BAS::MD5Hex(c.login) + WebSever::SessionKey);
        } catch (const std::exception &) {
        }
        if (!forged.isEmpty()) {
            EXPECT_FALSE(servesStatus(forged));
        }
        EXPECT_TRUE(WebSever::LastLoginIP.isEmpty());
        EXPECT_TRUE(logins().isEmpty());
        // No control hash exists, so no shutdown can be commanded.
        EXPECT_EQ(server().AnyControl(QStringLiteral("M ") + ControlKeys::hash(ControlKeys::issue())),
                  CommandAnswer::NoControlPassword);
        EXPECT_FALSE(korva::forms().isLoaded(10));
    }
}

// A start that cannot listen says why on the message line, in the user's
// language (here English), with one date and time: another program holds
// the port, or the reason; the error list and standard error say it too.
TEST_F(WebSessionTest, ATakenPortFailsTheStartForTheWholeRun)
{
    DataCenter::coreTexts().langText = [](int row) { return language::LangText[std::size_t(row)]; };
    WebSever::StopWebServer();
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, quint16(port)));
    MessageHistory::instance().clear();
    korva::ErrorList::instance().clear();
    WebSever::StartWebServer();
    EXPECT_FALSE(server().isListening());
    EXPECT_TRUE(WebSever::ServerURL.isEmpty());
    EXPECT_EQ(MessageHistory::instance().entry(0),
              QStringLiteral("2024/5/7 12:00:00  The web server did not start: another program is using port %1").arg(port));
    EXPECT_EQ(korva::ErrorList::instance().lines().filter(
                  QStringLiteral("web server: cannot listen on port %1: another program is using this port").arg(port)).size(),
              1);
    EXPECT_TRUE(korva::form<Form15>().Caption().isEmpty());

    for (qint16 outside : {qint16(0), qint16(-5)}) {
        DataCenter::settings().WebPort = outside;
        WebSever::StartWebServer();
        EXPECT_EQ(MessageHistory::instance().entry(0).toStdString(),
                  QStringLiteral("2024/5/7 12:00:00  The web server did not start: port %1 is outside 1-32767")
                      .arg(outside)
                      .toStdString());
    }
    DataCenter::coreTexts().langText = {};
}

// The message line's entry keeps its two dates and times; standard error
// has its own time and gets the address alone.
TEST_F(WebSessionTest, StartSaysWhereTheServerIsAndStopClosesEverything)
{
    EXPECT_EQ(MessageHistory::instance().entry(0),
              QStringLiteral("2024/5/7 12:00:00  2024/5/7 12:00:00HTTP URL :  ") + WebSever::ServerURL);
    EXPECT_TRUE(WebSever::ServerURL.endsWith(QStringLiteral(":%1/index.htm").arg(port)));
    QStringList said;
    korva::StandardError::setSink([&](const QString &line) { said << line; });
    WebSever::StopWebServer();
    WebSever::StartWebServer();
    korva::StandardError::setSink({});
    EXPECT_EQ(said.filter(QStringLiteral("HTTP URL")),
              QStringList{korva::StandardError::named(QStringLiteral("HTTP URL :  ") + WebSever::ServerURL)});
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(idle.waitForConnected(GenerousWaitMs));
    ASSERT_TRUE(waitFor([&] { return server().connectionCount() == 1; }));
    WebSever::StopWebServer();
    EXPECT_EQ(server().connectionCount(), 0);
    EXPECT_EQ(WebSever::SocketCount, 0);
    EXPECT_FALSE(server().isListening());
    ASSERT_TRUE(waitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }));

    // Unloading is refused while the program runs.
    EXPECT_FALSE(server().Unload());
    EXPECT_TRUE(korva::forms().FormOpen(Form8::Number));
}

TEST_F(WebSessionTest, ALoginThatCannotBeRecordedIsStillALogin)
{
    folder.exec(folder.eventDb(), QStringLiteral("DROP TABLE HTTPLOG"));
    const QString cookie = QStringLiteral("kv=") + WebLogin::LoginHash(WebSever::SessionKey);
    EXPECT_TRUE(servesStatus(cookie));
    ASSERT_EQ(korva::ErrorList::instance().lines().size(), 1);
    EXPECT_TRUE(korva::ErrorList::instance().lines().first().contains(
        QStringLiteral("HTTPLOG: the web login of 127.0.0.1 was not recorded")));
    EXPECT_EQ(WebSever::LastLoginIP, QStringLiteral("127.0.0.1"));
}

TEST_F(WebSessionTest, StoppingWithoutAServerWindowBuildsNone)
{
    // The orderly end stops the server; a window never built has nothing
    // open and is not built for it.
    WebSever::StopWebServer();
    korva::forms().reset();
    WebSever::StopWebServer();
    EXPECT_FALSE(korva::forms().isLoaded(Form8::Number));
    EXPECT_EQ(WebSever::SocketCount, 0);
}
