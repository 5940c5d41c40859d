/*
 * Applies the shared MonthCells rules to a block of Columns x Rows event pictures.
 */
#include "history/EventCell.h"

#include "scheduler/MonthCells.h"

namespace EventCell {

namespace {

constexpr MonthCells::IconBlock Block{Columns, Rows};

} // namespace

qint16 IconSize(double cellWidth, double cellHeight)
{
    const qint16 s = Block.iconSize(cellWidth, cellHeight);
    // A cell too small for a picture, with a computed edge of 0 or less, still yields an edge of
    // 1.
    return s < 1 ? qint16(1) : s;
}

QPointF iconPlace(int k, double scaleWidth, int iconSize)
{
    return Block.place(k, scaleWidth, iconSize);
}

bool inIconStrip(double x, double scaleWidth, int iconSize)
{
    return Block.inStrip(x, scaleWidth, iconSize);
}

int iconAt(double x, double y, double scaleWidth, int iconSize)
{
    return Block.placeAt(x, y, scaleWidth, iconSize);
}

QPointF tipPlace(QPointF cell, QPointF pointer, QSizeF tip, QSizeF window)
{
    return MonthCells::tipPlace(cell, pointer, tip, window);
}

} // namespace EventCell
