#pragma once
// The UPS on USB: a HID device whose feature reports (47 bytes, report id 5)
// carry the protocol's commands and replies. Finds and opens the device,
// builds the report of each command text it knows, reads the replies back,
// and counts failures until the device is given up with "Not Link".

#include "platform/HidDevice.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

class UsbTransport
{
public:
    static constexpr int ReportLength = 47;
    static constexpr char ReportId = 5;
    static constexpr quint16 FirstVendorID = 0xFFFF;
    static constexpr quint16 SecondVendorID = 0x0001;
    static constexpr quint16 WantedProduct = 0x0000;
    // Failures in a row (openings and status exchanges together) after which
    // the count starts again; the third failed status exchange gives the
    // device up.
    static constexpr int FailureLimit = 3;

    static inline const QString NotLink = QStringLiteral("Not Link");
    static inline const QString NoResponse = QStringLiteral("no response");
    // A command whose report the device refused.
    static inline const QString WriteFailed = QStringLiteral("write failed");

    explicit UsbTransport(korva::HidDevice &device);

    // Finds the device (vendor 0xFFFF, else 0x0001; product 0) and opens it.
    void Action();
    void SetDevice(quint16 VendorID, quint16 ProductID);
    bool Connect();
    // Writes the report of a command text and, for the queries "Q1", "F" and
    // "I", reads the reply: the 47 characters of the reply report, zero
    // bytes included. "Not Link" while the device is closed, "no response"
    // for a text the transport does not know or minutes it cannot carry.
    // A status exchange succeeds only with a whole status reply; a failed
    // one gives the empty text, or the damaged reply when it begins with
    // "(", and its third in a row gives the device up.
    QString SentCommand(const QString &SelStr);
    // Writes the report; false when the device refused it.
    bool SendCommandB(const QByteArray &InByte);
    bool GetReceive(QByteArray &InFeatureReportBuffer, int NumPorts);
    // Closes the device (the port switch).
    void close();
    // The device opened last (the one open now while HidOpen is 1); empty
    // while none was ever found.
    QString deviceName() const;
    // The device's reason of its last failure.
    QString errorString() const { return m_device.errorString(); }

    // The report bytes (before zero filling) for a command text, or nothing
    // when the text is not one the transport knows.
    std::optional<QByteArray> reportFor(const QString &SelStr) const;

    qint16 HidOpen = 0;
    quint16 WantedVendorID = 0;
    quint16 WantedProductID = 0;
    // The last status reply up to its first zero byte.
    QString Text1;
    // Failed openings and status exchanges in a row, 0..2.
    int Text2 = 0;
    // Minutes of the pending "S" / "SR" command, set by the poll cycle.
    qint32 ShotDownTime = 0;
    qint32 SRMinS = 0;
    qint32 SRMinR = 0;

private:
    // Counts one failure; true when it was the third (the count restarts).
    bool countFailure();
    // Adds an error line for each matching device the last open passed
    // over, once per device and reason in a run.
    void reportOpenFailures();

    korva::HidDevice &m_device;
    QString m_lastDevice;
    QSet<QString> m_reportedOpenFailures;
};
