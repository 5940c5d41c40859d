#include "core/ConfigCopy.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace DataCenter::ConfigCopy {

namespace {

const QByteArray Crlf = "\r\n";
// Read by an administrator who opens a file a stopped rewrite left behind.
const QByteArray Opening = "Korva: a save of these settings stopped here. Below: the settings it writes, then those it "
                           "writes over. The next start finishes the save, unless the lines above were edited since: "
                           "it then keeps them and drops these lines\r\n";
const QByteArray Middle = "Korva: the settings the save writes over:\r\n";
const QLatin1StringView ClosingPattern{R"(\AKorva: end of the save's copy: (\d+) bytes to write, SHA-256 ([0-9a-f]{64}); )"
                                       R"((\d+) bytes written over, SHA-256 ([0-9a-f]{64})\z)"};
// The copy of the earlier version of the rewrite: the new text alone.
const QByteArray EarlierOpening = "Korva: the lines below are a whole copy of the settings that a save is writing over "
                                  "the lines above; the save removes them when it ends\r\n";
const QLatin1StringView EarlierClosingPattern{R"(\AKorva: end of the copy, (\d+) bytes, SHA-256 ([0-9a-f]{64})\z)"};

QByteArray checksum(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// The line break a text of the copy takes before the line after it: none
// when its last line has one.
QByteArray lineEnd(const QByteArray &text)
{
    return text.isEmpty() || text.endsWith('\n') ? QByteArray() : Crlf;
}

// What the copy begins with, up to the new text: the opening line and the
// blank lines that keep a longer new text, written over the front, off the
// copy.
QByteArray lead(const QByteArray &old, const QByteArray &text)
{
    const qsizetype blankLines = (std::max<qsizetype>(0, text.size() - old.size()) + 1) / 2;
    return lineEnd(old) + Opening + Crlf.repeated(blankLines);
}

QByteArray closing(const QByteArray &text, const QByteArray &old)
{
    return "Korva: end of the save's copy: " + QByteArray::number(text.size()) + " bytes to write, SHA-256 "
        + checksum(text) + "; " + QByteArray::number(old.size()) + " bytes written over, SHA-256 " + checksum(old)
        + Crlf;
}

// Where the text of `length` bytes with this checksum starts that ends,
// followed by its line end, just before `end`; none when it is not there.
std::optional<qsizetype> textBefore(const QByteArray &bytes, qsizetype end, qsizetype length, const QByteArray &sum)
{
    for (const qsizetype breakSize : {0, 2}) {
        const qsizetype start = end - breakSize - length;
        if (start < 0)
            continue;
        const QByteArray text = bytes.mid(start, length);
        if (lineEnd(text).size() == breakSize && bytes.mid(start + length, breakSize) == lineEnd(text)
            && checksum(text) == sum)
            return start;
    }
    return std::nullopt;
}

// The offset just past the first `count` lines (ended by CR, LF or CR LF);
// the end of the text when it has no more.
qsizetype afterLines(const QByteArray &text, int count)
{
    qsizetype at = 0;
    for (int line = 0; line < count && at < text.size(); ++line) {
        qsizetype end = at;
        while (end < text.size() && text.at(end) != '\r' && text.at(end) != '\n')
            ++end;
        if (end == text.size())
            return end;
        at = end + (text.mid(end, 2) == Crlf ? 2 : 1);
    }
    return at;
}

// The closing line of a file that ends with one: its text and where it
// starts.
struct ClosingLine {
    QString text;
    qsizetype at = 0;
};

std::optional<ClosingLine> closingLine(const QByteArray &bytes)
{
    if (!bytes.endsWith(Crlf))
        return std::nullopt;
    const qsizetype at = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    return ClosingLine{QString::fromLatin1(bytes.mid(at, bytes.size() - 2 - at)), at};
}

// A complete copy of this version: the new text, and the old one it was
// written over, tell what the front holds.
std::optional<Left> ownCopy(const QByteArray &bytes, const ClosingLine &line, int lineCount)
{
    static const QRegularExpression pattern(ClosingPattern);
    const QRegularExpressionMatch match = pattern.match(line.text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype textLength = match.captured(1).toLongLong();
    const qsizetype oldLength = match.captured(3).toLongLong();
    const std::optional<qsizetype> oldAt = textBefore(bytes, line.at, oldLength, match.captured(4).toLatin1());
    if (!oldAt || bytes.mid(*oldAt - Middle.size(), Middle.size()) != Middle)
        return std::nullopt;
    const std::optional<qsizetype> textAt =
        textBefore(bytes, *oldAt - Middle.size(), textLength, match.captured(2).toLatin1());
    if (!textAt)
        return std::nullopt;
    const QByteArray text = bytes.mid(*textAt, textLength);
    const QByteArray old = bytes.mid(*oldAt, oldLength);
    // The front as the copy left it, and every byte of it either that or
    // the new text's: a front write stopped anywhere, its bytes reaching
    // the disk in any order.
    const QByteArray front = bytes.left(*textAt);
    const QByteArray untouched = old + lead(old, text);
    bool stopped = front.size() == untouched.size();
    for (qsizetype i = 0; stopped && i < front.size(); ++i)
        stopped = front.at(i) == untouched.at(i) || (i < text.size() && front.at(i) == text.at(i));
    if (stopped)
        return Left{Left::Stopped, text, 0};
    const qsizetype keep = afterLines(front, lineCount);
    return Left{Left::Edited, front.left(keep), keep};
}

// A complete copy of the earlier version: only a front that already is the
// new text can be told from an edit.
std::optional<Left> earlierCopy(const QByteArray &bytes, const ClosingLine &line)
{
    static const QRegularExpression pattern(EarlierClosingPattern);
    const QRegularExpressionMatch match = pattern.match(line.text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype textAt = line.at - match.captured(1).toLongLong();
    const qsizetype openingAt = textAt - EarlierOpening.size();
    if (openingAt < 0 || bytes.mid(openingAt, EarlierOpening.size()) != EarlierOpening)
        return std::nullopt;
    const QByteArray text = bytes.mid(textAt, line.at - textAt);
    if (checksum(text) != match.captured(2).toLatin1())
        return std::nullopt;
    return Left{bytes.left(openingAt).startsWith(text) ? Left::Stopped : Left::Unchecked, text, 0};
}

// A copy cut short: what follows the lines of the front is the beginning
// of a copy (blank lines, then an opening line or the start of one).
std::optional<Left> unfinishedCopy(const QByteArray &bytes, int lineCount)
{
    const qsizetype keep = afterLines(bytes, lineCount);
    QByteArray rest = bytes.mid(keep);
    while (rest.startsWith('\r') || rest.startsWith('\n'))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return std::nullopt;
    for (const QByteArray &opening : {Opening, EarlierOpening}) {
        if (opening.startsWith(rest) || rest.startsWith(opening))
            return Left{Left::Unfinished, bytes.left(keep), keep};
    }
    return std::nullopt;
}

} // namespace

QByteArray block(const QByteArray &old, const QByteArray &text)
{
    return lead(old, text) + text + lineEnd(text) + Middle + old + lineEnd(old) + closing(text, old);
}

std::optional<Left> left(const QByteArray &fileBytes, int lineCount)
{
    if (const std::optional<ClosingLine> line = closingLine(fileBytes)) {
        if (std::optional<Left> found = ownCopy(fileBytes, *line, lineCount))
            return found;
        if (std::optional<Left> found = earlierCopy(fileBytes, *line))
            return found;
    }
    return unfinishedCopy(fileBytes, lineCount);
}

} // namespace DataCenter::ConfigCopy
