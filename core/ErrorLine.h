#pragma once
// Error lines of the UPS link, the web server and the rest: the time of day
// in the system's time format and a text. They go to the program's error
// list (newest first), which the error-list window Form13 shows, and to
// standard error.

#include <QString>

namespace ErrorLine {

// Error numbers of the link, in the numbering of the old serial control and
// runtime, so that a line reads the same whatever the platform.
enum Number : int {
    InvalidCall = 5,         // a command text outside the protocol's grammar
    InternalError = 51,      // a routine called by the link failed
    InvalidPort = 8002,      // the port number names no device
    PortUnavailable = 8010,  // the device exists but cannot be opened or written
    PortNotOpen = 8018,      // the operation needs an open port
};

// The fixed tail of the web server's own lines.
inline const QString ErrorTail = QStringLiteral("錯誤");

// The number for a serial port that could not be opened: no device under
// that number, or a device that refused.
int openFailureNumber(int comNumber);

// A port of the link as the user chose it, with its device: "COM9
// (/dev/ttyS8)", "COM17 (no device)"; "USB port 800 (/dev/hidraw0)", "USB
// port 800 (no device found)".
QString serialPortName(int comNumber);
QString usbPortName(const QString &device);

// The current time of day as the system's time format writes it.
QString timeText();

// Builds the line time + place + number + tail and adds it to the error list.
void add(const QString &place, int number, const QString &tail = QString());

// Adds the line time + text to the error list.
void addText(const QString &text);

// The same for a line that tells an event of its own (an alert that did
// not go out, a command the user gave that was refused): standard error
// says each one, however often the same text comes.
void addEvent(const QString &text);

// Adds the line of a port that failed: "<port>: <failed>: <reason> (error
// <number>)", as in "COM9 (/dev/ttyS8): cannot open: No such file or
// directory (error 8002)". The reason is the system's, in words; the same
// failure again is the same line, so a port that fails every second is
// said once per streak on standard error.
void addPortFailure(const QString &port, const QString &failed, const QString &reason, int number);
// The text of that line, without the time.
QString portFailureText(const QString &port, const QString &failed, const QString &reason, int number);
// The port's failures stopped: the streaks of its lines end now on standard
// error, each with how often it came.
void endPortFailures(const QString &port);

} // namespace ErrorLine
