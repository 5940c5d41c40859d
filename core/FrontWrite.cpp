/*
 * Checks a file against what a front write stopped by a crash may leave: first by size, then one
 * 512-byte sector at a time.
 */
#include "core/FrontWrite.h"

namespace DataCenter::FrontWrite {

bool mayHaveLeft(const QByteArray &now, const QByteArray &before, const QByteArray &text)
{
    const QByteArray written = text + before.mid(text.size());
    // Example: before is 1000 bytes and text is 2000, so written is 2000 bytes; a 1536-byte file
    // passes as grown by sectors, a 1500-byte one does not.
    const bool grownBySectors =
        now.size() > before.size() && now.size() < written.size() && now.size() % SectorSize == 0;
    if (now.size() != before.size() && now.size() != written.size() && !grownBySectors)
        return false;
    for (qsizetype at = 0; at < now.size(); at += SectorSize) {
        const QByteArray sector = now.mid(at, SectorSize);
        if (sector != written.mid(at, sector.size()) && sector != before.mid(at, sector.size()))
            return false;
    }
    return true;
}

} // namespace DataCenter::FrontWrite
