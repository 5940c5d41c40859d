/*
 * Builds the raw bytes the web server sends: four header blocks chosen by a file's ending, a fixed
 * 400 answer, and a 503 answer with a short body. lines() ends every line with CR LF but adds no
 * blank line. compose therefore inserts the blank line between head and body, so the blocks from
 * buildHeaders must not already end with one.
 */
#include "web/HttpAnswer.h"

#include <QList>

namespace HttpAnswer {

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// Each text gets its own CR LF, the last included, so the block is not yet closed by a blank line.
QByteArray lines(const QList<QByteArray> &texts)
{
    QByteArray joined;
    for (const QByteArray &t : texts)
        joined += t + CRLF;
    return joined;
}

} // namespace

Headers buildHeaders()
{
    Headers h;
    h.HtmlHeader = lines({"HTTP/1.1 200 OK", "Cache-Control: private", "Content-Type: text/html;", "Pragma: no -cache"});
    h.GifHeader = lines({"HTTP/1.0 200 OK", "Server: Web Server 1.0", "Date: Thu, 10 May 2001", "23:28:00 +0800 (CST)",
                         "media-type: image/gif", "MIME-Version: 1.0"});
    h.JpegHeader = lines({"HTTP/1.0 200 OK", "Server: Web Server 1.0", "Date: Thu, 10 May 2001", "23:28:00 +0800 (CST)",
                          "media-type: Image/jpeg", "MIME-Version: 1.0"});
    h.BmpHeader = lines({"HTTP/1.1 200 OK", "Date: Sat, 10 Jun 2006", "11:01:58 GMT", "Server:", "VeltaroWebServer/1.1.5",
                         "Expires: Sat, 10 Jun 2006", "11:01:58 GMT", "Pragma: no -cache", "media-type: image/x-MS-bmp",
                         "Pragma: no -cache", "MIME-Version: 1.0"});
    return h;
}

QByteArray badRequest()
{
    // The trailing CRLF supplies the blank line that ends the head; no body follows.
    return lines({"HTTP/1.1 400 Bad Request", "Date: Wed, 14 Jun 2006 09:45:28 GMT", "Connection:Close",
                  "Content-Type: text/html"})
           + CRLF;
}

QByteArray busy()
{
    const QByteArray text = "Busy: the server has too much to do just now. Try again in a few seconds.\r\n";
    // Content-Length is taken from the byte size of the text, its CR LF included, so the message
    // can change without the header going out of step.
    return lines({"HTTP/1.1 503 Service Unavailable", "Connection: close", "Retry-After: 5", "Content-Type: text/plain; charset=utf-8",
                  "Content-Length: " + QByteArray::number(text.size())})
           + CRLF + text;
}

bool isPage(const QString &name)
{
    // The match is case-sensitive, so ".HTML" is not a page, while any name ending in those
    // letters is, with or without a dot.
    return name.endsWith(QLatin1String("htm")) || name.endsWith(QLatin1String("html"));
}

QByteArray compose(const Headers &headers, const QString &name, const QByteArray &fileBytes, const QString &page)
{
    // The checks run in order and the first matching ending wins; for a page, the rendered text is
    // sent as UTF-8 followed by a CR LF, in place of fileBytes.
    if (name.endsWith(QLatin1String("gif")))
        return headers.GifHeader + CRLF + fileBytes;
    if (isPage(name))
        return headers.HtmlHeader + CRLF + page.toUtf8() + CRLF;
    if (name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("jpeg")))
        return headers.JpegHeader + CRLF + fileBytes;
    if (name.endsWith(QLatin1String("bmp")) || name.endsWith(QLatin1String("BMP")))
        return headers.BmpHeader + CRLF + fileBytes;
    // An unrecognised ending gets no header at all, only the file's bytes.
    return fileBytes;
}

} // namespace HttpAnswer
