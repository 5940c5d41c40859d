#pragma once
// WebSever: the web server's program-wide values and its start and stop.
// The listener and the connections live on the hidden window Form8.

#include <QString>

namespace WebSever {

// Module values; zero or empty at program start.
inline int SocketCount = 0;          // highest connection slot used since the start
inline QString DefaultPage;          // "login.htm": the page of the path "" and "/"
inline QString ServerURL;            // the address served: empty until a start has succeeded, and after the stop
inline QString SessionKey;           // offered to the next login (tag GETKEY)
inline QString PrevSessionKey;       // the key the current session was opened with
inline QString LastLoginIP;          // dotted IPv4 of the last login

// Connections the server carries at once, and connections the system holds
// for it until it takes them (a flood of that many waits there, so that a
// browser's connection is held in turn rather than refused and retried).
inline constexpr int MaxSockets = 100;
inline constexpr int ListenBacklog = 1024;

// Starts listening on WebPort of every IPv4 address with fresh keys, and
// says so in the message line; a failed start says that instead, leaves
// ServerURL empty and is never retried. Never throws.
void StartWebServer();
// Closes the listener and every connection; without a start it only loads
// Form8. Failures reach the caller.
void StopWebServer();

// 31 characters of A-Z, a-z, 0-9 from the system's random source.
QString MakeRandomKey();

} // namespace WebSever
