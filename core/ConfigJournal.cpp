/*
 * Turns one in-place save into journal bytes and back, and judges a file's bytes against a read
 * entry. encode writes the first line, then the parts "file" (no checksum), "old" and "new" (each
 * with SHA-256) in that order, then "end". decode has Reader consume the same sequence and rejects
 * any part out of order, a failed checksum, or bytes left after the last line.
 */
#include "core/ConfigJournal.h"

#include "core/FrontWrite.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QFile>

namespace DataCenter::ConfigJournal {

namespace {

const QByteArray FirstLine = "Korva: journal of an in-place save of config.kvx\n";
const QByteArray LastLine = "end\n";

QByteArray checksum(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// A part of the journal: "<name> <length>[ <SHA-256>]", a line end, the
// bytes, a line end.
QByteArray part(const char *name, const QByteArray &bytes, bool withChecksum)
{
    // The name's bytes go after the head, not in it, so a file name with blanks leaves the head's
    // three fields intact.
    QByteArray head = QByteArray(name) + ' ' + QByteArray::number(bytes.size());
    if (withChecksum)
        head += ' ' + checksum(bytes);
    return head + '\n' + bytes + '\n';
}

// Reads the parts of a journal in order.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool expect(const QByteArray &line)
    {
        // The position moves only on a match, so a failed expect leaves the reader where it was.
        if (!m_bytes.mid(m_at).startsWith(line))
            return false;
        m_at += line.size();
        return true;
    }
    std::optional<QByteArray> part(const char *name, bool withChecksum)
    {
        const qsizetype lineEnd = m_bytes.indexOf('\n', m_at);
        if (lineEnd < 0)
            return std::nullopt;
        const QList<QByteArray> head = m_bytes.mid(m_at, lineEnd - m_at).split(' ');
        // The head must have exactly its name and length, plus the checksum for a text part.
        if (head.size() != (withChecksum ? 3 : 2) || head[0] != name)
            return std::nullopt;
        bool number = false;
        const qsizetype length = head[1].toLongLong(&number);
        // Keeps the part's bytes and the line end after them inside the buffer, so the at() below
        // stays in range: for "x 1\nA\n" (6 bytes, line end at 3) the largest length allowed is 6
        // - 3 - 2 = 1.
        if (!number || length < 0 || length > m_bytes.size() - lineEnd - 2)
            return std::nullopt;
        const QByteArray bytes = m_bytes.mid(lineEnd + 1, length);
        if ((withChecksum && checksum(bytes) != head[2]) || m_bytes.at(lineEnd + 1 + length) != '\n')
            return std::nullopt;
        // Moves past the part's closing line end, where the next part's head begins.
        m_at = lineEnd + 1 + length + 1;
        return bytes;
    }
    // decode calls this after "end", so anything appended after the journal makes it not whole.
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

} // namespace

QString path()
{
    return korva::ProgramFolder::resolve(QStringLiteral("\\database\\config.kvx.journal"));
}

QByteArray encode(const Entry &entry)
{
    return FirstLine + part("file", QFile::encodeName(entry.file), false) + part("old", entry.old, true)
        + part("new", entry.text, true) + LastLine;
}

std::optional<Entry> decode(const QByteArray &bytes)
{
    Reader reader(bytes);
    if (!reader.expect(FirstLine))
        return std::nullopt;
    const std::optional<QByteArray> file = reader.part("file", false);
    if (!file)
        return std::nullopt;
    const std::optional<QByteArray> old = reader.part("old", true);
    if (!old)
        return std::nullopt;
    const std::optional<QByteArray> text = reader.part("new", true);
    if (!text || !reader.expect(LastLine) || !reader.atEnd())
        return std::nullopt;
    return Entry{QFile::decodeName(*file), *old, *text};
}

Found judge(const Entry &entry, const QByteArray &fileBytes)
{
    // Checked first, so a file that is exactly the new text is Written before FrontWrite is asked.
    if (fileBytes == entry.text)
        return Found::Written;
    if (FrontWrite::mayHaveLeft(fileBytes, entry.old, entry.text))
        return Found::Stopped;
    return Found::Changed;
}

} // namespace DataCenter::ConfigJournal
