#pragma once
// What a write of a text over the front of a file can leave on disk where
// a crash stops it before the file is cut to the text.
//
// A disk writes whole sectors: each 512-byte sector of the file holds either
// the bytes it held before or the ones the write put there, whichever the
// disk reached, in any order (the system writes a file's pages back in an
// order of its own). A write the system cut short (the program killed)
// leaves a leading run of whole pages, which is such a mix too. The file's
// size is the one before, the one after the write, or, where the write made
// the file longer, grown by whole sectors. A change of a few bytes (a digit
// an administrator typed) is never such a mix unless it makes a whole sector
// the written one.

#include <QByteArray>

namespace DataCenter::FrontWrite {

constexpr qsizetype SectorSize = 512;

// True where `now` is what writing `text` over the front of a file that
// held `before` may have left: `before` itself, the written bytes (`text`,
// followed by the rest of `before` where that is longer), or a mix of the
// two sector by sector.
bool mayHaveLeft(const QByteArray &now, const QByteArray &before, const QByteArray &text);

} // namespace DataCenter::FrontWrite
