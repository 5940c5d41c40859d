#pragma once
// One request of a connection: where its bytes end (the head up to its
// blank line, then Content-Length bytes of body), what is refused before it
// is looked at, and its parts.

#include <QByteArray>
#include <QString>
#include <optional>

namespace HttpRequest {

inline constexpr int MaxHeadBytes = 8192;   // up to and with the blank line
inline constexpr int MaxBodyBytes = 8192;

enum class Frame {
    Incomplete,   // more bytes are needed
    Complete,     // the first `length` bytes are the request
    Refused,      // answered with 400: too long, a line of the head not
                  // ended by CR LF, a method other than GET or POST,
                  // Transfer-Encoding, a POST without Content-Length
};

struct Framing {
    Frame frame = Frame::Incomplete;
    qsizetype length = 0;
};

// Looks at the bytes received so far on a connection.
Framing frame(const QByteArray &received);

struct Request {
    QString method;   // "GET" or "POST"
    QString text;     // the whole request (T): head and body
    QString body;
    // The path of the request line: from after the method's blank up to the
    // next blank; none when the line has no blank after the path.
    std::optional<QString> path;
};

// The parts of a complete request (as framed).
Request parse(const QByteArray &request);

// The text after the first "<name>=" of a body (to its end); none when the
// body does not hold it.
std::optional<QString> argument(const QString &body, const QString &name);

} // namespace HttpRequest
