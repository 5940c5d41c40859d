#pragma once

#include <QList>
#include <QString>

namespace korva {

// COM numbers to serial devices: COM1-4 = /dev/ttyS0-3, COM5-12 =
// /dev/ttyUSB0-7, COM13-16 = /dev/ttyACM0-3, overridden line by line by
// "serialports.map" in the program folder ("COM3=/dev/pts/7").
class PortMap
{
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 16;

    // Empty for a number without a device.
    static QString device(int comNumber);
    // The numbers whose device exists, ascending.
    static QList<int> existingPorts();
    // The map file's full path.
    static QString mapFilePath();
};

} // namespace korva
