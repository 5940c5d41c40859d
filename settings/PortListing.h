#pragma once
// The serial ports of the settings window's port box, and the port a box
// text names. The items are "COM" and the port number, because the OK
// button and the loading read the number back from the text; the number
// turns into a device through the program's one port map (PortMap).

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace PortListing {

// "COM<n>" for every mapped port whose device exists, in ascending order.
// Bluetooth serial links (a device, or the target of a link, named
// rfcomm*) are left out: the UPS is never behind one.
QStringList comPortItems();

// "COM<n>".
QString itemText(int port);

// The port of a box text: 800 (USB) when it ends in "B", else the leading
// number from its fourth character on, rounded (0 when there is none).
qint16 portOfText(const QString &text);

// The item of `offered` that a typed box text names, blanks around it and
// letter case aside; empty when it names none. Only such an item becomes
// the link's port, so a typed text never turns into another port ("1889"
// into COM9, "COM" into none).
QString offeredItem(const QString &text, const QStringList &offered);

} // namespace PortListing
