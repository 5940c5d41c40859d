#pragma once
// Waiting for a reply on a serial port while the rest of the program runs.

#include <QString>

namespace korva { class SerialLink; }

namespace DataCenter {

// Collects what the port receives until the text holds expected or timeoutMs
// have passed, letting timers and sockets run meanwhile. Returns the text
// collected when it holds expected, else the empty text; a port that is or
// becomes closed ends the wait at once with the empty text.
QString WaitReply(korva::SerialLink &port, const QString &expected, int timeoutMs);

} // namespace DataCenter
