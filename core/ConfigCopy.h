#pragma once
// The whole copy that an in-place rewrite of config.kvx keeps at the file's
// end while it writes the new text over the old one.
//
// A file that cannot be replaced whole (this user may write it but not its
// folder) is rewritten in place, in three steps, each made durable before
// the next begins: the copy block is added past the end of both texts, the
// new text is written over the front, and the file is cut to the new text.
// A read that finds a complete copy at the end takes the copy. So whatever
// moment a crash or a failing write stops the rewrite, the file reads as
// its old text (the copy is not complete: the front is untouched) or as its
// new one (the copy is complete), whole, never a mix of the two.

#include <QByteArray>
#include <optional>

namespace DataCenter::ConfigCopy {

// The bytes to add at offset oldSize of a file of oldSize bytes before
// `text` is written over its front: a line break (the old text's last line
// may have none), blank lines up to the end of the new text (writing the
// front never reaches the copy), a line saying what follows, the new text,
// and a closing line with its length and checksum.
QByteArray block(qint64 oldSize, const QByteArray &text);

// The copy at the end of a file's bytes, when the file ends with a complete
// one (a rewrite stopped after making it); none otherwise, also for a copy
// cut short or damaged (a rewrite stopped while making it).
std::optional<QByteArray> kept(const QByteArray &fileBytes);

} // namespace DataCenter::ConfigCopy
