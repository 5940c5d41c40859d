/*
 * Checks requests for login and session hashes and rotates the keys. The values of the cookie
 * SessionCookie and the body of a POST are scanned for words of 32 lowercase hex digits. One equal
 * to the hash of SessionKey logs the peer in, moving SessionKey to PrevSessionKey and making a new
 * SessionKey, so the hash of PrevSessionKey is the session's proof. The hashes of sessions that a
 * later login ended are remembered, so a stale page is not counted as a guess.
 */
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
    // An unusable password gives an empty hash, which check and isSessionOf never accept as a
    // match.
    if (!isUsablePassword(password))
        return {};
    return MD5BAS::MD5Hex(MD5BAS::MD5Hex(password) + key);
}

// A login that cannot be recorded is still a login: the browser gets its
// answer and the error list says what is missing.
void recordLogin(const QString &ip)
{
    QString error;
    // A failed open or insert leaves its reason in error for the error line below.
    korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    if (db.isOpen()
        && db.execute(QStringLiteral("INSERT INTO [HTTPLOG] ([Time], [loginIP]) VALUES (?1, ?2)"),
                      {korva::dbDateTime(korva::Clock::now()), ip}, &error))
        return;
    ErrorLine::addText(QStringLiteral("HTTPLOG: the web login of %1 was not recorded: %2").arg(ip, error));
}

// The hashes of the sessions a login ended, newest last.
QStringList &endedSessions()
{
    static QStringList hashes;
    return hashes;
}

void endSession(const QString &hash)
{
    QStringList &ended = endedSessions();
    ended << hash;
    // The oldest hash is dropped once there are more than RememberedSessions, so at most 64 are
    // kept.
    if (ended.size() > RememberedSessions)
        ended.removeFirst();
}

// What a request shows of a login or a session: the values of the cookie
// SessionCookie in the head of T, and the body of a POST (a GET's body is
// no form: it is never read), a blank between each.
QString proofText(const QString &T)
{
    const QString crlf = QStringLiteral("\r\n");
    // Without a blank line the whole text counts as the head, and no body is read.
    const qsizetype headEnd = T.indexOf(crlf + crlf);
    const QString cookieLine = QStringLiteral("Cookie:");
    const QString own = SessionCookie + QLatin1Char('=');
    QStringList values;
    for (QStringView line : QStringView(T).first(headEnd < 0 ? T.size() : headEnd).split(crlf)) {
        if (!line.startsWith(cookieLine, Qt::CaseInsensitive))
            continue;
        // Example: "Cookie: a=1; kv=ab" gives the value "ab"; a cookie is taken only when it
        // starts with exactly "kv=" after trimming, so "xkv=1" is not.
        for (QStringView cookie : line.sliced(cookieLine.size()).split(u';')) {
            cookie = cookie.trimmed();
            if (cookie.startsWith(own))
                values << cookie.sliced(own.size()).toString();
        }
    }
    // Only a POST with a complete head adds its body, taken after the blank line.
    if (headEnd >= 0 && T.startsWith(QLatin1String("POST ")))
        values << T.sliced(headEnd + 2 * crlf.size());
    return values.join(u' ');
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

QStringList hashesIn(const QString &request)
{
    const QString T = proofText(request);
    constexpr qsizetype HashLength = 32;
    auto isHexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    QStringList hashes;
    // A run of exactly 32 digits 0-9 or a-f is one hash; a run of 33 gives none, and an uppercase
    // A-F ends a run.
    for (qsizetype i = 0; i < T.size();) {
        if (!isHexDigit(T[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < T.size() && isHexDigit(T[end]))
            ++end;
        if (end - i == HashLength) {
            const QString hash = T.mid(i, HashLength);
            if (!hashes.contains(hash)) {
                // A fifth different hash empties the result, so a request that tries many guesses
                // counts for nothing.
                if (hashes.size() == MaxHashesPerRequest)
                    return {};
                hashes << hash;
            }
        }
        i = end;
    }
    return hashes;
}

Check check(const QString &T, const QString &peerIP)
{
    Check result;
    QStringList hashes = hashesIn(T);
    const QString login = LoginHash(WebSever::SessionKey);
    // The current session's hash, taken before the keys rotate below.
    const QString session = LoginHash(WebSever::PrevSessionKey);
    if (!login.isEmpty() && hashes.contains(login)) {
        // Ended before PrevSessionKey is overwritten, so the session being replaced is the one
        // remembered.
        endSession(session);
        WebSever::LastLoginIP = peerIP;
        WebSever::PrevSessionKey = WebSever::SessionKey;
        // A fresh SessionKey makes the login hash just used worthless for a second login.
        WebSever::SessionKey = WebSever::MakeRandomKey();
        DataCenter::AddRecentEvent(peerIP + language::WebLoginStr);
        recordLogin(peerIP);
        result.loggedIn = true;
        result.passesGate = true;
        return result;
    }
    result.passesGate = isSessionOf(hashes, peerIP);
    // The session's own requests guess nothing (their other hashes are the
    // control password's), nor does a page of a session that has ended.
    if (!result.passesGate) {
        // What remains after removing the current and the remembered sessions' hashes is counted
        // as failed guesses.
        hashes.removeAll(session);
        for (const QString &ended : endedSessions())
            hashes.removeAll(ended);
        result.wrongHashes = hashes;
    }
    return result;
}

bool isSessionOf(const QStringList &hashes, const QString &peerIP)
{
    const QString session = LoginHash(WebSever::PrevSessionKey);
    // An empty LastLoginIP (no login yet this run) or an unusable password lets no request pass.
    return !WebSever::LastLoginIP.isEmpty() && peerIP == WebSever::LastLoginIP && !session.isEmpty()
           && hashes.contains(session);
}

void forgetEndedSessions()
{
    endedSessions().clear();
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
