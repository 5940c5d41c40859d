#pragma once

#include "platform/HidDevice.h"

#include <QHash>
#include <QList>

namespace korva {

// A HID device for tests and demos: records every report byte for byte,
// answers feature reads from a script and can fail on request.
class FakeHidDevice : public HidDevice
{
public:
    FakeHidDevice();

    QList<Info> enumerate() override;
    bool open(quint16 vendor, quint16 product) override;
    bool isOpen() const override;
    QString devicePath() const override;
    bool setFeature(const QByteArray &report) override;
    bool getFeature(QByteArray &report) override;
    void close() override;
    QString errorString() const override;

    // Devices present (default: one, 0665:5161 at /dev/hidraw0).
    void setDevices(const QList<Info> &devices);
    // Unplugs every device: enumeration is empty, open and reports fail.
    void unplug();

    // A reply for the next getFeature of its report id (byte 0), used once.
    void queueFeatureReply(const QByteArray &reply);
    // The reply for a report id whenever none is queued.
    void setFeatureReply(const QByteArray &reply);

    void setFailOpen(bool fail);
    void setFailSetFeature(bool fail);
    void setFailGetFeature(bool fail);

    // Every report given to setFeature, in order.
    const QList<QByteArray> &writtenReports() const;
    // Every report as passed to getFeature (id and length asked for), in order.
    const QList<QByteArray> &featureRequests() const;
    int openCount() const;

private:
    bool fail(const QString &what);

    QList<Info> m_devices;
    bool m_open = false;
    QString m_path;
    bool m_failOpen = false;
    bool m_failSet = false;
    bool m_failGet = false;
    int m_openCount = 0;
    QHash<quint8, QList<QByteArray>> m_queued;
    QHash<quint8, QByteArray> m_sticky;
    QList<QByteArray> m_written;
    QList<QByteArray> m_requests;
    QString m_error;
};

} // namespace korva
