#pragma once

#include <QString>

namespace korva {

// The text as one printable line: every control character (C0, DEL, C1),
// every line or paragraph separator and every format character (the
// invisible ones: bidirectional controls such as U+202E, zero-width
// characters such as U+200B, U+FEFF, tag characters) is written as an
// escape ("\n", "\r", "\t", "\x1b", "\u2028", "\u202e", "\U000e0041"), so
// that a text from outside (a posted field, a device's reply, a file name,
// a program's output) can neither end its line and forge the next one,
// carry a terminal sequence, nor reorder or hide what the line shows.
// Everything else, backslashes included, stays as it is, so an already
// printable line is unchanged.
QString printableLine(const QString &text);

// The end of printableLine(text), at most `length` characters of it, cut
// only between the characters of `text` (never inside an escape): what is
// shown of a long line whose end tells most.
QString printableTail(const QString &text, qsizetype length);

} // namespace korva
