#include "core/ConfigCopy.h"

#include "core/ConfigLines.h"
#include "core/DataCenterConfig.h"
#include "core/FrontWrite.h"

#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace DataCenter::ConfigCopy {

namespace {

using ConfigLines::Line;

const QByteArray Crlf = "\r\n";
// The words of the copy's first line, read by an administrator who opens a
// file a stopped save left behind.
const QByteArray Opening = "Korva: a save of these settings stopped here. Below: the settings it writes, then those it "
                           "writes over. The next start finishes the save, unless the lines above were edited since: "
                           "it then keeps them and drops these lines";
const QByteArray Middle = "Korva: the settings the save writes over:";
const QLatin1StringView ClosingPattern{R"(\AKorva: end of the save's copy: (\d+) bytes to write, SHA-256 ([0-9a-f]{64}); )"
                                       R"((\d+) bytes written over, SHA-256 ([0-9a-f]{64})\z)"};
// The copy of the earliest release: the new text alone.
const QByteArray EarliestOpening = "Korva: the lines below are a whole copy of the settings that a save is writing over "
                                   "the lines above; the save removes them when it ends";
const QLatin1StringView EarliestClosingPattern{R"(\AKorva: end of the copy, (\d+) bytes, SHA-256 ([0-9a-f]{64})\z)"};
// What every line of a copy begins with.
const QByteArray CopysOwnWords = "Korva: ";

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

qsizetype longerBy(const QByteArray &old, const QByteArray &text)
{
    return std::max<qsizetype>(0, text.size() - old.size());
}

// What the copy begins with, up to the new text: its first line, whose
// words the blanks before them keep off a longer new text written over the
// front.
QByteArray lead(const QByteArray &old, const QByteArray &text)
{
    return lineEnd(old) + QByteArray(longerBy(old, text), ' ') + Opening + Crlf;
}

// The same as the release before it wrote it: the first line, then blank
// lines that keep the new text written over the front off the copy's text
// (not off the first line).
QByteArray previousLead(const QByteArray &old, const QByteArray &text)
{
    return lineEnd(old) + Opening + Crlf + Crlf.repeated((longerBy(old, text) + 1) / 2);
}

// A file's bytes and its lines.
struct Lines {
    const QByteArray &bytes;
    QList<Line> lines;

