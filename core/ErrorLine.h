#pragma once
// Error lines of the UPS link and the web server: the time of day in the
// system's time format, a fixed text naming the place, the error number and
// sometimes a fixed tail, joined without blanks. They go to the program's
// error list (newest first), which the error-list window Form13 shows.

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

// Fixed texts of the places.
inline const QString SendStep = QStringLiteral("form12傳送資料發生");
inline const QString ReceiveStep = QStringLiteral("form12 Comm RECEive DATA ERROR");
inline const QString UsbConnect = QStringLiteral("form12 USB連接");
inline const QString ComOpen = QStringLiteral("form12 com開啟");
inline const QString ErrorTail = QStringLiteral("錯誤");

// The number for a serial port that could not be opened: no device under
// that number, or a device that refused.
int openFailureNumber(int comNumber);

// The current time of day as the system's time format writes it.
QString timeText();

// Builds the line time + place + number + tail and adds it to the error list.
void add(const QString &place, int number, const QString &tail = QString());

// Adds the line time + text to the error list.
void addText(const QString &text);

} // namespace ErrorLine
