#pragma once
// The width a text takes on screen in whole pixels: its widest line, the
// exact advance rounded up, so that a box of that width holds the whole
// text (rounded down, its last letter or word would not fit).

#include <QFont>
#include <QStringList>

namespace korva {

int textPixelWidth(const QFont &font, const QStringList &lines);

} // namespace korva
