#pragma once
// MD5BAS: the web login's hash. The MD5 compression function run over
// exactly one 512-bit block, packed from the text's characters by a rule of
// its own (not the standard padding): for most short texts the result is the
// standard MD5 digest, for the 63-character texts of the login and the
// remote control it is not. The pages' script computes the same function.

#include <QString>

namespace MD5BAS {

// Texts this many characters long or longer do not fit the one block.
inline constexpr int MaxLength = 63;

// 32 lower-case hex digits. Throws std::out_of_range for a text longer than
// MaxLength and std::invalid_argument for a character above code 255.
QString MD5Hex(const QString &text);

} // namespace MD5BAS
