#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

namespace korva {

// The serial link the monitor talks through: a port number resolved by the
// port map, a settings text such as "2400,n,8,1", open/close, write text as
// Latin-1 bytes, take everything received. Every failure is a false return
// with an error text, never an exception: the reason alone (the system's,
// in words, where it has one), for the caller names the port.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // Refused (false) while the port is open.
    bool setCommPort(int comNumber, QString *error = nullptr);
    int commPort() const;

    // "baud,parity,data bits,stop bits": parity n/e/o/m/s, data bits 5-8,
    // stop bits 1, 1.5 or 2. Applied at once when open.
    bool setSettings(const QString &settings, QString *error = nullptr);
    QString settings() const;

    // A device held open by another link of this program is refused.
    bool setPortOpen(bool open, QString *error = nullptr);
    bool portOpen() const;

    bool output(const QString &text, QString *error = nullptr);
    // Everything received so far, one character per byte; empties the buffer.
    // Empty when the port is closed; the second form fails instead.
    QString input();
    bool input(QString &received, QString *error = nullptr);
    int inBufferCount();

    // The device path in use (empty when closed).
    QString deviceName() const;
    // The descriptor of the open device, -1 when closed.
    int handle() const;

signals:
    // The device failed while open (unplugged, other side gone); the port is closed.
    void linkLost(const QString &error);

private:
    struct Settings {
        qint32 baud = 9600;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    static bool parseSettings(const QString &text, Settings &out, QString *error);
    bool applySettings(QString *error);
    // True when the open device has bytes to read now, or failed.
    bool hasInput() const;
    // Writes what the device takes at once, without waiting; the count.
    qsizetype writeDirect(const QByteArray &bytes);
    // Reads what the device holds now into m_received.
    void readPending();
    // Leaves reading to readPending: no wake-up when input arrives.
    void stopReadWatch();
    void onError(QSerialPort::SerialPortError e);
    void deviceLost(const QString &reason);
    void closePort();

    QSerialPort m_port;
    QByteArray m_received; // read from the device, not yet taken by input()
    QString m_device; // full path of the open device, canonical
    int m_comNumber = 1;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    Settings m_settings;
};

} // namespace korva
