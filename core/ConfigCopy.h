#pragma once
// The copy that an in-place save of earlier releases kept at the end of
// config.kvx while it wrote the new text over the old one, and what a start
// makes of a copy such a save left when it was stopped. (Saves now keep
// that copy in a journal beside the databases: ConfigJournal.)
//
// That save added the copy past the end of both texts, wrote the new text
// over the front, and cut the file to it, each step made durable before the
// next. The copy holds the new text and the old one it is written over, with
// the length and checksum of each; the earliest release's copy holds the new
// text alone. A copy is taken as one only where it is whole: its first and
// closing lines, found as bytes whatever an editor did to the line ends
// since, and its texts matching their checksums. What follows its closing
// line was added after it, by an administrator: it stays.
//
// Anything less (a copy cut short by a crash, or changed by an edit that
// also hit a value inside it) decides nothing: the file is read as it
// stands and left as it is, and the start says so.

#include <QByteArray>
#include <optional>

namespace DataCenter::ConfigCopy {

// What a stopped save left in a file, and what is done about it.
struct Left {
    enum Kind {
        // A whole copy, the front the old text, the new one or the two
        // mixed as a stopped write leaves them (FrontWrite): the file reads
        // as the new text; finishing writes it over the front and cuts the
        // copy off.
        Stopped,
        // A whole copy, the front neither: the front was edited after the
        // stop (its line ends too). It is read, and kept as it stands; the
        // copy is cut off.
        Edited,
        // A whole copy of the earliest release, which records no old text,
        // with a front it cannot tell from an edit: the file reads as the
        // copy's text and stays as it is.
        Unchecked,
        // No whole copy, but lines after the 53 settings lines that begin as
        // a copy's lines do: the remains of a copy cut short or changed since.
        // The file is read as it stands and stays as it is.
        NotWhole,
    };
    Kind kind = Stopped;
    // What the file reads as; for Edited, the front's bytes as they stand,
    // up to the copy's first line; for NotWhole, the whole file.
    QByteArray text;
    // The bytes after the copy's closing line: kept after the text when
    // the file is made plain.
    QByteArray trailing;
    // For NotWhole, the line (from 1) on which the remains begin.
    qsizetype remainsLine = 0;
};

// What a save stopped at any moment left in these bytes of a file; none
// for a file without a copy or its remains.
std::optional<Left> left(const QByteArray &fileBytes);

} // namespace DataCenter::ConfigCopy
