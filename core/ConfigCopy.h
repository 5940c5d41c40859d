#pragma once
// The copy that an in-place rewrite of config.kvx keeps at the file's end
// while it writes the new text over the old one, and what a start makes of
// a copy that a stopped rewrite left.
//
// A file that cannot be replaced whole (this user may write it but not its
// folder) is rewritten in place, in three steps, each made durable before
// the next begins: the copy is added past the end of both texts, the new
// text is written over the front, and the file is cut to the new text. The
// copy holds the new text and the old one it is written over, with the
// checksum of each. So whatever moment a crash or a failing write stops the
// rewrite, a read tells what the front holds: the old text (the copy is
// not complete, or the front was not written yet), the new text, the two
// mixed where the front write stopped, or none of these: lines an
// administrator edited after the stop.
//
// The copy is known by its own first and closing lines, found as bytes;
// line ends never decide what it is (an editor may have changed them all
// since), and no count of lines says where it begins. What follows its
// closing line was added after it, by an administrator: it stays.

#include <QByteArray>
#include <optional>

namespace DataCenter::ConfigCopy {

// The bytes to add at the end of a file that holds `old` before `text` is
// written over its front: a first line saying what follows (after a line
// break where the old text's last line has none, and after as many blanks
// as the new text is longer than the old one, so that writing the front
// never reaches its words), the new text, a line, the old text, and a
// closing line with the length and checksum of each. Every line the copy
// adds of its own ends in CR LF.
QByteArray block(const QByteArray &old, const QByteArray &text);

// What a stopped rewrite left in a file, and what is done about it.
struct Left {
    enum Kind {
        // A complete copy, the front the old text, the new one or the two
        // mixed: the file reads as the new text; finishing writes it over
        // the front and cuts the copy off.
        Stopped,
        // A complete copy, the front neither: the front was edited after
        // the stop (its line ends too). It is read, and kept as it stands;
        // the copy is cut off.
        Edited,
        // A complete copy of an earlier version of the rewrite, which
        // records no old text, with a front it cannot tell from an edit:
        // the file reads as the copy's text and stays as it is.
        Unchecked,
        // A copy not complete (the rewrite stopped while adding it): the
        // front is untouched and read, and the file is cut at the copy's
        // first line.
        Unfinished,
    };
    Kind kind = Stopped;
    // What the file reads as; for Edited and Unfinished, the front's bytes
    // as they stand, up to the copy's first line.
    QByteArray text;
    // The bytes after the copy's closing line: kept after the text when
    // the file is made plain.
    QByteArray trailing;
};

// What a rewrite stopped at any moment left in these bytes of a file; none
// for a file without a copy. A copy whose checksums fail (cut short, or
// holed where its bytes did not reach the disk) is an unfinished one.
std::optional<Left> left(const QByteArray &fileBytes);

} // namespace DataCenter::ConfigCopy
