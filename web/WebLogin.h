#pragma once
// The web login and session: one shared login password, proven by a hash
// of the password and a random key the login page carries; the browser that
// logged in last (its address and the key it logged in with) owns the one
// session until another login. Shutdown commands also need a hash of the
// control password and a page's key (ControlKeys.h).

#include <QString>
#include <QStringList>

namespace WebLogin {

// A password the server accepts: 1 to 63 printable ASCII characters. The
// server refuses logins (commands) while the login (control) password is
// anything else.
bool isUsablePassword(const QString &password);

// MD5Hex(MD5Hex(LoginPassword) & key); empty while the password is unusable.
QString LoginHash(const QString &key);

// The cookie the login page sets to the login hash.
inline const QString SessionCookie = QStringLiteral("kv");

// A hash in a request is a word of exactly 32 hex digits 0-9 a-f (the
// characters around it are none of these) in a value of the cookie
// SessionCookie, where the pages send it, or in the body of a POST (a
// GET's body is no form). No other head line is read for a login or a
// session: neither the other cookies (a browser sends every cookie of the
// host to every port) nor the request id or Referer a proxy adds is a
// guess, a hash of the session or a reason to refuse. A request holding
// more than this many different hashes is looked at for no login and no
// session: one request tries a few hashes at most.
inline constexpr int MaxHashesPerRequest = 4;

// The different hashes of a request text, in order of appearance; empty
// when there are more than MaxHashesPerRequest.
QStringList hashesIn(const QString &T);

struct Check {
    bool loggedIn = false;      // T held the hash of SessionKey
    bool passesGate = false;    // the peer owns the session and T holds its hash
    // The hashes T tried that are neither of these nor the hash of a
    // session this run ended (a page left open: a stale session, answered
    // with the login page): failed guesses. None for a request of the
    // session.
    QStringList wrongHashes;
};

// The sessions ended this run that are remembered, newest first; a hash of
// an older one is a guess like any other.
inline constexpr int RememberedSessions = 64;

// The login check, then the session gate, on the request text T from the
// peer's address. A T holding (hashesIn) the hash of SessionKey logs the
// peer in (address, keys, message line, HTTPLOG row) and ends the session
// before it. The gate lets a request pass when the peer is the one that
// logged in last and T holds the hash of the key it logged in with.
Check check(const QString &T, const QString &peerIP);

// The gate: `hashes` (hashesIn of a request) hold the hash of the key the
// session was opened with, and `peerIP` is the address that logged in last.
bool isSessionOf(const QStringList &hashes, const QString &peerIP);

// Forgets the sessions ended (the server's start: a hash from before it is
// one this run never served).
void forgetEndedSessions();

// The start's error line when the server refuses logins or commands for
// want of a usable password; nothing when both are usable.
void reportUnusablePasswords();

} // namespace WebLogin
