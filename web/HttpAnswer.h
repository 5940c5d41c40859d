#pragma once
// The fixed texts of the web server's answers: four header texts (their odd
// lines are what browsers have always been sent, and stay), the answer to
// every refused request and to a connection dropped for want of room, and
// how an answer is put together from a file's name and bytes.

#include <QByteArray>
#include <QString>

namespace HttpAnswer {

struct Headers {
    QByteArray HtmlHeader;
    QByteArray GifHeader;
    QByteArray JpegHeader;
    QByteArray BmpHeader;
};

// Each line ends with CR LF; the blank line is added when an answer is sent.
Headers buildHeaders();

// "400 Bad Request": the whole answer, no body.
QByteArray badRequest();

// "503 Service Unavailable" with a line of plain text: the whole answer of
// a connection dropped for want of room, whatever it asked, and of a
// request whose passwords others' guessing leaves no time to look at.
QByteArray busy();

// The answer for a file by its name's ending (letter case counts):
// "gif", "htm"/"html" (the page text P), "jpg"/"jpeg", "bmp"/"BMP", and
// the bare bytes for any other name.
QByteArray compose(const Headers &headers, const QString &name, const QByteArray &fileBytes, const QString &page);

// Whether a file of this name is a page whose tags are replaced.
bool isPage(const QString &name);

} // namespace HttpAnswer
