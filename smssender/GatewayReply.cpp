/*
 * Collects a gateway answer's raw bytes and parses all of them again on every query, since nothing
 * is cached. An answer starting with "HTTP/" counts only after its blank line. Its body is then
 * joined from chunks when Transfer-Encoding names chunked, cut to Content-Length when that is
 * given, or else is everything after the header. Any other answer is all body and never complete.
 */
#include "smssender/GatewayReply.h"

#include <QList>

namespace txtsend {

namespace {

const QByteArray HeaderEnd = QByteArrayLiteral("\r\n\r\n");
const QByteArray CrLf = QByteArrayLiteral("\r\n");

struct Chunked {
    QByteArray body;
    bool complete = false;
};

// Joins the chunks of a chunked body as far as they have arrived.
Chunked dechunk(const QByteArray &data)
{
    Chunked result;
    qsizetype pos = 0;
    // Each round reads a hex size line, with any extension after ";" dropped, then that many
    // bytes. For example, "5" CR LF "hello" CR LF "0" CR LF yields "hello", moves to position 10
    // and completes at the zero size. A line with no CR LF, a bad size or a short chunk returns
    // what has come so far, incomplete.
    while (pos < data.size()) {
        const qsizetype lineEnd = data.indexOf(CrLf, pos);
        if (lineEnd < 0)
            return result;
        QByteArray sizeText = data.mid(pos, lineEnd - pos);
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return result;
        const qsizetype chunkStart = lineEnd + 2;
        if (size == 0) {
            result.complete = true;
            return result;
        }
        const qsizetype available = qMin<qsizetype>(size, data.size() - chunkStart);
        result.body += data.mid(chunkStart, available);
        if (available < size)
            return result;
        // The two bytes after the chunk are skipped unchecked as its CR LF.
        pos = chunkStart + size + 2;
    }
    return result;
}

QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Header lines still end in CR after the split on LF, and trimming drops it; names compare
        // lowercased and the first match wins.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

void GatewayReply::append(const QByteArray &data)
{
    m_raw += data;
}

bool GatewayReply::isEmpty() const
{
    return m_raw.isEmpty();
}

bool GatewayReply::isComplete() const
{
    return parse().complete;
}

QString GatewayReply::body() const
{
    return QString::fromUtf8(parse().body);
}

GatewayReply::Parsed GatewayReply::parse() const
{
    Parsed parsed;
    if (!m_raw.startsWith("HTTP/")) {
        parsed.body = m_raw;
        return parsed;
    }
    const qsizetype headerEnd = m_raw.indexOf(HeaderEnd);
    // With no blank line yet, nothing counts as body.
    if (headerEnd < 0)
        return parsed;
    const QList<QByteArray> lines = m_raw.left(headerEnd).split('\n');
    const QByteArray rest = m_raw.mid(headerEnd + HeaderEnd.size());
    if (headerValue(lines, "transfer-encoding").toLower().contains("chunked")) {
        const Chunked chunked = dechunk(rest);
        parsed.body = chunked.body;
        parsed.complete = chunked.complete;
        return parsed;
    }
    bool hasLength = false;
    const qlonglong length = headerValue(lines, "content-length").toLongLong(&hasLength);
    // With too few bytes for the declared length, the partial body comes back incomplete; bytes
    // past the length are dropped.
    if (hasLength && length >= 0 && rest.size() >= length) {
        parsed.body = rest.left(length);
        parsed.complete = true;
    } else {
        parsed.body = rest;
    }
    return parsed;
}

} // namespace txtsend
