#pragma once
// The copy that the in-place save of the release before the journal added
// at the end of config.kvx before it wrote the new text over the front: a
// file such a save left when it was stopped is what a start may still find.

#include <QByteArray>

namespace korva::testing {

// The bytes that save added at the end of a file holding `old` before it
// wrote `text` over the front: a first line saying what follows (after a
// line break where the old text's last line has none, and after as many
// blanks as the new text is longer than the old one), the new text, a line,
// the old text, and a closing line with the length and SHA-256 of each.
QByteArray earlierConfigCopy(const QByteArray &old, const QByteArray &text);

} // namespace korva::testing