    QByteArray text(qsizetype i) const { return bytes.mid(lines[i].start, lines[i].end - lines[i].start); }
    // The lines from `first` up to `last` (not included), each ended by `end`.
    QByteArray joined(qsizetype first, qsizetype last, const QByteArray &end) const
    {
        QByteArray joined;
        for (qsizetype i = first; i < last; ++i)
            joined += text(i) + end;
        return joined;
    }
};

bool matches(const QByteArray &text, qsizetype length, const QByteArray &sum)
{
    return text.size() == length && checksum(text) == sum;
}

// The old text the copy holds in lines `first` up to `last`: as it stands,
// or as it was before an editor changed its line ends (each ended by CR LF
// or by LF, the last with or without its end).
std::optional<QByteArray> oldText(const Lines &file, qsizetype first, qsizetype last, qsizetype length,
                                  const QByteArray &sum)
{
    const qsizetype from = file.lines[first - 1].next;
    const QByteArray standing = file.bytes.mid(from, file.lines[last].start - from);
    QList<QByteArray> candidates{standing, file.joined(first, last, Crlf), file.joined(first, last, "\n")};
    for (qsizetype i = 0, n = candidates.size(); i < n; ++i) {
        const QByteArray candidate = candidates[i];
        if (candidate.endsWith('\n'))
            candidates << candidate.chopped(candidate.endsWith(Crlf) ? 2 : 1);
    }
    for (const QByteArray &candidate : candidates) {
        if (matches(candidate, length, sum))
            return candidate;
    }
    return std::nullopt;
}

// The new text the copy holds in the lines just before line `middle`, and
// the line it starts on.
struct CopiedText {
    QByteArray text;
    qsizetype firstLine = 0;
};

std::optional<CopiedText> copiedText(const Lines &file, qsizetype middle, qsizetype length, const QByteArray &sum)
{
    // As it stands (its last line with or without a line end).
    const qsizetype end = file.lines[middle].start;
    for (const qsizetype breakSize : {0, 2}) {
        const qsizetype start = end - breakSize - length;
        const QByteArray text = file.bytes.mid(start, length);
        if (start < 0 || lineEnd(text).size() != breakSize || file.bytes.mid(start + length, breakSize) != lineEnd(text)
            || checksum(text) != sum)
            continue;
        const auto line = std::find_if(file.lines.cbegin(), file.lines.cend(),
                                       [start](const Line &l) { return l.start == start; });
        if (line != file.lines.cend())
            return CopiedText{text, line - file.lines.cbegin()};
    }
    // As a save writes it, every line ended by CR LF, before an editor
    // changed its line ends.
    qsizetype first = middle;
    qsizetype size = 0;
    while (first > 0 && size < length) {
        --first;
        size += file.lines[first].end - file.lines[first].start + 2;
    }
    const QByteArray text = file.joined(first, middle, Crlf);
    if (matches(text, length, sum))
        return CopiedText{text, first};
    return std::nullopt;
}

// Where the copy whose text starts on line `textLine` begins: at its first
// line, which ends in the first line's words (blank lines may stand
// between them and the text, as the release before wrote the copy).
// Where no such line is left (that release's first line, written
// over by a longer new text), at the copy's text: nothing before it is cut.
qsizetype copyStart(const Lines &file, qsizetype textLine)
{
    qsizetype line = textLine - 1;
    while (line >= 0 && file.lines[line].start == file.lines[line].end)
        --line;
    if (line >= 0 && file.text(line).endsWith(Opening))
        return file.lines[line].start;
    return file.lines[textLine].start;
}

// A whole copy of a release that kept the old text too: the new text, and
// the old one it was written over, tell what the front holds.
std::optional<Left> ownCopy(const Lines &file, qsizetype closingLine, const QRegularExpressionMatch &match)
{
    qsizetype middle = closingLine - 1;
    while (middle >= 0 && file.text(middle) != Middle)
        --middle;
    if (middle < 1)
        return std::nullopt;
    const std::optional<QByteArray> old =
        oldText(file, middle + 1, closingLine, match.captured(3).toLongLong(), match.captured(4).toLatin1());
    if (!old)
        return std::nullopt;
    const std::optional<CopiedText> copied =
        copiedText(file, middle, match.captured(1).toLongLong(), match.captured(2).toLatin1());
    if (!copied)
        return std::nullopt;
    const QByteArray &text = copied->text;
    const QByteArray front = file.bytes.left(file.lines[copied->firstLine].start);
    for (const QByteArray &untouched : {*old + lead(*old, text), *old + previousLead(*old, text)}) {
        if (FrontWrite::mayHaveLeft(front, untouched, text))
            return Left{Left::Stopped, text, {}};
    }
    // The front as it stands, up to the copy: the new text with other line
    // ends is the save finished; anything else an edit.
    const QByteArray edited = front.left(copyStart(file, copied->firstLine));
    if (ConfigLines::texts(edited) == ConfigLines::texts(text))
        return Left{Left::Stopped, edited, {}};
    return Left{Left::Edited, edited, {}};
}

// A whole copy of the earliest release: only a front that already is
// the new text can be told from an edit.
std::optional<Left> earliestCopy(const Lines &file, qsizetype closingLine, const QRegularExpressionMatch &match)
{
    const qsizetype closingAt = file.lines[closingLine].start;
    const qsizetype textAt = closingAt - match.captured(1).toLongLong();
    const QByteArray opening = EarliestOpening + Crlf;
    const qsizetype openingAt = textAt - opening.size();
    if (openingAt < 0 || file.bytes.mid(openingAt, opening.size()) != opening)
        return std::nullopt;
    const QByteArray text = file.bytes.mid(textAt, closingAt - textAt);
    if (checksum(text) != match.captured(2).toLatin1())
        return std::nullopt;
    return Left{file.bytes.left(openingAt).startsWith(text) ? Left::Stopped : Left::Unchecked, text, {}};
}

// A whole copy ending on this closing line, of any release.
std::optional<Left> completeCopy(const Lines &file, qsizetype closingLine)
{
    static const QRegularExpression own(ClosingPattern);
    static const QRegularExpression earliest(EarliestClosingPattern);
    const QString text = QString::fromLatin1(file.text(closingLine));
    if (const QRegularExpressionMatch match = own.match(text); match.hasMatch())
        return ownCopy(file, closingLine, match);
    if (const QRegularExpressionMatch match = earliest.match(text); match.hasMatch())
        return earliestCopy(file, closingLine, match);
    return std::nullopt;
}

// The remains of a copy that is not whole: the first line after the
// settings lines whose words, after the blanks a copy's first line may
// begin with, are those every line of a copy begins with. Lines within the
// settings are settings, whatever they say.
std::optional<Left> remains(const Lines &file)
{
    for (qsizetype line = ConfigLineCount; line < file.lines.size(); ++line) {
        const QByteArray text = file.text(line);
        qsizetype blanks = 0;
        while (blanks < text.size() && text.at(blanks) == ' ')
            ++blanks;
        if (text.mid(blanks).startsWith(CopysOwnWords))
            return Left{Left::NotWhole, file.bytes, {}, line + 1};
    }
    return std::nullopt;
}

} // namespace

std::optional<Left> left(const QByteArray &fileBytes)
{
    const Lines file{fileBytes, ConfigLines::split(fileBytes)};
    // The last closing line, complete with its line end (the copy's last
    // byte): what follows it was added after the copy.
    for (qsizetype line = file.lines.size() - 1; line >= 0; --line) {
        if (!file.text(line).startsWith("Korva: end of the "))
            continue;
        const qsizetype next = file.lines[line].next;
        if (fileBytes.at(next - 1) != '\n')
            break;
        if (std::optional<Left> found = completeCopy(file, line)) {
            found->trailing = fileBytes.mid(next);
            return found;
        }
        break;
    }
    return remains(file);
}

} // namespace DataCenter::ConfigCopy
