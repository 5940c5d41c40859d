#pragma once

#include <QString>

namespace korva {

// The text as one printable line: every control character (C0, DEL, C1)
// and every line or paragraph separator is written as an escape ("\n",
// "\r", "\t", "\x1b", "\u2028"), so that a text from outside (a posted
// field, a device's reply, a file name) can neither end its line and forge
// the next one nor carry a terminal sequence. Everything else, backslashes
// included, stays as it is, so an already printable line is unchanged.
QString printableLine(const QString &text);

} // namespace korva
