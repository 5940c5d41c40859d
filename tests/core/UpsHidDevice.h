#pragma once
// A UPS on USB for tests: a HID device that records every feature report
// written to it, byte for byte, and answers the reply report of the last
// query written ("Q1", "F", "I") the way the UPS puts it in byte 0 on.

#include "platform/HidDevice.h"

#include <QByteArray>
#include <QList>

// The status reply of a UPS on mains at rest, as it ends on the line.
inline const QByteArray NormalStatusReply = "(230.0 000.0 230.0 025 50.0 2.27 25.0 00001001\r";

class UpsHidDevice : public korva::HidDevice
{
public:
    static QByteArray padded(const QByteArray &reply);

    QList<Info> enumerate() override { return devices; }
    bool open(quint16 vendor, quint16 product) override;
    bool isOpen() const override { return m_open; }
    QString devicePath() const override { return m_open ? m_path : QString(); }
    bool setFeature(const QByteArray &report) override;
    bool getFeature(QByteArray &report) override;
    void close() override { m_open = false; }
    QString errorString() const override { return refuseWrites ? QStringLiteral("the report was refused") : QString(); }

    // Present devices; default one UPS at 0xFFFF:0x0000.
    QList<Info> devices{{QStringLiteral("/dev/hidraw3"), 0xFFFF, 0x0000}};
    // Replies, 47 bytes each (zero filled).
    QByteArray statusReply;
    QByteArray ratingReply;
    QByteArray infoReply;
    // A silent UPS: reads fail and the buffer keeps its report id.
    bool silent = false;
    // Every report written is refused (a device unplugged mid-exchange).
    bool refuseWrites = false;

    QList<QByteArray> written;
    // (vendor, product) of every open attempt, in order.
    QList<QPair<quint16, quint16>> openAttempts;
    int readCount = 0;

private:
    bool m_open = false;
    QString m_path;
    QByteArray m_lastQuery;
};
