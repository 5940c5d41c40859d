#pragma once

#include "platform/HidDevice.h"

#include <QByteArray>
#include <QString>

namespace korva {

// Linux hidraw: /sys/class/hidraw for the ids, /dev/hidrawN for the reports.
class HidrawDevice : public HidDevice
{
public:
    // The folders can be pointed elsewhere (tests).
    explicit HidrawDevice(const QString &sysClassDir = QStringLiteral("/sys/class/hidraw"),
                          const QString &devDir = QStringLiteral("/dev"));
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice &) = delete;
    HidrawDevice &operator=(const HidrawDevice &) = delete;

    QList<Info> enumerate() override;
    bool open(quint16 vendor, quint16 product) override;
    QStringList openFailures() const override { return m_openFailures; }
    bool isOpen() const override;
    QString devicePath() const override { return m_path; }
    bool setFeature(const QByteArray &report) override;
    bool getFeature(QByteArray &report) override;
    void close() override;
    QString errorString() const override;

    // Opens one device node directly.
    bool openPath(const QString &path);
    // The open descriptor, -1 when closed.
    int handle() const;
    // Parses the HID_ID line of a uevent file ("HID_ID=0003:00000665:00005161").
    static bool parseUevent(const QByteArray &uevent, quint16 &vendor, quint16 &product);

private:
    bool fail(const QString &what);

    QString m_sysClassDir;
    QString m_devDir;
    int m_fd = -1;
    QString m_path;
    QString m_error;
    QStringList m_openFailures;
};

} // namespace korva
