#pragma once
// The 42-cell month views of the program (the scheduler window and the
// event-log calendar): where cell i and the weekday heading of column i lie
// at the design size, how the views build them, the block of small pictures
// in a cell's top-right corner (their edge, their places, the place under
// the pointer) and where a hover pop-up opens.
//
// Window places are in twips, places inside a cell in the cell's pixels.

#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

namespace MonthCells {

inline constexpr int Count = 42;
inline constexpr int Weekdays = 7;

// Design places (twips): cell i at (120 + 1560 x column, 1560 + 1080 x
// row), 1575 x 1095, so neighbours overlap by 15 twips; the heading of
// column c above it at top 1200, 1575 x 375.
QRectF cellPlace(int i);
QRectF headPlace(int column);

// Heading colours: Sunday and Saturday, and the days between.
inline const QColor WeekendHead{192, 192, 255};
inline const QColor WorkdayHead{255, 224, 192};

// Builds the cells Picture1(0..41) (white, bordered, measured in pixels,
// the day numbers' font) and the headings Label1(0..6) (centred, bordered,
// coloured; Sunday first) at their design places on `window`. The window
// sets their handlers and captions.
void build(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture1,
           korva::ControlArray<korva::Label> &Label1);

// The controls around the cells: the title strip Picture6 at the top
// (black until its picture is painted) with the title Label2 over it
// (white, right-aligned, bordered, transparent), the line Label10 under the
// cells (light red, centred) and beside it the year box Combo1 (chosen or
// typed) and the month box Combo2 (chosen only).
void buildFrame(korva::Container *window, korva::PictureBox *&Picture6, korva::Label *&Label2,
                korva::Label *&Label10, korva::ComboBox *&Combo1, korva::ComboBox *&Combo2);
// The title's font: its height / 28 in points. Throws (leaving the font)
// for a title without height.
void fitTitleFont(korva::Label *Label2);
// The title strip's picture, `pictureWidth` (in the strip's unit) of it
// from the left, stretched over the whole strip.
void paintTitleStrip(korva::PictureBox *Picture6, const QImage &picture, double pictureWidth);

// The pictures drawn from a source picture: its top-left 31 x 31 pixels.
inline constexpr int PictureSource = 31;

// A block of `columns` x `rows` square places, flush with a cell's right
// edge and top; place k is in column k mod columns of row k \ columns.
struct IconBlock {
    int columns;
    int rows;

    // The edge of a place in pixels, from a cell's outer size in twips:
    // (width - 30 pixels) / columns, to the nearest whole number (halves to
    // even); when height / rows is smaller, that instead, rounded the same
    // way. Both in pixels of 15 twips. Not raised to 1: 0 or less for tiny
    // cells.
    qint16 iconSize(double cellWidth, double cellHeight) const;
    // The top-left corner of place k in a cell `scaleWidth` pixels wide.
    QPointF place(int k, double scaleWidth, int iconSize) const;
    // True when x lies right of the line where the block begins.
    bool inStrip(double x, double scaleWidth, int iconSize) const;
    // The place under the pointer (x and y each rounded to whole pixels,
    // halves to even, then divided by the edge): 0 to columns x rows - 1,
    // or -1 left of the block, below its rows, or for an edge below 1.
    int placeAt(double x, double y, double scaleWidth, int iconSize) const;
};

// Where a pop-up's top-left corner goes for a pointer at `pointer` pixels
// in a cell whose top-left corner is at `cell` (twips): 150 twips right of
// and below the pointer, or its own width left of (height above) the
// pointer where it would reach past the window's inner width (height).
QPointF tipPlace(QPointF cell, QPointF pointer, QSizeF tip, QSizeF window);

} // namespace MonthCells
