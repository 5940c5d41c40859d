#pragma once
// How a grid's columns share its width when their texts must show whole.

#include <QList>

namespace korva {

// Widths (pixels) for columns that need `needs` pixels each to show their
// texts whole, in `room` pixels shared in proportion to `weights`: each
// column its share, and a column that needs more than its share what it
// needs, the others sharing in proportion what is left. When the needs
// alone exceed the room, every column gets its need.
QList<int> columnWidths(const QList<int> &needs, const QList<int> &weights, int room);

} // namespace korva
