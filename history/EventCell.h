#pragma once
// The geometry of a day cell of the event-log calendar: the block of twelve
// event-type pictures at the cell's top right (four columns by three rows,
// flush with its right edge; type k + 1 in column k mod 4 of row k \ 4),
// which place the pointer is over, and where the hover tip opens.
// Cell sizes and window places are in twips, places inside a cell in
// pixels. The rules are those of every month view (MonthCells.h) with this
// block's shape, and an edge of at least 1.

#include "scheduler/MonthCells.h"

#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

namespace EventCell {

inline constexpr int Columns = 4;
inline constexpr int Rows = 3;
// The part of a picture drawn into its place: its top-left 31 x 31 pixels.
inline constexpr int PictureSource = MonthCells::PictureSource;

// The edge of a picture in pixels: a quarter of the cell width less 30
// pixels (nearest whole number, halves to even), no more than a third of the
// cell height (nearest whole number), and at least 1. `cellWidth` is that of
// the month's cell 5, `cellHeight` that of the day's own cell.
qint16 IconSize(double cellWidth, double cellHeight);

// Top-left corner of the place of picture k in a cell `scaleWidth` pixels
// wide.
QPointF iconPlace(int k, double scaleWidth, int iconSize);

// True when the pointer at x is right of the line where the block begins
// (the tip's area).
bool inIconStrip(double x, double scaleWidth, int iconSize);

// The picture place under the pointer at (x, y): 0 to 11, or -1 when the
// pointer is left of the block or below its three rows.
int iconAt(double x, double y, double scaleWidth, int iconSize);

// The tip's top-left corner in the window: 10 pixels right of and below the
// pointer (at `pointer` pixels inside a cell whose top-left corner is at
// `cell`), turned to the pointer's left or top side where it would reach
// past the window's right or bottom edge.
QPointF tipPlace(QPointF cell, QPointF pointer, QSizeF tip, QSizeF window);

} // namespace EventCell
