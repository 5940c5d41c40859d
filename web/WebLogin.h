#pragma once
// The web login and session: one shared login password, proven by a hash
// of the password and a random key the login page carries; the browser that
// logged in last (its address and the key it logged in with) owns the one
// session until another login. Shutdown commands also need a hash of the
// control password and a page's key (ControlKeys.h).

#include <QString>

namespace WebLogin {

// A password the server accepts: 1 to 63 printable ASCII characters. The
// server refuses logins (commands) while the login (control) password is
// anything else.
bool isUsablePassword(const QString &password);

// MD5Hex(MD5Hex(LoginPassword) & key); empty while the password is unusable.
QString LoginHash(const QString &key);

// The login check, on the whole request text T from the peer's address: a
// T holding the hash of SessionKey logs the peer in (address, keys, message
// line, HTTPLOG row). True when it did.
bool loginCheck(const QString &T, const QString &peerIP);
// The session gate for an examined request: the peer is the one that logged
// in last and T holds the hash of the key it logged in with.
bool passesGate(const QString &T, const QString &peerIP);

// The start's error line when the server refuses logins or commands for
// want of a usable password; nothing when both are usable.
void reportUnusablePasswords();

} // namespace WebLogin
