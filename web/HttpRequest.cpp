/*
 * Frames and splits HTTP requests arriving on a connection. frame() is given the bytes buffered so
 * far and decides whether a whole request is there, whether more must arrive, or whether the bytes
 * are refused. Only once it says Complete are the first length bytes handed to parse(), which
 * takes out the method, path and body as text. argument() then reads a form value from that body.
 */
#include "web/HttpRequest.h"

#include <QList>

namespace HttpRequest {

namespace {

const QByteArray HeadEnd = QByteArrayLiteral("\r\n\r\n");

// The value of a head line "Name: value" (name in any letter case); the
// values of every such line.
QList<QByteArray> headerValues(const QByteArray &head, const QByteArray &name)
{
    QList<QByteArray> values;
    // Lines are split on LF and index 0, the request line, is skipped; trimming removes the CR
    // left at each line's end.
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 rejects a line that starts with ':'; every matching line is collected so that
        // frame can compare repeated headers.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            values << line.mid(colon + 1).trimmed();
    }
    return values;
}

bool isDigits(const QByteArray &text)
{
    // At most nine digits keeps the value below 10^9, so toLongLong cannot overflow; a sign or a
    // blank fails the test.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QByteArray methodOf(const QByteArray &head)
{
    const qsizetype blank = head.indexOf(' ');
    const qsizetype lineEnd = head.indexOf('\r');
    // "GET /x HTTP/1.1" gives "GET"; a first blank after the first CR gives an empty method, which
    // frame refuses.
    return blank < 0 || (lineEnd >= 0 && blank > lineEnd) ? QByteArray() : head.left(blank);
}

// A line of the head ends in a CR or an LF alone (up to `end`, or all the
// bytes while the head is not complete); a CR as the last byte received
// may yet be followed by its LF.
bool hasBareLineEnd(const QByteArray &received, qsizetype end)
{
    // While no head end has been found, the whole buffer is scanned.
    const qsizetype last = end < 0 ? received.size() : end;
    for (qsizetype i = 0; i < last; ++i) {
        if (received[i] == '\n' && (i == 0 || received[i - 1] != '\r'))
            return true;
        // The i + 1 < size test leaves a CR at the very end of the buffer undecided until more
        // bytes arrive.
        if (received[i] == '\r' && i + 1 < received.size() && received[i + 1] != '\n')
            return true;
    }
    return false;
}

} // namespace

Framing frame(const QByteArray &received)
{
    const qsizetype end = received.indexOf(HeadEnd);
    // Bare line ends are checked before any size or completeness test, so a malformed head is
    // refused as soon as it shows, even while it is incomplete.
    if (hasBareLineEnd(received, end))
        return {Frame::Refused, 0};
    if (end < 0)
        return {received.size() > MaxHeadBytes ? Frame::Refused : Frame::Incomplete, 0};
    const qsizetype headLength = end + HeadEnd.size();
    if (headLength > MaxHeadBytes)
        return {Frame::Refused, 0};
    const QByteArray head = received.left(end);
    const QByteArray method = methodOf(head);
    if (method != "GET" && method != "POST")
        return {Frame::Refused, 0};
    // Any Transfer-Encoding is refused, so the body length comes only from Content-Length.
    if (!headerValues(head, "Transfer-Encoding").isEmpty())
        return {Frame::Refused, 0};
    const QList<QByteArray> lengths = headerValues(head, "Content-Length");
    qsizetype bodyLength = 0;
    if (lengths.isEmpty()) {
        if (method == "POST")
            return {Frame::Refused, 0};
    } else {
        for (const QByteArray &l : lengths) {
            // Every Content-Length must be plain digits and all must agree in value: "10" and
            // "010" agree, while "10" and "11" are refused.
            if (!isDigits(l) || l.toLongLong() != lengths.first().toLongLong())
                return {Frame::Refused, 0};
        }
        bodyLength = qsizetype(lengths.first().toLongLong());
        if (bodyLength > MaxBodyBytes)
            return {Frame::Refused, 0};
    }
    // Example: a head end found at 100 gives headLength 104, and with Content-Length 20 the
    // request is Complete once 124 bytes are in; any bytes beyond 124 are not part of it.
    if (received.size() < headLength + bodyLength)
        return {Frame::Incomplete, 0};
    return {Frame::Complete, headLength + bodyLength};
}

Request parse(const QByteArray &request)
{
    Request r;
    r.text = QString::fromUtf8(request);
    const qsizetype end = request.indexOf(HeadEnd);
    r.body = end < 0 ? QString() : QString::fromUtf8(request.mid(end + HeadEnd.size()));
    // With no CR, indexOf gives -1 and left(-1) returns the whole text, so a one-line request
    // still yields its line.
    const QString line = r.text.left(r.text.indexOf(QLatin1Char('\r')));
    const qsizetype methodEnd = line.indexOf(QLatin1Char(' '));
    r.method = line.left(methodEnd);
    // A methodEnd of -1 makes this search start at 0, and the methodEnd > 0 test then leaves path
    // unset.
    const qsizetype pathEnd = line.indexOf(QLatin1Char(' '), methodEnd + 1);
    if (methodEnd > 0 && pathEnd > methodEnd)
        r.path = line.mid(methodEnd + 1, pathEnd - methodEnd - 1);
    return r;
}

std::optional<QString> argument(const QString &body, const QString &name)
{
    const QString marker = name + QLatin1Char('=');
    const qsizetype at = body.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // The value is everything after the marker up to the body's end: the body "pw=abc" gives
    // "abc".
    return body.mid(at + marker.size());
}

} // namespace HttpRequest
