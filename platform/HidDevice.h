#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korva {

// A USB HID device reached through feature reports.
class HidDevice
{
public:
    struct Info {
        QString path;
        quint16 vendorId = 0;
        quint16 productId = 0;
    };

    virtual ~HidDevice() = default;

    virtual QList<Info> enumerate() = 0;
    // Opens the first device with this vendor and product id that can be
    // opened; a matching device that cannot be opened is passed over.
    virtual bool open(quint16 vendor, quint16 product) = 0;
    // The matching devices the last open() passed over, each as its path
    // and the reason.
    virtual QStringList openFailures() const { return {}; }
    virtual bool isOpen() const = 0;
    // The path of the open device; empty while none is open.
    virtual QString devicePath() const { return {}; }
    // Sends a feature report; byte 0 is the report id.
    virtual bool setFeature(const QByteArray &report) = 0;
    // Reads a feature report: on entry byte 0 holds the report id and the
    // size is the report's length. On success it holds the bytes read, at
    // the same length (zero bytes where the device sent fewer); on failure
    // it is left as it was.
    virtual bool getFeature(QByteArray &report) = 0;
    virtual void close() = 0;
    // The reason of the last failure.
    virtual QString errorString() const = 0;
};

} // namespace korva

// The Linux implementation, declared in its own file.
#include "platform/HidrawDevice.h"
