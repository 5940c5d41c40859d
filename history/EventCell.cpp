#include "history/EventCell.h"

#include "platform/Twips.h"
#include "platform/VbRuntime.h"

namespace EventCell {

namespace {

constexpr double T = korva::TwipsPerPixel;
constexpr int BlockMargin = 30;   // pixels of the cell width left of the block
constexpr int TipOffset = 10;     // pixels between the pointer and the tip

double blockStart(double scaleWidth, int iconSize)
{
    return scaleWidth - Columns * iconSize;
}

// One axis of the tip: after the pointer, or before it at the far edge.
double tipAxis(double cell, double pointer, double tip, double window)
{
    const double at = cell + pointer * T + TipOffset * T;
    return at + tip > window ? cell + pointer * T - tip : at;
}

} // namespace

qint16 IconSize(double cellWidth, double cellHeight)
{
    qint16 s = korva::vb::CInt((float(cellWidth) - BlockMargin * T) / Columns / T);
    const float h = float(cellHeight / Rows / T);
    if (h < s)
        s = korva::vb::CInt(h);
    return s < 1 ? qint16(1) : s;
}

QPointF iconPlace(int k, double scaleWidth, int iconSize)
{
    return {scaleWidth - iconSize * (Columns - k % Columns), double(iconSize * (k / Columns))};
}

bool inIconStrip(double x, double scaleWidth, int iconSize)
{
    return x > blockStart(scaleWidth, iconSize);
}

int iconAt(double x, double y, double scaleWidth, int iconSize)
{
    if (!inIconStrip(x, scaleWidth, iconSize))
        return -1;
    const int col = korva::vb::CInt(x - blockStart(scaleWidth, iconSize)) / iconSize;
    const int row = korva::vb::CInt(y) / iconSize;
    if (col < 0 || col >= Columns || row < 0 || row >= Rows)
        return -1;
    return row * Columns + col;
}

QPointF tipPlace(QPointF cell, QPointF pointer, QSizeF tip, QSizeF window)
{
    return {tipAxis(cell.x(), pointer.x(), tip.width(), window.width()),
            tipAxis(cell.y(), pointer.y(), tip.height(), window.height())};
}

} // namespace EventCell
