/*
 * Stands in for a USB UPS: open logs each attempt and matches it against devices, setFeature logs
 * each report and keeps its query, and getFeature answers that query with its reply, zero-padded
 * to 47 bytes.
 */
#include "UpsHidDevice.h"

QByteArray UpsHidDevice::padded(const QByteArray &reply)
{
    QByteArray bytes = reply.left(47);
    bytes.append(QByteArray(47 - bytes.size(), '\0'));
    return bytes;
}

bool UpsHidDevice::open(quint16 vendor, quint16 product)
{
    openAttempts.append({vendor, product});
    m_open = false;
    for (const Info &info : devices) {
        if (info.vendorId == vendor && info.productId == product) {
            m_open = true;
            m_path = info.path;
        }
    }
    return m_open;
}

bool UpsHidDevice::setFeature(const QByteArray &report)
{
    if (!m_open || refuseWrites)
        return false;
    written.append(report);
    // Byte 2 holds the query length plus one: a 3 there takes two characters from byte 3, such as
    // "Q1".
    if (report.size() > 3 && report.at(1) == 0)
        m_lastQuery = report.mid(3, report.at(2) - 1);
    return true;
}

bool UpsHidDevice::getFeature(QByteArray &report)
{
    ++readCount;
    if (!m_open || silent)
        return false;
    QByteArray reply;
    if (m_lastQuery == "Q1")
        reply = statusReply;
    else if (m_lastQuery == "F")
        reply = ratingReply;
    else if (m_lastQuery == "I")
        reply = infoReply;
    if (reply.isEmpty())
        return false;
    report = padded(reply);
    return true;
}
