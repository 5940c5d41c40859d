#include "web/WebLogin.h"

#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/db/Database.h"
#include "web/MD5BAS.h"
#include "web/WebSever.h"

#include <QStringList>

namespace WebLogin {

namespace {

QString keyedHash(const QString &password, const QString &key)
{
    if (!isUsablePassword(password))
        return {};
    return MD5BAS::MD5Hex(MD5BAS::MD5Hex(password) + key);
}

// A login that cannot be recorded is still a login: the browser gets its
// answer and the error list says what is missing.
void recordLogin(const QString &ip)
{
    QString error;
    korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    if (db.isOpen()
        && db.execute(QStringLiteral("INSERT INTO [HTTPLOG] ([Time], [loginIP]) VALUES (?1, ?2)"),
                      {korva::dbDateTime(korva::Clock::now()), ip}, &error))
        return;
    ErrorLine::addText(QStringLiteral("HTTPLOG: the web login of %1 was not recorded: %2").arg(ip, error));
}

} // namespace

bool isUsablePassword(const QString &password)
{
    if (password.isEmpty() || password.size() > MD5BAS::MaxLength)
        return false;
    for (QChar c : password) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QString LoginHash(const QString &key)
{
    return keyedHash(DataCenter::settings().LoginPassword, key);
}

bool loginCheck(const QString &T, const QString &peerIP)
{
    const QString hash = LoginHash(WebSever::SessionKey);
    if (hash.isEmpty() || !T.contains(hash))
        return false;
    WebSever::LastLoginIP = peerIP;
    WebSever::PrevSessionKey = WebSever::SessionKey;
    WebSever::SessionKey = WebSever::MakeRandomKey();
    DataCenter::AddRecentEvent(peerIP + language::WebLoginStr);
    recordLogin(peerIP);
    return true;
}

bool passesGate(const QString &T, const QString &peerIP)
{
    if (WebSever::LastLoginIP.isEmpty() || peerIP != WebSever::LastLoginIP)
        return false;
    const QString hash = LoginHash(WebSever::PrevSessionKey);
    return !hash.isEmpty() && T.contains(hash);
}

void reportUnusablePasswords()
{
    QStringList refused;
    if (!isUsablePassword(DataCenter::settings().LoginPassword))
        refused << QStringLiteral("logins (no usable login password)");
    if (!isUsablePassword(DataCenter::settings().ControlPassword))
        refused << QStringLiteral("shutdown commands (no usable control password)");
    if (refused.isEmpty())
        return;
    ErrorLine::addText(QStringLiteral("web server: refuses %1; a password must be 1 to 63 printable ASCII characters")
                           .arg(refused.join(QStringLiteral(" and "))));
}

} // namespace WebLogin
