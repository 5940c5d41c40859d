#pragma once

#include <QByteArray>
#include <QString>

namespace txtsend {

// A gateway's answer, collected piece by piece as it arrives. An answer
// that starts with an HTTP status line is complete once its declared
// length or its last chunk has come; any other answer is complete only
// when the peer closes (or the wait for it ends).
class GatewayReply
{
public:
    void append(const QByteArray &data);
    bool isEmpty() const;
    bool isComplete() const;

    // The answer without its HTTP header, chunks joined, as text. An answer
    // without a status line is all body.
    QString body() const;

private:
    struct Parsed {
        bool complete = false;  // the whole declared body is here
        QByteArray body;
    };
    Parsed parse() const;

    QByteArray m_raw;
};

} // namespace txtsend
